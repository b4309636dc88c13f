/*
 * Drives a SceneManager holding four logging scenes and checks which calls they get and in what
 * order. Requests go through the Director and take hold at once, but the change itself waits for
 * the manager's Update. The shutdown and terminate events are queued during that update and reach
 * the recorder only when Delivered dispatches them. The numbers in the expected logs are scene
 * indices: 5 is the menu, 11 the level, 13 the intro and -2 a quit.
 */
#include "scenes/SceneManager.h"

#include "TestSupport.h"
#include "graphics/GraphicsSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace Tovel::Testing {
namespace {

// Lives outside the fixture because the manager owns the probes, which have no other way to report
// back. SetUp clears it before Start, so a test's log begins with "init 13".
std::vector<std::string> sceneLog;

// Logs what the manager asks of it, with the next scene Unload sees.
struct ProbeScene : Scene {
    explicit ProbeScene(int index) : Scene(index), index(index) {}
    void Init() override { sceneLog.push_back("init " + std::to_string(index)); }
    void Update(float) override { sceneLog.push_back("update " + std::to_string(index)); }
    void Unload() override
    {
        // The manager has to set nextScene before it calls Unload, since a scene decides from it
        // what to keep; logging it here pins that order.
        sceneLog.push_back("unload " + std::to_string(index) + " for " + std::to_string(nextScene));
    }
    int index;
};

class SceneManagerTest : public DirectorTest {
protected:
    // Start runs the intro's Init straight away, so the log must be cleared, the slots filled and
    // the recorder listening before it.
    void SetUp() override
    {
        DirectorTest::SetUp();
        sceneLog.clear();
        for (int index : {SceneIndex::Credits, SceneIndex::Menu, SceneIndex::Level, SceneIndex::Intro})
            manager.Install(index, std::make_unique<ProbeScene>(index));
        Director::Get().AddListener(onSceneShutdown, &counts, &Recorder::OnA, "test");
        Director::Get().AddListener(onEngineTerminate, &counts, &Recorder::OnB, "test");
        manager.Start();
    }
    // The address of a parameter is good only during the call. That is enough because Send
    // delivers before it returns, unlike the queued events.
    void Request(int index) { Director::Get().Send(onSceneChange, &index); }
    void Update() { manager.Update(PackFrameTime(0.016f)); }
    // Delivers what the last update queued and returns what reached the recorder.
    std::vector<std::string> Delivered()
    {
        // The recorder is not cleared here, so the result covers the whole test so far and not
        // just the last update.
        Director::Get().Dispatch();
        return counts.calls;
    }

    SceneManager manager;
    Recorder counts; // A: onSceneShutdown, B: onEngineTerminate
};

TEST_F(SceneManagerTest, StartsInTheIntro)
{
    EXPECT_EQ(sceneLog, (std::vector<std::string>{"init 13"}));
    EXPECT_EQ(manager.Current(), SceneIndex::Intro);
    EXPECT_EQ(manager.Previous(), -1);
}

TEST_F(SceneManagerTest, ChangeUnloadsThenInitsInTheSameUpdate)
{
    Request(SceneIndex::Menu);
    EXPECT_EQ(sceneLog.size(), 1u); // nothing happens before the update
    Update();
    // The old scene still gets this frame's update before it is unloaded, while the new one is
    // only initialised and has its first update in the next frame.
    EXPECT_EQ(sceneLog, (std::vector<std::string>{"init 13", "update 13", "unload 13 for 5", "init 5"}));
    EXPECT_EQ(manager.Current(), SceneIndex::Menu);
    EXPECT_EQ(manager.Previous(), SceneIndex::Intro);
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"A"}));
}

TEST_F(SceneManagerTest, RequestForTheCurrentSceneChangesNothing)
{
    Request(SceneIndex::Intro);
    Update();
    EXPECT_EQ(sceneLog, (std::vector<std::string>{"init 13", "update 13"}));
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(SceneManagerTest, OnlyTheLastOfTwoRequestsCounts)
{
    Request(SceneIndex::Credits);
    Request(SceneIndex::Level);
    Update();
    EXPECT_EQ(sceneLog.back(), "init 11");
    // Entries 0 and 1 are the intro's init and update, so entry 2 is its unload. It names 11 and
    // not the credits, because the second request replaced the first before any update ran.
    EXPECT_EQ(sceneLog[2], "unload 13 for 11");
    EXPECT_EQ(manager.Current(), SceneIndex::Level);
}

TEST_F(SceneManagerTest, ReloadUnloadsAndInitsTheSameScene)
{
    Request(SceneIndex::Level);
    Update();
    sceneLog.clear();
    Request(SceneIndex::Reload);
    Update();
    EXPECT_EQ(sceneLog, (std::vector<std::string>{"update 11", "unload 11 for 11", "init 11"}));
    EXPECT_EQ(manager.Current(), SceneIndex::Level);
    // A reload does not count as a change of scene, so the previous one is still the intro. The
    // reload request itself has been resolved to the level's own index, 11.
    EXPECT_EQ(manager.Previous(), SceneIndex::Intro);
    EXPECT_EQ(manager.Requested(), SceneIndex::Level);
}

TEST_F(SceneManagerTest, QuitUnloadsOnceAndTerminates)
{
    Request(SceneIndex::Quit);
    Update();
    // The second update must add nothing to the log: the intro is already unloaded, and unloading
    // or updating it again would show up as a fourth entry.
    Update(); // the terminate has not landed yet
    EXPECT_EQ(sceneLog, (std::vector<std::string>{"init 13", "update 13", "unload 13 for -2"}));
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(SceneManagerTest, NoUpdatesWhileNothingIsRequested)
{
    // With -1 as the request even the current scene gets no updates, so the log stays at the init
    // from Start.
    Request(-1);
    Update();
    Update();
    EXPECT_EQ(sceneLog, (std::vector<std::string>{"init 13"}));
}

TEST_F(SceneManagerTest, RequestForAnEmptySlotIsIgnoredWithOneLine)
{
    // Covers slots below, between and above the installed scenes, and a negative index that,
    // unlike -1 and -2, has no meaning of its own. The refused request must leave the earlier one
    // standing.
    for (int index : {0, 4, 12, 14, -7}) {
        SCOPED_TRACE(index);
        ::testing::internal::CaptureStdout();
        Request(index);
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        EXPECT_NE(output.find("no scene " + std::to_string(index)), std::string::npos) << output;
        EXPECT_EQ(manager.Requested(), SceneIndex::Intro);
    }
    Update();
    EXPECT_EQ(manager.Current(), SceneIndex::Intro);
}

TEST_F(SceneManagerTest, WithAFadeTheChangeWaitsForTheCoverAndTheScreenIsUncoveredAfter)
{
    constexpr float turn = 0.016f; // as Update packs it
    manager.SetFade(SceneFade(2 * turn, 2 * turn));
    Request(SceneIndex::Menu);
    std::vector<float> covers;
    // The limit of 20 ends the loop if the change never comes, and the size check below then fails
    // instead of the test hanging.
    while (manager.Current() != SceneIndex::Menu && covers.size() < 20) {
        Update();
        covers.push_back(GraphicsSystem::Get().ScreenCover());
    }
    // Two updates to cover, then the covered frame drawn and presented first.
    ASSERT_EQ(covers.size(), 1u + SceneFade::CoveredUpdatesBeforeChange);
    // One of two turns is covered after the first update, hence 0.5. The second reaches 1.0, and
    // the change comes in the last of the fully covered updates, which is why the size is one more
    // than their number.
    EXPECT_NEAR(covers[0], 0.5f, 1e-5f);
    EXPECT_EQ(covers.back(), 1.0f);
    EXPECT_EQ(sceneLog.back(), "init 5");
    // Uncovering starts in the update after the change: 0.5 here, then 0 after the second of its
    // two turns.
    Update();
    EXPECT_NEAR(GraphicsSystem::Get().ScreenCover(), 0.5f, 1e-5f);
    Update();
    EXPECT_EQ(GraphicsSystem::Get().ScreenCover(), 0.0f);
}

TEST_F(SceneManagerTest, QuitDoesNotWaitForAFade)
{
    // A cover of one second would take over 60 updates of 0.016 seconds, yet the unload must come
    // in the first.
    manager.SetFade(SceneFade(1.0f, 1.0f));
    Request(SceneIndex::Quit);
    Update();
    EXPECT_EQ(sceneLog.back(), "unload 13 for -2");
}

TEST_F(SceneManagerTest, NullRequestIsIgnored)
{
    Director::Get().Send(onSceneChange, nullptr);
    EXPECT_EQ(manager.Requested(), SceneIndex::Intro);
}

TEST_F(SceneManagerTest, ShutdownDestroysTheScenesWithoutUnloading)
{
    manager.Shutdown(nullptr);
    EXPECT_EQ(sceneLog, (std::vector<std::string>{"init 13"}));
    EXPECT_EQ(manager.SceneAt(SceneIndex::Intro), nullptr);
    // Start had already made the intro the request, and after Shutdown the menu can no longer
    // replace it.
    Request(SceneIndex::Menu);
    EXPECT_EQ(manager.Requested(), SceneIndex::Intro);
}

} // namespace
} // namespace Tovel::Testing
