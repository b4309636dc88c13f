/*
 * Runs GraphicsSystem against real GLFW windows to check how the window's mode and place survive a
 * restart, and what a hidden window stops doing. Start plays the beginning of a run: it opens the
 * settings again and initialises a new system, so whatever one run stored is what the next one
 * finds. Time passes only through Turns, which makes the settle and visibility delays exact counts
 * of updates. Each system started here has to be shut down by its test or by TearDown.
 */
#include "SettingsSupport.h"
#include "TestSupport.h"
#include "core/SceneIndex.h"
#include "graphics/GL.h"
#include "graphics/GraphicsSystem.h"

#include <gtest/gtest.h>

namespace Tovel::Testing {
namespace {

// Each case opens its own window, as a start of the game does, with the
// settings in a scratch folder.
class WindowSettings : public DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        // A window left open by another test in the same process is closed first, so that the one
        // made by Start is the game's only window.
        if (GraphicsSystem::Get().Window())
            GraphicsSystem::Get().Shutdown(nullptr);
        Director::Get().Reset();
    }
    // Starts the game's window anew, reading the settings file as a new run does.
    std::unique_ptr<GraphicsSystem> Start()
    {
        Settings::Get().Open(settings.folder.path / "mirewick");
        auto graphics = std::make_unique<GraphicsSystem>();
        // What Init prints is captured and dropped, which keeps it out of the test's output.
        testing::internal::CaptureStdout();
        graphics->Init(nullptr);
        testing::internal::GetCapturedStdout();
        return graphics;
    }
    static ScreenRect Placed(GLFWwindow* window)
    {
        // GLFW reports the content area without the frame, the same convention FitWindow uses, so
        // the two can be compared directly.
        ScreenRect rect;
        glfwGetWindowPos(window, &rect.x, &rect.y);
        glfwGetWindowSize(window, &rect.width, &rect.height);
        return rect;
    }
    static void Turns(GraphicsSystem& graphics, int count)
    {
        // The frame time is zero, so anything that changes across these turns is driven by the
        // number of updates and not by elapsed time.
        for (int i = 0; i < count; ++i)
            graphics.Update(PackFrameTime(0.0f));
    }

    // Lives as long as the test, so a second Start in one test reads the folder the first one
    // wrote to.
    ScratchSettings settings;
};

TEST_F(WindowSettings, AWindowChosenOnceOpensAgainAtTheNextStart)
{
    ScreenRect chosen;
    {
        // The inner scope destroys the first system before the second Start, as the end of a run
        // would. Only the settings and the chosen rectangle cross over.
        auto graphics = Start();
        EXPECT_TRUE(graphics->IsFullscreen()) << "the first start is fullscreen";
        graphics->ToggleFullscreen();
        ASSERT_FALSE(graphics->IsFullscreen());
        EXPECT_EQ(glfwGetWindowMonitor(graphics->Window()), nullptr);
        const ScreenRect area = graphics->WorkArea();
        chosen = Placed(graphics->Window());
        EXPECT_EQ(chosen, FitWindow(area, std::nullopt)) << "80 % of the work area, centred";
        EXPECT_LT(chosen.width, area.width);
        EXPECT_LT(chosen.height, area.height);
        EXPECT_FALSE(Settings::Get().Current().fullscreen);
        EXPECT_EQ(Settings::Get().Current().window, chosen);
        graphics->Shutdown(nullptr);
    }
    auto again = Start();
    EXPECT_FALSE(again->IsFullscreen());
    EXPECT_EQ(glfwGetWindowMonitor(again->Window()), nullptr);
    EXPECT_EQ(Placed(again->Window()), chosen);
    EXPECT_TRUE(glfwGetWindowAttrib(again->Window(), GLFW_VISIBLE));
    // Back to fullscreen and out again: the same window.
    again->SetFullscreen();
    EXPECT_TRUE(Settings::Get().Current().fullscreen);
    again->SetWindowed();
    EXPECT_EQ(Placed(again->Window()), chosen);
    again->Shutdown(nullptr);
}

TEST_F(WindowSettings, AMovedWindowIsKeptOnceItStandsStill)
{
    auto graphics = Start();
    graphics->SetWindowed();
    // The window system's own reports of that switch come and settle first.
    Turns(*graphics, GraphicsSystem::SettleTurns + 2);
    // The switch to a window may itself have been written, so later writes are counted from here.
    const int writes = Settings::Get().Writes();
    graphics->OnWindowMoved(60, 40);
    graphics->OnWindowResized(640, 360);
    // One turn short of the settle count, so the report of the move and the report of the resize
    // are both still pending.
    Turns(*graphics, GraphicsSystem::SettleTurns - 1);
    EXPECT_EQ(Settings::Get().Writes(), writes) << "not while it may still be moving";
    graphics->OnWindowMoved(70, 40);
    Turns(*graphics, GraphicsSystem::SettleTurns);
    // Three reports end in a single write. It joins the last position, 70, 40, with the size from
    // the separate resize report, 640 x 360.
    EXPECT_EQ(Settings::Get().Writes(), writes + 1);
    EXPECT_EQ(Settings::Get().Current().window, (ScreenRect{70, 40, 640, 360}));

    // Moved just before quitting: kept all the same.
    graphics->OnWindowMoved(90, 40);
    // No turn runs between the move and the shutdown, so Shutdown itself has to store the pending
    // position.
    graphics->Shutdown(nullptr);
    EXPECT_EQ(Settings::Get().Current().window, (ScreenRect{90, 40, 640, 360}));
}

TEST_F(WindowSettings, AKeptWindowLargerThanTheScreenIsMadeToFit)
{
    // Both values are set before Start, which opens the settings again, so they have to come back
    // from there.
    Settings::Get().SetFullscreen(false);
    Settings::Get().SetWindow({-300, 900, 4000, 2250});
    auto graphics = Start();
    const ScreenRect placed = Placed(graphics->Window());
    // The work area depends on the monitor the test runs on, so the result is held to its bounds
    // and not to fixed numbers.
    const ScreenRect area = graphics->WorkArea();
    EXPECT_GE(placed.x, area.x);
    EXPECT_GE(placed.y, area.y);
    EXPECT_LE(placed.x + placed.width, area.x + area.width);
    EXPECT_LE(placed.y + placed.height, area.y + area.height);
    graphics->Shutdown(nullptr);
}

// Counts the frames it is drawn in.
struct CountingDrawable : IDrawable {
    CountingDrawable() : IDrawable(1.0f) {}
    void Draw() override { ++draws; }
    int draws = 0;
};

// A started window with one counting drawable, a recorded wait and a listener for pause events.
// Everything the start itself causes is flushed before the counting begins, so the tests can
// expect exact totals.
class HiddenWindow : public WindowSettings {
protected:
    void SetUp() override
    {
        WindowSettings::SetUp();
        graphics = Start();
        // Replaces the real wait of a hidden turn, so the tests do not sleep and can count the
        // waits.
        graphics->SetHiddenWait([this](double seconds) { waits.push_back(seconds); });
        graphics->SetSceneIndexSource([] { return SceneIndex::Level; });
        // The new window's own focus and placement reports come first.
        Turns(*graphics, 10);
        graphics->AddDrawable(&drawable);
        // Delivers whatever the start left in the queue before the listener is added; otherwise an
        // early pause event could end up in the recorder.
        Director::Get().Dispatch();
        Director::Get().AddListener(onInputSetPause, &pauses, &Recorder::OnA, "Tovel::HiddenWindow::SetUp");
    }
    void TearDown() override
    {
        // The system was given a bare pointer to a member of this fixture, so the drawable is
        // taken out before the system shuts down.
        graphics->RemoveDrawable(&drawable);
        graphics->Shutdown(nullptr);
        WindowSettings::TearDown();
    }
    std::unique_ptr<GraphicsSystem> graphics;
    CountingDrawable drawable;
    std::vector<double> waits;
    Recorder pauses;
};

TEST_F(HiddenWindow, AnIconifiedWindowDrawsNothingWaitsAndPausesTheLevel)
{
    Turns(*graphics, 2);
    EXPECT_EQ(drawable.draws, 2);
    Director::Get().Dispatch();
    EXPECT_TRUE(pauses.calls.empty());
    graphics->OnIconify(1);
    EXPECT_TRUE(graphics->IsHidden());
    const long frames = graphics->FramesDrawn();
    // Five hidden turns: the draws stay at 2, five waits are recorded, and a single pause event is
    // queued, not one per turn.
    Turns(*graphics, 5);
    EXPECT_EQ(drawable.draws, 2);
    EXPECT_EQ(graphics->FramesDrawn(), frames);
    EXPECT_EQ(waits, std::vector<double>(5, GraphicsSystem::HiddenWait)) << "each hidden turn waits for events";
    Director::Get().Dispatch();
    ASSERT_EQ(pauses.calls.size(), 1u);
    EXPECT_TRUE(*static_cast<const bool*>(pauses.data[0]));

    graphics->OnIconify(0);
    Turns(*graphics, 1);
    EXPECT_EQ(drawable.draws, 3);
    EXPECT_EQ(waits.size(), 5u);
}

TEST_F(HiddenWindow, AnUnmappedWindowIsNoticedWithoutFocusAndDrawsAgainWhenShown)
{
    graphics->SetWindowed(); // the window system hides no fullscreen window
    Turns(*graphics, 1);
    glfwHideWindow(graphics->Window());
    graphics->OnFocusChange(0); // hiding takes the focus away
    // Without an iconify report the hiding is found by a periodic look at the window, so it may
    // take this many turns to show.
    Turns(*graphics, GraphicsSystem::VisibilityCheckTurns);
    EXPECT_TRUE(graphics->IsHidden());
    // Turns before the hiding was noticed may still have drawn, so the count is taken only now.
    const int drawn = drawable.draws;
    Turns(*graphics, 3);
    EXPECT_EQ(drawable.draws, drawn);
    EXPECT_FALSE(waits.empty());

    glfwShowWindow(graphics->Window());
    Turns(*graphics, 1); // the hidden turn notices, and draws
    EXPECT_FALSE(graphics->IsHidden());
    EXPECT_EQ(drawable.draws, drawn + 1);
}

} // namespace
} // namespace Tovel::Testing
