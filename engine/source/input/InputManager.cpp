/*
 * Turns button presses and releases into action events, scene and sound requests, and calls
 * through the installed links. Init loads the table, lays the kept keys over it and flattens the
 * result into one map from code to action, rebuilt whenever the table changes. ProcessKey looks
 * codes up there: pad controls go straight to their action, while keys pass the modifier chords
 * first, then the actions, then the function keys. Presses are filtered by scene and menu,
 * releases are not.
 */
#include "input/InputManager.h"

#include "core/AssetPaths.h"
#include "core/Settings.h"
#include "core/Trace.h"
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

// The data of the action events: one value per action that outlives any
// rebinding, so a queued release never points into a rebuilt table.
const InputAction ActionValues[] = {Jump, WalkLeft, Duck, WalkRight, Spell, Pause};

EventData ValueOf(InputAction action)
{
    // The action's value is the index, so ActionValues must list the actions in the enumeration's
    // numeric order.
    return ConstData(&ActionValues[action]);
}

} // namespace

// The span only views the caller's key records, so they must outlive the manager.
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
    const std::string path = ResolveAssetPath(bindingsFile.c_str());
    if (!table_.Load(path))
        Trace::Print(Trace::MODERATE, "Input: no bindings read from %s; no key raises an action", path.c_str());
    // The player's own keys from the last run go over the table's defaults,
    // and every rebinding is kept for the next.
    if (const auto kept = Settings::Get().Bindings(); !kept.empty())
        table_.SetKeyNames(kept);
    FillBindings();
    // The number stays set after the first call, so a repeated Init does not save each rebinding
    // twice.
    if (keptBindingsListener_ < 0)
        keptBindingsListener_ = OnRebind([](const auto& names) { Settings::Get().SetBindings(names); });
    Director& director = Director::Get();
    for (EventId id : {onButtonPressed, onButtonReleased, onSimulatedProcessKey})
        director.AddListener(id, this, &InputManager::ProcessKey, "Tovel::InputManager::Init");
}

// Keys and pad codes can share the map because pad codes start above the key table. Clearing first
// drops codes that lost their action; a code listed under two actions keeps the later one.
void InputManager::FillBindings()
{
    bindings_.clear();
    for (const BindingTable::Action& entry : table_.Actions()) {
        for (int code : entry.keys)
            bindings_[code] = entry.action;
        for (int code : entry.pad)
            bindings_[code] = entry.action;
    }
}

bool InputManager::Rebind(InputAction action, size_t slot, int code)
{
    if (!table_.Rebind(action, slot, code))
        return false;
    // The map is rebuilt before the listeners run, so one that reads Bindings() sees the new keys.
    // A refused rebinding has already returned, leaving map and listeners untouched.
    FillBindings();
    const auto names = table_.KeyNames();
    std::string keys;
    for (const std::string& key : names.at(table_.Find(action)->name))
        keys += (keys.empty() ? "" : ", ") + key;
    Trace::Print(Trace::MODERATE, "Input: %s bound to %s", table_.Find(action)->name.c_str(), keys.c_str());
    for (const auto& [id, listener] : rebindListeners_)
        listener(names);
    return true;
}

int InputManager::OnRebind(RebindListener listener)
{
    rebindListeners_.emplace(nextRebindListener_, std::move(listener));
    return nextRebindListener_++;
}

// Does not call the rebind listeners, so keys set here are not passed on to the settings.
void InputManager::SetKeyNames(const std::map<std::string, std::vector<std::string>>& names)
{
    table_.SetKeyNames(names);
    FillBindings();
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
    auto bound = bindings_.find(state->code);
    // A pad knows no chords: its buttons only raise their actions.
    if (BindingTable::IsPadCode(state->code)) {
        if (bound != bindings_.end())
            state->pressed ? Press(bound->second) : Release(bound->second);
        return;
    }
    // The records are read as they stand now, with the current key already marked by the input
    // system. Left Shift's own press therefore goes to ShiftPress and clears the scene selection;
    // in Shift+2 the 2 then selects the menu scene.
    const bool shift = Held(GLFW_KEY_LEFT_SHIFT);
    const bool control = Held(GLFW_KEY_LEFT_CONTROL);
    const bool alt = Held(GLFW_KEY_LEFT_ALT) || Held(GLFW_KEY_RIGHT_ALT);

    // Control with I, J, K, L, O or P moves the camera while held: the press
    // starts the move and the release ends it.
    static constexpr int CameraKeys[] = {GLFW_KEY_I, GLFW_KEY_J, GLFW_KEY_K, GLFW_KEY_L, GLFW_KEY_O, GLFW_KEY_P};
    // A bound key is left out: its release goes to its action below, so a camera move it started
    // would never end.
    const bool cameraKey = control && !shift && bound == bindings_.end() &&
                           std::ranges::find(CameraKeys, state->code) != std::end(CameraKeys);

    // The camera test comes first because ControlPress would swallow the key. Shift wins over
    // Control and Control over Alt, so Shift+Control+R respawns; with one of these held, no action
    // press is raised.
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
    // Releases ignore the modifiers: an action begun before Shift went down must still end. A
    // release can thus arrive without a press, after Shift and a bound key for instance.
    if (bound != bindings_.end()) {
        Release(bound->second);
        return;
    }
    if (cameraKey)
        Director::Get().Queue(requestCameraChange, state);
}

void InputManager::Press(InputAction action)
{
    // Tested before the menu check, so an open menu page does not block pausing in the level.
    // Without a currentScene link, no pause press is sent.
    if (action == Pause) {
        // Pausing belongs to the level; elsewhere Escape is left to the menus.
        if (links.currentScene && links.currentScene() == SceneIndex::Level)
            Director::Get().Send(onInputPause, ValueOf(action));
        return;
    }
    if (links.menuShown && links.menuShown())
        return;
    Director::Get().Send(EventsOf(action).press, ValueOf(action));
}

// There is no menu check here, so an action held while a menu opens still ends.
void InputManager::Release(InputAction action)
{
    if (action == Pause)
        Director::Get().Send(doneInputPause, ValueOf(action));
    else
        Director::Get().Queue(EventsOf(action).release, ValueOf(action));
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
    case GLFW_KEY_0:
    case GLFW_KEY_5:
    case GLFW_KEY_6:
    case GLFW_KEY_A:
    case GLFW_KEY_B:
    case GLFW_KEY_D:
    case GLFW_KEY_S:
    case GLFW_KEY_T:
    case GLFW_KEY_Z:
    case GLFW_KEY_ESCAPE: return;
    default: sceneSelection_ = NoSceneSelection; return;
    }
    // Each case that gets this far has set the request. The selection changes at once, while the
    // scene change waits in the queue.
    sceneSelection_ = *request;
    Director::Get().Queue(onSceneChange, ConstData(request));
}

// The names are string literals, which live as long as the program, so the queued pointers stay
// valid.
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
    case GLFW_KEY_RIGHT:
    case GLFW_KEY_LEFT:
    case GLFW_KEY_DOWN:
    case GLFW_KEY_UP: break;
    default: return;
    }
    // Only the arrow keys get here. The list and the selector are both required; a missing
    // respawnPoint link merely counts as (0, 0).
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

// With four checkpoints, index 3 leads to 2 and 2 to 1, while 1 and 0 both lead to 3. Where
// positions repeat, the highest index counts. An empty list gives -1, so AltPress returns before
// asking.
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

// Calling an empty std::function throws, so an operation that is not installed is skipped.
void InputManager::Run(const std::function<void()>& operation)
{
    if (operation)
        operation();
}

} // namespace Tovel
