#include "scenes/ZizireScene.h"

#include "core/SceneIndex.h"
#include "particles/ParticleComponent.h"
#include "particles/ParticleSystem.h"
#include "scenes/SceneCommon.h"

namespace Tovel {

ZizireScene::ZizireScene() : Scene(SceneIndex::Credits) {}

void ZizireScene::Init()
{
    Director& director = Director::Get();
    // The roll is a particle effect: a paused game would hold it still.
    if (ParticleSystem::Get().IsPaused())
        director.Send(onInputPause);
    SceneCommon::ResetCamera(10.0f);
    SceneCommon::SetClearColour(0.87f, 1.0f, 1.0f, 1.0f);
    director.Queue(onCredits);
    SceneCommon::PlaySound("Credits");
    loaded = true;
}

void ZizireScene::Unload()
{
    SceneCommon::SetClearColour(0.15f, 0.1f, 0.2f, 1.0f);
    for (const auto& component : ParticleSystem::Get().Components())
        component->Stop();
    SceneCommon::StopSound("Credits");
    loaded = false;
}

} // namespace Tovel
