#pragma once
#include "core/EventId.h"
#include "core/Director.h"
#include "levels/EntityMaker.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tovel {

class BehaviorButton;
class Entity;

// The options menu's volume buttons: row 0 Music, 1 Sound FX, 2 Narrator;
// slot 0 Mute, 1 Low, 2 Med, 3 High. Not owning; empty slots are null.
using VolumeButtons = std::array<std::array<BehaviorButton*, 4>, 3>;

class EntityFactory;

// A level object reader: makes, registers and returns the live entity an
// archetype file describes, or null. `file` is a bare file name.
using LevelReader = Entity* (*)(EntityFactory& factory, const std::string& file);
// A menu widget reader, same contract without the factory.
using WidgetReader = Entity* (*)(const std::string& file);

// Builds the built-in archetypes on first use, keeps the volume buttons, the
// level-running flag and the entities the entity manager would not file, and
// switches the volume buttons and the credits music on their events. Maps
// make their colliders and templated objects through it.
class EntityFactory : public tld::EntityMaker {
public:
    static EntityFactory& Get();
    ~EntityFactory() override;
    EntityFactory(const EntityFactory&) = delete;
    EntityFactory& operator=(const EntityFactory&) = delete;

    // Reader of a level object kind ("Rock", "Mushroom", ...); null when unknown.
    [[nodiscard]] static LevelReader FindReader(std::string_view kind);
    // The kinds of the reader table, in its order.
    static const std::vector<std::string_view>& ReaderKinds();
    // Widget reader for a UI file name: "Button", else "TextBox", else
    // "Slider", else "Icon" in the name; null for anything else.
    [[nodiscard]] static WidgetReader WidgetReaderFor(std::string_view fileName);

    // The cursor entity "Mouse" the menu system asks for with each page.
    Entity* CreateMouse();

    // Registers a live entity with the entity manager; when its name is taken
    // (the manager would neither file nor ever free it) the factory keeps it,
    // still drawn and colliding, and frees it when the scene unloads.
    Entity* RegisterLive(Entity* entity);
    // A new live entity without components, kept the same way.
    Entity* CreateLive(const std::string& name) override;
    [[nodiscard]] bool MakesKind(std::string_view kind) const override { return FindReader(kind) != nullptr; }
    // The kind's reader on the file; null for an unknown kind.
    Entity* MakeObject(std::string_view kind, const std::string& file) override;
    size_t StrayCount() const { return strays_.size(); }
    // Frees the kept entities (onSceneUnload).
    void ReleaseStrays(EventData data = nullptr);

    // Where archetype files are read from: empty means the asset folders
    // (a ".json" name under "Assets/Data/JSON/"). For tools and tests.
    void SetDataFolder(std::string folder) { dataFolder_ = std::move(folder); }
    std::string DataPath(const std::string& file) const;

    void ClearVolumeButtons();
    VolumeButtons& Buttons() { return volumeButtons_; }

    // Set by the level scene when a level loads, cleared by the credits roll.
    bool LevelRunning() const { return levelRunning_; }
    void SetLevelRunning(bool running) { levelRunning_ = running; }

    // The three listeners under "Tovel::EntityFactory::EntityFactory", the
    // unload of the kept entities, the reader that rebuilds the moving
    // platforms and the credits roll's setter of the level-running flag. The
    // constructor calls it; so do tests after resetting the director.
    void Connect();
    void OnButtonAudioSwitch(EventData data);
    void OnCreditsBegin(EventData data);
    void OnCreditsReset(EventData data);

private:
    EntityFactory();
    void BuildArchetypes();

    VolumeButtons volumeButtons_{};
    std::vector<std::unique_ptr<Entity>> strays_;
    std::string dataFolder_;
    bool levelRunning_ = true;
};

} // namespace Tovel
