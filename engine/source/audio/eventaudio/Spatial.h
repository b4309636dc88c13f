#pragma once

namespace Tovel::EventAudio {

// A point of the game's world plane, in world units (y up).
struct Position {
    float x = 0.0f;
    float y = 0.0f;
};

// The ears: the centre of what the screen shows and half its width and
// height, in world units. Positioned sounds are placed against it.
struct Listener {
    Position centre;
    float halfWidth = 1.0f;
    float halfHeight = 1.0f;
};

// How a positioned sound reaches the ears: pan from -1 (the left edge of
// the screen or beyond) to 1 (the right edge), and the gain and
// high-frequency gain that soften it once it lies off the screen.
struct Spatial {
    float pan = 0.0f;
    float gain = 1.0f;
    float gainHF = 1.0f;
};

// The rule: the pan follows the sound across the screen's width; anywhere on
// the screen it plays at full level; beyond the screen's edge it grows
// quieter and duller with the distance, measured in half screens. A listener
// without a usable size (or a position that is not finite) leaves the sound
// centred and unsoftened.
Spatial PlaceSound(const Position& source, const Listener& listener);

// Gain of a sound one half screen beyond the edge is 1 / (1 + kRolloff).
inline constexpr float kRolloff = 2.0f;

} // namespace Tovel::EventAudio
