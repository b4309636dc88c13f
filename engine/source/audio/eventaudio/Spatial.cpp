/*
 * Turns a world position and the listener's screen rectangle into a pan and two gains, keeping no
 * state between calls.
 */
#include "audio/eventaudio/Spatial.h"

#include <algorithm>
#include <cmath>

namespace Tovel::EventAudio {

Spatial PlaceSound(const Position& source, const Listener& listener)
{
    // The half sizes are divisors below, so zero must not get past this test.
    const bool usable = listener.halfWidth > 0.0f && listener.halfHeight > 0.0f && std::isfinite(listener.halfWidth) &&
                        std::isfinite(listener.halfHeight) && std::isfinite(listener.centre.x) &&
                        std::isfinite(listener.centre.y) && std::isfinite(source.x) && std::isfinite(source.y);
    if (!usable)
        return {};
    const float across = (source.x - listener.centre.x) / listener.halfWidth;
    const float upDown = (source.y - listener.centre.y) / listener.halfHeight;
    // Distance off the screen in half screens: zero on it, whichever edge is nearer.
    const float beyond = std::max(0.0f, std::max(std::fabs(across), std::fabs(upDown)) - 1.0f);
    Spatial spatial;
    spatial.pan = std::clamp(across, -1.0f, 1.0f);
    // With across at 1.5 and upDown at 0, beyond is 0.5: gain becomes 1 / (1 + 2 * 0.5) = 0.5 and
    // gainHF 1 / 1.5, about 0.67.
    spatial.gain = 1.0f / (1.0f + kRolloff * beyond);
    spatial.gainHF = 1.0f / (1.0f + beyond);
    return spatial;
}

} // namespace Tovel::EventAudio
