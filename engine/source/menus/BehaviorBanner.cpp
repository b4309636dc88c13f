/*
 * Builds the four child entities that draw a button or text box and keeps them fitted to their
 * widget. The constructor creates them, then calls Resize and Place to lay them out; later,
 * OnScale and OnMove pass the owner's changes to the same two methods. FollowCamera and Update
 * move only the owner's transform, and the children catch up when the owner's onMove event
 * arrives.
 */
#include "menus/BehaviorBanner.h"

#include "core/AssetPaths.h"
#include "entities/EntityManager.h"
#include "graphics/CameraView.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/Sprite.h"
#include "graphics/Texture.h"
#include "physics/PhysicsManager.h"

namespace Tovel {

namespace {
unsigned bannerCount = 0; // names the children of every banner built
unsigned cloneCount = 0;

struct ChildKind {
    const char* name;
    const char* image;
    float depth;
};
// The depths differ, falling from border to sparkle, so no two children of one banner share a
// depth.
constexpr ChildKind BorderKind{"Border", "UI/Buttons/normal_border.png", 0.01f};
constexpr ChildKind BannerKind{"Banner", "UI/Buttons/normal_banner.png", 0.005f};
constexpr ChildKind TextKind{"Text", "default.png", 0.004f};
constexpr ChildKind SparkleKind{"Sparkle", "UI/Buttons/transparent_sparkle.png", 0.003f};
constexpr Vector2D SparkleScale{0.04f, 0.04f};

// Archetypes sit in a map of their own, so the flag must match the one the child was created with
// or the name is not found there.
Entity* FindEntity(const std::string& name, bool archetype)
{
    EntityManager& entities = EntityManager::Get();
    if (!archetype)
        return entities.Find(name);
    auto found = entities.Archetypes().find(name);
    return found == entities.Archetypes().end() ? nullptr : found->second.get();
}

// Accepts null, so a lookup's result can be passed straight in and callers need to test only the
// transform.
Transform* TransformOf(const Entity* entity)
{
    return entity ? entity->Get<Transform>(TransformType) : nullptr;
}

Sprite* SpriteOf(const Entity* entity)
{
    return entity ? entity->Get<Sprite>(DrawableType) : nullptr;
}

// Pixel size of a sprite's image, or nothing while it has none.
const Texture* ImageOf(const Entity* entity)
{
    const Sprite* sprite = SpriteOf(entity);
    if (!sprite || !sprite->GetTextureRef() || !sprite->GetTextureRef()->texture)
        return nullptr;
    const Texture* texture = sprite->GetTextureRef()->texture;
    // A zero width or height counts as no image, because Resize divides by both.
    return texture->width && texture->height ? texture : nullptr;
}

// Only a real change of image asks the graphics system for a reference.
void ShowImage(Entity* entity, const std::string& assetName)
{
    Sprite* sprite = SpriteOf(entity);
    if (!sprite)
        return;
    // The widget readers hand over text images already resolved.
    const std::string path = assetName.starts_with("Assets/") ? assetName : ResolveAssetPath(assetName.c_str());
    const TextureRef* ref = sprite->GetTextureRef();
    if (ref && ref->texture && ref->texture->path == path)
        return;
    sprite->SetImage(path);
}

Vector2D SparklePosition(Vector2D position, Vector2D borderScale, Vector2D sparkleScale, float inset)
{
    return {position._x + borderScale._x * 0.5f - inset * sparkleScale._x,
            position._y + borderScale._y * 0.5f - inset * sparkleScale._y};
}
} // namespace

BehaviorBanner::BehaviorBanner(std::string name, std::string transformName, bool archetype, Vector2D margin,
                               Vector2D scale, Vector2D position)
    : Behavior(std::move(name)), archetypeChildren(archetype), _transformName(std::move(transformName))
{
    // Read once, so all four children share a number: the first banner owns Border0, Banner0,
    // Text0 and Sparkle0, the next one Border1 and so on. Archetypes and ordinary banners draw on
    // the same count.
    const std::string counter = std::to_string(bannerCount);
    for (const ChildKind& kind : {BorderKind, BannerKind, TextKind, SparkleKind}) {
        Entity* child = EntityManager::Get().CreateEntity(kind.name + counter, archetype);
        child->AddComponent(PhysicsManager::Get().CreateTransform(0.0f, 0.0f, "Transform"));
        child->AddComponent(GraphicsSystem::Get().CreateSprite(ResolveAssetPath(kind.image), kind.depth, archetype));
    }
    ++bannerCount;
    border = BorderKind.name + counter;
    banner = BannerKind.name + counter;
    text = TextKind.name + counter;
    sparkle = SparkleKind.name + counter;
    // Resize and Place read the sparkle's scale to position it but never set it, so it has to be
    // in place before they run. The same goes for _margin, which Resize subtracts.
    if (Transform* sparkleTransform = TransformOf(Sparkle()))
        sparkleTransform->SetScale(SparkleScale);
    _margin = margin;
    Resize(scale);
    Place(position);

    Subscribe<&BehaviorBanner::OnScale>(onScale, this);
    Subscribe<&BehaviorBanner::OnMove>(onMove, this);
    Subscribe<&BehaviorBanner::FollowCamera>(onCameraViewMoved, this);
    AddListeners();
}

BehaviorBanner::~BehaviorBanner()
{
    // Archetype children end with the archetype map.
    if (archetypeChildren)
        return;
    for (const std::string* name : {&border, &banner, &text, &sparkle})
        EntityManager::Get().DestroyEntity(*name);
}

// The clone runs the full constructor and so gets four children of its own, never archetypes even
// when this banner is one. It starts at scale 1 and the origin until Resize and Place are called
// with the new owner's values.
Component* BehaviorBanner::Clone() const
{
    return BehaviorSystem::Get().Create<BehaviorBanner>("BehaviorBanner" + std::to_string(cloneCount++), false,
                                                        _transformName, false, _margin, Vector2D{1.0f, 1.0f},
                                                        Vector2D{0.0f, 0.0f});
}

Entity* BehaviorBanner::Border() const
{
    return FindEntity(border, archetypeChildren);
}
Entity* BehaviorBanner::BannerChild() const
{
    return FindEntity(banner, archetypeChildren);
}
Entity* BehaviorBanner::Text() const
{
    return FindEntity(text, archetypeChildren);
}
Entity* BehaviorBanner::Sparkle() const
{
    return FindEntity(sparkle, archetypeChildren);
}

void BehaviorBanner::SetState(const std::string& state, const std::string& textImage)
{
    // Buttons restate their look every frame; only a new state costs anything.
    if (!state.empty() && state != shownState) {
        shownState = state;
        ShowImage(Border(), "UI/Buttons/" + state + "_border.png");
        ShowImage(BannerChild(), "UI/Buttons/" + state + "_banner.png");
        if (state.find("text") != std::string::npos)
            ShowImage(Sparkle(), "UI/Text/blank.png");
    }
    // Tested apart from the state, so the text can change while the look stays the same; ShowImage
    // skips an image already shown.
    if (!textImage.empty())
        ShowImage(Text(), textImage);
}

void BehaviorBanner::Resize(Vector2D scale)
{
    Entity* borderEntity = Border();
    Transform* borderTransform = TransformOf(borderEntity);
    if (!borderTransform)
        return;
    // Written first because the sparkle step at the end reads this scale back from the transform.
    borderTransform->SetScale(scale);

    Entity* bannerEntity = BannerChild();
    // An image that did not load takes the other's size, so the banner and
    // the text still fit inside the button instead of keeping a scale of 1.
    const Texture* borderImage = ImageOf(borderEntity) ? ImageOf(borderEntity) : ImageOf(bannerEntity);
    // If just one image loaded, both pointers now name it; if neither did, both are null and the
    // banner and text keep their scales.
    const Texture* bannerImage = ImageOf(bannerEntity) ? ImageOf(bannerEntity) : borderImage;
    Transform* bannerTransform = TransformOf(bannerEntity);
    if (borderImage && bannerImage && bannerTransform) {
        const Vector2D bannerSize{static_cast<float>(bannerImage->width), static_cast<float>(bannerImage->height)};
        // The banner fills the scaled border less a margin on each side, as a fraction of its own
        // image. With a 200 by 100 border image at scale 1, margin 10 and a 180 by 80 banner
        // image, that is (180 / 180, 80 / 80) = (1, 1).
        bannerTransform->SetScale({(borderImage->width * scale._x - 2.0f * _margin._x) / bannerSize._x,
                                   (borderImage->height * scale._y - 2.0f * _margin._y) / bannerSize._y});
        Entity* textEntity = Text();
        Transform* textTransform = TransformOf(textEntity);
        // The text loses a second margin inside the banner and is measured against the banner's
        // image, not its own: in the example above, (160 / 180, 60 / 80), about (0.89, 0.75).
        if (textTransform && SpriteOf(textEntity)) {
            const Vector2D bannerScale = bannerTransform->_scale;
            textTransform->SetScale({(bannerSize._x * bannerScale._x - 2.0f * _margin._x) / bannerSize._x,
                                     (bannerSize._y * bannerScale._y - 2.0f * _margin._y) / bannerSize._y});
        }
    }

    if (Transform* sparkleTransform = TransformOf(Sparkle()))
        sparkleTransform->SetTranslation(SparklePosition(borderTransform->_translation, borderTransform->_scale,
                                                         sparkleTransform->_scale, _sparkleInset));
}

void BehaviorBanner::Place(Vector2D position)
{
    // Border, banner and text share one position; only the sparkle is offset, using the border's
    // current scale.
    for (Entity* child : {Border(), BannerChild(), Text()})
        if (Transform* transform = TransformOf(child))
            transform->SetTranslation(position);
    const Transform* borderTransform = TransformOf(Border());
    Transform* sparkleTransform = TransformOf(Sparkle());
    if (borderTransform && sparkleTransform)
        sparkleTransform->SetTranslation(
            SparklePosition(position, borderTransform->_scale, sparkleTransform->_scale, _sparkleInset));
}

// A failed lookup is not remembered, so it is tried again on the next call until the owner has the
// named transform.
Transform* BehaviorBanner::OwnerTransform()
{
    if (!ownerTransform && _owner)
        ownerTransform = _owner->Get<Transform>(TransformType, _transformName);
    return ownerTransform;
}

void BehaviorBanner::OnScale(EventData data)
{
    // The event data is the entity that changed, compared by address, so other entities' events
    // are ignored.
    if (!_owner || data != _owner)
        return;
    if (const Transform* transform = _owner->Get<Transform>(TransformType, _transformName))
        Resize(transform->_scale);
}

void BehaviorBanner::OnMove(EventData data)
{
    if (!_owner || data != _owner)
        return;
    if (const Transform* transform = _owner->Get<Transform>(TransformType, _transformName))
        Place(transform->_translation);
}

void BehaviorBanner::FollowCamera(EventData)
{
    Transform* transform = OwnerTransform();
    if (!transform)
        return;
    // With the camera at (2, 1) and a base of (0.5, -0.25) the owner lands at (2.5, 0.75).
    transform->SetTranslation({CameraView.x + _basePosition._x, CameraView.y + _basePosition._y});
}

void BehaviorBanner::Update(EventData data)
{
    FollowCamera(data);
}

} // namespace Tovel
