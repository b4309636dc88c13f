#pragma once
#include "core/BaseSystem.h"
#include "core/SceneIndex.h"
#include "scenes/Scene.h"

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

private:
    void OnSceneChange(EventData data);
    void ChangeTo(int index);

    std::array<std::unique_ptr<Scene>, SceneIndex::SlotCount> scenes;
    int previous = -1;
    int current = SceneIndex::Intro;
    int requested = SceneIndex::Intro;
    bool linked = false; // Init gave the graphics and input systems the scene index
};

} // namespace Tovel
