// The GL header comes first: it brings the loader before GLFW.
#include "graphics/GraphicsTestSupport.h"
#include "input/InputFixture.h"

namespace Tovel {
namespace {

using Testing::EventLog;
using InputEvents = Testing::InputTest;

// The log keeps the data pointer of each event, so the test can check which record was sent as
// well as what it holds.
TEST_F(InputEvents, KeyCallbackSendsTheKeysOwnStateAtOnce)
{
    EventLog log{onButtonPressed, onButtonHeld, onButtonReleased};
    const KeyState* seen = nullptr;
    Press(GLFW_KEY_G);
    // Asserted, because the next line reads data[0], which does not exist if no event was logged.
    ASSERT_EQ(log.names, (std::vector<std::string>{"onButtonPressed"}));
    seen = static_cast<const KeyState*>(log.data[0]);
    EXPECT_EQ(seen, &input->Key(GLFW_KEY_G));
    EXPECT_EQ(seen->code, GLFW_KEY_G);
    EXPECT_TRUE(seen->pressed);
    Repeat(GLFW_KEY_G);
    Release(GLFW_KEY_G);
    EXPECT_EQ(log.names, (std::vector<std::string>{"onButtonPressed", "onButtonHeld", "onButtonReleased"}));
    // Every event carries the same record, which shows the latest state.
    EXPECT_EQ(log.data[2], seen);
    EXPECT_FALSE(seen->pressed);
}

TEST_F(InputEvents, KeysOutsideTheTableAreIgnored)
{
    EventLog log{onButtonPressed, onButtonReleased};
    // GLFW reports -1 (GLFW_KEY_UNKNOWN) for keys it has no code for, so this can come from a real
    // keyboard. KeyCount is the first index past the table.
    Press(-1);
    Press(InputSystem::KeyCount);
    Release(100000);
    EXPECT_TRUE(log.names.empty());
}

TEST_F(InputEvents, MouseButtonsShareTheButtonEventsButNoActions)
{
    // The three actions are in the log only to show that they stay out: one sent by a button would
    // add a name and fail the comparisons below.
    EventLog log{onButtonPressed, onButtonReleased, onInputJump, onInputWalkLeft, onInputPause};
    InputSystem::MouseButtonCallback(nullptr, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    ASSERT_EQ(log.names, (std::vector<std::string>{"onButtonPressed"}));
    const auto* state = static_cast<const KeyState*>(log.data[0]);
    EXPECT_EQ(state, &input->Button(0));
    // The code is the button's own number, which could also be read as a key code; the address of
    // the record tells the two apart.
    EXPECT_EQ(state->code, 0);
    EXPECT_TRUE(state->pressed);
    InputSystem::MouseButtonCallback(nullptr, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    // GLFW numbers its buttons 0 to 7, so 8 is the first one outside and must add no event.
    InputSystem::MouseButtonCallback(nullptr, 8, GLFW_PRESS, 0);
    // Delivered before the last check, so that an action still waiting in a queue would show up
    // too.
    Deliver();
    EXPECT_EQ(log.names, (std::vector<std::string>{"onButtonPressed", "onButtonReleased"}));
}

TEST_F(InputEvents, CursorEventsCarryTheMovement)
{
    EventLog log{onCursorMoved};
    InputSystem::CursorPosCallback(nullptr, 10.0, 20.0);
    InputSystem::CursorPosCallback(nullptr, 13.5, 18.0);
    ASSERT_EQ(log.names.size(), 2u);
    // Both events point at one movement vector, so after the second move data[0] no longer shows
    // the first movement. What is left is 13.5 - 10 = 3.5 across and 18 - 20 = -2 down the y axis.
    EXPECT_EQ(log.data[1], log.data[0]);
    EXPECT_EQ(*static_cast<const Vector2D*>(log.data[1]), (Vector2D{3.5f, -2.0f}));
    EXPECT_EQ(input->LastCursor(), (Vector2D{13.5f, 18.0f}));
}

TEST_F(InputEvents, SimulatedEventsFollowTheRealPaths)
{
    EventLog log{onButtonPressed, onButtonReleased, onInputWalkRight, doneInputWalkRight, onCursorMoved};
    Press(GLFW_KEY_D);
    Release(GLFW_KEY_D);
    Deliver();
    const std::vector<std::string> real = log.names;
    // Copied before the log is cleared. The later comparison is by address, so the simulated keys
    // must send the very same records as the real ones.
    const std::vector<EventData> realData = log.data;
    ASSERT_EQ(real.size(), 4u);
    log.Clear();
    int d = GLFW_KEY_D;
    Director::Get().Send(onSimulatedKeyPress, &d);
    EXPECT_EQ(log.names.size(), 2u); // the action is sent within the press
    Director::Get().Send(onSimulatedKeyRelease, &d);
    Deliver();
    EXPECT_EQ(log.names, real);
    EXPECT_EQ(log.data, realData);

    log.Clear();
    int right = GLFW_MOUSE_BUTTON_RIGHT;
    Director::Get().Send(onSimulatedMousePress, &right);
    Director::Get().Send(onSimulatedMouseRelease, &right);
    // The cursor event takes a pointer to two floats, x then y, while the key and mouse events
    // take a pointer to one int.
    float at[2] = {5.0f, 6.0f};
    Director::Get().Send(onSimulatedCursorMove, at);
    EXPECT_EQ(log.names, (std::vector<std::string>{"onButtonPressed", "onButtonReleased", "onCursorMoved"}));
    EXPECT_EQ(log.data[0], &input->Button(1));
    EXPECT_EQ(input->LastCursor(), (Vector2D{5.0f, 6.0f}));

    // Simulated events without data do nothing.
    log.Clear();
    for (EventId id : {onSimulatedKeyPress, onSimulatedKeyRelease, onSimulatedMousePress, onSimulatedMouseRelease,
                       onSimulatedCursorMove, onSimulatedProcessKey})
        Director::Get().Send(id, nullptr);
    EXPECT_TRUE(log.names.empty());
}

TEST_F(InputEvents, ShutdownStopsTheSimulatedInput)
{
    // Termination detaches the input system from the simulated events and from the engine's
    // update, but the object itself lives on and still answers its static callbacks.
    EventLog log{onButtonPressed};
    Director::Get().Send(onEngineTerminate);
    int key = GLFW_KEY_D;
    Director::Get().Send(onSimulatedKeyPress, &key);
    EXPECT_TRUE(log.names.empty());
    EXPECT_TRUE(Director::Get().ListenersOf(onEngineUpdate).empty());
    // The window callbacks stay live until the window goes.
    Press(GLFW_KEY_D);
    EXPECT_EQ(log.names.size(), 1u);
}

// The callbacks on the game window, made by the graphics system.
class InputWindow : public Testing::GraphicsTest {
protected:
    // The base class goes first, since the window must exist before Init can install callbacks on
    // it and read its cursor.
    void SetUp() override
    {
        GraphicsTest::SetUp();
        window = Graphics().Window();
        input = std::make_unique<InputSystem>();
        // Directly: the graphics system listens to the start-up event too.
        input->Init(nullptr);
    }
    void TearDown() override
    {
        input.reset();
        // The callbacks are static functions that outlast the input object. They are taken off
        // before the base teardown so that no later window event reaches them without an input
        // system.
        glfwSetKeyCallback(window, nullptr);
        glfwSetMouseButtonCallback(window, nullptr);
        glfwSetCursorPosCallback(window, nullptr);
        GraphicsTest::TearDown();
    }
    // The modifier argument is always 0, so a shortcut such as Alt+Enter has to be recognised from
    // the Alt key being held.
    void Key(int key, int action) { InputSystem::KeyCallback(window, key, 0, action, 0); }
    void Tap(int key)
    {
        Key(key, GLFW_PRESS);
        Key(key, GLFW_RELEASE);
    }
    // GLFW gives the top left corner of the content area, without the title bar or border.
    std::pair<int, int> Position() const
    {
        int x = 0, y = 0;
        glfwGetWindowPos(window, &x, &y);
        return {x, y};
    }
    GLFWwindow* window = nullptr;
    std::unique_ptr<InputSystem> input;
};

TEST_F(InputWindow, InitInstallsTheCallbacksOnTheGameWindow)
{
    // GLFW's setters return the callback they replace, so passing null both reads what Init
    // installed and removes it. The movement below therefore calls the callback directly.
    EXPECT_EQ(glfwSetKeyCallback(window, nullptr), &InputSystem::KeyCallback);
    EXPECT_EQ(glfwSetMouseButtonCallback(window, nullptr), &InputSystem::MouseButtonCallback);
    EXPECT_EQ(glfwSetCursorPosCallback(window, nullptr), &InputSystem::CursorPosCallback);

    // The first movement is measured from where the cursor was at Init.
    double x = 0.0;
    double y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    EXPECT_EQ(input->LastCursor(), (Vector2D{static_cast<float>(x), static_cast<float>(y)}));
    InputSystem::CursorPosCallback(window, x + 10.0, y + 5.0);
    EXPECT_EQ(input->CursorMovement(), (Vector2D{10.0f, 5.0f}));
}

TEST_F(InputWindow, FunctionKeysSwitchTheWindowMode)
{
    Tap(GLFW_KEY_F7);
    EXPECT_TRUE(Graphics().IsFullscreen());
    // GLFW names a monitor only for a fullscreen window, which checks the real window and not just
    // the graphics system's own flag.
    EXPECT_NE(glfwGetWindowMonitor(window), nullptr);
    Tap(GLFW_KEY_F5);
    EXPECT_FALSE(Graphics().IsFullscreen());
    // The kept rectangle may reach outside the work area, so the expected position is the fitted
    // one, not the kept one.
    const ScreenRect placed = FitWindow(Graphics().WorkArea(), Graphics().KeptWindow());
    EXPECT_EQ(Position(), std::make_pair(placed.x, placed.y)) << "inside the work area";
    Tap(GLFW_KEY_F11);
    EXPECT_TRUE(Graphics().IsFullscreen());
    Tap(GLFW_KEY_F6);
    EXPECT_FALSE(Graphics().IsFullscreen());
    EXPECT_EQ(glfwGetWindowMonitor(window), nullptr);
    // F6 puts the window at the work area's corner, where F5 brought back the kept placement.
    EXPECT_EQ(Position(), std::make_pair(Graphics().WorkArea().x, Graphics().WorkArea().y));
    // Alt is held down around the whole Enter tap; the window is not fullscreen at this point, so
    // the switch can be seen.
    Key(GLFW_KEY_RIGHT_ALT, GLFW_PRESS);
    Tap(GLFW_KEY_ENTER);
    Key(GLFW_KEY_RIGHT_ALT, GLFW_RELEASE);
    EXPECT_TRUE(Graphics().IsFullscreen());
}

} // namespace
} // namespace Tovel
