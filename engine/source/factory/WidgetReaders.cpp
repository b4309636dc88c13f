/*
 * Builds menu widgets from their UI files. Buttons, text boxes and sliders start as archetype
 * copies, while an icon is put together from an empty live entity. A button's name is also data:
 * words found in it choose its volume group and level, which set its starting state and its place
 * in the factory's volume buttons. The values are read before an entity is made, so an unusable
 * file leaves nothing behind.
 */
#include "factory/WidgetReaders.h"

#include "audio/StudioSystem.h"
#include "core/AssetPaths.h"
#include "core/EventId.h"
#include "core/SceneIndex.h"
#include "entities/Entity.h"
#include "factory/ArchetypeFile.h"
#include "factory/EntityFactory.h"
#include "graphics/Sprite.h"
#include "core/ContainedPath.h"
#include "menus/BehaviorBanner.h"
#include "menus/BehaviorButton.h"
#include "menus/BehaviorIcon.h"
#include "menus/BehaviorWindowModeLabel.h"
#include "physics/PhysicsManager.h"
#include "scenes/SceneManager.h"

#include <optional>
#include <string_view>

namespace Tovel {

namespace {

// Case-sensitive, and matches anywhere in the name.
bool Names(std::string_view name, std::string_view part)
{
    return name.find(part) != std::string_view::npos;
}

// Which volume group a button's name puts it in: its row of the volume
// buttons and the VCA it shows.
struct VolumeGroup {
    int row;
    const char* vca;
};

// The first match wins, so a name holding both "Music" and "SFX" lands in row 0. The word in the
// name and the VCA's name can differ: "SFX" stands for "Sound FX".
std::optional<VolumeGroup> VolumeGroupOf(std::string_view name)
{
    if (Names(name, "Music"))
        return VolumeGroup{0, "Music"};
    if (Names(name, "SFX"))
        return VolumeGroup{1, "Sound FX"};
    if (Names(name, "Narration"))
        return VolumeGroup{2, "Narrator"};
    return std::nullopt;
}

// Slot 0 Mute, 1 Low, 2 Med, 3 High, with the volume each one stands for.
struct VolumeLevel {
    int slot;
    const char* tag;
    float volume;
};
// "Hi" also matches names that spell out "High". The slot numbers are column indices into the
// factory's volume buttons, so they must stay within 0 to 3.
constexpr VolumeLevel VolumeLevels[] = {{0, "Mute", 0.0f}, {1, "Low", 0.33f}, {2, "Med", 0.66f}, {3, "Hi", 1.0f}};

std::optional<VolumeLevel> VolumeLevelOf(std::string_view name)
{
    for (const VolumeLevel& level : VolumeLevels)
        if (Names(name, level.tag))
            return level;
    return std::nullopt;
}

// The state a volume button starts in: "normal" when the group's volume is
// the one its name stands for.
std::string VolumeState(std::string_view name, const VolumeGroup& group)
{
    // The comparison is exact, so the volume must equal one of the table's constants. At 0.66f
    // "SFXMed" starts "normal" and "SFXLow" "disabled"; at 0.5f every button of the group starts
    // "disabled".
    const float volume = StudioSystem::Get().VolumeGetVCA(group.vca);
    for (const VolumeLevel& level : VolumeLevels)
        if (Names(name, level.tag) && volume == level.volume)
            return "normal";
    return "disabled";
}

// Each event has three outcomes: a missing or non-string key keeps the default, a known name gives
// its id, and an unknown name gives EventIdCount.
BehaviorButton::Pair ReadEvents(ArchetypeFile& data)
{
    BehaviorButton::Pair events;
    if (const rapidjson::Value* names = data.Object("_event")) {
        JsonFields& fields = data.Fields();
        // A name outside the catalogue gives EventIdCount, which nobody hears.
        const auto id = [&](const char* key, int fallback) {
            // String returns its fallback for a missing key, so the member is looked up as well to
            // tell an absent event from an unknown name.
            const std::string eventName = fields.String(*names, key, "");
            const auto member = names->FindMember(key);
            if (member == names->MemberEnd() || !member->value.IsString())
                return fallback;
            return static_cast<int>(EventIdByName(eventName));
        };
        events._primary = id("_primary", events._primary);
        events._secondary = id("_secondary", events._secondary);
    }
    return events;
}

// The two numbers are independent: a missing one keeps its default even when the other is given.
BehaviorButton::Pair ReadData(ArchetypeFile& data)
{
    BehaviorButton::Pair values;
    if (const rapidjson::Value* numbers = data.Object("_data")) {
        values._primary = data.Fields().Int(*numbers, "_primary", values._primary);
        values._secondary = data.Fields().Int(*numbers, "_secondary", values._secondary);
    }
    return values;
}

} // namespace

Entity* ReadButton(const std::string& file)
{
    EntityFactory& factory = EntityFactory::Get();
    ArchetypeFile data(factory, file, "Button");
    if (!data)
        return nullptr;
    const std::string name = data.String("_name");
    const Vector2D position = data.Pair("_x", "_y", {});
    const Vector2D scale = data.Pair("_scale_x", "_scale_y", {1.0f, 1.0f});
    // An asset name: the banner resolves it itself.
    const std::string text = data.Image("_text");
    const BehaviorButton::Pair events = ReadEvents(data);
    const BehaviorButton::Pair values = ReadData(data);
    const std::string clickSound = data.String("_clicked_sfx", "Menu_SelectOptions");
    const bool instant = data.Bool("_is_instant", false);
    // A second label for the game in a window: the button shows the mode in force.
    const std::string windowedText = data.Image("_text_windowed");

    Entity* button = SpawnArchetype(factory, "Button", name);
    if (!button)
        return nullptr;
    // Without a text the sprite keeps the archetype's image.
    if (auto* sprite = button->Get<Sprite>(DrawableType); sprite && !text.empty())
        sprite->SetImage(ResolveAssetPath(text.c_str()));
    // Empty for a button that has nothing to do with volume; its state then stays as the archetype
    // set it.
    const std::optional<VolumeGroup> group = VolumeGroupOf(name);
    auto* clicks = button->Get<BehaviorButton>(BehaviorType);
    if (clicks) {
        if (group)
            clicks->_state = VolumeState(name, *group);
        clicks->_event = events;
        clicks->_data = values;
        clicks->_is_instant = instant;
        clicks->_pressedReset = false;
        clicks->_clicked_sfx = clickSound;
    }
    // Asked for by name because the button carries more than one component of BehaviorType; the
    // type alone is used above to get the BehaviorButton.
    if (auto* banner = button->Get<BehaviorBanner>(BehaviorType, "BehaviorBanner")) {
        banner->SetState("", text);
        banner->_basePosition = position;
    }
    // Needs both labels, since the behaviour is handed the two to choose from.
    if (!windowedText.empty() && !text.empty()) {
        static unsigned labels = 0; // registry names must not repeat while an old page is being destroyed
        button->AddComponent(BehaviorSystem::Get().Create<BehaviorWindowModeLabel>(
            "WindowModeLabel" + std::to_string(labels++), false, text, windowedText));
    }
    SetPosition(*button, position);
    SetScale(*button, scale);
    const std::optional<VolumeLevel> level = VolumeLevelOf(name);
    // Only a button with both a group and a level is stored: "MusicHi" goes to row 0, slot 3. A
    // later button with the same pair replaces the pointer, and a copy without a BehaviorButton
    // stores null, which readers of the table must expect.
    if (group && level)
        factory.Buttons()[group->row][level->slot] = clicks;
    return button;
}

Entity* ReadTextBox(const std::string& file)
{
    EntityFactory& factory = EntityFactory::Get();
    ArchetypeFile data(factory, file, "TextBox");
    if (!data)
        return nullptr;
    const std::string name = data.String("_name");
    const Vector2D position = data.Pair("_x", "_y", {});
    const Vector2D scale = data.Pair("_scale_x", "_scale_y", {1.0f, 1.0f});
    const std::string text = data.Image("_text");
    Entity* box = SpawnArchetype(factory, "TextBox", name);
    if (!box)
        return nullptr;
    // The position goes to the banner as well as the transform, so that both start from the same
    // place.
    if (auto* banner = box->Get<BehaviorBanner>(BehaviorType)) {
        banner->SetState("text", text);
        banner->_basePosition = position;
    }
    SetPosition(*box, position);
    SetScale(*box, scale);
    return box;
}

Entity* ReadSlider(const std::string& file)
{
    EntityFactory& factory = EntityFactory::Get();
    ArchetypeFile data(factory, file, "Slider");
    if (!data)
        return nullptr;
    return SpawnArchetype(factory, "Slider", data.String("_name"));
}

Entity* ReadIcon(const std::string& file)
{
    EntityFactory& factory = EntityFactory::Get();
    ArchetypeFile data(factory, file, "Icon");
    if (!data)
        return nullptr;
    // One key serves twice: the path finds the image, and its file name becomes the entity's name.
    const std::string image = data.Image("_name");
    const Vector2D position = data.Pair("_x", "_y", {});
    const Vector2D scale = data.Pair("_scale_x", "_scale_y", {1.0f, 1.0f});
    const float depth = data.Number("_depth", 0.0f);
    Vector2D drift = data.Pair("_vel_x", "_vel_y", {});
    const float lifetime = data.Number("_t_max", 0.0f);
    // Checked before CreateLive, so that no entity is registered for an icon with nothing to show.
    if (image.empty())
        return nullptr;

    Entity* icon = factory.CreateLive(FileNameOf(image));
    // CreateLive gives an entity without components, so the transform has to be added before
    // SetScale can work on it.
    icon->AddComponent(PhysicsManager::Get().CreateTransform(position, "defaultTransformName", 0.0f));
    icon->AddComponent(MakeSprite(ResolveAssetPath(image.c_str()), depth));
    SetScale(*icon, scale);
    // The level's camera shows four times the menu's area.
    if (SceneManager::Get().Current() == SceneIndex::Level)
        drift = drift * 4.0f;
    // A still icon gets no behaviour, so its "_t_max" has no effect. In the level a "_vel_x" of
    // 0.5 has become 2 by now.
    if (!(drift == Vector2D{0.0f, 0.0f}))
        icon->AddComponent(BehaviorSystem::Get().Create<BehaviorIcon>("Icon", false, drift, lifetime));
    return icon;
}

} // namespace Tovel
