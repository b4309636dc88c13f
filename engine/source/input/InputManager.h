#pragma once
#include "core/Director.h"
#include "core/SceneIndex.h"
#include "entities/Vector2D.h"
#include "input/BindingTable.h"
#include "input/KeyState.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <span>
#include <vector>

namespace Tovel {

// Turns key and pad-button presses and releases into the game's action
// events through the binding table, and handles the window function keys and
// the debug chords made with Shift, Control or Alt.
class InputManager {
public:
    // Operations of other systems that keys reach. The window operations
    // start out as the graphics system's; the others are installed by their
    // owners. A key whose operation is not installed does nothing.
    struct GameLinks {
        std::function<int()> currentScene;
        // While a menu page is up its keys work the menu: actions other than
        // pausing raise no press (their releases still come).
        std::function<bool()> menuShown;
        std::function<void()> setWindowed;         // F5
        std::function<void()> setWindowedAtOrigin; // F6: the window, in the work area's top left corner
        std::function<void()> setFullscreen;       // F7
        std::function<void()> toggleFullscreen;    // F11, Alt+Enter
        std::function<void()> respawn;             // Shift+R
        std::function<void()> resetRespawnPoint;   // Alt+R: respawn point (0, 0), narration 0
        std::function<std::vector<Vector2D>()> checkpoints;
        std::function<Vector2D()> respawnPoint;
        // Moves the respawn point to checkpoint `index` (-1: the next one) and respawns.
        std::function<void(int)> selectCheckpoint;
    };

    static constexpr int NoSceneSelection = SceneIndex::SlotCount;

    // `keys` is the key table whose modifier entries the chords read.
    explicit InputManager(std::span<const KeyState> keys);
    ~InputManager();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // Reads the binding table and starts listening to the button events.
    void Init();
    void ProcessKey(EventData state);

    // Key and pad codes -> action, as the table stands now.
    const std::map<int, InputAction>& Bindings() const { return bindings_; }
    const BindingTable& Table() const { return table_; }
    // The player's choice on the controls page; tells the listeners when
    // something changed (see BindingTable::Rebind).
    bool Rebind(InputAction action, size_t slot, int code);
    // Called after every rebinding, with the table's key names, until removed
    // with the number returned.
    using RebindListener = std::function<void(const std::map<std::string, std::vector<std::string>>&)>;
    int OnRebind(RebindListener listener);
    void RemoveRebindListener(int id) { rebindListeners_.erase(id); }
    // The settings file's form of the keys (action name -> key names).
    std::map<std::string, std::vector<std::string>> KeyNames() const { return table_.KeyNames(); }
    void SetKeyNames(const std::map<std::string, std::vector<std::string>>& names);
    int SceneSelection() const { return sceneSelection_; }
    // Which checkpoint Alt+Left picks: the one before the respawn point's,
    // searching from the end; the last one from the first two or from elsewhere.
    static int PreviousCheckpoint(const std::vector<Vector2D>& checkpoints, Vector2D respawnPoint);

    GameLinks links;
    std::string bindingsFile = "Bindings.json"; // under the data folder

private:
    bool Held(int code) const;
    void FillBindings();
    void Press(InputAction action);
    void Release(InputAction action);
    void ShiftPress(int code);
    void ControlPress(int code);
    void AltPress(int code);
    void FunctionKey(int code);
    static void Run(const std::function<void()>& operation);

    std::span<const KeyState> keys_;
    BindingTable table_;
    std::map<int, InputAction> bindings_;
    std::map<int, RebindListener> rebindListeners_;
    int nextRebindListener_ = 0;
    int keptBindingsListener_ = -1; // keeps rebindings in the settings file
    int sceneSelection_ = 0;
};

} // namespace Tovel
