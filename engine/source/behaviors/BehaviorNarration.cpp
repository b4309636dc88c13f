#include "behaviors/BehaviorNarration.h"

#include "behaviors/GameplayEvents.h"
#include "core/AssetPaths.h"
#include "entities/EntityManager.h"
#include "entities/Transform.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/Sprite.h"
#include "graphics/Texture.h"
#include "menus/BehaviorGUI.h"
#include "physics/Contact.h"

#include <cstring>
#include <string_view>

namespace Tovel {

namespace {

// The archetype's prototype makes no subtitle: it never plays a line.
constexpr std::string_view PrototypeName = "Narr_Beh";
constexpr std::string_view LinePrefix = "Narrator_";
constexpr const char* SubtitleFolder = "UI/Subtitles/";
constexpr const char* BlankSubtitle = "zblank";
// Three units below the centre of the view.
constexpr Vector2D SubtitleOffset{0.0f, -3.0f};
constexpr float SubtitleDepth = 1.0f;

std::string SubtitlePath(const std::string& image)
{
    return ResolveAssetPath((SubtitleFolder + image + ".png").c_str());
}

bool NamesHero(const Entity& entity)
{
    return entity._name.find("Slime") != std::string::npos;
}

} // namespace

BehaviorNarration::BehaviorNarration(std::string name) : Behavior(std::move(name))
{
    lineIndex_ = 0;
    Subscribe<&BehaviorNarration::OnZone>(PlayerhitTrigger, this);
    Subscribe<&BehaviorNarration::OnMarker>(onFMODTimelineMarkerHit, this);
    AddListeners();
    if (_name != PrototypeName && !EntityManager::Get().Find(SubtitleName))
        MakeSubtitle();
}

BehaviorNarration::~BehaviorNarration()
{
    // The narrator falls silent when the zones go away.
    if (lineIndex_ >= 1 && lineIndex_ <= LineCount)
        SendSound(onStudioSysStop, Lines[lineIndex_ - 1]);
    EntityManager& entities = EntityManager::Get();
    if (const Entity* subtitle = entities.Find(SubtitleName); subtitle && subtitle->IsUsable())
        entities.DestroyEntity(SubtitleName);
}

Component* BehaviorNarration::Clone() const
{
    return BehaviorSystem::Get().Create<BehaviorNarration>("BehaviorNarration" + std::to_string(cloneCount_++));
}

void BehaviorNarration::MakeSubtitle()
{
    Entity* subtitle = EntityManager::Get().CreateEntity(SubtitleName, false);
    subtitle->AddComponent(new Transform({0.0f, 0.0f}, "Transform", 0.0f));
    subtitle->AddComponent(MakeSprite(SubtitlePath(BlankSubtitle), SubtitleDepth));
    subtitle->AddComponent(BehaviorSystem::Get().Create<BehaviorGUI>("GUI", false, SubtitleOffset));
}

void BehaviorNarration::OnZone(EventData data)
{
    const auto* contact = static_cast<const Contact*>(data);
    if (triggered || !Involves(contact, _owner))
        return;
    if (!NamesHero(*contact->entityA) && !NamesHero(*contact->entityB))
        return;
    // With every line played the zone stays armed and silent.
    if (lineIndex_ < 0 || lineIndex_ >= LineCount)
        return;
    Director::Get().Send(onNarration, &lineIndex_);
    if (lineIndex_ >= 1)
        SendSound(onStudioSysStop, Lines[lineIndex_ - 1]);
    SendSound(onStudioSysPlay, Lines[lineIndex_]);
    ++lineIndex_;
    triggered = true;
}

std::string BehaviorNarration::SubtitleImage(const char* marker, int lineIndex)
{
    // The character after "Sub" in names such as Sub1.
    const char c = std::strlen(marker) > 3 ? marker[3] : '\0';
    if (c >= '0' && c <= '8') {
        if (lineIndex < 1 || lineIndex > LineCount)
            return {};
        const std::string_view line = std::string_view(Lines[lineIndex - 1]).substr(LinePrefix.size());
        return std::string(line) + "_" + std::to_string(c - '0');
    }
    if (c == '9')
        return BlankSubtitle;
    if (c >= 'A' && c <= 'I') {
        // Three death quips of three images each: A-C, D-F, G-I.
        const int quip = (c - 'A') / 3;
        const int image = (c - 'A') % 3;
        return "Death0" + std::to_string(quip + 1) + "_" + std::to_string(image);
    }
    return {};
}

void BehaviorNarration::OnMarker(EventData data)
{
    const auto* marker = static_cast<const char*>(data);
    if (!marker || !triggered || !std::strstr(marker, "Sub"))
        return;
    // A marker that names no image leaves the subtitle as it is, rather than
    // showing the default texture below the view.
    const std::string image = SubtitleImage(marker, lineIndex_);
    if (!image.empty())
        ShowSubtitle(image);
}

void BehaviorNarration::ShowSubtitle(const std::string& image)
{
    Entity* subtitle = EntityManager::Get().Find(SubtitleName);
    if (!subtitle)
        return;
    auto* sprite = subtitle->Get<Sprite>(DrawableType);
    if (!sprite)
        return;
    sprite->SetImage(SubtitlePath(image));
    const TextureRef* ref = sprite->GetTextureRef();
    auto* transform = subtitle->Get<Transform>(TransformType);
    if (!transform || !ref || !ref->texture)
        return;
    // An image that did not load has no size: the default texture's keeps a
    // place for its fallback, instead of a subtitle scaled to nothing.
    const Texture& sized = ref->texture->width > 0 ? *ref->texture : GraphicsSystem::Get().DefaultTexture();
    transform->SetScale({sized.width / SubtitlePixelsPerUnit, sized.height / SubtitlePixelsPerUnit});
}

} // namespace Tovel
