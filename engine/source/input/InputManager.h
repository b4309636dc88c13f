#pragma once
#include "core/Director.h"
#include "core/SceneIndex.h"
#include "entities/Vector2D.h"
#include "input/KeyState.h"

#include <array>
#include <functional>
#include <map>
#include <span>
#include <vector>

namespace Tovel {

// Turns key presses and releases into the game's action events through a
// fixed binding table, and handles the window function keys and the debug
// chords made with Shift, Control or Alt.
class InputManager {
public:
    // Operations of other systems that keys reach. The window operations
    // start out as the graphics system's; the others are installed by their
    // owners. A key whose operation is not installed does nothing.
    struct GameLinks {
        std::function<int()> currentScene;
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

    // Fills the binding table and starts listening to the button events.
    void Init();
    void ProcessKey(EventData state);

    const std::map<int, InputAction>& Bindings() const { return bindings_; }
    int SceneSelection() const { return sceneSelection_; }
    // Which checkpoint Alt+Left picks: the one before the respawn point's,
    // searching from the end; the last one from the first two or from elsewhere.
    static int PreviousCheckpoint(const std::vector<Vector2D>& checkpoints, Vector2D respawnPoint);

    GameLinks links;

private:
    bool Held(int code) const;
    void Press(InputAction& action);
    void Release(InputAction& action);
    void ShiftPress(int code);
    void ControlPress(int code);
    void AltPress(int code);
    void FunctionKey(int code);
    static void Run(const std::function<void()>& operation);

    std::span<const KeyState> keys_;
    std::map<int, InputAction> bindings_;
    int sceneSelection_ = 0;
};

} // namespace Tovel
