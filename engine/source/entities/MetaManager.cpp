/*
 * Builds a table of type descriptions, each holding a name, a byte size and, for composite types,
 * the offset and type of the listed members. Init fills the table in dependency order: basic types
 * first, then Vector2D, then the classes that contain it. RegisterComposite resolves each member's
 * type name through FindType and embeds a copy of the record it finds, so a type has to be
 * registered before the types that refer to it. Shutdown empties the table and drops the Init
 * listener.
 */
#include "entities/MetaManager.h"

#include "entities/Entity.h"
#include "entities/Transform.h"
#include "entities/Vector2D.h"
#include "physics/BoxCol.h"
#include "physics/CircleCol.h"
#include "physics/RigidBody.h"

#include <tuple>

namespace Tovel {

MetaManager& MetaManager::Get()
{
    static MetaManager system;
    return system;
}

MetaManager::MetaManager() : BaseSystem("MetaData Manager")
{
    RegisterLifecycle(this, "Tovel::MetaManager::MetaManager", false);
}

// The first record under a name wins; a later one with the same name is ignored, so running Init
// again adds no duplicates.
void MetaManager::RegisterType(const TypeRecord& record)
{
    if (!FindType(record.name))
        types_.push_back(record);
}

// Linear search by exact name, null when there is no match. The pointer leads into types_, so a
// later RegisterType or Shutdown may leave it dangling; copy the record to keep it.
const TypeRecord* MetaManager::FindType(const std::string& name) const
{
    for (const TypeRecord& record : types_)
        if (record.name == name)
            return &record;
    return nullptr;
}

void MetaManager::RegisterComposite(const std::string& name, int size,
                                    const std::vector<std::tuple<std::string, int, std::string>>& members)
{
    if (types_.empty())
        return;
    TypeRecord record{{}, name, size};
    for (const auto& [memberName, offset, typeName] : members) {
        MemberRecord member{memberName, offset, {}};
        // An unknown type name leaves member.type empty instead of failing. The found record is
        // copied before RegisterType can grow types_ and move it.
        if (const TypeRecord* type = FindType(typeName))
            member.type.push_back(*type);
        record.members.push_back(std::move(member));
    }
    RegisterType(record);
}

void MetaManager::Init(EventData)
{
    RegisterType({{}, "float", sizeof(float)});
    RegisterType({{}, "int", sizeof(int)});
    RegisterType({{}, "char", sizeof(char)});
    RegisterType({{}, "bool", sizeof(bool)});
    RegisterType({{}, "std::string", sizeof(std::string)});
    // NOLINTNEXTLINE(bugprone-sizeof-container): the member's own size
    RegisterType({{}, "ComponentList", sizeof(Entity::_components)});
    RegisterType({{}, "EntityList", sizeof(std::vector<Entity*>)});
    RegisterType({{}, "Function", sizeof(void (*)())});

    // Offsets are measured on a real object: here _x is at 0 and _y at 4 in a size of 8. Vector2D
    // goes before the colliders and Transform, whose members look it up by name.
    const Vector2D vector;
    RegisterComposite("Vector2D", sizeof(Vector2D),
                      {{"_x", OffsetIn(vector, vector._x), "float"}, {"_y", OffsetIn(vector, vector._y), "float"}});

    // Instances made only to read their layout; they are never registered.
    const CircleCol circle(0.0f, ColliderCategory::Description, "MetaData CircleCol", {});
    RegisterComposite("CircleCol", sizeof(CircleCol),
                      {{"_name", OffsetIn(circle, circle._name), "std::string"},
                       {"_type", OffsetIn(circle, circle._type), "int"},
                       {"_category", OffsetIn(circle, circle._category), "int"},
                       {"_colliderType", OffsetIn(circle, circle._colliderType), "int"},
                       {"_offset", OffsetIn(circle, circle._offset), "Vector2D"},
                       {"_parentPos", OffsetIn(circle, circle._parentPos), "Vector2D"},
                       {"_radius", OffsetIn(circle, circle._radius), "float"}});

    const BoxCol box(0.0f, 0.0f, ColliderCategory::Description, "MetaData BoxCol", {}, false);
    RegisterComposite("BoxCol", sizeof(BoxCol),
                      {{"_name", OffsetIn(box, box._name), "std::string"},
                       {"_type", OffsetIn(box, box._type), "int"},
                       {"_category", OffsetIn(box, box._category), "int"},
                       {"_colliderType", OffsetIn(box, box._colliderType), "int"},
                       {"_offset", OffsetIn(box, box._offset), "Vector2D"},
                       {"_parentPos", OffsetIn(box, box._parentPos), "Vector2D"},
                       {"_height", OffsetIn(box, box._height), "float"},
                       {"_width", OffsetIn(box, box._width), "float"}});

    const RigidBody body(0.0f, "MetaData RigidBody");
    RegisterComposite("RigidBody", sizeof(RigidBody),
                      {{"_name", OffsetIn(body, body._name), "std::string"},
                       {"_type", OffsetIn(body, body._type), "int"},
                       {"_invMass", OffsetIn(body, body._invMass), "float"}});

    // The destructor of this local sends removeTransform when Init returns, so listeners of that
    // event must accept a transform they never listed.
    const Transform transform({}, "MetaData Transform", 0.0f);
    RegisterComposite("Transform", sizeof(Transform),
                      {{"_name", OffsetIn(transform, transform._name), "std::string"},
                       {"_type", OffsetIn(transform, transform._type), "int"},
                       {"_translation", OffsetIn(transform, transform._translation), "Vector2D"},
                       {"_scale", OffsetIn(transform, transform._scale), "Vector2D"},
                       {"_rotation", OffsetIn(transform, transform._rotation), "float"}});

    // "ComponentList" describes the multimap object itself, its place and its size, not the
    // components it owns on the heap.
    const Entity entity("MetaData Entity");
    RegisterComposite("Entity", sizeof(Entity),
                      {{"_name", OffsetIn(entity, entity._name), "std::string"},
                       {"_components", OffsetIn(entity, entity._components), "ComponentList"}});
}

void MetaManager::Shutdown(EventData)
{
    types_.clear();
    Director::Get().RemoveListener(onEngineInitialize, this, &MetaManager::Init);
}

} // namespace Tovel
