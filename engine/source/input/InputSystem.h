#pragma once
#include "core/BaseSystem.h"
#include "entities/Vector2D.h"
#include "input/InputManager.h"
#include "input/KeyState.h"

#include <array>

struct GLFWwindow;

namespace Tovel {

// Turns the window's key, mouse-button and cursor callbacks (and the
// simulated-input events that feed the same paths) into the generic button
// and cursor events, each carrying the latest state record of its key.
class InputSystem : public BaseSystem {
public:
    static constexpr int KeyCount = 349;   // GLFW key codes 0 ... 348
    static constexpr int ButtonCount = 8;  // GLFW mouse buttons 0 ... 7

    static InputSystem& Get();
    InputSystem();
    ~InputSystem() override;

    // Installs the callbacks on the window whose context is current (the game
    // window, made by the graphics system before this runs), then starts the
    // input manager.
    void Init(EventData data) override;
    void Update(EventData) override {}
    void Shutdown(EventData data) override;

    // Puts the three callbacks on `window` and takes its cursor position as
    // the starting point of cursor movements.
    void InstallCallbacks(GLFWwindow* window);

    // GLFW callbacks. They reach the input system constructed last and work
    // without a window, so code and tests may call them directly.
    static void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void MouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
    static void CursorPosCallback(GLFWwindow* window, double x, double y);

    const KeyState& Key(int code) const { return keys_.at(code); }
    const KeyState& Button(int button) const { return buttons_.at(button); }
    Vector2D LastCursor() const { return lastCursor_; }
    Vector2D CursorMovement() const { return movement_; }
    InputManager& Manager() { return manager_; }

private:
    void OnKey(int key, int action);
    void OnButton(int button, bool pressed);
    void OnCursor(float x, float y);

    // The simulated input events, listened to from construction to Shutdown.
    static const ListenerEntry<InputSystem> simulatedInput_[];
    void SimulatedKeyPress(EventData key);
    void SimulatedKeyRelease(EventData key);
    void SimulatedMousePress(EventData button);
    void SimulatedMouseRelease(EventData button);
    void SimulatedCursorMove(EventData position);

    std::array<KeyState, KeyCount> keys_;
    std::array<KeyState, ButtonCount> buttons_;
    Vector2D lastCursor_;
    Vector2D movement_;
    InputManager manager_;

    static InputSystem* current_;
};

} // namespace Tovel
