#pragma once
#include "entities/Vector2D.h"
#include "core/JsonFields.h"

#include <string>

namespace Tovel {

class Entity;
class EntityFactory;

// One archetype file opened for its reader: the kind's member and typed reads
// of its keys (a missing key or one of the wrong type takes the default).
class ArchetypeFile {
public:
    // Reads `file` from the factory's data folder; refuses names that would
    // leave it.
    ArchetypeFile(const EntityFactory& factory, const std::string& file, const char* kind);

    // False when the file cannot be read or parsed, its root is not an object
    // or it lacks the kind's member (an object).
    explicit operator bool() const { return member_ != nullptr; }

    float Number(const char* key, float fallback) { return fields_.Number(*member_, key, fallback); }
    int Int(const char* key, int fallback) { return fields_.Int(*member_, key, fallback); }
    std::string String(const char* key, const std::string& fallback = {})
    {
        return fields_.String(*member_, key, fallback);
    }
    bool Bool(const char* key, bool fallback) { return fields_.Bool(*member_, key, fallback); }
    // Two numbers of the member: x = `xKey`, y = `yKey`.
    Vector2D Pair(const char* xKey, const char* yKey, Vector2D fallback);
    // {"_x": number, "_y": number} under `key`, each inner key defaulting on its own.
    Vector2D Point(const char* key, Vector2D fallback);
    // An image name for the asset folders; empty (noted) when it would leave them.
    std::string Image(const char* key);
    const rapidjson::Value* Object(const char* key) { return fields_.Object(*member_, key); }
    JsonFields& Fields() { return fields_; }

private:
    JsonFields fields_;
    rapidjson::Document document_;
    const rapidjson::Value* member_ = nullptr;
};

// An unregistered copy of `archetype` renamed `name` and registered live
// (kept by the factory when the name is taken); null without the archetype.
Entity* SpawnArchetype(EntityFactory& factory, const char* archetype, const std::string& name);

// Each writes the entity's transform through its setter (which sends onMove
// or onScale) when the entity has one and the value differs.
void SetPosition(Entity& entity, Vector2D position);
void SetScale(Entity& entity, Vector2D scale);

} // namespace Tovel
