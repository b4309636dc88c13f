/*
 * Drives the menu pages with simulated keys, pad buttons and mouse events, and checks the focus,
 * the page shown, the scene changes asked for and the key bindings. Input goes in through the
 * window's callback or the Director, and Dispatch delivers what is queued before a case looks at
 * the result. The systems are singletons that outlive a case, so MenuKeys puts the menu, bindings
 * and queues back each time. MenuMouse adds whole turns with a collision pass for hovering, and
 * ControlsKeys starts on the page where keys are rebound.
 */
#include "menus/MenuSystem.h"

#include "factory/EntityFactory.h"
#include "input/InputSystem.h"
#include "menus/BehaviorBanner.h"
#include "menus/BehaviorButton.h"
#include "menus/MenuFixture.h"
#include "physics/CollisionManager.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneStage.h"

#include <GLFW/glfw3.h>

namespace Tovel::Testing {
namespace {

// The shipped pages and binding table, driven by keys, pad buttons and the
// mouse as the engine's turn delivers them.
class MenuKeys : public MenuFixture {
protected:
    // The base runs first, since it drops the entities and listeners of the case before; the
    // test's own listeners come last, so that setting up is not counted.
    void SetUp() override
    {
        MenuFixture::SetUp();
        EntityFactory::Get().SetDataFolder({});
        // The bindings are shared by all cases and some of them rebind keys, while others expect A
        // for walking left and Space for jumping.
        InputSystem::Get().Manager().Init();
        menu.Init(nullptr);
        menu.ChangePage(NoPage);
        // -1 stands for no scene waiting for an answer.
        menu.pendingScene = -1;
        // TogglePause flips the state, so it is called only when a case left the menu paused.
        // Naming BaseSystem runs the base's version alone, even if MenuSystem overrides it.
        if (menu.IsPaused())
            menu.BaseSystem::TogglePause(nullptr);
        EnterScene(SceneIndex::Menu);
        // Events queued while setting up would otherwise reach the listeners below at the case's
        // first dispatch.
        Director::Get().ClearQueues();
        Director& director = Director::Get();
        director.AddListener(onSceneChange, this, &MenuKeys::OnSceneChange, "test");
        director.AddListener(onInputPause, this, &MenuKeys::OnPause, "test");
        director.AddListener(onStudioSysVCAVolumeMute, this, &MenuKeys::OnMute, "test");
    }
    void TearDown() override
    {
        // A case may end while a key button still waits; the wait would then take the first key of
        // the next case. The page is closed before the base unloads the entities.
        InputSystem::Get().CancelCapture();
        menu.ChangePage(NoPage);
        MenuFixture::TearDown();
    }

    // A key through the window's callback, then the dispatch that delivers
    // what it queued.
    static void Key(int code)
    {
        // The modifiers are always 0 here, so a case that needs Shift held sends Shift's own press
        // and release around the key.
        InputSystem::KeyCallback(nullptr, code, 0, GLFW_PRESS, 0);
        InputSystem::KeyCallback(nullptr, code, 0, GLFW_RELEASE, 0);
        Director::Get().Dispatch();
    }
    static void Keys(int code, int times)
    {
        for (int i = 0; i < times; ++i)
            Key(code);
    }
    // GLFW has no callback for gamepad buttons, so these go straight to the Director. Their codes
    // start at PadCodeBase to share one range with the keys: A, 0 in GLFW, is PadCodeBase and B is
    // PadCodeBase + 1.
    static void PadButton(int button)
    {
        KeyState state{BindingTable::PadCodeBase + button, true};
        Director::Get().Send(onButtonPressed, &state);
        state.pressed = false;
        Director::Get().Send(onButtonReleased, &state);
        Director::Get().Dispatch();
    }
    // Opening the pages one after another gives Back somewhere to go: after MainPage and
    // OptionsPage, Escape leads to MainPage.
    static void Show(const std::vector<int>& pages)
    {
        for (int page : pages)
            MenuSystem::Get().ChangePage(page);
    }
    // The path of the picture that serves as the widget's text. A missing widget or banner gives
    // an empty string, so the comparison fails with a message instead of crashing.
    static std::string TextOf(const std::string& widget)
    {
        Entity* entity = EntityManager::Get().Find(widget);
        auto* banner = entity ? entity->Get<BehaviorBanner>(BehaviorType, "BehaviorBanner") : nullptr;
        return banner ? ImageOf(banner->Text()) : std::string{};
    }

public:
    // Public because a case built on MenuMouse names &MenuKeys::OnMute, and C++ lets a derived
    // class form a pointer to a protected member only through its own name.
    void OnSceneChange(EventData data) { sceneRequests.push_back(*static_cast<const int*>(data)); }
    void OnPause(EventData) { ++pauses; }
    void OnMute(EventData) { ++mutes; }

protected:
    MenuSystem& menu = MenuSystem::Get();
    std::vector<int> sceneRequests;
    int pauses = 0;
    int mutes = 0;
};

struct OrderCase {
    const char* what;
    std::vector<int> pages; // shown in turn; the last is tested
    std::vector<std::string> order;
};

TEST_F(MenuKeys, EveryPageFocusesItsFirstButtonAndWrapsInReadingOrder)
{
    const OrderCase cases[] = {
        {"main", {MainPage}, {"ButtonPlay", "ButtonOptions", "ButtonQuit"}},
        {"options",
         {MainPage, OptionsPage},
         {"ButtonMuteMusic", "ButtonLowMusic", "ButtonMedMusic", "ButtonHiMusic", "ButtonMuteSFX", "ButtonLowSFX",
          "ButtonMedSFX", "ButtonHiSFX", "ButtonMuteNarration", "ButtonLowNarration", "ButtonMedNarration",
          "ButtonHiNarration", "ButtonFullscreen", "ButtonControls", "ButtonCredits", "ButtonBack"}},
        {"pause", {PausePage}, {"ButtonResume", "ButtonMainMenu", "ButtonOptions", "ButtonQuit"}},
        {"confirm", {MainPage, ConfirmPage}, {"ButtonYes", "ButtonNo"}},
        {"controls",
         {MainPage, OptionsPage, ControlsPage},
         {"ButtonBindWalkLeft1", "ButtonBindWalkLeft2", "ButtonBindWalkRight1", "ButtonBindWalkRight2",
          "ButtonBindDuck1", "ButtonBindDuck2", "ButtonBindJump1", "ButtonBindJump2", "ButtonBindPause1",
          "ButtonBindPause2", "ButtonBackControls"}},
        {"credits", {MainPage, OptionsPage, CreditsPage}, {"ButtonBackCredits"}},
        {"after the credits roll", {MenuCreditsPage}, {"ButtonMMCredits"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        menu.ChangePage(NoPage);
        Show(c.pages);
        MenuFocus& focus = menu.Focus();
        // The steps below count on this order and on its length, so a wrong one ends the test.
        ASSERT_EQ(focus.Order(), c.order);
        EXPECT_EQ(focus.Focused(), c.order.front());
        const int count = static_cast<int>(c.order.size());

        // Every forward key walks the whole page and wraps to the first.
        for (int key : {GLFW_KEY_DOWN, GLFW_KEY_S, GLFW_KEY_RIGHT, GLFW_KEY_TAB}) {
            SCOPED_TRACE(key);
            Key(key);
            // The modulo serves pages with one button: 1 % 1 is 0, so the focus stays where it is,
            // while with three buttons it goes to index 1.
            EXPECT_EQ(focus.Focused(), c.order[1 % count]);
            // With the step above this makes count steps, once around: 1 + 2 for the main page's
            // three buttons, 1 + 0 for a single one.
            Keys(key, count - 1);
            EXPECT_EQ(focus.Focused(), c.order.front());
        }
        // Every backward key wraps from the first to the last.
        for (int key : {GLFW_KEY_UP, GLFW_KEY_W, GLFW_KEY_LEFT}) {
            SCOPED_TRACE(key);
            Key(key);
            EXPECT_EQ(focus.Focused(), c.order.back());
            // From the last button one step down wraps to the first, where the next backward key
            // has to start.
            Keys(GLFW_KEY_DOWN, 1);
        }
        // Shift is held by its own press and let go only after Tab, which makes Tab walk
        // backwards.
        InputSystem::KeyCallback(nullptr, GLFW_KEY_LEFT_SHIFT, 0, GLFW_PRESS, 0);
        Key(GLFW_KEY_TAB);
        InputSystem::KeyCallback(nullptr, GLFW_KEY_LEFT_SHIFT, 0, GLFW_RELEASE, 0);
        EXPECT_EQ(focus.Focused(), c.order.back());
        // So do the pad's D-pad and stick.
        PadButton(GLFW_GAMEPAD_BUTTON_DPAD_DOWN);
        EXPECT_EQ(focus.Focused(), c.order.front());
        PadButton(BindingTable::PadControlCount - 2); // the stick pushed up
        EXPECT_EQ(focus.Focused(), c.order.back());
    }
}

TEST_F(MenuKeys, TheFocusShowsTheHoverLookAndMovingItSoundsLikeHovering)
{
    Show({MainPage});
    Step();
    EXPECT_TRUE(played.empty()); // a page's first focus is quiet
    Key(GLFW_KEY_DOWN);
    Step();
    // The whole list is compared, so a second sound for the same move would fail too.
    EXPECT_EQ(played, (std::vector<std::string>{"Menu_SelectMove"}));
    const auto look = [](const char* name) {
        return ImageOf(EntityManager::Get().Find(name)->Get<BehaviorBanner>(BehaviorType, "BehaviorBanner")->Border());
    };
    // Comparing only the path's end keeps the test independent of the folder the data lies in.
    EXPECT_TRUE(EndsWith(look("ButtonOptions"), "UI/Buttons/hover_border.png")) << look("ButtonOptions");
    EXPECT_TRUE(EndsWith(look("ButtonPlay"), "UI/Buttons/normal_border.png")) << look("ButtonPlay");
}

struct PressCase {
    const char* what;
    std::vector<int> pages;
    std::vector<int> keys;
    int page;                       // shown afterwards
    std::vector<int> sceneRequests; // asked of the scene manager
    // Rows that leave this out expect no mute.
    int mutes = 0;
};

TEST_F(MenuKeys, ReturnAndSpacePressTheFocusedButtonAndEscapeGoesBack)
{
    // The keys build on the first button having the focus. On the main page, Return on Play opens
    // the question with Yes focused, so a second Return asks for the level. GLFW_KEY_UP wraps to
    // the last button, which is Quit on the main page and Back on the options.
    const PressCase cases[] = {
        {"Return on Play asks", {MainPage}, {GLFW_KEY_ENTER}, ConfirmPage, {}},
        {"Space on Options opens them", {MainPage}, {GLFW_KEY_DOWN, GLFW_KEY_SPACE}, OptionsPage, {}},
        {"the keypad's Enter presses too", {MainPage}, {GLFW_KEY_UP, GLFW_KEY_KP_ENTER}, ConfirmPage, {}},
        {"Escape stays on the main page", {MainPage}, {GLFW_KEY_ESCAPE}, MainPage, {}},
        {"Return on a volume button", {MainPage, OptionsPage}, {GLFW_KEY_ENTER}, OptionsPage, {}, 1},
        {"Escape leaves the options", {MainPage, OptionsPage}, {GLFW_KEY_ESCAPE}, MainPage, {}},
        {"Return on Back leaves the options", {MainPage, OptionsPage}, {GLFW_KEY_UP, GLFW_KEY_ENTER}, MainPage, {}},
        {"Return on Yes changes the scene", {MainPage}, {GLFW_KEY_ENTER, GLFW_KEY_ENTER}, NoPage, {SceneIndex::Level}},
        {"Escape on the question means No", {MainPage}, {GLFW_KEY_ENTER, GLFW_KEY_ESCAPE}, MainPage, {}},
        {"Space on No", {MainPage}, {GLFW_KEY_ENTER, GLFW_KEY_TAB, GLFW_KEY_SPACE}, MainPage, {}},
        {"Escape leaves the controls", {MainPage, OptionsPage, ControlsPage}, {GLFW_KEY_ESCAPE}, OptionsPage, {}},
        {"Return on the controls' Back",
         {MainPage, OptionsPage, ControlsPage},
         {GLFW_KEY_UP, GLFW_KEY_ENTER},
         OptionsPage,
         {}},
        {"Escape leaves the credits", {MainPage, OptionsPage, CreditsPage}, {GLFW_KEY_ESCAPE}, OptionsPage, {}},
        {"Return on the credits' Back", {MainPage, OptionsPage, CreditsPage}, {GLFW_KEY_ENTER}, OptionsPage, {}},
        {"Return on Main menu after the roll", {MenuCreditsPage}, {GLFW_KEY_ENTER}, ConfirmPage, {}},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The menu and the counters are shared by the rows, so each row starts without a page, a
        // pending scene or earlier requests.
        menu.ChangePage(NoPage);
        menu.pendingScene = -1;
        sceneRequests.clear();
        mutes = 0;
        Show(c.pages);
        for (int key : c.keys)
            Key(key);
        // Key has dispatched once already; this round delivers anything the last key's handlers
        // queued in their turn.
        Director::Get().Dispatch();
        EXPECT_EQ(menu.CurrentPage(), c.page);
        EXPECT_EQ(sceneRequests, c.sceneRequests);
        EXPECT_EQ(mutes, c.mutes);
    }
}

TEST_F(MenuKeys, PadButtonsPressAndGoBack)
{
    Show({MainPage});
    PadButton(GLFW_GAMEPAD_BUTTON_DPAD_DOWN);
    PadButton(GLFW_GAMEPAD_BUTTON_A);
    Director::Get().Dispatch();
    EXPECT_EQ(menu.CurrentPage(), OptionsPage);
    PadButton(GLFW_GAMEPAD_BUTTON_B);
    Director::Get().Dispatch();
    EXPECT_EQ(menu.CurrentPage(), MainPage);
}

TEST_F(MenuKeys, InTheLevelEscapeIsLeftToPausingAndThePadsBackResumesFromThePausePage)
{
    menu.ChangePage(NoPage);
    EnterScene(SceneIndex::Level);
    // The same two steps back as in the menu, but in the level Escape must not take them; only the
    // pad's B does.
    Show({PausePage, OptionsPage});
    Key(GLFW_KEY_ESCAPE); // the pause key's own work, not the menu's
    EXPECT_EQ(menu.CurrentPage(), OptionsPage);
    PadButton(GLFW_GAMEPAD_BUTTON_B);
    Director::Get().Dispatch();
    EXPECT_EQ(menu.CurrentPage(), PausePage);
    // Neither Escape nor going back from the options has asked for a pause.
    EXPECT_EQ(pauses, 0);
    PadButton(GLFW_GAMEPAD_BUTTON_B);
    // On the pause page there is nothing to go back to, so B asks to resume. The test's listener
    // only counts that, the page stays up, and Return can then press Resume for the second
    // request.
    EXPECT_EQ(pauses, 1);
    Key(GLFW_KEY_ENTER); // Resume
    EXPECT_EQ(pauses, 2);
}

TEST_F(MenuKeys, TheLevelsCreditsPageOpensUnfocusedSoAJumpDoesNotLeaveTheLevel)
{
    menu.ChangePage(NoPage);
    EnterScene(SceneIndex::Level);
    Show({MenuCreditsPage});
    // An empty name means that no button has the focus, so Space and Return have nothing to press
    // until an arrow key picks one.
    EXPECT_EQ(menu.Focus().Focused(), "");
    for (int key : {GLFW_KEY_SPACE, GLFW_KEY_ENTER}) {
        Key(key);
        EXPECT_EQ(menu.PendingScene(), -1) << key;
    }
    Key(GLFW_KEY_DOWN);
    EXPECT_EQ(menu.Focus().Focused(), "ButtonMMCredits");
    Key(GLFW_KEY_ENTER);
    EXPECT_EQ(menu.PendingScene(), SceneIndex::Menu);
}

// One engine turn: the hover measured last turn arrives with the queued
// events, the mouse events of the turn come in, the widgets update, and the
// collision pass measures the cursor where it is now.
class MenuMouse : public MenuKeys {
protected:
    void SetUp() override
    {
        MenuKeys::SetUp();
        // Buttons' boxes take their widget's size.
        CollisionManager::Get().Init(nullptr);
    }
    // Hovering takes two turns to show: the collision pass at the end of one measures it, and the
    // dispatch at the start of the next delivers it. Cases therefore follow a move with another
    // Turn at the same place.
    void Turn(Vector2D cursor, const std::function<void()>& mouseEvents = {})
    {
        Director::Get().Dispatch();
        // Events sent here come after this turn's dispatch, so queued ones wait for the next. A
        // turn without mouse events has an empty function, which must not be called.
        if (mouseEvents)
            mouseEvents();
        Step();
        if (Entity* mouse = EntityManager::Get().Find("Mouse"))
            mouse->Get<Transform>(TransformType)->SetTranslation(cursor);
        CollisionManager::Get().Update(nullptr);
    }
    static void Click()
    {
        // 0 is the left button in GLFW. Press and release are sent with no dispatch between them,
        // the quickest click there can be.
        KeyState left{0, true};
        Director::Get().Send(onButtonPressed, &left);
        left.pressed = false;
        Director::Get().Send(onButtonReleased, &left);
    }
    static void Moved()
    {
        // This only tells that the mouse moved; where the cursor is comes from Turn's argument.
        Vector2D movement{1.0f, 0.0f};
        Director::Get().Send(onCursorMoved, &movement);
    }
    // These points must lie inside the buttons' boxes on the shipped main page, so moving the
    // buttons there means changing them here.
    static constexpr Vector2D OverQuit{0.0f, -0.82f};
    static constexpr Vector2D OverOptions{0.0f, -0.58f};
};

TEST_F(MenuMouse, HoveringMovesTheFocusOnlyWhenTheMouseMoves)
{
    Show({MainPage});
    Turn(OverQuit, Moved);
    Turn(OverQuit);
    EXPECT_EQ(menu.Focus().Focused(), "ButtonQuit");
    // Up from Quit is Options. The cursor still lies over Quit for the next two turns, yet only
    // the next movement may take the focus back.
    Key(GLFW_KEY_UP); // the keys take it away from under the resting mouse
    Turn(OverQuit);
    Turn(OverQuit);
    EXPECT_EQ(menu.Focus().Focused(), "ButtonOptions");
    Turn(OverQuit, Moved);
    Turn(OverQuit);
    EXPECT_EQ(menu.Focus().Focused(), "ButtonQuit");
}

TEST_F(MenuMouse, AQuickClickOnAVolumeButtonIsNotLost)
{
    Show({MainPage, OptionsPage});
    const Vector2D overLowMusic{0.1087f, -0.27f};
    Turn(overLowMusic, Moved);
    Turn(overLowMusic);
    // OnMute is merely a counter here: the Low button's event raises the same number as a mute
    // would.
    Director::Get().AddListener(onStudioSysVCAVolumeLow, this, &MenuKeys::OnMute, "test");
    Turn(overLowMusic, Click); // pressed and released within one turn
    Turn(overLowMusic);
    Turn(overLowMusic);
    // Exactly one: the click is neither lost nor counted twice.
    EXPECT_EQ(mutes, 1);
}

TEST_F(MenuMouse, AClickRightAfterAMoveGoesToTheButtonNowUnderTheCursor)
{
    Show({MainPage});
    Turn(OverQuit, Moved);
    Turn(OverQuit);
    // The cursor jumps from Quit onto Options and clicks in the same turn.
    Turn(OverOptions, [] {
        Moved();
        Click();
    });
    Turn(OverOptions);
    Turn(OverOptions);
    EXPECT_EQ(menu.CurrentPage(), OptionsPage);
    EXPECT_EQ(menu.PendingScene(), -1); // Quit asked nothing
}

class ControlsKeys : public MenuKeys {
protected:
    void SetUp() override
    {
        MenuKeys::SetUp();
        Show({MainPage, OptionsPage, ControlsPage});
    }
    static const BindingTable& Table() { return InputSystem::Get().Manager().Table(); }
};

TEST_F(ControlsKeys, KeyButtonsShowTheKeysInForce)
{
    // Buttons 1 and 2 of an action show the first and second key of its list, each as a picture.
    // Pause has no second key, which none.png shows.
    EXPECT_TRUE(EndsWith(TextOf("ButtonBindWalkLeft1"), "UI/Keys/A.png")) << TextOf("ButtonBindWalkLeft1");
    EXPECT_TRUE(EndsWith(TextOf("ButtonBindJump2"), "UI/Keys/Space.png")) << TextOf("ButtonBindJump2");
    EXPECT_TRUE(EndsWith(TextOf("ButtonBindPause2"), "UI/Keys/none.png")) << TextOf("ButtonBindPause2");
}

TEST_F(ControlsKeys, ThePressedButtonTakesTheNextKeyAndTheSwappedKeyMoves)
{
    std::vector<std::map<std::string, std::vector<std::string>>> told;
    // The listener writes to a local of this case while the manager lives on, so its number is
    // kept to remove it at the end.
    const int listener = InputSystem::Get().Manager().OnRebind([&told](const auto& names) { told.push_back(names); });
    // The first six buttons are the pairs for walking left, walking right and ducking, which puts
    // Jump's first at index 6.
    Keys(GLFW_KEY_DOWN, 6); // Jump's first key
    ASSERT_EQ(menu.Focus().Focused(), "ButtonBindJump1");
    Key(GLFW_KEY_ENTER);
    EXPECT_TRUE(EndsWith(TextOf("ButtonBindJump1"), "UI/Keys/press_key.png")) << TextOf("ButtonBindJump1");
    Key(GLFW_KEY_J);
    // Only the chosen slot changes; Space stays second.
    EXPECT_EQ(Table().Find(Jump)->keys, (std::vector<int>{GLFW_KEY_J, GLFW_KEY_SPACE}));
    EXPECT_TRUE(EndsWith(TextOf("ButtonBindJump1"), "UI/Keys/J.png")) << TextOf("ButtonBindJump1");
    EXPECT_EQ(menu.Focus().Focused(), "ButtonBindJump1"); // J moved no focus
    // One rebinding tells the listeners once.
    ASSERT_EQ(told.size(), 1u);

    // A key walking left already has swaps places with Jump's.
    Key(GLFW_KEY_ENTER);
    Key(GLFW_KEY_A);
    // Before this, Jump had J and Space, and walking left had A and Left. Taking A for Jump hands
    // J to walking left in the same slot, so no key serves two actions and no action loses one.
    EXPECT_EQ(Table().Find(Jump)->keys, (std::vector<int>{GLFW_KEY_A, GLFW_KEY_SPACE}));
    EXPECT_EQ(Table().Find(WalkLeft)->keys, (std::vector<int>{GLFW_KEY_J, GLFW_KEY_LEFT}));
    EXPECT_TRUE(EndsWith(TextOf("ButtonBindWalkLeft1"), "UI/Keys/J.png")) << TextOf("ButtonBindWalkLeft1");

    // Shown again, the page shows the keys as rebound.
    Show({OptionsPage, ControlsPage});
    EXPECT_TRUE(EndsWith(TextOf("ButtonBindJump1"), "UI/Keys/A.png")) << TextOf("ButtonBindJump1");
    // The lookup from key to action has to follow the table, or A would still walk left.
    EXPECT_EQ(InputSystem::Get().Manager().Bindings().at(GLFW_KEY_A), Jump);
    InputSystem::Get().Manager().RemoveRebindListener(listener);
}

TEST_F(ControlsKeys, EscapeCancelsAndStaysOnThePage)
{
    Key(GLFW_KEY_ENTER); // walking left's first key
    ASSERT_TRUE(menu.Bindings().Waiting());
    // Without a wait, Escape would leave this page for the options; here it is used up by
    // cancelling.
    Key(GLFW_KEY_ESCAPE);
    Director::Get().Dispatch();
    EXPECT_FALSE(menu.Bindings().Waiting());
    EXPECT_EQ(menu.CurrentPage(), ControlsPage);
    // A cancelled wait leaves both keys as they were.
    EXPECT_EQ(Table().Find(WalkLeft)->keys, (std::vector<int>{GLFW_KEY_A, GLFW_KEY_LEFT}));
    EXPECT_TRUE(EndsWith(TextOf("ButtonBindWalkLeft1"), "UI/Keys/A.png")) << TextOf("ButtonBindWalkLeft1");

    // Leaving the page while waiting stops the wait: the next key is a key again.
    Key(GLFW_KEY_ENTER);
    menu.ChangePage(PreviousPage);
    EXPECT_FALSE(InputSystem::Get().Capturing());
}

TEST_F(ControlsKeys, EscapesSlotStaysFixed)
{
    // Eight steps pass the pairs for walking left, walking right, ducking and jumping.
    Keys(GLFW_KEY_DOWN, 8);
    ASSERT_EQ(menu.Focus().Focused(), "ButtonBindPause1");
    Key(GLFW_KEY_ENTER);
    // Return on Escape's own slot starts no wait, so Escape remains there to pause and to cancel.
    EXPECT_FALSE(menu.Bindings().Waiting());
    Key(GLFW_KEY_DOWN);
    Key(GLFW_KEY_ENTER);
    Key(GLFW_KEY_P);
    // The second slot was empty and can be set: P joins Escape instead of replacing it.
    EXPECT_EQ(Table().Find(Pause)->keys, (std::vector<int>{GLFW_KEY_ESCAPE, GLFW_KEY_P}));
}

} // namespace
} // namespace Tovel::Testing
