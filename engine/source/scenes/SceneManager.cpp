/*
 * Keeps the current scene running and turns change requests into actual changes. OnSceneChange
 * only records the wanted index; Update later compares it with the current one, lets the fade
 * cover the screen and then has ChangeTo unload one scene and init the other. The slots must be
 * filled before Start, which loads the first scene and begins listening for requests.
 */
#include "scenes/SceneManager.h"

#include "behaviors/Progress.h"
#include "core/Stopwatch.h"
#include "core/Trace.h"
#include "graphics/GraphicsSystem.h"
#include "input/InputSystem.h"
#include "scenes/DE2Scene.h"
#include "scenes/IntroScene.h"
#include "scenes/MenuScene.h"
#include "scenes/ZizireScene.h"

namespace Tovel {

namespace {
// Short enough to keep a click's answer quick, long enough to read as a fade.
constexpr float CoverSeconds = 0.08f;
constexpr float UncoverSeconds = 0.25f;
} // namespace

SceneManager& SceneManager::Get()
{
    static SceneManager system;
    return system;
}

SceneManager::SceneManager() : BaseSystem("Scene Manager")
{
    RegisterLifecycle(this, "Tovel::SceneManager::SceneManager");
}

Scene* SceneManager::SceneAt(int index) const
{
    // An index outside the slots gives null instead of reading past the array; OnSceneChange
    // relies on this to test requests.
    return index >= 0 && index < SceneIndex::SlotCount ? scenes[index].get() : nullptr;
}

void SceneManager::Install(int index, std::unique_ptr<Scene> scene)
{
    if (index >= 0 && index < SceneIndex::SlotCount)
        scenes[index] = std::move(scene);
}

void SceneManager::InstallGameScenes()
{
    Install(SceneIndex::Credits, std::make_unique<ZizireScene>());
    Install(SceneIndex::Menu, std::make_unique<MenuScene>());
    Install(SceneIndex::Intro, std::make_unique<IntroScene>());
    Install(SceneIndex::Level, std::make_unique<DE2Scene>());
}

void SceneManager::Start()
{
    if (Scene* scene = SceneAt(current)) {
        Trace::Status(Trace::MODERATE, "Scene Manager: scene %d loaded", current);
        scene->Init();
    }
    Director::Get().AddListener(onSceneChange, this, &SceneManager::OnSceneChange, "Tovel::SceneManager::Init");
}

void SceneManager::Init(EventData)
{
    Stopwatch stopwatch;
    stopwatch.Start();
    InstallGameScenes();
    // The systems that behave differently per scene ask here; the level's
    // debug keys reach the respawn state through the same links.
    auto currentScene = [this] { return current; };
    GraphicsSystem::Get().SetSceneIndexSource(currentScene);
    InputManager::GameLinks& links = InputSystem::Get().Manager().links;
    links.currentScene = currentScene;
    InstallRespawnLinks(links);
    // Shutdown clears the links only when this is set, so a manager begun through Start alone
    // leaves the other systems' links untouched.
    linked = true;
    fade_ = SceneFade(CoverSeconds, UncoverSeconds);
    Start();
    stopwatch.Stop();
}

void SceneManager::OnSceneChange(EventData data)
{
    if (!data)
        return;
    const int index = *static_cast<const int*>(data);
    // Only a filled slot or one of the codes can be honoured; anything else
    // would leave the game without a current scene.
    if (!SceneAt(index) && index != SceneIndex::Quit && index != SceneIndex::Reload && index != -1) {
        Trace::Print(Trace::MODERATE, "Scene Manager: no scene %d; the request is ignored", index);
        return;
    }
    // The latest request wins: one that arrives while the screen is being covered replaces the
    // target, and the fade carries on from its present opacity.
    requested = index;
}

void SceneManager::ChangeTo(int index)
{
    Scene& leaving = *scenes[current];
    leaving.nextScene = index;
    leaving.Unload();
    Director::Get().Queue(onSceneShutdown);
    // A reload arrives here with the current index, so the previous scene stays what it was.
    if (index != current) {
        previous = current;
        current = index;
    }
    // This also replaces the Reload code; left in place, it would start another reload at the next
    // update.
    requested = current;
    Trace::Status(Trace::MODERATE, "Scene Manager: scene %d loaded", current);
    scenes[current]->Init();
}

void SceneManager::ChangeWhenCovered(int index, float dt)
{
    if (!fade_.ReadyToChange(dt))
        return;
    ChangeTo(index);
    fade_.Changed();
}

void SceneManager::Update(EventData data)
{
    if (requested == -1)
        return;
    Scene* scene = scenes[current].get();
    if (!scene)
        return;
    const float dt = UnpackFrameTime(data);
    // The outgoing scene keeps updating while the cover closes, since the change may take several
    // updates to be allowed.
    scene->Update(dt);

    switch (requested) {
    case SceneIndex::Quit: {
        scene->nextScene = SceneIndex::Quit;
        scene->Unload();
        Director& director = Director::Get();
        director.Queue(onSceneShutdown);
        director.Queue(onEngineTerminate);
        // The terminate lands next turn; until then no update may unload the
        // scene a second time or queue a second pair.
        requested = -1;
        return;
    }
    case SceneIndex::Reload: ChangeWhenCovered(current, dt); break;
    default:
        // Asking for the current scene again before the change happens cancels it, and the cover
        // opens from wherever it stood.
        if (requested != current)
            ChangeWhenCovered(requested, dt);
        else
            fade_.Advance(dt);
    }
    GraphicsSystem::Get().SetScreenCover(fade_.Opacity());
}

void SceneManager::Shutdown(EventData)
{
    for (auto& scene : scenes)
        scene.reset();
    // The scene index source captures this manager, so it must not stay installed after the
    // manager is gone.
    if (linked) {
        GraphicsSystem::Get().SetSceneIndexSource(nullptr);
        InputSystem::Get().Manager().links.currentScene = nullptr;
        linked = false;
    }
    Director::Get().RemoveListener(onSceneChange, this, &SceneManager::OnSceneChange);
    RemoveStartListeners(this);
}

} // namespace Tovel
