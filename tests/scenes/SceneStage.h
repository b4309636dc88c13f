#pragma once
// Makes a scene index current in the real scene manager, for tests of code
// that only asks which scene is current (the menu, the factory's handlers).
#include "core/Director.h"
#include "core/SceneIndex.h"
#include "scenes/SceneManager.h"

#include <memory>

namespace Tovel::Testing {

// A scene slot filler that loads and unloads nothing.
struct EmptyScene : Scene {
    using Scene::Scene;
    void Init() override {}
    void Unload() override {}
};

// Fills the game's empty slots with empty scenes, then changes to `index`.
inline void EnterScene(int index)
{
    SceneManager& scenes = SceneManager::Get();
    for (int slot : {SceneIndex::Credits, SceneIndex::Menu, SceneIndex::Level, SceneIndex::Intro})
        if (!scenes.SceneAt(slot))
            scenes.Install(slot, std::make_unique<EmptyScene>(slot));
    scenes.Start();
    Director::Get().Send(onSceneChange, &index);
    scenes.Update(PackFrameTime(0.0f));
    Director::Get().ClearQueues();
}

} // namespace Tovel::Testing
