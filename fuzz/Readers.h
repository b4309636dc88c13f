#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace Tovel::Fuzz {

// One reader of the game's data files, fed raw bytes the way the game feeds
// it a file. True when the bytes were accepted; a refusal prints one trace
// line. Readers that skip what they cannot use and go on (bad lines, keys,
// objects) print a line for each. Fuzz targets and the regression suite
// share these entry points.
struct Reader {
    const char* name;
    bool (*feed)(std::span<const uint8_t> bytes);
    bool tracesEachLine = false;
};

std::span<const Reader> Readers();
// Null for an unknown name.
const Reader* FindReader(std::string_view name);

} // namespace Tovel::Fuzz
