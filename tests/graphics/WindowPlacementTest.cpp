/*
 * Checks FitWindow against a table of work areas, remembered windows and frame margins, without
 * opening a real window. Rectangles hold the content area alone, so Inside adds the frame's
 * margins around them before testing the fit. Each row is held to exact numbers and to that
 * general rule.
 */
#include "graphics/WindowPlacement.h"

#include <gtest/gtest.h>

namespace Tovel {
namespace {

// The whole window, frame included, lies inside the work area.
bool Inside(const ScreenRect& window, const ScreenRect& area, const FrameMargins& frame)
{
    return window.x - frame.left >= area.x && window.y - frame.top >= area.y &&
           window.x + window.width + frame.right <= area.x + area.width &&
           window.y + window.height + frame.bottom <= area.y + area.height;
}

TEST(WindowPlacement, EveryWindowFitsInsideTheWorkArea)
{
    struct Case {
        const char* name;
        ScreenRect area;
        std::optional<ScreenRect> kept;
        FrameMargins frame;
        ScreenRect expected;
    };
    const ScreenRect hd{0, 0, 1280, 720};
    // The row with a frame, worked through: margins of 4, 28, 4 and 4 leave 1272 x 688 of the 1280
    // x 720. 80 % of 688 is 550, 16:9 makes the width 978, and centring gives x = 4 + (1272 - 978)
    // / 2 = 151 and y = 28 + (688 - 550) / 2 = 97.
    const Case cases[] = {
        {"first window: 80 % at 16:9, centred", hd, std::nullopt, {}, {128, 72, 1024, 576}},
        {"a panel on top: 80 % of the height left", {0, 32, 1920, 1048}, std::nullopt, {}, {215, 137, 1490, 838}},
        {"a tall screen keeps 16:9 from its width", {0, 0, 1080, 1920}, std::nullopt, {}, {108, 717, 864, 486}},
        {"a very wide screen keeps 16:9 from its height", {0, 0, 3840, 1000}, std::nullopt, {}, {1209, 100, 1422, 800}},
        {"the frame is left room", hd, std::nullopt, {4, 28, 4, 4}, {151, 97, 978, 550}},
        {"a kept window comes back where it was", hd, ScreenRect{40, 50, 800, 450}, {}, {40, 50, 800, 450}},
        {"one hanging off the right edge moves in", hd, ScreenRect{900, 300, 800, 450}, {}, {480, 270, 800, 450}},
        {"one off the top left moves in", hd, ScreenRect{-500, -40, 800, 450}, {}, {0, 0, 800, 450}},
        {"one larger than the screen shrinks, keeping its shape",
         hd,
         ScreenRect{0, 0, 2560, 1440},
         {},
         {0, 0, 1280, 720}},
        {"one from a larger monitor shrinks to the smaller one",
         {1920, 0, 1280, 1024},
         ScreenRect{100, 100, 1920, 1080},
         {},
         {1920, 100, 1280, 720}},
        {"a kept window of no size is a first window", hd, ScreenRect{10, 10, 0, 0}, {}, {128, 72, 1024, 576}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRect placed = FitWindow(c.area, c.kept, c.frame);
        EXPECT_EQ(placed, c.expected) << placed.x << ", " << placed.y << " " << placed.width << " x " << placed.height;
        EXPECT_TRUE(Inside(placed, c.area, c.frame));
    }
}

TEST(WindowPlacement, ATinyWorkAreaStillGivesAWindow)
{
    // Margins of 20 on both sides ask for 40 out of 10, so no room is left at all. Only the lower
    // bound of one pixel is checked, because no window could pass Inside here.
    const ScreenRect placed = FitWindow({0, 0, 10, 10}, std::nullopt, {20, 20, 20, 20});
    EXPECT_GE(placed.width, 1);
    EXPECT_GE(placed.height, 1);
}

} // namespace
} // namespace Tovel
