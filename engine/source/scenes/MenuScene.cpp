#include "scenes/MenuScene.h"

#include "core/AssetPaths.h"
#include "core/SceneIndex.h"
#include "entities/EntityManager.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/SkeletonDrawable.h"
#include "graphics/Sprite.h"
#include "menus/MenuSystem.h"
#include "particles/ParticleSystem.h"
#include "physics/PhysicsManager.h"
#include "scenes/SceneCommon.h"

namespace Tovel {

namespace {
const int MainMenuPage = MainPage;
const int QuestionPage = ConfirmPage;
const int NoMenuPage = NoPage;
const bool Unpaused = false;
} // namespace

MenuScene::MenuScene() : Scene(SceneIndex::Menu)
{
}

void MenuScene::BuildSlime()
{
    Entity* slime = EntityManager::Get().CreateEntity("SlimeLogo", false);
    Transform* transform = PhysicsManager::Get().CreateTransform(0.0f, 0.0f, "defaultTransformName");
    slime->AddComponent(transform);
    transform->SetTranslation({0.0f, -0.1f});
    transform->SetScale({0.35f, 0.35f});
    // Added after the entity was filed, so the skeleton enters the draw set by itself.
    slime->AddComponent(GraphicsSystem::Get().CreateSkeletonDrawable(
        "Assets/Art/Characters/Slime_Animation/skeleton.atlas", "Assets/Art/Characters/Slime_Animation/skeleton.json",
        "SkeletonDrawable", 15.0f, 0.004f));
    if (auto* skeleton = slime->Get<SkeletonDrawable>(DrawableType, "SkeletonDrawable"))
        skeleton->SetAnimation("idle1", true);
}

void MenuScene::BuildTitle()
{
    // Filed under its own name, so the scene unload takes it with the rest.
    Entity* entity = EntityManager::Get().CreateEntity("SlimeLogoTitle", false);
    Transform* transform = PhysicsManager::Get().CreateTransform(0.0f, 0.48f, "defaultTransformName");
    entity->AddComponent(transform);
    transform->SetScale({2.0f, 0.4f});
    title = GraphicsSystem::Get().CreateSprite(ResolveAssetPath("Logos/title_logo.png"), 0.012f, false);
    entity->AddComponent(title);
}

void MenuScene::Init()
{
    if (!loaded) {
        BuildSlime();
        BuildTitle();
        // The window closed while the logos were running out: the question
        // stays, over the main page that No goes back to.
        const MenuSystem& menus = MenuSystem::Get();
        const bool quitAsked = menus.CurrentPage() == ConfirmPage && menus.PendingScene() == SceneIndex::Quit;
        Director::Get().Send(onMenuChange, ConstData(&MainMenuPage));
        if (quitAsked)
            Director::Get().Send(onMenuChange, ConstData(&QuestionPage));
        loaded = true;
    } else if (title) {
        // A reload took the title out of the draw set.
        GraphicsSystem::Get().AddDrawable(title);
    }
    SceneCommon::FocusWindow();
    Director::Get().Send(onInputSetPause, ConstData(&Unpaused));
    ParticleSystem& particles = ParticleSystem::Get();
    particles.StartMenuLeaves();
    particles.StartMenuSparkles();
    SceneCommon::PlaySound("MainMenu");
}

void MenuScene::Unload()
{
    if (title)
        GraphicsSystem::Get().RemoveDrawable(title);
    SceneCommon::StopSound("MainMenu");
    if (nextScene == SceneIndex::Menu)
        return;
    Director& director = Director::Get();
    director.Send(onMenuChange, ConstData(&NoMenuPage));
    director.Send(onSceneUnload);
    title = nullptr;
    loaded = false;
}

} // namespace Tovel
