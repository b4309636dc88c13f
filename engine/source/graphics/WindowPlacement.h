#pragma once
#include "core/Settings.h"

#include <optional>

namespace Tovel {

// Screen rectangles in screen coordinates: a window's client area, or the
// part of a monitor that panels and docks leave free (its work area).
using ScreenRect = Settings::WindowRect;

// What the window manager draws around the client area.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Share of the work area the first window takes, at the game's 16:9.
inline constexpr float FirstWindowShare = 0.8f;

// Where the window goes when the game leaves fullscreen: the kept window
// when it fits, moved inside the work area if it hangs over an edge and made
// smaller (keeping its shape) if it is larger; without one, 80 % of the work
// area at 16:9, centred. The frame is counted, so title bar and borders stay
// on the screen too.
ScreenRect FitWindow(const ScreenRect& workArea, const std::optional<ScreenRect>& kept, const FrameMargins& frame = {});

} // namespace Tovel
