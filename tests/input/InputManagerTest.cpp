/*
 * Drives InputManager through the real key callbacks and checks which events and game calls come
 * out. A plain key raises its action, while a held Shift, Control or Alt sends the press to scene,
 * sound, camera or debug commands instead. Presses of actions are sent at once and most releases
 * wait for the dispatch, so the tests look at the log on both sides of Deliver. The manager
 * reaches the rest of the game through links, which the fixtures replace with functions that
 * return or record test values.
 */
#include "core/SceneIndex.h"
#include "SettingsSupport.h"
#include "input/InputFixture.h"

#include <cstring>

namespace Tovel {
namespace {

using Testing::EventLog;

// The array behind this list lives as long as the list itself, here for the whole program, so each
// fixture can build its log from it.
const std::initializer_list<EventId> ActionEvents = {
    onInputJump,   onInputWalkLeft,   onInputDuck,   onInputWalkRight,   onInputSpell,   onInputPause,
    doneInputJump, doneInputWalkLeft, doneInputDuck, doneInputWalkRight, doneInputSpell, doneInputPause,
};

// The fixture for plain keys: it logs the press and release events of the actions and lets a test
// choose the current scene.
class Actions : public Testing::InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        log.Listen();
        Manager().links.currentScene = [this] { return scene; };
    }
    // Leaves the modifier down and forgets what its own press raised, so the log begins with the
    // next key.
    void Hold(int modifier)
    {
        Press(modifier);
        log.Clear();
    }
    // The link reads this on each call, so a test can change scenes without setting the link
    // again.
    int scene = SceneIndex::Level;
    EventLog log{ActionEvents};
};

struct BindingCase {
    int key;
    InputAction action;
    const char* press;
    const char* release;
};

// The log is checked three times per key: after the press it holds one event, after the release
// still one, and after the dispatch two. That pins down which of them is sent and which is queued.
TEST_F(Actions, BoundKeysSendPressesAndQueueReleases)
{
    const BindingCase cases[] = {
        {GLFW_KEY_W, Jump, "onInputJump", "doneInputJump"},
        {GLFW_KEY_A, WalkLeft, "onInputWalkLeft", "doneInputWalkLeft"},
        {GLFW_KEY_S, Duck, "onInputDuck", "doneInputDuck"},
        {GLFW_KEY_D, WalkRight, "onInputWalkRight", "doneInputWalkRight"},
        {GLFW_KEY_SPACE, Jump, "onInputJump", "doneInputJump"},
        {GLFW_KEY_LEFT, WalkLeft, "onInputWalkLeft", "doneInputWalkLeft"},
        {GLFW_KEY_RIGHT, WalkRight, "onInputWalkRight", "doneInputWalkRight"},
        {GLFW_KEY_DOWN, Duck, "onInputDuck", "doneInputDuck"},
    };
    for (const BindingCase& c : cases) {
        SCOPED_TRACE(c.press);
        log.Clear();
        Press(c.key);
        ASSERT_EQ(log.names, (std::vector<std::string>{c.press}));
        EXPECT_EQ(Manager().Bindings().at(c.key), c.action);
        EXPECT_EQ(*static_cast<const InputAction*>(log.data[0]), c.action);
        Release(c.key);
        EXPECT_EQ(log.names.size(), 1u);
        Deliver();
        EXPECT_EQ(log.names, (std::vector<std::string>{c.press, c.release}));
    }
}

// The queued release must carry the action it was made with. If the key were looked up again on
// delivery, A would no longer be bound and the walk would never end.
TEST_F(Actions, AQueuedReleaseOutlivesARebindingOfItsKey)
{
    Press(GLFW_KEY_A);
    Release(GLFW_KEY_A);
    // The player binds walking left to Q before the release is delivered.
    ASSERT_TRUE(Manager().Rebind(WalkLeft, 0, GLFW_KEY_Q));
    EXPECT_FALSE(Manager().Bindings().contains(GLFW_KEY_A));
    Deliver();
    ASSERT_EQ(log.names, (std::vector<std::string>{"onInputWalkLeft", "doneInputWalkLeft"}));
    EXPECT_EQ(*static_cast<const InputAction*>(log.data[1]), WalkLeft);
}

TEST(KeptBindings, TheLastRunsKeysAreInForceAndARebindingIsKept)
{
    Testing::ScratchSettings scratch;
    // Stored before the input system exists, since the names are applied while it initialises.
    Settings::Get().SetBindings({{"Jump", {"J"}}, {"WalkLeft", {"Q", "Left"}}});
    Director::Get().Reset();
    {
        InputSystem input;
        Director::Get().Send(onEngineInitialize);
        const auto& bindings = input.Manager().Bindings();
        EXPECT_EQ(bindings.at(GLFW_KEY_J), Jump);
        EXPECT_EQ(bindings.at(GLFW_KEY_Q), WalkLeft);
        // Jump was stored with J alone, so the stored list replaces both default keys and is not
        // merged with them.
        EXPECT_FALSE(bindings.contains(GLFW_KEY_W)); // the defaults gave way
        EXPECT_FALSE(bindings.contains(GLFW_KEY_A));
        EXPECT_EQ(bindings.at(GLFW_KEY_D), WalkRight); // an action the file left out keeps its keys

        // Slot 0 goes from J to K. The system then leaves its scope, so the checks below see only
        // what was stored.
        ASSERT_TRUE(input.Manager().Rebind(Jump, 0, GLFW_KEY_K));
    }
    Director::Get().Reset();
    EXPECT_EQ(Settings::Get().Bindings().at("Jump"), (std::vector<std::string>{"K"}));
    // A second Settings object shares no memory with the first, so finding K here shows that it
    // reached the file.
    Settings reread;
    reread.Open(scratch.File().parent_path());
    EXPECT_EQ(reread.Bindings().at("Jump"), (std::vector<std::string>{"K"}));
}

TEST_F(Actions, AShownMenuTakesThePressesButNotTheReleases)
{
    bool menu = true;
    // The link refers to a local variable, so the menu can be closed in the middle of the test.
    Manager().links.menuShown = [&menu] { return menu; };
    Press(GLFW_KEY_SPACE); // pressing a menu button
    Press(GLFW_KEY_ESCAPE);
    menu = false; // the menu closed meanwhile
    Release(GLFW_KEY_SPACE);
    Deliver();
    // Space raised no jump while the menu was up, but Escape got through. The pause comes first
    // because it was sent at once, whereas the jump's release waited for the dispatch.
    EXPECT_EQ(log.names, (std::vector<std::string>{"onInputPause", "doneInputJump"}));
}

TEST_F(Actions, TwoJumpKeysJumpTwiceAndRepeatsDoNot)
{
    Press(GLFW_KEY_W);
    Repeat(GLFW_KEY_W);
    Press(GLFW_KEY_SPACE);
    Release(GLFW_KEY_W);
    Release(GLFW_KEY_SPACE);
    Deliver();
    // Each key is tracked by itself: the second jump key does not wait for the first to be let go,
    // and the repeat of W adds nothing.
    EXPECT_EQ(log.names, (std::vector<std::string>{"onInputJump", "onInputJump", "doneInputJump", "doneInputJump"}));
}

TEST_F(Actions, EscapePausesOnlyInTheLevel)
{
    struct PauseCase {
        int scene;
        std::vector<std::string> events;
    };
    // Only the press depends on the scene. The release is sent in all three, so a listener must
    // accept one without a press before it.
    const PauseCase cases[] = {
        {SceneIndex::Level, {"onInputPause", "doneInputPause"}},
        {SceneIndex::Menu, {"doneInputPause"}},
        {SceneIndex::Intro, {"doneInputPause"}},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.scene);
        scene = c.scene;
        log.Clear();
        Press(GLFW_KEY_ESCAPE);
        Release(GLFW_KEY_ESCAPE);
        // The release of Escape is sent at once, not queued.
        EXPECT_EQ(log.names, c.events);
    }
    // With no link there is no known scene, and Escape is treated as outside the level.
    Manager().links.currentScene = nullptr;
    log.Clear();
    Press(GLFW_KEY_ESCAPE);
    EXPECT_TRUE(log.names.empty());
}

TEST_F(Actions, ShiftDivertsPressesButNotReleases)
{
    Hold(GLFW_KEY_LEFT_SHIFT);
    Press(GLFW_KEY_D);
    Press(GLFW_KEY_SPACE);
    Release(GLFW_KEY_D);
    Deliver();
    // Neither D nor Space raised its action with Shift down, yet letting go of D still ends the
    // walk. A key held since before Shift would otherwise leave the player walking.
    EXPECT_EQ(log.names, (std::vector<std::string>{"doneInputWalkRight"}));
    // The first matching modifier wins: Shift before Control.
    Hold(GLFW_KEY_LEFT_CONTROL);
    EventLog mute{onStudioSysToggleMute};
    // Control+M alone would mute the music. With Shift still down, M is taken as a Shift key and
    // no mute is queued.
    Press(GLFW_KEY_M);
    Deliver();
    EXPECT_TRUE(mute.names.empty());
}

TEST_F(Actions, ModifiersOnTheirOwnRaiseNoActions)
{
    for (int modifier : {GLFW_KEY_LEFT_CONTROL, GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT}) {
        SCOPED_TRACE(modifier);
        Hold(modifier);
        Press(GLFW_KEY_W);
        // The modifier goes up before W does, and W's release is raised all the same, without a
        // jump having started.
        Release(modifier);
        Release(GLFW_KEY_W);
        Deliver();
        EXPECT_EQ(log.names, (std::vector<std::string>{"doneInputJump"}));
    }
}

// The fixture for keys pressed with a modifier. The links append a line to calls, so one
// comparison shows both which game functions ran and in what order; scene, mute and camera
// requests are logged as events.
class Chords : public Testing::InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        scenes.Listen();
        mutes.Listen();
        camera.Listen();
        InputManager::GameLinks& links = Manager().links;
        links.setWindowed = [this] { calls.push_back("windowed"); };
        links.setWindowedAtOrigin = [this] { calls.push_back("windowed at origin"); };
        links.setFullscreen = [this] { calls.push_back("fullscreen"); };
        links.toggleFullscreen = [this] { calls.push_back("toggle"); };
        links.respawn = [this] { calls.push_back("respawn"); };
        links.resetRespawnPoint = [this] { calls.push_back("reset respawn"); };
        // The checkpoints and the respawn point are read on each call, so a test can change them
        // between two chords.
        links.checkpoints = [this] { return checkpoints; };
        links.respawnPoint = [this] { return respawnPoint; };
        links.selectCheckpoint = [this](int index) { calls.push_back("checkpoint " + std::to_string(index)); };
    }
    // Presses `key` with `modifier` held, then lets both go.
    void Chord(int modifier, int key)
    {
        // The key goes up while the modifier is still down, so its release is seen with the
        // modifier held too.
        Press(modifier);
        Press(key);
        Release(key);
        Release(modifier);
    }
    std::vector<int> Requests()
    {
        std::vector<int> values;
        // The payloads are pointers to int and are read only here, after the dispatch, so each
        // must still point to its own value by then.
        for (EventData data : scenes.data)
            values.push_back(*static_cast<const int*>(data));
        return values;
    }
    std::vector<std::string> calls;
    std::vector<Vector2D> checkpoints{{10, 1}, {20, 1}, {30, 1}};
    Vector2D respawnPoint;
    EventLog scenes{onSceneChange};
    EventLog mutes{onStudioSysToggleMute};
    EventLog camera{requestCameraChange};
};

TEST_F(Chords, ShiftSceneKeys)
{
    // One key with Shift held: the selection the manager should show afterwards, the scene
    // requests delivered and the game calls made.
    struct ShiftCase {
        const char* name;
        int key;
        int selection;
        std::vector<int> requests;
        std::vector<std::string> calls;
    };
    constexpr int None = InputManager::NoSceneSelection;
    const ShiftCase cases[] = {
        {"Q quits", GLFW_KEY_Q, SceneIndex::Quit, {SceneIndex::Quit}, {}},
        {"R respawns", GLFW_KEY_R, None, {}, {"respawn"}},
        {"1 credits", GLFW_KEY_1, SceneIndex::Credits, {SceneIndex::Credits}, {}},
        {"2 menu", GLFW_KEY_2, SceneIndex::Menu, {SceneIndex::Menu}, {}},
        {"3 level", GLFW_KEY_3, SceneIndex::Level, {SceneIndex::Level}, {}},
        {"4 intro", GLFW_KEY_4, SceneIndex::Intro, {SceneIndex::Intro}, {}},
        {"W selects nothing", GLFW_KEY_W, None, {}, {}},
        // Kept free: the selection made before (the intro, by 4) stays.
        {"0 is kept free", GLFW_KEY_0, SceneIndex::Intro, {}, {}},
        {"6 is kept free", GLFW_KEY_6, SceneIndex::Intro, {}, {}},
        {"Z is kept free", GLFW_KEY_Z, SceneIndex::Intro, {}, {}},
        {"Escape is kept free", GLFW_KEY_ESCAPE, SceneIndex::Intro, {}, {}},
    };
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Shift's own press is a Shift key too: it selects nothing.
        Press(GLFW_KEY_LEFT_SHIFT);
        // This also shows that the selection left by the case before is gone, so each case starts
        // from none.
        EXPECT_EQ(Manager().SceneSelection(), None);
        // The kept-free keys need a selection to leave alone, so 4 picks the intro first. For 0
        // that means: Shift gives none, 4 gives the intro, and 0 keeps it and requests nothing.
        if (c.selection == SceneIndex::Intro) {
            Press(GLFW_KEY_4);
            Release(GLFW_KEY_4);
        }
        // The request made by 4 is delivered and then cleared, so only the tested key's own
        // request is counted.
        Deliver();
        scenes.Clear();
        calls.clear();
        Press(c.key);
        Release(c.key);
        Deliver();
        EXPECT_EQ(Manager().SceneSelection(), c.selection);
        EXPECT_EQ(Requests(), c.requests);
        EXPECT_EQ(calls, c.calls);
        Release(GLFW_KEY_LEFT_SHIFT);
    }
}

TEST_F(Chords, ASceneRequestKeepsItsValueUntilDelivered)
{
    // A later Shift key before the next dispatch must not turn the quit into a
    // request for a scene that does not exist.
    Chord(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_Q);
    Chord(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_W);
    EXPECT_EQ(Manager().SceneSelection(), InputManager::NoSceneSelection);
    Deliver();
    // The selection is none by now, yet the request still says Quit: it carries its own value and
    // does not point at the manager's changing selection.
    EXPECT_EQ(Requests(), (std::vector<int>{SceneIndex::Quit}));
}

TEST_F(Chords, ControlMuteChordsInOrder)
{
    struct MuteCase {
        int key;
        std::vector<std::string> groups;
    };
    const MuteCase cases[] = {
        {GLFW_KEY_B, {"Master"}},   {GLFW_KEY_M, {"Music"}}, {GLFW_KEY_N, {"Narrator"}},
        {GLFW_KEY_X, {"Sound FX"}}, {GLFW_KEY_Q, {}},
    };
    for (const MuteCase& c : cases) {
        SCOPED_TRACE(c.key);
        mutes.Clear();
        // A new chord for each case, so Control is up again before the next one starts.
        Chord(GLFW_KEY_LEFT_CONTROL, c.key);
        EXPECT_TRUE(mutes.names.empty()); // queued, not sent
        Deliver();
        std::vector<std::string> groups;
        // The payload is the name of the sound group as a C string.
        for (EventData data : mutes.data)
            groups.emplace_back(static_cast<const char*>(data));
        EXPECT_EQ(groups, c.groups);
    }
    // Control+Q was among the chords: it must neither mute nor be mistaken for Shift+Q, which
    // quits.
    EXPECT_TRUE(scenes.names.empty());
}

TEST_F(Chords, AltDebugKeys)
{
    struct AltCase {
        const char* name;
        int modifier;
        int key;
        Vector2D respawnPoint;
        std::vector<std::string> calls;
    };
    // Right passes -1, which asks for the next checkpoint; the other arrows pass an index. With
    // three checkpoints the last is 2. Left goes from index 2 to 1, but from index 1, from index 0
    // and from a point that matches no checkpoint it goes to the last.
    const AltCase cases[] = {
        {"R resets the respawn point", GLFW_KEY_LEFT_ALT, GLFW_KEY_R, {}, {"reset respawn"}},
        {"Enter toggles fullscreen", GLFW_KEY_RIGHT_ALT, GLFW_KEY_ENTER, {}, {"toggle"}},
        {"Right: the next checkpoint", GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT, {20, 1}, {"checkpoint -1"}},
        {"Down: the first", GLFW_KEY_LEFT_ALT, GLFW_KEY_DOWN, {20, 1}, {"checkpoint 0"}},
        {"Up: the last", GLFW_KEY_RIGHT_ALT, GLFW_KEY_UP, {20, 1}, {"checkpoint 2"}},
        {"Left from the third", GLFW_KEY_LEFT_ALT, GLFW_KEY_LEFT, {30, 1}, {"checkpoint 1"}},
        {"Left from the second wraps to the last", GLFW_KEY_LEFT_ALT, GLFW_KEY_LEFT, {20, 1}, {"checkpoint 2"}},
        {"Left from the first", GLFW_KEY_LEFT_ALT, GLFW_KEY_LEFT, {10, 1}, {"checkpoint 2"}},
        {"Left from no checkpoint", GLFW_KEY_LEFT_ALT, GLFW_KEY_LEFT, {25, 1}, {"checkpoint 2"}},
        {"other keys do nothing", GLFW_KEY_LEFT_ALT, GLFW_KEY_F5, {}, {}},
    };
    for (const AltCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // Left finds its starting index by comparing this point with the checkpoints, which is why
        // {25, 1} matches none.
        respawnPoint = c.respawnPoint;
        Chord(c.modifier, c.key);
        EXPECT_EQ(calls, c.calls);
    }
    // With no checkpoints there is no first or last index to pass, so none of the four arrows may
    // call the game, not even Right with its -1.
    checkpoints.clear();
    calls.clear();
    for (int key : {GLFW_KEY_RIGHT, GLFW_KEY_LEFT, GLFW_KEY_DOWN, GLFW_KEY_UP})
        Chord(GLFW_KEY_LEFT_ALT, key);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Chords, FunctionKeysWorkOnlyWithoutModifiers)
{
    for (int key : {GLFW_KEY_F5, GLFW_KEY_F6, GLFW_KEY_F7, GLFW_KEY_F11, GLFW_KEY_F8, GLFW_KEY_G}) {
        Press(key);
        Release(key);
    }
    // Six keys give four calls: F8 and G are bound to nothing here.
    EXPECT_EQ(calls, (std::vector<std::string>{"windowed", "windowed at origin", "fullscreen", "toggle"}));
    calls.clear();
    // A held modifier takes the key for itself, so neither chord may change the window.
    Chord(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_F7);
    Chord(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_F11);
    EXPECT_TRUE(calls.empty());
}

// A camera event is queued for both edges of the key, but only with Control held and Shift up.
// Control+U shows that other letters are left out.
TEST_F(Chords, CameraDebugKeysReportPressAndReleaseWithControlHeld)
{
    struct CameraCase {
        const char* name;
        std::vector<int> held;
        int key;
        bool queued;
    };
    const CameraCase cases[] = {
        {"Control+I", {GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_I, true},
        {"Control+J", {GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_J, true},
        {"Control+K", {GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_K, true},
        {"Control+L", {GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_L, true},
        {"Control+O", {GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_O, true},
        {"Control+P", {GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_P, true},
        {"Control+U", {GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_U, false},
        {"Control+Shift+L", {GLFW_KEY_LEFT_CONTROL, GLFW_KEY_LEFT_SHIFT}, GLFW_KEY_L, false},
        {"L alone", {}, GLFW_KEY_L, false},
        {"Alt+L", {GLFW_KEY_LEFT_ALT}, GLFW_KEY_L, false},
    };
    for (const CameraCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int modifier : c.held)
            Press(modifier);
        camera.Clear();
        // Press and release are dispatched separately. The event points at the live key state, so
        // if both were queued together, each would read as released.
        for (bool pressed : {true, false}) {
            if (pressed)
                Press(c.key);
            else
                Release(c.key);
            Deliver();
            // Stops the test if the count is wrong, before data[0] is read from an empty log.
            ASSERT_EQ(camera.names.size(), c.queued ? 1u : 0u);
            if (c.queued) {
                const auto* state = static_cast<const KeyState*>(camera.data[0]);
                // The address is compared, not just the content: listeners get the input system's
                // own record of the key.
                EXPECT_EQ(state, &input->Key(c.key));
                EXPECT_EQ(state->pressed, pressed);
            }
            camera.Clear();
        }
        for (int modifier : c.held)
            Release(modifier);
        // Clears the queue of the modifiers' releases, so the next case starts without leftovers.
        Deliver();
    }
}

TEST_F(Chords, ProcessKeyHearsSimulatedStates)
{
    // The state is made by hand and never passes through the key callback. Send delivers at once,
    // so a local variable lives long enough.
    KeyState state{GLFW_KEY_F7, true};
    Director::Get().Send(onSimulatedProcessKey, &state);
    EXPECT_EQ(calls, (std::vector<std::string>{"fullscreen"}));
}

} // namespace
} // namespace Tovel
