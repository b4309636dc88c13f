/*
 * Checks the confirmation question that stands between a request to leave and the scene change,
 * mostly with the game's own widget files. A test enters a scene, sends onTrySceneChange and then
 * answers: yes is onConfirmative, which should raise onSceneChange into sceneRequests, and no is a
 * step back to the previous page. Because a question in the level also pauses the game, SetUp
 * connects the menu, behaviour and physics systems to the pause events. These systems are shared
 * between tests, so both SetUp and TearDown resume them and close the page.
 */
#include "behaviors/BehaviorSystem.h"
#include "core/Trace.h"
#include "factory/EntityFactory.h"
#include "input/KeyState.h"
#include "menus/MenuFixture.h"
#include "menus/MenuSystem.h"
#include "physics/PhysicsManager.h"
#include "scenes/IntroScene.h"
#include "scenes/MenuScene.h"
#include "scenes/SceneStage.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace Tovel::Testing {
namespace {

// The confirmation page with the game's own widget files, and the pause
// handlers of the systems a paused level relies on: the menu, the
// behaviours (the hero's input) and physics (the platforms).
class Question : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        EntityFactory::Get().SetDataFolder({}); // the game's own widget files, whoever ran before
        menu.Init(nullptr);
        menu.ChangePage(NoPage);
        menu.pendingScene = -1;
        Director& director = Director::Get();
        for (BaseSystem* system : Paused()) {
            // Resumes a system that a previous test left paused. The base version is named so that
            // the menu's own TogglePause does not run and change pages.
            if (system->IsPaused())
                system->BaseSystem::TogglePause(nullptr);
            director.AddListener(onInputSetPause, system, &BaseSystem::SetPause, "test");
            director.AddListener(onInputPause, system, &BaseSystem::TogglePause, "test");
        }
        director.ClearQueues();
        director.AddListener(onSceneChange, this, &Question::OnSceneChange, "test");
    }
    void TearDown() override
    {
        menu.ChangePage(NoPage);
        for (BaseSystem* system : Paused())
            if (system->IsPaused())
                system->BaseSystem::TogglePause(nullptr);
        // Dimmed looks this entity up by name, so a picture left alive by a test that ended while
        // paused would make the next one look dimmed.
        EntityManager::Get().DestroyEntity("pause_background.png");
        EntityFactory::Get().SetDataFolder({});
        MenuFixture::TearDown();
    }
    std::vector<BaseSystem*> Paused() const { return {&menu, &BehaviorSystem::Get(), &PhysicsManager::Get()}; }
    // GamePaused and GameRunning are not opposites: when one system is paused and another is not,
    // both are false, so a half-done pause fails either check.
    bool GamePaused() const
    {
        return menu.IsPaused() && BehaviorSystem::Get().IsPaused() && PhysicsManager::Get().IsPaused();
    }
    bool GameRunning() const
    {
        return !menu.IsPaused() && !BehaviorSystem::Get().IsPaused() && !PhysicsManager::Get().IsPaused();
    }
    static bool Dimmed() { return EntityManager::Get().Find("pause_background.png") != nullptr; }
    static void Send(EventId id, int value) { Director::Get().Send(id, &value); }
    // The window's close button, or the Quit button of a page.
    static void AskToQuit() { Send(onTrySceneChange, SceneIndex::Quit); }
    static void ClickNo() { Send(onMenuChange, PreviousPage); }
    // Makes the scene current; only the requests after it are recorded.
    void Enter(int scene)
    {
        EnterScene(scene);
        sceneRequests.clear();
    }
    void OnSceneChange(EventData data) { sceneRequests.push_back(*static_cast<const int*>(data)); }

    MenuSystem& menu = MenuSystem::Get();
    std::vector<int> sceneRequests;
};

TEST_F(Question, InTheRunningLevelItPausesAndNoPlaysOn)
{
    Enter(SceneIndex::Level);
    AskToQuit();
    EXPECT_EQ(menu.CurrentPage(), ConfirmPage);
    EXPECT_TRUE(GamePaused()) << "platforms stop and the hero takes no input";
    EXPECT_TRUE(Dimmed()) << "the level behind is dimmed as under the pause page";

    // The question itself paused the level here, so taking it back must also resume. Asked from
    // the pause page, the game would stay paused.
    ClickNo();
    EXPECT_EQ(menu.CurrentPage(), NoPage);
    EXPECT_TRUE(GameRunning());
    EXPECT_FALSE(Dimmed());
    EXPECT_TRUE(sceneRequests.empty());
}

TEST_F(Question, FromThePausePageNoGoesBackToIt)
{
    struct Case {
        const char* button;
        int scene;
    };
    for (const Case& c : {Case{"Quit", SceneIndex::Quit}, Case{"Main menu", SceneIndex::Menu}}) {
        SCOPED_TRACE(c.button);
        Enter(SceneIndex::Level);
        // Sent through Director so that the three systems flip together; calling the menu's
        // TogglePause would leave behaviours and physics running.
        Director::Get().Send(onInputPause);
        ASSERT_EQ(menu.CurrentPage(), PausePage);
        Send(onTrySceneChange, c.scene);
        EXPECT_EQ(menu.CurrentPage(), ConfirmPage);
        EXPECT_TRUE(GamePaused());
        EXPECT_TRUE(Dimmed());

        ClickNo();
        EXPECT_EQ(menu.CurrentPage(), PausePage);
        EXPECT_TRUE(GamePaused());
        EXPECT_TRUE(Dimmed());
        // Ends the round unpaused, which the next one needs because onInputPause flips the state
        // instead of setting it.
        Director::Get().Send(onInputPause);
        EXPECT_TRUE(GameRunning());
        EXPECT_EQ(menu.CurrentPage(), NoPage);
    }
}

TEST_F(Question, YesInTheLevelGoesWhereItWasAsked)
{
    Enter(SceneIndex::Level);
    Send(onTrySceneChange, SceneIndex::Menu);
    Director::Get().Send(onConfirmative);
    EXPECT_EQ(sceneRequests, (std::vector<int>{SceneIndex::Menu}));
    EXPECT_EQ(menu.CurrentPage(), NoPage);
}

TEST_F(Question, ASecondCloseRequestQuits)
{
    for (int scene : {SceneIndex::Menu, SceneIndex::Level}) {
        SCOPED_TRACE(scene);
        sceneRequests.clear();
        Enter(scene);
        AskToQuit();
        ASSERT_EQ(menu.CurrentPage(), ConfirmPage);
        EXPECT_TRUE(sceneRequests.empty());
        // The question about quitting is already open, so asking again counts as the yes.
        AskToQuit();
        EXPECT_EQ(sceneRequests, (std::vector<int>{SceneIndex::Quit}));
        EXPECT_EQ(menu.CurrentPage(), NoPage);
    }
}

TEST_F(Question, ACloseRequestDuringAnotherQuestionAsksAboutQuitting)
{
    Enter(SceneIndex::Menu);
    Send(onMenuChange, MainPage);
    Send(onTrySceneChange, SceneIndex::Level);
    // The open question is about the level, not about quitting, so this request replaces the
    // pending scene instead of confirming it.
    AskToQuit();
    EXPECT_EQ(menu.CurrentPage(), ConfirmPage);
    EXPECT_EQ(menu.PendingScene(), SceneIndex::Quit);
    EXPECT_TRUE(sceneRequests.empty());
}

TEST_F(Question, WithoutAConfirmationPageACloseRequestQuitsAtOnce)
{
    // The game's widget files, but the Yes button's is missing or broken.
    const fs::path folder = fs::temp_directory_path() / ("tovel_question_" + std::to_string(::getpid()));
    fs::create_directories(folder / "UI");
    // The Yes file is left out on purpose. The source path is relative, so the test has to run
    // from the folder that holds Assets.
    for (const char* file : {"ButtonNo.json", "TextBoxAreYouSure.json", "IconPauseBG.json"})
        fs::copy_file(fs::path("Assets/Data/JSON/UI") / file, folder / "UI" / file,
                      fs::copy_options::overwrite_existing);
    EntityFactory::Get().SetDataFolder(folder.string());
    // The round without a Yes file must come first, because the broken one, once written, stays in
    // the folder for the rest of the test.
    for (const char* yes : {"", "{\"Button\": {\"_name\": "}) {
        SCOPED_TRACE(yes);
        if (*yes)
            std::ofstream(folder / "UI" / "ButtonYes.json") << yes;
        for (int scene : {SceneIndex::Intro, SceneIndex::Level}) {
            SCOPED_TRACE(scene);
            sceneRequests.clear();
            // Runs before the capture starts, so that anything it prints stays out of the output
            // checked below.
            Trace::FlushRepeats();
            Enter(scene);
            testing::internal::CaptureStdout();
            AskToQuit();
            const std::string output = testing::internal::GetCapturedStdout();
            EXPECT_EQ(sceneRequests, (std::vector<int>{SceneIndex::Quit}));
            EXPECT_NE(output.find("cannot be shown"), std::string::npos) << output;
            EXPECT_EQ(menu.CurrentPage(), NoPage);
        }
    }
    fs::remove_all(folder);
}

TEST_F(Question, DuringTheLogosYesQuitsAndTheLogosWaitForTheAnswer)
{
    Enter(SceneIndex::Intro);
    IntroScene intro;
    intro.Init();
    intro.Update(1.0f);
    AskToQuit();
    ASSERT_EQ(menu.CurrentPage(), ConfirmPage);

    // The mouse button going down on Yes is the answer's, not a skip.
    KeyState press{0, true};
    Director::Get().Send(onButtonPressed, &press);
    // Half a minute passes while the question is open. Elapsed must stay at the 1 second counted
    // before it, so the logos neither advance nor ask for the menu.
    intro.Update(30.0f);
    EXPECT_TRUE(sceneRequests.empty());
    EXPECT_EQ(intro.Stage(), 0);
    EXPECT_FLOAT_EQ(intro.Elapsed(), 1.0f);

    Director::Get().Send(onConfirmative);
    EXPECT_EQ(sceneRequests, (std::vector<int>{SceneIndex::Quit}));
    intro.nextScene = SceneIndex::Menu;
    intro.Unload();
}

TEST_F(Question, DuringTheLogosNoLetsThemGoOn)
{
    Enter(SceneIndex::Intro);
    IntroScene intro;
    intro.Init();
    AskToQuit();
    ClickNo();
    EXPECT_EQ(menu.CurrentPage(), NoPage);
    EXPECT_TRUE(GameRunning());
    // With the question gone the time counts again, and three seconds are enough to move the stage
    // from 0 to 1.
    intro.Update(3.0f);
    EXPECT_EQ(intro.Stage(), 1);
    KeyState press{32, true};
    Director::Get().Send(onButtonPressed, &press);
    EXPECT_EQ(sceneRequests, (std::vector<int>{SceneIndex::Menu})) << "a key skips the logos again";
    intro.nextScene = SceneIndex::Menu;
    intro.Unload();
}

TEST_F(Question, AskedAsTheLogosRunOutItStandsOverTheMainMenu)
{
    // The logos asked for the menu just before the close button was pressed;
    // the menu scene loads while the question stands.
    Enter(SceneIndex::Intro);
    AskToQuit();
    ASSERT_EQ(menu.CurrentPage(), ConfirmPage);
    Enter(SceneIndex::Menu);
    MenuScene scene;
    scene.Init();
    EXPECT_EQ(menu.CurrentPage(), ConfirmPage);
    EXPECT_EQ(menu.PendingScene(), SceneIndex::Quit);
    // Init put MainPage beneath the question rather than over it. Without that, a no would lead
    // back to NoPage and leave the menu scene without its page.
    ClickNo();
    EXPECT_EQ(menu.CurrentPage(), MainPage);
    EXPECT_TRUE(sceneRequests.empty());
    scene.nextScene = SceneIndex::Level;
    scene.Unload();
}

} // namespace
} // namespace Tovel::Testing
