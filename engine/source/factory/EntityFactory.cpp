/*
 * Builds the archetypes that level objects are cloned from, and maps object kinds and widget file
 * names to the functions that read them. The constructor first brings up the systems it needs,
 * then builds the archetypes and connects the listeners. MakeObject picks a reader by kind and
 * passes it the factory. RegisterLive files an entity with the entity manager, or keeps it in
 * strays_ until the scene unloads when the manager does not take it. The remaining listeners
 * switch the volume buttons and the credits music.
 */
#include "factory/EntityFactory.h"

#include "behaviors/BehaviorCheckpoint.h"
#include "behaviors/BehaviorKillBox.h"
#include "behaviors/BehaviorMovementAI.h"
#include "behaviors/BehaviorNarration.h"
#include "behaviors/Progress.h"
#include "core/AssetPaths.h"
#include "entities/EntityManager.h"
#include "entities/Transform.h"
#include "factory/LevelReaders.h"
#include "factory/WidgetReaders.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/Sprite.h"
#include "menus/BehaviorBanner.h"
#include "menus/BehaviorButton.h"
#include "menus/BehaviorMouse.h"
#include "menus/MenuSystem.h"
#include "particles/ParticleSystem.h"
#include "physics/BoxCol.h"
#include "physics/CircleCol.h"
#include "physics/CollisionManager.h"
#include "physics/PhysicsManager.h"
#include "physics/RigidBody.h"
#include "scenes/SceneManager.h"

#include <utility>

namespace Tovel {

namespace {

constexpr const char* Registrant = "Tovel::EntityFactory::EntityFactory";

// Sound event names travel as the address of text that outlives the queue.
constexpr const char* MainMenuMusic = "MainMenu";
constexpr const char* LevelMusic = "Level01";
constexpr const char* PauseSnapshot = "PauseState";
constexpr const char* CreditsMusic = "Credits";

struct ReaderEntry {
    std::string_view kind;
    LevelReader reader;
};

// FindReader returns the first match, so each kind appears once; ReaderKinds reports the kinds in
// this order.
constexpr ReaderEntry ReaderTable[] = {
    {"Collectable", &ReadCollectable},
    {"Rock", &ReadRock},
    {"Mushroom", &ReadMushroom},
    {"Goop", &ReadGoop},
    {"Dryad", &ReadDryad},
    {"Wall", &ReadWall},
    {"Slime", &ReadHero},
    {"Moving_Platform", &ReadMovingPlatform},
    {"Narration", &ReadNarration},
    {"Checkpoint", &ReadCheckpoint},
};

Transform* MakeTransform(const char* name, Vector2D at = {})
{
    return PhysicsManager::Get().CreateTransform(at, name, 0.0f);
}

// Archetype sprites stay out of the draw set; only their clones are drawn.
Sprite* MakeDetachedSprite(const char* image, float depth)
{
    return GraphicsSystem::Get().CreateSprite(ResolveAssetPath(image), depth, true);
}

BoxCol* MakeTemplateBox(Vector2D size, ColliderCategory category, Vector2D offset, const char* name, bool resizable)
{
    return CollisionManager::Get().CreateBox(size, category, offset, name, resizable);
}

RigidBody* MakeStillBody(float invMass, const char* name)
{
    RigidBody* body = PhysicsManager::Get().CreateRigidBody(invMass, name);
    body->_active = false;
    return body;
}

// A template banner exists only to be cloned, so its listeners come off at once and it does not
// answer events alongside its clones.
BehaviorBanner* MakeTemplateBanner()
{
    auto* banner = new BehaviorBanner("BehaviorBanner", "Transform", true, {1.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
    banner->RemoveListeners();
    return banner;
}

} // namespace

EntityFactory& EntityFactory::Get()
{
    static EntityFactory factory;
    return factory;
}

EntityFactory::EntityFactory()
{
    // The systems the archetypes' components talk to exist before the factory
    // is complete, so at exit they outlive it and its destructor may still
    // destroy the archetypes, whoever asked for the factory first.
    GraphicsSystem::Get();
    BehaviorSystem::Get();
    CollisionManager::Get();
    PhysicsManager::Get();
    ParticleSystem::Get();
    EntityManager::Get();
    ClearVolumeButtons();
    // This runs while the static in Get is still being initialised. Calling EntityFactory::Get
    // from here would re-enter that initialisation, which is undefined behaviour.
    BuildArchetypes();
    Connect();
}

EntityFactory::~EntityFactory()
{
    ReleaseStrays();
    // The archetypes' sprites, colliders and behaviours leave their systems
    // when destroyed. The factory goes before every system it used, while the
    // entity manager may outlive some of them (a test can ask for it first),
    // so the archetypes go here, as the engine's terminate does it.
    EntityManager::Get().Shutdown(nullptr);
}

void EntityFactory::Connect()
{
    Director& director = Director::Get();
    director.AddListener(onButtonAudioSwitch, this, &EntityFactory::OnButtonAudioSwitch, Registrant);
    director.AddListener(onParticleSBegin, this, &EntityFactory::OnCreditsBegin, Registrant);
    director.AddListener(onParticleSReset, this, &EntityFactory::OnCreditsReset, Registrant);
    // Strays are missing from the entity manager's live map, so its own unload cannot reach them
    // and the factory has to free them itself.
    director.AddListener(onSceneUnload, this, &EntityFactory::ReleaseStrays, Registrant);
    // This lambda and the next capture this, so neither may be called after the factory is
    // destroyed.
    ParticleSystem::Get().SetCreditsHooks({{}, {}, [this](bool running) { SetLevelRunning(running); }});
    SetMovingPlatformReader([this](const std::string& file) { return ReadMovingPlatform(*this, file); });
}

// The names given to CreateEntity are the keys Instantiate looks up; after a rename,
// SpawnArchetype returns null for the old name. CreateEntity registers the entity while it is
// still empty, and each component then belongs to the entity it is added to.
void EntityFactory::BuildArchetypes()
{
    EntityManager& entities = EntityManager::Get();
    BehaviorSystem& behaviors = BehaviorSystem::Get();

    Entity* checkpoint = entities.CreateEntity("Checkpoint", true);
    checkpoint->AddComponent(MakeTransform("CP_Trans"));
    checkpoint->AddComponent(MakeTemplateBox({1.0f, 10.0f}, ColliderCategory::Trigger, {}, "CP_Col", false));
    checkpoint->AddComponent(behaviors.Create<BehaviorCheckpoint>("CP_Beh", true));

    Entity* narration = entities.CreateEntity("Narration", true);
    narration->AddComponent(MakeTransform("Narr_Trans"));
    narration->AddComponent(MakeTemplateBox({1.0f, 20.0f}, ColliderCategory::Trigger, {}, "Narr_Col", false));
    auto* narrator = new BehaviorNarration("Narr_Beh");
    narrator->RemoveListeners();
    narration->AddComponent(narrator);

    Entity* goop = entities.CreateEntity("Goop", true);
    goop->AddComponent(MakeTransform("GoopTransform"));
    goop->AddComponent(MakeTemplateBox({1.0f, 1.0f}, ColliderCategory::Stationary, {}, "", true));
    goop->AddComponent(behaviors.Create<BehaviorKillBox>("Goop Behavior", true));

    Entity* mushroom = entities.CreateEntity("Mushroom", true);
    mushroom->AddComponent(MakeTransform("Mushroom Transform"));
    mushroom->AddComponent(CollisionManager::Get().CreateCircle(0.45f, ColliderCategory::Stationary, true, {0.0f, 0.5f},
                                                                "Mushroom Collider"));

    Entity* collectable = entities.CreateEntity("Collectable", true);
    Transform* leafPlace = MakeTransform("Transform");
    collectable->AddComponent(leafPlace);
    // CreateTransform takes no scale, so it is set afterwards. Transform::Clone copies it, so
    // clones start at this size too.
    leafPlace->SetScale({0.55f, 0.5f});
    collectable->AddComponent(MakeDetachedSprite("VFX/leaf_gold_collectable.png", 10.5f));

    Entity* textBox = entities.CreateEntity("TextBox", true);
    textBox->AddComponent(MakeTemplateBanner());
    textBox->AddComponent(MakeTransform("Transform"));

    Entity* button = entities.CreateEntity("Button", true);
    auto* clicks = new BehaviorButton("BehaviorButton");
    clicks->RemoveListeners();
    button->AddComponent(clicks);
    button->AddComponent(MakeTemplateBanner());
    button->AddComponent(MakeTransform("Transform"));
    // The constructor takes the name before the offset, the reverse of MakeTemplateBox.
    button->AddComponent(new BoxCol(1.0f, 1.0f, ColliderCategory::Button, "BoxCollider", {}, true));

    Entity* rock = entities.CreateEntity("Rock", true);
    rock->AddComponent(MakeTransform("Transform"));
    rock->AddComponent(MakeStillBody(0.5f, "RigidBody"));
    rock->AddComponent(
        MakeTemplateBox({0.1f, 0.8f}, ColliderCategory::Object, {0.0f, -0.1f}, "Rock Box-ground Collider", true));
    // Tell the two boxes apart by their full names. GetComponent falls back to the first name that
    // contains the text, and both contain "Rock Box", so that text finds the one added first.
    rock->AddComponent(
        MakeTemplateBox({0.8f, 0.8f}, ColliderCategory::ObjectBody, {0.0f, -0.1f}, "Rock Box Collider", true));
    rock->AddComponent(MakeDetachedSprite("Props/props_platforms_rock_256.png", 17.0f));

    Entity* platform = entities.CreateEntity("Moving_Platform", true);
    platform->AddComponent(behaviors.Create<BehaviorMovementAI>("Moving_Platform Behavior", true));
    platform->AddComponent(MakeTransform("Moving_Platform Transform"));
    platform->AddComponent(MakeDetachedSprite("Props/props_floating_platform.png", 12.0f));
    platform->AddComponent(PhysicsManager::Get().CreateRigidBody(0.0f, "Moving_Platform RigidBody"));
    platform->AddComponent(
        MakeTemplateBox({1.0f, 1.0f}, ColliderCategory::Stationary, {0.0f, -0.15f}, "Moving_Platform Collider", true));

    // Taken out of the draw set like the others: drawn, it would show at the
    // origin in front of every scene. Wall instances are drawn as usual.
    Entity* wall = entities.CreateEntity("Wall", true);
    wall->AddComponent(MakeTransform("Wall Transform"));
    wall->AddComponent(PhysicsManager::Get().CreateRigidBody(0.0f, "Wall RigidBody"));
    wall->AddComponent(MakeTemplateBox({1.0f, 1.0f}, ColliderCategory::Stationary, {}, "Wall Collider", true));
    wall->AddComponent(MakeDetachedSprite("Props/DefaultIcon.png", 0.0f));

    Entity* slime = entities.CreateEntity("Slime", true);
    // Clones copy this place and the scale below, so a hero starts at (-177, -11) at half size
    // unless the spawning code moves it.
    Transform* heroPlace = MakeTransform("defaultTransformName", {-177.0f, -11.0f});
    slime->AddComponent(heroPlace);
    heroPlace->SetScale({0.5f, 0.5f});
    slime->AddComponent(MakeStillBody(0.51f, "0"));
    // Registered: the player collider the collision manager tracks until a
    // hero instance's clone replaces it.
    slime->AddComponent(
        CollisionManager::Get().CreateCircle(0.25f, ColliderCategory::Player, false, {0.0f, 0.185f}, "Slime Collider"));
}

LevelReader EntityFactory::FindReader(std::string_view kind)
{
    for (const ReaderEntry& entry : ReaderTable)
        if (entry.kind == kind)
            return entry.reader;
    return nullptr;
}

// Null for an unknown kind; otherwise the result is whatever the reader returns.
Entity* EntityFactory::MakeObject(std::string_view kind, const std::string& file)
{
    const LevelReader reader = FindReader(kind);
    return reader ? reader(*this, file) : nullptr;
}

const std::vector<std::string_view>& EntityFactory::ReaderKinds()
{
    // Built once, on the first call. The views point at string literals, so the returned reference
    // and its contents stay usable.
    static const std::vector<std::string_view> kinds = [] {
        std::vector<std::string_view> names;
        for (const ReaderEntry& entry : ReaderTable)
            names.push_back(entry.kind);
        return names;
    }();
    return kinds;
}

// Case-sensitive search, where the first test that matches wins: "ButtonIcon.json" goes to
// ReadButton, not ReadIcon. Null when no word matches.
WidgetReader EntityFactory::WidgetReaderFor(std::string_view fileName)
{
    if (fileName.find("Button") != std::string_view::npos)
        return &ReadButton;
    if (fileName.find("TextBox") != std::string_view::npos)
        return &ReadTextBox;
    if (fileName.find("Slider") != std::string_view::npos)
        return &ReadSlider;
    if (fileName.find("Icon") != std::string_view::npos)
        return &ReadIcon;
    return nullptr;
}

Entity* EntityFactory::CreateMouse()
{
    Entity* mouse = CreateLive("Mouse");
    mouse->AddComponent(BehaviorSystem::Get().Create<BehaviorMouse>(mouse->_name + "Behavior"));
    // The joined string is a temporary that lives until the whole statement ends, so the c_str()
    // pointer is valid throughout the call.
    mouse->AddComponent(MakeTransform((mouse->_name + "Transform").c_str()));
    mouse->AddComponent(
        CollisionManager::Get().CreateCircle(0.01f, ColliderCategory::Mouse, false, {}, "Default Circle Collider"));
    return mouse;
}

// The returned pointer is not the caller's to delete: the entity manager or strays_ owns it. A
// stray is not found by name, as Find returns the entity that already holds it or null.
Entity* EntityFactory::RegisterLive(Entity* entity)
{
    EntityManager& entities = EntityManager::Get();
    // Register is called only for a free name, so a stray never adds to the manager's count.
    if (!entities.Find(entity->_name)) {
        entities.Register(entity, false);
        // A full manager files nothing; the entity is still freed with the scene.
        if (entities.Find(entity->_name) == entity)
            return entity;
    } else if (auto* drawable = dynamic_cast<IDrawable*>(entity->GetComponent(DrawableType))) {
        // Register normally adds the drawable; it is skipped for a taken name, so the stray's
        // sprite is added here to be drawn all the same.
        GraphicsSystem::Get().AddDrawable(drawable);
    }
    strays_.emplace_back(entity);
    return entity;
}

// The entity is registered before it has components, so Register finds no drawable in it; one
// added later is not put in the draw set by that call.
Entity* EntityFactory::CreateLive(const std::string& name)
{
    return RegisterLive(new Entity(name));
}

void EntityFactory::ReleaseStrays(EventData)
{
    // Taken out first: a component's destructor may look for entities.
    std::vector<std::unique_ptr<Entity>> released = std::move(strays_);
    strays_.clear();
    // Components go first while every released Entity still exists; the entities themselves are
    // freed when the local vector ends. Strays added meanwhile land in strays_ and wait for the
    // next release.
    for (auto& entity : released)
        entity->DestroyComponents();
}

// A set folder is joined with a slash: "data" and "rock.json" give "data/rock.json". The name is
// used as given; ArchetypeFile checks it before calling.
std::string EntityFactory::DataPath(const std::string& file) const
{
    return dataFolder_.empty() ? ResolveAssetPath(file.c_str()) : dataFolder_ + "/" + file;
}

void EntityFactory::ClearVolumeButtons()
{
    for (auto& row : volumeButtons_)
        row.fill(nullptr);
}

void EntityFactory::OnButtonAudioSwitch(EventData data)
{
    if (!data)
        return;
    const int code = *static_cast<const int*>(data);
    // Tens select the row and units the slot: 23 is row 2, slot 3. A negative code is refused
    // below, since -5 would give row 0 and slot -5.
    const int row = code / 10;
    const int slot = code % 10;
    if (code < 0 || row >= static_cast<int>(volumeButtons_.size()) ||
        slot >= static_cast<int>(volumeButtons_[0].size()))
        return;
    for (BehaviorButton* button : volumeButtons_[row])
        if (button)
            button->_state = "disabled";
    // The whole row was disabled above, so at most one button in it ends up normal. An empty slot
    // leaves them all disabled.
    if (BehaviorButton* chosen = volumeButtons_[row][slot])
        chosen->_state = "normal";
}

void EntityFactory::OnCreditsBegin(EventData)
{
    Director& director = Director::Get();
    // The other tracks and the pause snapshot are queued to stop ahead of the credits music.
    director.Queue(onStudioSysStop, ConstData(MainMenuMusic));
    director.Queue(onStudioSysStop, ConstData(LevelMusic));
    director.Queue(onStudioSysStop, ConstData(PauseSnapshot));
    director.Queue(onStudioSysPlay, ConstData(CreditsMusic));
}

void EntityFactory::OnCreditsReset(EventData data)
{
    // The reset counts only while the credits page is open; on another page the music is left as
    // it is.
    if (MenuSystem::Get().CurrentPage() != CreditsPage)
        return;
    Director& director = Director::Get();
    director.Queue(onStudioSysStop, ConstData(CreditsMusic));
    if (SceneManager::Get().Current() == SceneIndex::Menu) {
        director.Queue(onStudioSysPlay, ConstData(MainMenuMusic));
        return;
    }
    // The data pointer serves as a flag: only whether it is null matters, and it is never read
    // through.
    if (data)
        director.Queue(onStudioSysPlay, ConstData(PauseSnapshot));
    // Reached only outside the menu scene. With levelRunning_ set and null data, the queue gets a
    // stop for "Credits" and then a play for "Level01".
    director.Queue(onStudioSysPlay, ConstData(levelRunning_ ? LevelMusic : CreditsMusic));
}

} // namespace Tovel
