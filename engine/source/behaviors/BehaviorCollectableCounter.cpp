/*
 * Shows pick-ups as a grid of icons and a number held near the view's top-right corner. The
 * constructor subscribes first, then builds the display once, parked far off at Hidden. After that
 * a camera announcement only stores a pointer, and a pick-up turns one icon gold and raises the
 * number. Update does the placing, working out the positions afresh from the camera's position and
 * zoom, so nothing moves without a live camera. The Transform pointers in backdrop and icons are
 * used unchecked, so the display entities must outlast the last Update.
 */
#include "behaviors/BehaviorCollectableCounter.h"

#include "behaviors/BehaviorCamera.h"
#include "core/AssetPaths.h"
#include "entities/EntityManager.h"
#include "graphics/GlyphText.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/Sprite.h"
#include "physics/PhysicsManager.h"

#include <string>

namespace Tovel {

namespace {

constexpr const char* BackdropName = "Collectable Backdrop";
constexpr const char* IconPrefix = "CollectableIcon";
constexpr float BackdropDepth = 1.0f;
constexpr float IconDepth = 0.1f;
constexpr float IconDepthStep = 0.001f;
constexpr float NumberDepth = 0.05f;

} // namespace

BehaviorCollectableCounter::BehaviorCollectableCounter(std::string name) : Behavior(std::move(name))
{
    Subscribe<&BehaviorCollectableCounter::OnAnnounceCamera>(announceCamera, this);
    Subscribe<&BehaviorCollectableCounter::OnCollected>(onCollected, this);
    AddListeners();
    BuildDisplay();
}

BehaviorCollectableCounter::~BehaviorCollectableCounter()
{
    RemoveListeners();
    EntityManager& entities = EntityManager::Get();
    // An entity may be gone before the counter is, so each name is looked up again. Those in
    // unlisted_ need no such step: their unique_ptrs free them.
    for (const std::string& name : listedNames_)
        if (Entity* entity = entities.Find(name); entity && entity->IsUsable())
            entities.DestroyEntity(name);
}

Transform* BehaviorCollectableCounter::AddDisplayEntity(const std::string& name, const std::string& image, float depth,
                                                        Vector2D scale)
{
    Entity* entity = EntityManager::Get().CreateEntity(name, false);
    // A second counter finds the names taken: the entity manager does not
    // keep its entities, so the counter does.
    if (EntityManager::Get().Find(name) == entity)
        listedNames_.push_back(name);
    else
        unlisted_.emplace_back(entity);
    Transform* transform = PhysicsManager::Get().CreateTransform({Hidden, 0.0f}, "defaultTransformName", 0.0f);
    entity->AddComponent(transform);
    transform->SetScale(scale);
    entity->AddComponent(MakeSprite(ResolveAssetPath(image.c_str()), depth));
    return transform;
}

void BehaviorCollectableCounter::BuildDisplay()
{
    Director::Get().Queue(requestCamera);
    backdrop = AddDisplayEntity(BackdropName, backdropImage, BackdropDepth, {4.0f * backdropScale, backdropScale});
    GraphicsSystem& graphics = GraphicsSystem::Get();
    silverRegion = graphics.CreateTextureRef(ResolveAssetPath(silverImage.c_str()), {}, 0);
    goldRegion = graphics.CreateTextureRef(ResolveAssetPath(goldImage.c_str()), {}, 0);
    for (int i = 0; i < IconCount; ++i) {
        icons[i] = AddDisplayEntity(IconPrefix + std::to_string(i), silverImage, IconDepth + i * IconDepthStep,
                                    {iconScale, iconScale});
        // All icons share the two regions, so turning one gold is one pointer.
        icons[i]->GetOwner()->Get<Sprite>(DrawableType)->SetTextureRef(silverRegion);
    }
    number = std::make_unique<GlyphText>(NumberDepth, numberHeight, GlyphText::Align::Centre);
    number->SetText("0");
    number->SetAnchor({Hidden, 0.0f});
    const float columnCount = columns;
    const int wholeRows = IconCount / columns;
    const float rowCount = static_cast<float>(wholeRows);
    gridOrigin = {columnCount * spacing / -1.5f, rowCount * spacing * 0.5f};
}

Component* BehaviorCollectableCounter::Clone() const
{
    // The constructor builds the copy's display at once, and no tuned field is carried over:
    // columns, scales and images start from their defaults.
    return new BehaviorCollectableCounter(_owner ? _owner->_name : _name);
}

void BehaviorCollectableCounter::OnAnnounceCamera(EventData data)
{
    camera = static_cast<BehaviorCamera*>(data);
}

void BehaviorCollectableCounter::OnCollected(EventData)
{
    // `shown` is both the count and the index of the next silver icon, so it is read before the
    // increment: the first pick-up turns icon 0. From the 101st on only the number grows.
    if (shown < IconCount)
        if (Entity* icon = icons[shown]->GetOwner())
            if (auto* sprite = icon->Get<Sprite>(DrawableType))
                sprite->SetTextureRef(goldRegion);
    ++shown;
    number->SetText(std::to_string(shown));
}

void BehaviorCollectableCounter::Update(EventData)
{
    // A queued announcement may name a camera that has gone since.
    if (!BehaviorCamera::IsLive(camera)) {
        // The request is repeated every Update until a live camera answers; meanwhile the display
        // stays where it was last put.
        camera = nullptr;
        Director::Get().Queue(requestCamera);
        return;
    }
    const auto [width, height] = GraphicsSystem::Get().FramebufferSize();
    // Without a window (tools, tests) the view counts as square.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float half = camera->zoom * 0.5f;
    const Vector2D corner{camera->position._x + aspect * half, camera->position._y + half};
    // Hiding moves the display away rather than removing it, so pick-ups are still counted.
    const Vector2D display = hidden ? Vector2D{Hidden, 0.0f} : corner + anchor;

    backdrop->SetTranslation(display + backdropOffset);
    number->SetAnchor(display + numberOffset);
    for (int i = 0; i < IconCount; ++i) {
        const int column = i % columns;
        const int row = i / columns;
        // Rows fill left to right and go downwards: with 20 columns and 0.125 spacing, icon 47 is
        // column 7, row 2, at (0.875, -0.25) from the grid origin.
        icons[i]->SetTranslation(display + gridOrigin + Vector2D{column * spacing, -row * spacing});
    }
}

} // namespace Tovel
