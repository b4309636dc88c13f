#include "input/InputSystem.h"

#include <GLFW/glfw3.h>

namespace Tovel {

InputSystem* InputSystem::current_ = nullptr;

namespace {
constexpr std::string_view Registrant = "Tovel::InputSystem::InputSystem";
} // namespace

InputSystem& InputSystem::Get()
{
    static InputSystem system;
    return system;
}

const ListenerEntry<InputSystem> InputSystem::simulatedInput_[] = {
    {onSimulatedKeyPress, &InputSystem::SimulatedKeyPress},
    {onSimulatedKeyRelease, &InputSystem::SimulatedKeyRelease},
    {onSimulatedMousePress, &InputSystem::SimulatedMousePress},
    {onSimulatedMouseRelease, &InputSystem::SimulatedMouseRelease},
    {onSimulatedCursorMove, &InputSystem::SimulatedCursorMove},
};

InputSystem::InputSystem() : BaseSystem("Input System"), manager_(keys_)
{
    for (int code = 0; code < KeyCount; ++code)
        keys_[code] = {code, false};
    for (int button = 0; button < ButtonCount; ++button)
        buttons_[button] = {button, false};
    current_ = this;

    RegisterLifecycle(this, Registrant);
    Director::Get().AddListeners(this, simulatedInput_, Registrant);
}

InputSystem::~InputSystem()
{
    Shutdown(nullptr);
    Director::Get().RemoveListener(onEngineTerminate, this, &InputSystem::Shutdown);
    if (current_ == this)
        current_ = nullptr;
}

void InputSystem::Init(EventData)
{
    movement_ = {};
    if (GLFWwindow* window = glfwGetCurrentContext())
        InstallCallbacks(window);
    manager_.Init();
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
    const EventId id = action == GLFW_PRESS ? onButtonPressed : action == GLFW_REPEAT ? onButtonHeld : onButtonReleased;
    Director::Get().Send(id, &state);
}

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
    movement_ = {x - lastCursor_._x, y - lastCursor_._y};
    lastCursor_ = {x, y};
    Director::Get().Send(onCursorMoved, &movement_);
}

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
    const auto* xy = static_cast<const float*>(position);
    OnCursor(xy[0], xy[1]);
}

} // namespace Tovel
