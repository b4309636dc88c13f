/*
 * Drives the shared MenuSystem with Director events and checks the page it shows, the history
 * behind it, the live widget entities and the scene changes it asks for. The systems outlive a
 * test, so SetUp puts the menu back to no page, no pending scene and not paused, and TearDown
 * closes the page again. Sent events reach their listeners before the call returns, so
 * expectations follow directly, while queued ones such as hovers wait for Dispatch.
 */
#include "menus/MenuSystem.h"

#include "factory/EntityFactory.h"
#include "menus/BehaviorButton.h"
#include "menus/MenuFixture.h"
#include "physics/CollisionManager.h"
#include "physics/Contact.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneStage.h"

#include <memory>

namespace Tovel::Testing {
namespace {

// Keeps the pointers rather than copies, so the contacts have to stay alive until the test has
// read them, which here is after Dispatch returns.
void RecordContact(void* list, EventData data)
{
    static_cast<std::vector<const Contact*>*>(list)->push_back(static_cast<const Contact*>(data));
}

class MenuSystemTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        EntityFactory::Get().SetDataFolder(std::string(TOVEL_TEST_DATA) + "/menus");
        menu.Init(nullptr);
        menu.ChangePage(NoPage);
        menu.pendingScene = -1;
        // TogglePause flips the state, so it is called only if the previous test left the menu
        // paused. The qualified name runs the base version, not the menu's own, which opens or
        // closes pages.
        if (menu.IsPaused())
            menu.BaseSystem::TogglePause(nullptr);
        Director::Get().ClearQueues();
        EnterScene(SceneIndex::Menu);
        Director::Get().AddListener(onSceneChange, this, &MenuSystemTest::OnSceneChange, "test");
    }
    void TearDown() override
    {
        menu.ChangePage(NoPage);
        EntityFactory::Get().SetDataFolder({});
        MenuFixture::TearDown();
    }

    // Hands out the address of its own parameter, which is valid only until the call returns, so a
    // listener has to copy the number as OnSceneChange does.
    static void Send(EventId id, int value) { Director::Get().Send(id, &value); }
    static Entity* Live(const std::string& name) { return EntityManager::Get().Find(name); }
    void OnSceneChange(EventData data) { sceneRequests.push_back(*static_cast<const int*>(data)); }

    MenuSystem& menu = MenuSystem::Get();
    std::vector<int> sceneRequests;
};

TEST_F(MenuSystemTest, ShowingAPageBuildsTheCursorAndEveryWidget)
{
    Send(onMenuChange, MainPage);
    EXPECT_EQ(menu.CurrentPage(), MainPage);
    const auto& built = menu.GetPage(MainPage).entities;
    ASSERT_EQ(built.size(), 4u); // the cursor, then Play, Options and a Quit file the fixture lacks
    EXPECT_EQ(built[0], Live("Mouse"));
    EXPECT_EQ(built[1], Live("Play"));
    EXPECT_EQ(built[2], Live("Options"));
    EXPECT_EQ(built[3], nullptr);
    EXPECT_EQ(menu.History(), (std::deque<int>{NoPage}));

    Send(onMenuChange, NoPage);
    EXPECT_EQ(Live("Play"), nullptr);
    EXPECT_EQ(Live("Mouse"), nullptr);
    EXPECT_TRUE(menu.History().empty());
}

TEST_F(MenuSystemTest, TheCurrentPageIsNotRebuilt)
{
    Send(onMenuChange, MainPage);
    Entity* play = Live("Play");
    Send(onMenuChange, MainPage);
    EXPECT_EQ(Live("Play"), play);
    EXPECT_EQ(menu.History().size(), 1u);
}

// Opening Main records NoPage and opening Options records MainPage. A step back takes the last
// entry off, so two steps lead through MainPage to NoPage.
TEST_F(MenuSystemTest, BackFromTheFirstPageClosesTheMenu)
{
    Send(onMenuChange, MainPage);
    Send(onMenuChange, OptionsPage);
    EXPECT_EQ(menu.History(), (std::deque<int>{NoPage, MainPage}));
    EXPECT_EQ(Live("Play"), nullptr);
    EXPECT_NE(Live("Back"), nullptr);

    Send(onMenuChange, PreviousPage);
    EXPECT_EQ(menu.CurrentPage(), MainPage);
    EXPECT_NE(Live("Play"), nullptr);
    Send(onMenuChange, PreviousPage);
    EXPECT_EQ(menu.CurrentPage(), NoPage);
    EXPECT_TRUE(menu.History().empty());
    Send(onMenuChange, PreviousPage); // nothing left to go back to
    EXPECT_EQ(menu.CurrentPage(), NoPage);
}

TEST_F(MenuSystemTest, PageNumbersOutsideTheListAreIgnored)
{
    for (int page : {-1, 9, 116}) {
        SCOPED_TRACE(page);
        Send(onMenuChange, page);
        EXPECT_EQ(menu.CurrentPage(), NoPage);
    }
    // The Send helper cannot pass a null pointer, so Director is called directly to show that an
    // event without data is ignored too.
    Director::Get().Send(onMenuChange, nullptr);
    EXPECT_EQ(menu.CurrentPage(), NoPage);
}

TEST_F(MenuSystemTest, SceneChangeWaitsForConfirmation)
{
    Send(onMenuChange, MainPage);
    Send(onTrySceneChange, SceneIndex::Level);
    EXPECT_EQ(menu.CurrentPage(), ConfirmPage);
    EXPECT_NE(Live("AreYouSure"), nullptr);
    EXPECT_TRUE(sceneRequests.empty());

    Director::Get().Send(onConfirmative);
    EXPECT_EQ(sceneRequests, (std::vector<int>{SceneIndex::Level}));
    EXPECT_EQ(menu.CurrentPage(), NoPage);
    EXPECT_TRUE(menu.History().empty());
    // The first yes used up the request, so a second one must not ask for the scene again.
    Director::Get().Send(onConfirmative);
    EXPECT_EQ(sceneRequests.size(), 1u);
}

TEST_F(MenuSystemTest, DecliningKeepsTheRequestForALaterYes)
{
    Send(onMenuChange, MainPage);
    Send(onTrySceneChange, SceneIndex::Level);
    Send(onMenuChange, PreviousPage);
    EXPECT_EQ(menu.CurrentPage(), MainPage);
    EXPECT_EQ(menu.PendingScene(), SceneIndex::Level);
}

TEST_F(MenuSystemTest, ClosingTheWindowAsksBeforeQuitting)
{
    Send(onTrySceneChange, SceneIndex::Quit);
    EXPECT_EQ(menu.CurrentPage(), ConfirmPage);
    Director::Get().Send(onConfirmative);
    EXPECT_EQ(sceneRequests, (std::vector<int>{SceneIndex::Quit}));
}

TEST_F(MenuSystemTest, WidgetsSitRelativeToTheCamera)
{
    Send(onMenuChange, MainPage);
    EXPECT_EQ(Live("Play")->Get<Transform>(TransformType)->_translation, (Vector2D{0.5f, 0.2f}));
    // The page has to close first: a request for the page already shown does not rebuild it, and
    // the widgets would keep their old places.
    Send(onMenuChange, NoPage);

    EnterScene(SceneIndex::Level);
    CameraView.x = 10.0f;
    CameraView.y = 3.0f;
    Send(onMenuChange, MainPage);
    const Transform& play = *Live("Play")->Get<Transform>(TransformType);
    // In the level the page offsets grow by four and the camera position is added: 10 + 4 * 0.5 =
    // 12 and 3 + 4 * 0.2 = 3.8.
    EXPECT_FLOAT_EQ(play._translation._x, 12.0f);
    EXPECT_FLOAT_EQ(play._translation._y, 3.8f);
    EXPECT_EQ(play._scale, (Vector2D{2.0f, 1.0f}));
    EXPECT_EQ(Live("Mouse")->Get<Transform>(TransformType)->_scale, (Vector2D{4.0f, 4.0f}));
}

TEST_F(MenuSystemTest, PauseAndResumeThroughTheOptionsPage)
{
    EnterScene(SceneIndex::Level);
    EXPECT_TRUE(menu.TogglePause(nullptr));
    EXPECT_EQ(menu.CurrentPage(), PausePage);
    ASSERT_NE(Live("pause_background.png"), nullptr);
    EXPECT_EQ(Live("pause_background.png")->Get<Transform>(TransformType)->_scale, (Vector2D{200.0f, 200.0f}));

    // Options now lies over the pause page, so resuming has to drop the whole history rather than
    // go back a single page.
    Send(onMenuChange, OptionsPage);
    EXPECT_FALSE(menu.TogglePause(nullptr));
    EXPECT_EQ(menu.CurrentPage(), NoPage);
    EXPECT_TRUE(menu.History().empty());
    EXPECT_EQ(Live("pause_background.png"), nullptr);
    EXPECT_EQ(Live("Back"), nullptr);
}

TEST_F(MenuSystemTest, HoverQueuedBeforeAPageChangeFindsNoStaleWidgets)
{
    Send(onMenuChange, MainPage);
    Live("Mouse")->Get<Transform>(TransformType)->SetTranslation({0.5f, 0.2f}); // over Play
    CollisionManager::Get().Update(nullptr);
    ASSERT_GT(Director::Get().PendingCount(), 0u);
    std::vector<const Contact*> hovers;
    Director::Get().AddListener(MouseonButton, &hovers, &RecordContact, "test");

    // Play's click changes the page before the hover is delivered to the
    // buttons of the new page.
    Send(onMenuChange, OptionsPage);
    Director::Get().Dispatch();
    ASSERT_FALSE(hovers.empty());
    for (const Contact* hover : hovers) {
        // The old cursor and Play were destroyed by the page change, so the queued contact has to
        // hold nulls instead of dangling pointers.
        EXPECT_EQ(hover->entityA, nullptr);
        EXPECT_EQ(hover->entityB, nullptr);
    }
    EXPECT_EQ(Live("Back")->Get<BehaviorButton>(BehaviorType)->_hovered, false);
}

TEST_F(MenuSystemTest, PausingOutsideTheLevelChangesNoPage)
{
    // SetUp left the Menu scene current. The pause state still flips there, as the return values
    // show, but no pause page opens.
    EXPECT_TRUE(menu.TogglePause(nullptr));
    EXPECT_EQ(menu.CurrentPage(), NoPage);
    EXPECT_EQ(Live("pause_background.png"), nullptr);
    EXPECT_FALSE(menu.TogglePause(nullptr));
}

} // namespace
} // namespace Tovel::Testing
