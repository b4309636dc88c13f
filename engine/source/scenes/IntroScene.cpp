#include "scenes/IntroScene.h"

#include "core/AssetPaths.h"
#include "core/SceneIndex.h"
#include "entities/EntityManager.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/Sprite.h"
#include "menus/MenuSystem.h"
#include "physics/PhysicsManager.h"
#include "scenes/SceneCommon.h"

namespace Tovel {

namespace {
constexpr const char* LogoName = "QuarnLogo";
const bool Unpaused = false;
// Behind the menu widgets (0.003 to 0.01), so a question asked during the
// logos is never covered by them.
constexpr float LogoDepth = 0.05f;

// A page over the logos is the quit question: its clicks are its own and the
// logos wait for the answer.
bool QuestionShown()
{
    return MenuSystem::Get().CurrentPage() != NoPage;
}

// The sound of each logo stage. Each logo has one, so the intro is never
// silent and the last one carries over to the menu music.
const char* StageSound(int stage)
{
    switch (stage) {
    case 0: return "Menu_QNLogo";
    case 1: return "Menu_TeamLogo";
    case 2: return "Menu_AudioLogo";
    default: return nullptr;
    }
}
} // namespace

IntroScene::IntroScene() : Scene(SceneIndex::Intro)
{
}

void IntroScene::Init()
{
    if (loaded)
        return;
    Director::Get().AddListener(onButtonPressed, this, &IntroScene::Finish, "Tovel::IntroScene::Init");
    logo = EntityManager::Get().CreateEntity(LogoName, false);
    Transform* transform = PhysicsManager::Get().CreateTransform({0.0f, 0.0f}, "QuarnLogoXform", 0.0f);
    transform->SetScale({baseScale * 4.14f, baseScale});
    logo->AddComponent(transform);
    logo->AddComponent(
        GraphicsSystem::Get().CreateSprite(ResolveAssetPath("Logos/Quarn_WHITE_1024px.png"), LogoDepth, false));
    SceneCommon::PlaySound("Menu_QNLogo");
    loaded = true;
}

void IntroScene::ShowLogo(const char* image, float scaleX, float scaleY)
{
    if (!logo)
        return;
    if (auto* sprite = logo->Get<Sprite>(DrawableType))
        sprite->SetImage(ResolveAssetPath(image));
    if (auto* transform = logo->Get<Transform>(TransformType))
        transform->SetScale({scaleX, scaleY});
}

void IntroScene::Update(float dt)
{
    if (QuestionShown())
        return;
    elapsed += dt;
    // One stage per update at most, so a long first frame still shows each logo.
    if (elapsed > stageLength && stage == 0) {
        ShowLogo("Logos/Logopresentation.png", 2.0f, 2.0f);
        stage = 1;
        SceneCommon::StopSound("Menu_QNLogo");
        SceneCommon::PlaySound("Menu_TeamLogo");
    } else if (elapsed > 2.0f * stageLength && stage == 1) {
        ShowLogo("Logos/FMOD Logo White - Black Background.png", 1.8958334f, 0.5f);
        stage = 2;
        SceneCommon::StopSound("Menu_TeamLogo");
        SceneCommon::PlaySound("Menu_AudioLogo");
    } else if (elapsed > 3.0f * stageLength) {
        // Run out by itself, the last logo's sound rings on into the menu
        // music instead of leaving a gap while the menu loads.
        stage = 3;
        Finish();
    }
}

void IntroScene::Finish(EventData)
{
    if (QuestionShown())
        return;
    Director& director = Director::Get();
    if (const char* sound = StageSound(stage))
        director.Send(onStudioSysStop, ConstData(sound));
    director.Send(onSceneChange, &sceneAfter);
    director.Send(onInputSetPause, ConstData(&Unpaused));
}

void IntroScene::Unload()
{
    if (nextScene == SceneIndex::Intro)
        return;
    if (logo && logo->IsUsable())
        EntityManager::Get().DestroyEntity(LogoName);
    logo = nullptr;
    Director& director = Director::Get();
    director.RemoveListener(onButtonPressed, this, &IntroScene::Finish);
    director.Send(onSceneUnload);
    loaded = false;
}

} // namespace Tovel
