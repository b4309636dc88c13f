/*
 * Finds a client rectangle that fits the work area together with its frame: it takes a starting
 * size, shrinks it by one factor, then clamps or centres the position.
 */
#include "graphics/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace Tovel {

ScreenRect FitWindow(const ScreenRect& workArea, const std::optional<ScreenRect>& kept, const FrameMargins& frame)
{
    const int left = workArea.x + frame.left;
    const int top = workArea.y + frame.top;
    // At least 1, so a frame larger than the work area cannot give a zero divisor or an inverted
    // clamp range below.
    const int roomX = std::max(1, workArea.width - frame.left - frame.right);
    const int roomY = std::max(1, workArea.height - frame.top - frame.bottom);

    double width = 0.0;
    double height = 0.0;
    if (kept && kept->width > 0 && kept->height > 0) {
        width = kept->width;
        height = kept->height;
    } else {
        width = roomX * FirstWindowShare;
        height = width * 9.0 / 16.0;
    }
    const double cap = kept ? 1.0 : FirstWindowShare;
    // One factor for both axes keeps the shape. In a frameless 1000 x 400 area the first window
    // starts at 800 x 450 and shrinks to 568 x 320.
    const double shrink = std::min({1.0, roomX * cap / width, roomY * cap / height});
    ScreenRect placed;
    placed.width = std::clamp(static_cast<int>(std::floor(width * shrink)), 1, roomX);
    placed.height = std::clamp(static_cast<int>(std::floor(height * shrink)), 1, roomY);
    const int rightMost = left + roomX - placed.width;
    const int lowest = top + roomY - placed.height;
    if (kept && kept->width > 0 && kept->height > 0) {
        placed.x = std::clamp(kept->x, left, rightMost);
        placed.y = std::clamp(kept->y, top, lowest);
    } else {
        placed.x = left + (roomX - placed.width) / 2;
        placed.y = top + (roomY - placed.height) / 2;
    }
    return placed;
}

} // namespace Tovel
