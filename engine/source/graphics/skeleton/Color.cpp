/*
 * Turns hex digit pairs into float channels, storing them only once every pair has parsed.
 */
#include "graphics/skeleton/Color.h"

#include <charconv>

namespace Tovel::Skeletal {

bool Color::Parse(std::string_view hex)
{
    if (hex.size() != 6 && hex.size() != 8)
        return false;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        unsigned value = 0;
        auto [end, error] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, value, 16);
        // A pair such as "4g" stops after one digit without an error, so the end is checked too.
        if (error != std::errc() || end != hex.data() + 2 * i + 2)
            return false;
        channels[i] = value / 255.0f;
    }
    r = channels[0];
    g = channels[1];
    b = channels[2];
    a = channels[3];
    return true;
}

} // namespace Tovel::Skeletal
