/*
 * Exercises the graphics system from the ordered set of drawables up to whole frames in a real
 * window. The set and the matrix helpers are tested without opening a window; the WindowTest cases
 * share one window, call the system's handlers directly and watch the resulting events through a
 * recorder. Some events arrive during the call and others only after Dispatch, so the order of
 * those steps is part of what is checked. Cases that add local objects to the shared system must
 * take them out again before they end.
 */
#include "core/SceneIndex.h"
#include "graphics/CameraView.h"
#include "graphics/DebugLines.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Matrix.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Tovel::Testing {
namespace {

// Records what the system does to it instead of drawing. Several drawables can share one log,
// which then holds the order of their Draw calls; with a null log, draws go unrecorded.
struct FakeDrawable : IDrawable {
    explicit FakeDrawable(float depth, std::vector<const FakeDrawable*>* log = nullptr) : IDrawable(depth), log(log) {}
    void Prepare() override { prepared = true; }
    void Draw() override
    {
        if (log)
            log->push_back(this);
    }
    std::vector<const FakeDrawable*>* log;
    bool prepared = false;
};

class DrawSetTest : public DirectorTest {
protected:
    // A system of the test's own that is never initialised, so the set is tested without a window.
    GraphicsSystem graphics;
};

TEST_F(DrawSetTest, OrdersByDescendingDepthThenAddress)
{
    // Array elements have known relative addresses, which makes the tie at depth 1 predictable:
    // pair[1] lies higher in memory and comes first.
    FakeDrawable pair[2] = {FakeDrawable(1.0f), FakeDrawable(1.0f)};
    FakeDrawable back(15.0f), front(0.003f), behindCamera(-2.0f);
    for (IDrawable* drawable : std::initializer_list<IDrawable*>{&front, &pair[0], &back, &pair[1], &behindCamera})
        EXPECT_EQ(graphics.AddDrawable(drawable), drawable);
    std::vector<IDrawable*> order(graphics.Drawables().begin(), graphics.Drawables().end());
    EXPECT_EQ(order, (std::vector<IDrawable*>{&back, &pair[1], &pair[0], &front, &behindCamera}));
}

// The set finds a drawable by its depth, so the depth must be the same at removal as when it was
// added. With 20 the search looks ahead of 11, while the entry still stands behind 5; setting 2
// again makes it findable.
TEST_F(DrawSetTest, AddingTwiceKeepsOneAndRemovalNeedsTheSameDepth)
{
    FakeDrawable others[3] = {FakeDrawable(11.0f), FakeDrawable(8.0f), FakeDrawable(5.0f)};
    FakeDrawable drawable(2.0f);
    for (FakeDrawable& other : others)
        graphics.AddDrawable(&other);
    EXPECT_EQ(graphics.AddDrawable(&drawable), &drawable);
    EXPECT_EQ(graphics.AddDrawable(&drawable), nullptr);
    EXPECT_EQ(graphics.Drawables().size(), 4u);

    // Searched for at its new place, it is not found and stays drawn.
    drawable.depth = 20.0f;
    EXPECT_EQ(graphics.RemoveDrawable(&drawable), nullptr);
    EXPECT_EQ(graphics.Drawables().size(), 4u);
    drawable.depth = 2.0f;
    EXPECT_EQ(graphics.RemoveDrawable(&drawable), &drawable);
    EXPECT_EQ(graphics.RemoveDrawable(&drawable), nullptr);
    EXPECT_EQ(graphics.Drawables().size(), 3u);
}

// With a depth changed in place the order is broken; a removal still takes
// out at most the drawable asked for.
TEST_F(DrawSetTest, RemovalNeverTakesNeighboursAlong)
{
    FakeDrawable moved(1.0f);
    FakeDrawable others[3] = {FakeDrawable(0.5f), FakeDrawable(2.0f), FakeDrawable(3.0f)};
    graphics.AddDrawable(&moved);
    for (FakeDrawable& other : others)
        graphics.AddDrawable(&other);
    // The set stands as 3, 2, moved, 0.5, so a depth of 10 in third place breaks the sorting the
    // search relies on.
    moved.depth = 10.0f;
    // Whether the search still hits the entry depends on its path through the broken order, so
    // both outcomes are accepted, each with its matching size.
    const bool removed = graphics.RemoveDrawable(&moved) != nullptr;
    EXPECT_EQ(graphics.Drawables().size(), removed ? 3u : 4u);
    // Dropping must work in both situations: it takes the drawable out if the removal missed it
    // and changes nothing if it is already gone.
    graphics.DropDrawable(&moved);
    EXPECT_EQ(graphics.Drawables().size(), 3u);
    for (FakeDrawable& other : others)
        EXPECT_TRUE(std::find(graphics.Drawables().begin(), graphics.Drawables().end(), &other) !=
                    graphics.Drawables().end());
}

TEST(FullscreenRefreshTest, NeverAboveSixtyAndNeverZero)
{
    struct Case {
        int monitor, requested;
    };
    // A 144 Hz monitor is held to 60 and a 50 Hz one keeps its own rate. Zero and negative rates,
    // which name no usable refresh, fall back to 60.
    for (const Case& c : {Case{144, 60}, Case{60, 60}, Case{50, 50}, Case{0, 60}, Case{-1, 60}})
        EXPECT_EQ(GraphicsSystem::FullscreenRefresh(c.monitor), c.requested) << c.monitor;
}

// Centred on (3, -1); on a 1600 x 800 framebuffer (aspect 2) it shows 8 x 8.
CameraViewRecord OffCentreView()
{
    CameraViewRecord view;
    view.x = 3.0f;
    view.y = -1.0f;
    view.z = 100.0f;
    // The visible width is extentX times the aspect, 4 * 2 = 8, while extentY is the visible
    // height as it stands.
    view.extentX = 4.0f;
    view.extentY = 8.0f;
    return view;
}

TEST(ViewProjectionTest, MapsTheViewOntoClipSpace)
{
    const CameraViewRecord view = OffCentreView();
    const Matrix4 vp = ViewProjection(view, 1600, 800);
    struct Case {
        float x, y, clipX, clipY;
    };
    // The view spans 4 units to each side of its centre, so x = 7 gives (7 - 3) / 4 = 1 and x = 5
    // gives (5 - 3) / 4 = 0.5.
    for (const Case& c : {Case{3, -1, 0, 0}, Case{7, 3, 1, 1}, Case{-1, -5, -1, -1}, Case{5, -1, 0.5f, 0}}) {
        const auto clip = Transform4(vp, c.x, c.y, 0.0f, 1.0f);
        EXPECT_NEAR(clip[0], c.clipX, 1e-5f) << c.x << ", " << c.y;
        EXPECT_NEAR(clip[1], c.clipY, 1e-5f) << c.x << ", " << c.y;
        EXPECT_NEAR(clip[3], 1.0f, 1e-6f);
    }
    // A zero-sized window (minimised) still gives a finite matrix.
    for (float element : ViewProjection(view, 0, 0))
        EXPECT_TRUE(std::isfinite(element));
}

// What the screen shows, read back from the matrix the draws use; a matrix
// the rectangle cannot describe leaves nothing out.
TEST(ViewProjectionTest, ViewRectIsWhatTheScreenShows)
{
    const CameraViewRecord view = OffCentreView();
    const WorldRect seen = ViewRect(ViewProjection(view, 1600, 800));
    EXPECT_NEAR(seen.minX, -1.0f, 1e-5f);
    EXPECT_NEAR(seen.maxX, 7.0f, 1e-5f);
    EXPECT_NEAR(seen.minY, -5.0f, 1e-5f);
    EXPECT_NEAR(seen.maxY, 3.0f, 1e-5f);

    Matrix4 turned = ViewProjection(view, 1600, 800);
    // An element off the diagonal mixes x and y, so the visible area is no longer a rectangle
    // along the axes. The result must then be unbounded, or things on screen could be left out.
    turned[4] = 0.1f;
    const WorldRect everything = ViewRect(turned);
    EXPECT_TRUE(std::isinf(everything.minX) && std::isinf(everything.maxY));

    struct Case {
        WorldRect box;
        bool overlaps;
    };
    // The view is x -1 to 7 and y -5 to 3. The first box only touches its corner at (7, 3) and
    // still counts as overlapping; the next two miss by 0.01, one to the right and one below. The
    // last encloses the view on the left, right, top and bottom.
    for (const Case& c : {Case{{7.0f, 3.0f, 9.0f, 4.0f}, true}, Case{{7.01f, 0.0f, 9.0f, 1.0f}, false},
                          Case{{0.0f, -6.0f, 1.0f, -5.01f}, false}, Case{{-9.0f, -9.0f, 9.0f, 9.0f}, true}})
        EXPECT_EQ(c.box.Overlaps(seen), c.overlaps) << c.box.minX << ", " << c.box.minY;
}

TEST(ViewProjectionTest, ClipDepthIsDepthOverRange)
{
    // The camera view is global and this case has no fixture to restore it, so it is reset both
    // before and after. The expected clip depth is 5 / 20 = 0.25.
    CameraView = CameraViewRecord{};
    CameraView.depthRange = 20.0f;
    const Matrix4 mvp = WithClipDepth(ViewProjection(CameraView, 100, 100), 5.0f);
    EXPECT_FLOAT_EQ(Transform4(mvp, 0.0f, 0.0f, 0.0f, 1.0f)[2], 0.25f);
    CameraView = CameraViewRecord{};
}

// Runs on the shared window. Both recorder handlers write to the same lists, so the order between
// two different events can be checked as well.
class WindowTest : public GraphicsTest {
protected:
    Recorder recorder;
    void Listen(EventId id, void (Recorder::*handler)(EventData))
    {
        Director::Get().AddListener(id, &recorder, handler, "Tovel::WindowTest::Listen");
    }
};

TEST_F(WindowTest, StartsFullscreenAndTogglesToAWindowInsideTheWorkArea)
{
    GLFWwindow* window = Graphics().Window();
    ASSERT_NE(window, nullptr);
    // Sets a known starting state, since an earlier case may have left the shared window in
    // another mode.
    Graphics().SetFullscreen();
    EXPECT_TRUE(Graphics().IsFullscreen());
    EXPECT_NE(glfwGetWindowMonitor(window), nullptr);

    Graphics().ToggleFullscreen();
    EXPECT_FALSE(Graphics().IsFullscreen());
    EXPECT_EQ(glfwGetWindowMonitor(window), nullptr);
    // The position and size come from GLFW itself, so the check covers where the window really
    // went and not just what the system remembers.
    ScreenRect placed;
    glfwGetWindowPos(window, &placed.x, &placed.y);
    glfwGetWindowSize(window, &placed.width, &placed.height);
    const ScreenRect area = Graphics().WorkArea();
    EXPECT_EQ(placed, FitWindow(area, Graphics().KeptWindow()));
    EXPECT_LT(placed.width, area.width);
    EXPECT_LT(placed.height, area.height);

    Graphics().ToggleFullscreen();
    EXPECT_TRUE(Graphics().IsFullscreen());
    EXPECT_NE(glfwGetWindowMonitor(window), nullptr);
}

TEST_F(WindowTest, CloseButtonAsksToQuitWithASoundAndKeepsTheWindow)
{
    Listen(onTrySceneChange, &Recorder::OnA);
    Listen(onStudioSysPlay, &Recorder::OnB);
    GLFWwindow* window = Graphics().Window();
    // Stands in for the user pressing the close button; the next Update picks the flag up.
    glfwSetWindowShouldClose(window, GLFW_TRUE);
    Graphics().Update(PackFrameTime(0.0f));

    ASSERT_EQ(recorder.calls, std::vector<std::string>{"A"}); // sent at once; the sound waits
    EXPECT_EQ(*static_cast<int*>(recorder.data[0]), -2);
    // The flag has to be cleared while handling it, otherwise the second Update below would ask to
    // quit again.
    EXPECT_FALSE(glfwWindowShouldClose(window));
    EXPECT_EQ(Graphics().Window(), window);
    Director::Get().Dispatch();
    ASSERT_EQ(recorder.calls, (std::vector<std::string>{"A", "B"}));
    EXPECT_STREQ(static_cast<const char*>(recorder.data[1]), "Menu_SelectQuit1");

    // Without a close request a frame raises neither.
    Graphics().Update(PackFrameTime(0.0f));
    Director::Get().Dispatch();
    EXPECT_EQ(recorder.calls.size(), 2u);
}

// Copies the payload while the event is being delivered, so the later check does not depend on how
// long the sender's value lives.
void KeepInt(void* target, EventData data)
{
    *static_cast<int*>(target) = *static_cast<int*>(data);
}

TEST_F(WindowTest, FocusLossPausesOnlyTheGameplayScene)
{
    struct Case {
        int scene;
        int focused;
        bool pauses;
    };
    Listen(onWindowFocusChange, &Recorder::OnA);
    Listen(onInputSetPause, &Recorder::OnB);
    for (const Case& c : {Case{SceneIndex::Level, 0, true}, Case{SceneIndex::Menu, 0, false},
                          Case{SceneIndex::Level, 1, false}, Case{SceneIndex::Intro, 1, false}}) {
        // Assigning empties the recorder in place; its address stays the same, so the listeners
        // added before the loop keep working.
        recorder = {};
        // Neither focus value, so a handler that never ran shows up as a mismatch.
        int focusSeen = -1;
        Graphics().SetSceneIndexSource([&] { return c.scene; });
        Director::Get().AddListener(onWindowFocusChange, &focusSeen, &KeepInt, "Tovel::WindowTest::Focus");
        Graphics().OnFocusChange(c.focused);
        EXPECT_EQ(focusSeen, c.focused);
        EXPECT_EQ(recorder.calls, std::vector<std::string>{"A"}) << "sent at once";
        // Focus coming back before delivery must not turn the request around.
        Graphics().OnFocusChange(1);
        Director::Get().Dispatch();
        // The two focus changes have already recorded A twice, which puts a queued pause request
        // at index 2.
        const bool paused = recorder.calls.size() > 2 && recorder.calls[2] == "B";
        EXPECT_EQ(paused, c.pauses) << "scene " << c.scene << " focused " << c.focused;
        if (paused) {
            EXPECT_TRUE(*static_cast<bool*>(recorder.data[2]));
        }
        // The listener points at a variable of this loop pass and must go before that variable
        // does.
        Director::Get().RemoveListener(onWindowFocusChange, &focusSeen, &KeepInt);
    }
    // The source refers to the loop's case by reference, so it must not stay behind in the shared
    // system.
    Graphics().SetSceneIndexSource({});
}

TEST_F(WindowTest, BackgroundColorUnpacksRedFromTheLowByte)
{
    struct Case {
        uint32_t packed;
        std::array<float, 4> color;
    };
    // Bytes run red, green, blue, alpha from the lowest up: 0x80FF0000 has red 00, green 00, blue
    // FF and alpha 80, which is 128 / 255.
    for (const Case& c : {Case{0xFF0000FFu, {1, 0, 0, 1}}, Case{0x80FF0000u, {0, 0, 1, 128 / 255.0f}},
                          Case{0x0000FF00u, {0, 1, 0, 0}}}) {
        uint32_t packed = c.packed;
        Graphics().OnBackgroundChanged(&packed);
        std::array<float, 4> clear{};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(clear[i], c.color[i]) << std::hex << c.packed << " channel " << i;
    }
    Graphics().OnBackgroundChanged(nullptr); // ignored
}

TEST_F(WindowTest, CursorShowsTheLeafOrHides)
{
    GLFWwindow* window = Graphics().Window();
    bool hide = false, show = true;
    Graphics().OnCursorSet(&hide);
    EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
    Graphics().OnCursorSet(&show);
    EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
}

// Logs which skeleton was advanced and by how much, so one shared list shows order, time step and
// omissions together.
struct CountingSkeleton : IAnimated {
    CountingSkeleton(std::vector<std::pair<CountingSkeleton*, float>>& log) : log(log) {}
    void Update(float dt) override { log.emplace_back(this, dt); }
    std::vector<std::pair<CountingSkeleton*, float>>& log;
};

TEST_F(WindowTest, FrameAdvancesSkeletonsThenDrawsBackToFront)
{
    std::vector<std::pair<CountingSkeleton*, float>> advanced;
    CountingSkeleton first(advanced), second(advanced), third(advanced);
    for (CountingSkeleton* skeleton : {&first, &second, &third})
        Graphics().AddSkeleton(skeleton);
    // Taking out the middle one shows that the others keep their order and are still advanced.
    Graphics().RemoveSkeleton(&second);

    std::vector<const FakeDrawable*> drawn;
    FakeDrawable front(1.0f, &drawn), back(10.0f, &drawn);
    // Added front first, so the expected back to front order cannot come from the order of adding.
    Graphics().AddDrawable(&front);
    Graphics().AddDrawable(&back);
    Graphics().RenderFrame(0.25f);

    EXPECT_EQ(advanced, (std::vector<std::pair<CountingSkeleton*, float>>{{&first, 0.25f}, {&third, 0.25f}}));
    EXPECT_EQ(drawn, (std::vector<const FakeDrawable*>{&back, &front}));
    EXPECT_TRUE(front.prepared && back.prepared);
    // These objects live on this case's stack, and the shared system would keep pointers to them
    // after the case ends.
    Graphics().RemoveDrawable(&front);
    Graphics().RemoveDrawable(&back);
    Graphics().RemoveSkeleton(&first);
    Graphics().RemoveSkeleton(&third);
    EXPECT_TRUE(Graphics().Skeletons().empty());
}

// A drawable that leaves the set when destroyed, as components do.
struct OwnedDrawable : FakeDrawable {
    using FakeDrawable::FakeDrawable;
    ~OwnedDrawable() override { GraphicsSystem::Get().DropDrawable(this); }
};

// Destroys one drawable and creates another while it is being drawn.
struct ReplacingDrawable : FakeDrawable {
    using FakeDrawable::FakeDrawable;
    // Changes the set in the middle of the frame's walk: resetting doomed runs its destructor,
    // which drops it, and the new drawable is added at depth 0.5. The replacement is made only
    // once, so a second frame finds a stable set.
    void Draw() override
    {
        FakeDrawable::Draw();
        doomed.reset();
        if (!created) {
            created = std::make_unique<OwnedDrawable>(0.5f, log);
            GraphicsSystem::Get().AddDrawable(created.get());
        }
    }
    std::unique_ptr<OwnedDrawable> doomed;
    std::unique_ptr<OwnedDrawable> created;
};

TEST_F(WindowTest, DrawablesChangedDuringTheWalkAreSkippedUntilTheNextFrame)
{
    std::vector<const FakeDrawable*> drawn;
    OwnedDrawable last(0.1f, &drawn);
    ReplacingDrawable replacing(10.0f, &drawn);
    replacing.doomed = std::make_unique<OwnedDrawable>(5.0f, &drawn);
    Graphics().AddDrawable(&last);
    Graphics().AddDrawable(&replacing);
    Graphics().AddDrawable(replacing.doomed.get());

    Graphics().RenderFrame(0.0f); // would reach the freed drawable if it were still listed
    // The new drawable at 0.5 sorts ahead of last at 0.1, a place the walk has yet to reach, but
    // it must still wait for the next frame.
    EXPECT_EQ(drawn, (std::vector<const FakeDrawable*>{&replacing, &last}));
    drawn.clear();
    Graphics().RenderFrame(0.0f);
    EXPECT_EQ(drawn, (std::vector<const FakeDrawable*>{&replacing, replacing.created.get(), &last}));
    // Only this one needs an explicit removal; the owned drawables leave the set in their
    // destructors.
    Graphics().RemoveDrawable(&replacing);
}

TEST_F(WindowTest, DebugLinesAreDrawnOnceThenForgotten)
{
    DebugLine line;
    // With red and blue at zero the line comes out pure green, which the exact colour check below
    // relies on.
    line.color[0] = line.color[2] = 0.0f;
    line.from = {-0.5f, 0.0f};
    line.to = {0.5f, 0.0f};
    DebugLines().push_back(line);
    Render();
    EXPECT_TRUE(DebugLines().empty());
    const auto [cx, cy] = WorldToPixel(0.0f, 0.0f);
    int green = 0;
    // The line runs at mid-height, where rounding may put it in a neighbouring row, so one hit in
    // three rows is enough.
    for (int dy = -1; dy <= 1; ++dy)
        green += PixelAt(cx, cy + dy) == Rgba{0, 255, 0, 255};
    EXPECT_GE(green, 1);
    EXPECT_EQ(PixelAtWorld(0.0f, 0.2f), (Rgba{0, 0, 0, 255}));
    Render();
    EXPECT_EQ(PixelAt(cx, cy), (Rgba{0, 0, 0, 255}));
}

} // namespace
} // namespace Tovel::Testing

namespace Tovel::Testing {
namespace {

// Without a display the game says so on standard error and exits with 1.
TEST(GraphicsStartTest, NoDisplayEndsWithOneClearLine)
{
    // This style runs the test program anew for the child process, so the child does not inherit a
    // window or driver threads from earlier cases.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            GraphicsSystem graphics;
            graphics.Init(nullptr);
        },
        ::testing::ExitedWithCode(1), "^Mirewick: cannot start the window system \\(is a display available\\?\\)");
}

} // namespace
} // namespace Tovel::Testing
