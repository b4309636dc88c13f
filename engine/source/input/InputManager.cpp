#include "input/InputManager.h"

#include "graphics/GraphicsSystem.h"

#include <GLFW/glfw3.h>

#include <algorithm>

namespace Tovel {

namespace {

struct ActionEvents {
    EventId press;
    EventId release;
};

ActionEvents EventsOf(InputAction action)
{
    switch (action) {
    case Jump: return {onInputJump, doneInputJump};
    case WalkLeft: return {onInputWalkLeft, doneInputWalkLeft};
    case Duck: return {onInputDuck, doneInputDuck};
    case WalkRight: return {onInputWalkRight, doneInputWalkRight};
    case Spell: return {onInputSpell, doneInputSpell};
    case Pause: break;
    }
    return {onInputPause, doneInputPause};
}

} // namespace

InputManager::InputManager(std::span<const KeyState> keys) : keys_(keys)
{
    links.setWindowed = [] { GraphicsSystem::Get().SetWindowed(); };
    links.setWindowedAtOrigin = [] { GraphicsSystem::Get().SetWindowedAtCorner(); };
    links.setFullscreen = [] { GraphicsSystem::Get().SetFullscreen(); };
    links.toggleFullscreen = [] { GraphicsSystem::Get().ToggleFullscreen(); };
}

InputManager::~InputManager()
{
    Director& director = Director::Get();
    for (EventId id : {onButtonPressed, onButtonReleased, onSimulatedProcessKey})
        director.RemoveListener(id, this, &InputManager::ProcessKey);
}

void InputManager::Init()
{
    bindings_ = {
        {GLFW_KEY_W, Jump},     {GLFW_KEY_A, WalkLeft},     {GLFW_KEY_S, Duck},
        {GLFW_KEY_D, WalkRight}, {GLFW_KEY_SPACE, Jump},     {GLFW_KEY_ESCAPE, Pause},
    };
    Director& director = Director::Get();
    for (EventId id : {onButtonPressed, onButtonReleased, onSimulatedProcessKey})
        director.AddListener(id, this, &InputManager::ProcessKey, "Tovel::InputManager::Init");
}

bool InputManager::Held(int code) const
{
    return code >= 0 && static_cast<size_t>(code) < keys_.size() && keys_[code].pressed;
}

void InputManager::ProcessKey(EventData data)
{
    auto* state = static_cast<KeyState*>(data);
    if (!state)
        return;
    const bool shift = Held(GLFW_KEY_LEFT_SHIFT);
    const bool control = Held(GLFW_KEY_LEFT_CONTROL);
    const bool alt = Held(GLFW_KEY_LEFT_ALT) || Held(GLFW_KEY_RIGHT_ALT);
    auto bound = bindings_.find(state->code);

    // Control with I, J, K, L, O or P moves the camera while held: the press
    // starts the move and the release ends it.
    static constexpr int CameraKeys[] = {GLFW_KEY_I, GLFW_KEY_J, GLFW_KEY_K, GLFW_KEY_L, GLFW_KEY_O, GLFW_KEY_P};
    const bool cameraKey = control && !shift && bound == bindings_.end() &&
                           std::ranges::find(CameraKeys, state->code) != std::end(CameraKeys);

    if (state->pressed) {
        if (cameraKey)
            Director::Get().Queue(requestCameraChange, state);
        else if (shift)
            ShiftPress(state->code);
        else if (control)
            ControlPress(state->code);
        else if (alt)
            AltPress(state->code);
        else if (bound != bindings_.end())
            Press(bound->second);
        else
            FunctionKey(state->code);
        return;
    }
    if (bound != bindings_.end()) {
        Release(bound->second);
        return;
    }
    if (cameraKey)
        Director::Get().Queue(requestCameraChange, state);
}

void InputManager::Press(InputAction& action)
{
    if (action == Pause) {
        // Pausing belongs to the level; elsewhere Escape is left to the menus.
        if (links.currentScene && links.currentScene() == SceneIndex::Level)
            Director::Get().Send(onInputPause, &action);
        return;
    }
    Director::Get().Send(EventsOf(action).press, &action);
}

void InputManager::Release(InputAction& action)
{
    if (action == Pause)
        Director::Get().Send(doneInputPause, &action);
    else
        Director::Get().Queue(EventsOf(action).release, &action);
}

void InputManager::ShiftPress(int code)
{
    // Requests point at constants: the scene manager reads the value when the
    // queued request is delivered, after later keys may have changed the
    // selection.
    const int* request = nullptr;
    switch (code) {
    case GLFW_KEY_Q: request = &SceneIndex::Quit; break;
    case GLFW_KEY_R:
        sceneSelection_ = NoSceneSelection;
        Run(links.respawn);
        return;
    // The debug scene keys, in the order of the scene indices.
    case GLFW_KEY_1: request = &SceneIndex::Credits; break;
    case GLFW_KEY_2: request = &SceneIndex::Menu; break;
    case GLFW_KEY_3: request = &SceneIndex::Level; break;
    case GLFW_KEY_4: request = &SceneIndex::Intro; break;
    // Kept free: they name no scene, so they neither select nor request one.
    case GLFW_KEY_0: case GLFW_KEY_5: case GLFW_KEY_6: case GLFW_KEY_A: case GLFW_KEY_B: case GLFW_KEY_D:
    case GLFW_KEY_S: case GLFW_KEY_T: case GLFW_KEY_Z: case GLFW_KEY_ESCAPE:
        return;
    default:
        sceneSelection_ = NoSceneSelection;
        return;
    }
    sceneSelection_ = *request;
    Director::Get().Queue(onSceneChange, ConstData(request));
}

void InputManager::ControlPress(int code)
{
    Director& director = Director::Get();
    switch (code) {
    // Everything at once, over the groups' own mutes (StudioSystem::AllGroups).
    case GLFW_KEY_B: director.Queue(onStudioSysToggleMute, ConstData("Master")); break;
    case GLFW_KEY_M: director.Queue(onStudioSysToggleMute, ConstData("Music")); break;
    case GLFW_KEY_N: director.Queue(onStudioSysToggleMute, ConstData("Narrator")); break;
    case GLFW_KEY_X: director.Queue(onStudioSysToggleMute, ConstData("Sound FX")); break;
    default: break;
    }
}

void InputManager::AltPress(int code)
{
    switch (code) {
    case GLFW_KEY_R: Run(links.resetRespawnPoint); return;
    case GLFW_KEY_ENTER: Run(links.toggleFullscreen); return;
    case GLFW_KEY_RIGHT: case GLFW_KEY_LEFT: case GLFW_KEY_DOWN: case GLFW_KEY_UP: break;
    default: return;
    }
    if (!links.checkpoints || !links.selectCheckpoint)
        return;
    const std::vector<Vector2D> checkpoints = links.checkpoints();
    if (checkpoints.empty())
        return;
    const int last = static_cast<int>(checkpoints.size()) - 1;
    switch (code) {
    case GLFW_KEY_RIGHT: links.selectCheckpoint(-1); break;
    case GLFW_KEY_LEFT:
        links.selectCheckpoint(PreviousCheckpoint(checkpoints, links.respawnPoint ? links.respawnPoint() : Vector2D{}));
        break;
    case GLFW_KEY_DOWN: links.selectCheckpoint(0); break;
    default: links.selectCheckpoint(last); break;
    }
}

int InputManager::PreviousCheckpoint(const std::vector<Vector2D>& checkpoints, Vector2D respawnPoint)
{
    const int last = static_cast<int>(checkpoints.size()) - 1;
    for (int i = last; i >= 0; --i)
        if (checkpoints[i] == respawnPoint)
            return i >= 2 ? i - 1 : last;
    return last;
}

void InputManager::FunctionKey(int code)
{
    switch (code) {
    case GLFW_KEY_F5: Run(links.setWindowed); break;
    case GLFW_KEY_F6: Run(links.setWindowedAtOrigin); break;
    case GLFW_KEY_F7: Run(links.setFullscreen); break;
    case GLFW_KEY_F11: Run(links.toggleFullscreen); break;
    default: break;
    }
}

void InputManager::Run(const std::function<void()>& operation)
{
    if (operation)
        operation();
}

} // namespace Tovel
