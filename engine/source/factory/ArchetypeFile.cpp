/*
 * Opens one archetype file for its reader, and spawns and places entities cloned from archetypes.
 * The constructor checks the name, parses the file and finds the kind's member; if a step fails,
 * member_ stays null and the object tests false. The typed reads dereference member_, so a reader
 * has to test the object before using them.
 */
#include "factory/ArchetypeFile.h"

#include "entities/EntityManager.h"
#include "entities/Transform.h"
#include "factory/EntityFactory.h"
#include "core/ContainedPath.h"

namespace Tovel {

namespace {

std::string ReadablePath(const EntityFactory& factory, const std::string& file)
{
    return IsPlainAssetName(file) ? factory.DataPath(file) : std::string();
}

} // namespace

ArchetypeFile::ArchetypeFile(const EntityFactory& factory, const std::string& file, const char* kind)
    : fields_(ReadablePath(factory, file))
{
    // An empty path is how ReadablePath reports a refused name.
    if (fields_.File().empty()) {
        fields_.Note("archetype file name \"" + file + "\" leaves the data folder; not read");
        return;
    }
    if (!fields_.Parse(document_))
        return;
    // member_ points into document_, so it is valid only while that document lives unchanged.
    member_ = fields_.Object(document_, kind);
    if (!member_ && !document_.HasMember(kind))
        fields_.Note(std::string("has no \"") + kind + "\" member");
}

Vector2D ArchetypeFile::Pair(const char* xKey, const char* yKey, Vector2D fallback)
{
    return {Number(xKey, fallback._x), Number(yKey, fallback._y)};
}

Vector2D ArchetypeFile::Point(const char* key, Vector2D fallback)
{
    const rapidjson::Value* point = Object(key);
    if (!point)
        return fallback;
    // Each axis falls back alone: {"_x": 3} with the fallback (1, 2) gives (3, 2).
    return {fields_.Number(*point, "_x", fallback._x), fields_.Number(*point, "_y", fallback._y)};
}

std::string ArchetypeFile::Image(const char* key)
{
    std::string image = String(key);
    if (!image.empty() && !IsPlainAssetName(image)) {
        fields_.Note(std::string("\"") + key + "\" names \"" + image + "\", outside the asset folders; ignored");
        image.clear();
    }
    return image;
}

Entity* SpawnArchetype(EntityFactory& factory, const char* archetype, const std::string& name)
{
    Entity* entity = EntityManager::Get().Instantiate(archetype);
    if (!entity)
        return nullptr;
    // The clone still carries the archetype's name, and RegisterLive files by _name, so the new
    // name has to be set first.
    entity->_name = name;
    return factory.RegisterLive(entity);
}

void SetPosition(Entity& entity, Vector2D position)
{
    if (auto* transform = entity.Get<Transform>(TransformType))
        transform->SetTranslation(position);
}

void SetScale(Entity& entity, Vector2D scale)
{
    if (auto* transform = entity.Get<Transform>(TransformType))
        transform->SetScale(scale);
}

} // namespace Tovel
