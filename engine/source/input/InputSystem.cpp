/*
 * Feeds three sources into one stream of button and cursor events: GLFW's window callbacks, the
 * simulated-input events and a pad polled in Update. The handlers for keys, mouse buttons and pad
 * controls first write the control's state record and then send a pointer to it, so the input
 * manager reads the new state. A pending capture can take a key or pad press before it is sent.
 * The static callbacks find their object through current_.
 */
#include "input/InputSystem.h"

#include "core/Trace.h"

#include <GLFW/glfw3.h>
#include <cassert>

namespace Tovel {

InputSystem* InputSystem::current_ = nullptr;
InputSystem* InputSystem::game_ = nullptr;

namespace {
constexpr std::string_view Registrant = "Tovel::InputSystem::InputSystem";
constexpr int PadButtonCount = 15;
// Continues the pad indices after the buttons, so StickLeft is 15 and carries code 415, and
// StickDown is 18, the last control.
enum StickControl { StickLeft = PadButtonCount, StickRight, StickUp, StickDown };

// The joystick GLFW reads as a gamepad; -1 while none is connected.
int glfwPad = -1;

int FirstGlfwPad()
{
    for (int jid = GLFW_JOYSTICK_1; jid <= GLFW_JOYSTICK_LAST; ++jid)
        if (glfwJoystickIsGamepad(jid))
            return jid;
    return -1;
}

std::optional<PadState> ReadGlfwPad()
{
    GLFWgamepadstate state;
    if (glfwPad < 0 || !glfwGetGamepadState(glfwPad, &state))
        return std::nullopt;
    PadState pad;
    for (int i = 0; i < PadButtonCount; ++i)
        pad.buttons[i] = state.buttons[i] == GLFW_PRESS;
    for (int i = 0; i < 6; ++i)
        pad.axes[i] = state.axes[i];
    return pad;
}

// A stick direction stays pushed until it falls back under the release mark.
bool StickHeld(float along, bool wasHeld)
{
    // At 0.4 a stick that was free stays free, since 0.4 is under 0.5, but one already pushed
    // stays pushed, since 0.4 is over 0.35.
    return along > (wasHeld ? InputSystem::StickRelease : InputSystem::StickPress);
}
} // namespace

InputSystem& InputSystem::Get()
{
    static InputSystem system;
    game_ = &system;
    return system;
}

const ListenerEntry<InputSystem> InputSystem::simulatedInput_[] = {
    {onSimulatedKeyPress, &InputSystem::SimulatedKeyPress},
    {onSimulatedKeyRelease, &InputSystem::SimulatedKeyRelease},
    {onSimulatedMousePress, &InputSystem::SimulatedMousePress},
    {onSimulatedMouseRelease, &InputSystem::SimulatedMouseRelease},
    {onSimulatedCursorMove, &InputSystem::SimulatedCursorMove},
};

// keys_ is declared before manager_, so the span handed to the manager covers an existing array;
// the body then fills in the codes.
InputSystem::InputSystem() : BaseSystem("Input System"), manager_(keys_)
{
    for (int code = 0; code < KeyCount; ++code)
        keys_[code] = {code, false};
    for (int button = 0; button < ButtonCount; ++button)
        buttons_[button] = {button, false};
    for (int i = 0; i < BindingTable::PadControlCount; ++i)
        padControls_[i] = {BindingTable::PadCodeBase + i, false};
    current_ = this;

    RegisterLifecycle(this, Registrant);
    Director::Get().AddListeners(this, simulatedInput_, Registrant);
}

InputSystem::~InputSystem()
{
    Shutdown(nullptr);
    Director::Get().RemoveListener(onEngineTerminate, this, &InputSystem::Shutdown);
    // Another input system made and ended meanwhile (a test's) hands the
    // callbacks back to the game's.
    if (game_ == this)
        game_ = nullptr;
    // game_ is cleared first when the game's own system ends, so current_ becomes null and not a
    // pointer to a dead object.
    if (current_ == this)
        current_ = game_;
}

void InputSystem::Init(EventData)
{
    movement_ = {};
    // Without a current window the callbacks and the pad are skipped, but the manager still
    // starts. A pad source set before Init is kept.
    if (GLFWwindow* window = glfwGetCurrentContext()) {
        InstallCallbacks(window);
        if (!padSource_)
            ConnectGlfwPad();
    }
    manager_.Init();
}

void InputSystem::ConnectGlfwPad()
{
    // GLFW's own mapping database names the buttons of the common pads.
    glfwSetJoystickCallback(&InputSystem::JoystickCallback);
    // The callback reports only later changes, so pads already plugged in must be looked for here.
    glfwPad = FirstGlfwPad();
    if (glfwPad >= 0)
        Trace::Print(Trace::MODERATE, "Input System: gamepad '%s' found", glfwGetGamepadName(glfwPad));
    padSource_ = &ReadGlfwPad;
}

void InputSystem::JoystickCallback(int jid, int event)
{
    if (event == GLFW_CONNECTED && glfwPad < 0 && glfwJoystickIsGamepad(jid)) {
        glfwPad = jid;
        Trace::Print(Trace::MODERATE, "Input System: gamepad '%s' connected", glfwGetGamepadName(jid));
    } else if (event == GLFW_DISCONNECTED && jid == glfwPad) {
        Trace::Print(Trace::MODERATE, "Input System: gamepad disconnected");
        glfwPad = FirstGlfwPad();
    }
}

void InputSystem::Update(EventData)
{
    // A pad that went away lets go of everything it held.
    const PadState pad = padSource_ ? padSource_().value_or(PadState{}) : PadState{};
    for (int i = 0; i < PadButtonCount; ++i)
        OnPadControl(i, pad.buttons[i]);
    const float x = pad.axes[0];
    const float y = pad.axes[1];
    // Left and up are the negative ends of their axes, so the sign is turned: x at -0.8 gives 0.8
    // for StickLeft. A diagonal can hold two directions at once.
    OnPadControl(StickLeft, StickHeld(-x, padControls_[StickLeft].pressed));
    OnPadControl(StickRight, StickHeld(x, padControls_[StickRight].pressed));
    OnPadControl(StickUp, StickHeld(-y, padControls_[StickUp].pressed));
    OnPadControl(StickDown, StickHeld(y, padControls_[StickDown].pressed));
}

void InputSystem::OnPadControl(int index, bool pressed)
{
    assert(index >= 0 && static_cast<size_t>(index) < padControls_.size() && "OnPadControl: no such pad control");
    if (index < 0 || static_cast<size_t>(index) >= padControls_.size())
        return;
    KeyState& state = padControls_[index];
    if (state.pressed == pressed)
        return;
    state.pressed = pressed;
    // The record stays pressed after a capture, so holding the button sends nothing more and its
    // release is still sent.
    if (pressed && Captured(state.code))
        return;
    Director::Get().Send(pressed ? onButtonPressed : onButtonReleased, &state);
}

bool InputSystem::Captured(int code)
{
    if (!capture_)
        return false;
    // Taken out first: the capture may ask for the next press again.
    std::function<void(int)> capture = std::move(capture_);
    // A moved-from std::function has no specified content, so it is cleared, and before the call,
    // to keep a capture requested inside it.
    capture_ = nullptr;
    capture(code);
    return true;
}

void InputSystem::Shutdown(EventData)
{
    RemoveStartListeners(this);
    Director::Get().RemoveListeners(this, simulatedInput_);
}

void InputSystem::InstallCallbacks(GLFWwindow* window)
{
    glfwSetKeyCallback(window, &InputSystem::KeyCallback);
    glfwSetMouseButtonCallback(window, &InputSystem::MouseButtonCallback);
    glfwSetCursorPosCallback(window, &InputSystem::CursorPosCallback);
    double x = 0.0;
    double y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    lastCursor_ = {static_cast<float>(x), static_cast<float>(y)};
    movement_ = {};
}

void InputSystem::KeyCallback(GLFWwindow*, int key, int, int action, int)
{
    if (current_)
        current_->OnKey(key, action);
}

void InputSystem::MouseButtonCallback(GLFWwindow*, int button, int action, int)
{
    if (current_)
        current_->OnButton(button, action != GLFW_RELEASE);
}

void InputSystem::CursorPosCallback(GLFWwindow*, double x, double y)
{
    if (current_)
        current_->OnCursor(static_cast<float>(x), static_cast<float>(y));
}

void InputSystem::OnKey(int key, int action)
{
    // GLFW reports keys it cannot name as -1.
    if (key < 0 || key >= KeyCount)
        return;
    KeyState& state = keys_[key];
    state = {key, action != GLFW_RELEASE};
    // A captured key's repeats are the capture's too: held, it must not
    // move a menu's focus.
    if (action == GLFW_PRESS && Captured(key)) {
        capturedKey_ = key;
        return;
    }
    // Repeats of the captured key are dropped until its release, which is sent like any other.
    if (key == capturedKey_) {
        if (action == GLFW_REPEAT)
            return;
        capturedKey_ = -1;
    }
    // The manager does not listen to onButtonHeld, so a held key raises its action once.
    const EventId id = action == GLFW_PRESS ? onButtonPressed : action == GLFW_REPEAT ? onButtonHeld : onButtonReleased;
    Director::Get().Send(id, &state);
}

// Mouse presses do not pass through Captured, so a click cannot use up a pending capture.
void InputSystem::OnButton(int button, bool pressed)
{
    if (button < 0 || button >= ButtonCount)
        return;
    KeyState& state = buttons_[button];
    state = {button, pressed};
    Director::Get().Send(pressed ? onButtonPressed : onButtonReleased, &state);
}

void InputSystem::OnCursor(float x, float y)
{
    // From (100, 50) to (110, 45) the movement is (10, -5). Listeners get a pointer to movement_,
    // which the next move overwrites.
    movement_ = {x - lastCursor_._x, y - lastCursor_._y};
    lastCursor_ = {x, y};
    Director::Get().Send(onCursorMoved, &movement_);
}

// The data points to an int key code. Going through OnKey applies the same range check and capture
// as for a real key.
void InputSystem::SimulatedKeyPress(EventData key)
{
    if (key)
        OnKey(*static_cast<const int*>(key), GLFW_PRESS);
}

void InputSystem::SimulatedKeyRelease(EventData key)
{
    if (key)
        OnKey(*static_cast<const int*>(key), GLFW_RELEASE);
}

void InputSystem::SimulatedMousePress(EventData button)
{
    if (button)
        OnButton(*static_cast<const int*>(button), true);
}

void InputSystem::SimulatedMouseRelease(EventData button)
{
    if (button)
        OnButton(*static_cast<const int*>(button), false);
}

void InputSystem::SimulatedCursorMove(EventData position)
{
    if (!position)
        return;
    // The data must hold two floats in a row, x then y, giving an absolute position and not a
    // step.
    const auto* xy = static_cast<const float*>(position);
    OnCursor(xy[0], xy[1]);
}

} // namespace Tovel
