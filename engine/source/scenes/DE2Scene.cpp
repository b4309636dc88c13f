/*
 * Sets up the level on Init and takes it down on Unload, and both also serve a reload of the
 * level. Init starts the particles, builds the camera, creates the two maps with the entity
 * factory and then announces the scene; Unload stops the sounds, announces the unload and lets the
 * maps go. The value of nextScene at Unload decides whether the loaded flag and the progress carry
 * over into the next Init.
 */
#include "scenes/DE2Scene.h"

#include "behaviors/BehaviorCamera.h"
#include "behaviors/BehaviorCollectableCounter.h"
#include "behaviors/BehaviorLevelStats.h"
#include "behaviors/Progress.h"
#include "core/SceneIndex.h"
#include "entities/EntityManager.h"
#include "entities/MetaManager.h"
#include "factory/EntityFactory.h"
#include "graphics/GL.h"
#include "graphics/GraphicsSystem.h"
#include "input/InputSystem.h"
#include "levels/Map.h"
#include "particles/ParticleSystem.h"
#include "scenes/SceneCommon.h"

namespace Tovel {

namespace {
constexpr float ForegroundDepth = 13.0f;
constexpr float BackgroundDepth = 18.0f;
constexpr float GlintPeakAlpha = 0.5f;
constexpr int CaveSparkleCount = 4;
constexpr float CameraZoom = 8.0f;
constexpr const char* SceneName = "SceneDE2";

// Registers a behaviour as active under its own name and gives it to the entity.
template <class Behavior, class... Args>
void AddActive(Entity& entity, const std::string& name, Args&&... args)
{
    // One object, two holders: the behaviour table and the entity get the same address. An entry
    // already under this name is overwritten, which happens when the level is built a second time.
    auto* behavior = new Behavior(name, std::forward<Args>(args)...);
    BehaviorSystem::Get()[name] = BehaviorSystem::BehaviorEntry{true, behavior};
    entity.AddComponent(behavior);
}

void RegisterSceneType(const Scene& scene)
{
    // The offset is measured inside a live scene object, which is why Init passes itself.
    MetaManager::Get().RegisterComposite("Scene", sizeof(DE2Scene),
                                         {{"_entities", OffsetIn(scene, scene._entities), "EntityList"}});
}

// A shift held when the level was entered (the menus' debug chords) must not
// stay down: the level's keys go through the input system again, released.
void ResetKeyboard()
{
    // Without a window only the callback installation is skipped; the release below is fed in
    // either way.
    if (GLFWwindow* window = GraphicsSystem::Get().Window())
        glfwSetKeyCallback(window, &InputSystem::KeyCallback);
    InputSystem::KeyCallback(GraphicsSystem::Get().Window(), GLFW_KEY_LEFT_SHIFT, 0, GLFW_RELEASE, 0);
}
} // namespace

DE2Scene::DE2Scene() : Scene(SceneIndex::Level)
{
}

DE2Scene::~DE2Scene() = default;

void DE2Scene::BuildCamera()
{
    Entity* camera = EntityManager::Get().CreateEntity("Camera", false);
    AddActive<BehaviorCamera>(*camera, "zCamera Behavior", CameraZoom);
    AddActive<BehaviorCollectableCounter>(*camera, "zzCollectable Counter");
    AddActive<BehaviorLevelStats>(*camera, "zzzLevel Stats");
    _entities.push_back(camera);
}

void DE2Scene::Init()
{
    // Guards the type registration alone. Everything after it runs on a reload too, since Unload
    // keeps the flag set in that case.
    if (!loaded) {
        RegisterSceneType(*this);
        loaded = true;
    }
    EntityFactory::Get().SetLevelRunning(true);

    ParticleSystem& particles = ParticleSystem::Get();
    particles.StartCrystalGlints(GlintPeakAlpha);
    particles.StartCrystalGlints(GlintPeakAlpha);
    for (int i = 0; i < CaveSparkleCount; ++i)
        particles.StartCaveSparkles();

    BuildCamera();
    foreground = std::make_unique<tld::Map>(ForegroundMap, ForegroundDepth, EntityFactory::Get());
    background = std::make_unique<tld::Map>(BackgroundMap, BackgroundDepth, EntityFactory::Get());

    ResetKeyboard();
    SceneCommon::PlaySound("Level01");
    SortProgressLists();
    RearmTriggers();
    // Queued rather than sent, so listeners hear of the scene at a later dispatch, when Init is
    // done. The name is passed by address and must still exist then, which a string literal does.
    Director::Get().Queue(onSceneLoad, ConstData(SceneName));
}

void DE2Scene::Unload()
{
    SceneCommon::StopSound("Level01");
    SceneCommon::StopSound("Credits");
    SceneCommon::StopSound("Level01");
    // Sent, not queued: listeners such as PhysicsManager, which empties its lists, run before the
    // next line, while the maps still exist.
    Director::Get().Send(onSceneUnload, ConstData(SceneName));
    _entities.clear();
    if (nextScene != SceneIndex::Level) {
        // Leaving, not reloading: the next visit starts the level afresh.
        loaded = false;
        ResetProgress();
    }
    foreground.reset();
    background.reset();
    SceneCommon::ResetCamera(0.0f);
}

} // namespace Tovel
