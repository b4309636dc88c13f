#pragma once
#include "core/BaseSystem.h"
#include "entities/Vector2D.h"
#include "input/InputManager.h"
#include "input/KeyState.h"

#include <array>
#include <functional>
#include <optional>

struct GLFWwindow;

namespace Tovel {

// One reading of a gamepad in GLFW's gamepad layout (buttons A, B, X, Y,
// bumpers, Back, Start, Guide, thumbs, D-pad up, right, down, left; axes
// left x, left y (down positive), right x, right y, triggers).
struct PadState {
    std::array<bool, 15> buttons{};
    std::array<float, 6> axes{};
};

// Turns the window's key, mouse-button and cursor callbacks (and the
// simulated-input events that feed the same paths) into the generic button
// and cursor events, each carrying the latest state record of its key. A
// gamepad's buttons and left stick are read once a turn and become button
// events too, with the pad codes of the binding table.
class InputSystem : public BaseSystem {
public:
    static constexpr int KeyCount = 349;  // GLFW key codes 0 ... 348
    static constexpr int ButtonCount = 8; // GLFW mouse buttons 0 ... 7
    // The left stick counts as pushed past this and as let go under the
    // second, so a stick resting near the edge does not chatter.
    static constexpr float StickPress = 0.5f;
    static constexpr float StickRelease = 0.35f;

    // The pad's state this turn, or nothing when no pad is connected.
    using PadSource = std::function<std::optional<PadState>()>;

    static InputSystem& Get();
    InputSystem();
    ~InputSystem() override;

    // Installs the callbacks on the window whose context is current (the game
    // window, made by the graphics system before this runs), then starts the
    // input manager.
    void Init(EventData data) override;
    // Reads the pad and sends the changes of its controls.
    void Update(EventData) override;
    void Shutdown(EventData data) override;

    // Puts the three callbacks on `window` and takes its cursor position as
    // the starting point of cursor movements.
    void InstallCallbacks(GLFWwindow* window);

    // GLFW callbacks. They reach the input system constructed last (the
    // game's again once a later one has ended) and work
    // without a window, so code and tests may call them directly.
    static void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void MouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
    static void CursorPosCallback(GLFWwindow* window, double x, double y);

    // Replaces the GLFW gamepad (tests drive a pad of their own).
    void SetPadSource(PadSource source) { padSource_ = std::move(source); }
    // The next key or pad-button press goes to `capture` alone, without a
    // button event: the controls page reads the key to bind that way.
    void CaptureNextPress(std::function<void(int code)> capture) { capture_ = std::move(capture); }
    void CancelCapture() { capture_ = nullptr; }
    bool Capturing() const { return static_cast<bool>(capture_); }

    const KeyState& Key(int code) const { return keys_.at(code); }
    const KeyState& PadControl(int index) const { return padControls_.at(index); }
    const KeyState& Button(int button) const { return buttons_.at(button); }
    Vector2D LastCursor() const { return lastCursor_; }
    Vector2D CursorMovement() const { return movement_; }
    InputManager& Manager() { return manager_; }

private:
    void OnKey(int key, int action);
    void OnButton(int button, bool pressed);
    void OnCursor(float x, float y);
    void OnPadControl(int index, bool pressed);
    bool Captured(int code);
    void ConnectGlfwPad();
    static void JoystickCallback(int jid, int event);

    // The simulated input events, listened to from construction to Shutdown.
    static const ListenerEntry<InputSystem> simulatedInput_[];
    void SimulatedKeyPress(EventData key);
    void SimulatedKeyRelease(EventData key);
    void SimulatedMousePress(EventData button);
    void SimulatedMouseRelease(EventData button);
    void SimulatedCursorMove(EventData position);

    std::array<KeyState, KeyCount> keys_;
    std::array<KeyState, ButtonCount> buttons_;
    std::array<KeyState, BindingTable::PadControlCount> padControls_;
    PadSource padSource_;
    std::function<void(int)> capture_;
    int capturedKey_ = -1; // until its release
    Vector2D lastCursor_;
    Vector2D movement_;
    InputManager manager_;

    static InputSystem* current_;
    static InputSystem* game_; // the one Get() made
};

} // namespace Tovel
