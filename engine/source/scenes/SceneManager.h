#pragma once
#include "core/BaseSystem.h"
#include "core/SceneIndex.h"
#include "scenes/Scene.h"
#include "scenes/SceneFade.h"

#include <array>
#include <memory>

namespace Tovel {

// Owns the scene slots and performs every change of scene at its update, so
// a scene is never unloaded from inside its own handlers.
class SceneManager : public BaseSystem {
public:
    static SceneManager& Get();
    SceneManager();

    void Init(EventData data) override;
    void Update(EventData data) override;
    void Shutdown(EventData data) override;

    // Init's two halves: the game's four scenes into their slots, then the
    // first scene loaded and the change listener added. Tests fill the
    // slots with scenes of their own and call Start.
    void InstallGameScenes();
    void Install(int index, std::unique_ptr<Scene> scene);
    void Start();

    int Current() const { return current; }
    int Previous() const { return previous; }
    int Requested() const { return requested; }
    Scene* SceneAt(int index) const;

    // How changes and reloads cover the screen; the game's Init sets a short
    // fade, a manager started by tests changes at once. Quitting never fades.
    void SetFade(SceneFade fade) { fade_ = fade; }
    const SceneFade& Fade() const { return fade_; }

private:
    void OnSceneChange(EventData data);
    void ChangeTo(int index);
    // Changes to `index` once the fade has covered the screen.
    void ChangeWhenCovered(int index, float dt);

    std::array<std::unique_ptr<Scene>, SceneIndex::SlotCount> scenes;
    int previous = -1;
    int current = SceneIndex::Intro;
    int requested = SceneIndex::Intro;
    bool linked = false; // Init gave the graphics and input systems the scene index
    SceneFade fade_;
};

} // namespace Tovel
