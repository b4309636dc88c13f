/*
 * Checks that a gamepad raises the same events as the keyboard, using a pad state that the tests
 * edit in place. Each Turn lets the input system read that state once and then dispatches the
 * queue, so presses and releases come from the difference between one turn and the next. The other
 * tests cover the stick's two marks, unplugging, held modifiers and capturing a press for
 * rebinding.
 */
#include "core/SceneIndex.h"
#include "input/InputFixture.h"

namespace Tovel {
namespace {

using Testing::EventLog;

// A pad of the test's own behind the injectable source: the system reads it
// once a turn, as it reads a GLFW gamepad.
class Gamepad : public Testing::InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        // The source hands over a copy of the optional on each read. An empty one stands for no
        // pad being connected.
        input->SetPadSource([this] { return pad; });
        Manager().links.currentScene = [this] { return scene; };
        // Listening starts only after the base SetUp, because that resets the director.
        log.Listen();
    }
    void Turn()
    {
        // Releases are queued, so without the dispatch they would not be in the log when the turn
        // ends.
        input->Update(nullptr);
        Deliver();
    }
    // Needs a connected pad: after pad.reset() there is no state to write to.
    void Button(int button, bool down) { pad->buttons.at(button) = down; }
    // What a sequence of turns raised, as event names with the action each carried.
    std::vector<std::string> Heard() const
    {
        std::vector<std::string> heard;
        // Reads each payload as an InputAction, so the log may listen only to events that carry
        // one.
        for (size_t i = 0; i < log.names.size(); ++i)
            heard.push_back(log.names[i] + ":" + std::to_string(*static_cast<const InputAction*>(log.data[i])));
        return heard;
    }

    std::optional<PadState> pad = PadState{};
    int scene = SceneIndex::Level;
    EventLog log{onInputJump,   onInputWalkLeft,   onInputWalkRight,   onInputDuck,   onInputPause,
                 doneInputJump, doneInputWalkLeft, doneInputWalkRight, doneInputDuck, doneInputPause};
};

struct PadCase {
    const char* what;
    std::function<void(PadState&, bool)> hold; // pushes (true) or lets go (false)
    int key;                                   // the key that means the same
};

TEST_F(Gamepad, PadControlsRaiseTheActionsOfTheirKeys)
{
    // Both helpers return a function that keeps its index by value, so the table can hold them
    // after the helper has returned. Letting go of an axis puts it back to 0.
    const auto button = [](int index) { return [index](PadState& p, bool down) { p.buttons[index] = down; }; };
    const auto axis = [](int index, float push) {
        return [index, push](PadState& p, bool down) { p.axes[index] = down ? push : 0.0f; };
    };
    const PadCase cases[] = {
        {"D-pad left walks left", button(GLFW_GAMEPAD_BUTTON_DPAD_LEFT), GLFW_KEY_A},
        {"D-pad right walks right", button(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT), GLFW_KEY_D},
        {"D-pad down ducks", button(GLFW_GAMEPAD_BUTTON_DPAD_DOWN), GLFW_KEY_S},
        {"the stick left walks left", axis(GLFW_GAMEPAD_AXIS_LEFT_X, -0.9f), GLFW_KEY_A},
        {"the stick right walks right", axis(GLFW_GAMEPAD_AXIS_LEFT_X, 0.8f), GLFW_KEY_D},
        {"the stick down ducks", axis(GLFW_GAMEPAD_AXIS_LEFT_Y, 0.7f), GLFW_KEY_S},
        {"A jumps", button(GLFW_GAMEPAD_BUTTON_A), GLFW_KEY_SPACE},
        {"Start pauses", button(GLFW_GAMEPAD_BUTTON_START), GLFW_KEY_ESCAPE},
    };
    for (const PadCase& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        // The key goes first and sets the standard: its events and actions are what the pad
        // control must raise.
        Press(c.key);
        Deliver();
        Release(c.key);
        Deliver();
        const std::vector<std::string> byKey = Heard();
        // One press and one release. Without this check, two empty lists would count as equal.
        ASSERT_EQ(byKey.size(), 2u);

        log.Clear();
        c.hold(*pad, true);
        Turn();
        Turn(); // held: no second press
        c.hold(*pad, false);
        Turn();
        EXPECT_EQ(Heard(), byKey);
    }
}

TEST_F(Gamepad, AHeldJumpLastsUntilTheButtonIsLetGo)
{
    // The hold-to-jump-higher rule reads the release: it comes only with the button.
    Button(GLFW_GAMEPAD_BUTTON_A, true);
    // Twenty turns with the button down give one press and no release, so the length of the hold
    // is left to the player.
    for (int turn = 0; turn < 20; ++turn)
        Turn();
    EXPECT_EQ(log.names, (std::vector<std::string>{"onInputJump"}));
    Button(GLFW_GAMEPAD_BUTTON_A, false);
    Turn();
    EXPECT_EQ(log.names, (std::vector<std::string>{"onInputJump", "doneInputJump"}));
}

TEST_F(Gamepad, StartPausesOnlyInTheLevel)
{
    scene = SceneIndex::Menu;
    Button(GLFW_GAMEPAD_BUTTON_START, true);
    Turn();
    Button(GLFW_GAMEPAD_BUTTON_START, false);
    Turn();
    // Outside the level the press is dropped but the release still goes out, just as with Escape
    // on the keyboard.
    EXPECT_EQ(log.names, (std::vector<std::string>{"doneInputPause"}));
}

TEST_F(Gamepad, TheStickHoldsUntilItFallsBackUnderTheReleaseMark)
{
    // The two marks keep a trembling stick from flickering between pressed and released: 0.4 is
    // too weak to start a walk but strong enough to continue one. The log is not cleared between
    // steps, so each list holds everything heard so far.
    const std::pair<float, std::vector<std::string>> steps[] = {
        {0.45f, {}},                                        // under the press mark
        {0.6f, {"onInputWalkRight"}},                       // pushed
        {0.4f, {"onInputWalkRight"}},                       // still over the release mark
        {0.3f, {"onInputWalkRight", "doneInputWalkRight"}}, // let go
    };
    for (const auto& [x, heard] : steps) {
        SCOPED_TRACE(x);
        pad->axes[GLFW_GAMEPAD_AXIS_LEFT_X] = x;
        Turn();
        EXPECT_EQ(log.names, heard);
    }
}

TEST_F(Gamepad, AnUnpluggedPadLetsGoOfWhatItHeld)
{
    Button(GLFW_GAMEPAD_BUTTON_DPAD_LEFT, true);
    Turn();
    // The missing pad counts as all controls let go, so the walk ends instead of running on. The
    // turn after that has nothing left to release.
    pad.reset();
    Turn();
    EXPECT_EQ(log.names, (std::vector<std::string>{"onInputWalkLeft", "doneInputWalkLeft"}));
    Turn();
    EXPECT_EQ(log.names.size(), 2u);
}

TEST_F(Gamepad, PadButtonsIgnoreTheKeyboardsChords)
{
    // A held Shift would divert a key press away from the actions; the pad's button jumps
    // regardless.
    Press(GLFW_KEY_LEFT_SHIFT);
    Button(GLFW_GAMEPAD_BUTTON_A, true);
    Turn();
    EXPECT_EQ(log.names, (std::vector<std::string>{"onInputJump"}));
}

TEST_F(Gamepad, ACaptureTakesTheNextPressWithoutAnEvent)
{
    std::vector<int> taken;
    EventLog repeats{onButtonHeld};
    input->CaptureNextPress([&taken](int code) { taken.push_back(code); });
    Press(GLFW_KEY_W);
    // A capture is used up by one press, and is over before that press returns.
    EXPECT_FALSE(input->Capturing());
    Repeat(GLFW_KEY_W);
    EXPECT_TRUE(repeats.names.empty());
    Release(GLFW_KEY_W);
    Deliver();
    Press(GLFW_KEY_W);
    Deliver();
    // W was pressed twice but taken once, as the second press came after the capture had ended.
    EXPECT_EQ(taken, std::vector<int>{GLFW_KEY_W});
    // The captured press raised nothing; its release and the next press did.
    EXPECT_EQ(log.names, (std::vector<std::string>{"doneInputJump", "onInputJump"}));

    input->CaptureNextPress([&taken](int code) { taken.push_back(code); });
    Button(GLFW_GAMEPAD_BUTTON_B, true);
    Turn();
    // A captured pad button arrives as a table code, offset by PadCodeBase, so the callback can
    // tell it from a key.
    EXPECT_EQ(taken.back(), BindingTable::PadCodeBase + GLFW_GAMEPAD_BUTTON_B);
}

} // namespace
} // namespace Tovel
