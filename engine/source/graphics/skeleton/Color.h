#pragma once
#include <string_view>

namespace Tovel::Skeletal {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    // Channels 0-3 are red, green, blue, alpha.
    float& operator[](int channel) { return channel == 0 ? r : channel == 1 ? g : channel == 2 ? b : a; }
    float operator[](int channel) const { return channel == 0 ? r : channel == 1 ? g : channel == 2 ? b : a; }

    // "rrggbbaa" or "rrggbb" hex; false (color unchanged) when malformed.
    bool Parse(std::string_view hex);
};

} // namespace Tovel::Skeletal
