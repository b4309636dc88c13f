#pragma once
#include "core/BaseSystem.h"
#include "entities/Entity.h"

#include <map>
#include <memory>
#include <string>

namespace Tovel {

// Owns every entity: the archetypes (templates) and the live entities of the
// current scene, both keyed by name.
class EntityManager : public BaseSystem {
public:
    using EntityMap = std::map<std::string, std::unique_ptr<Entity>>;

    static EntityManager& Get();
    EntityManager();
    // Destroys the live entities one by one, so their components may still
    // look others up while they go.
    ~EntityManager() override;

    void Init(EventData) override {}
    void Update(EventData data) override;
    void Shutdown(EventData data) override;
    void Unload(EventData data);

    // Returns the new entity even when the registration refused to file it.
    Entity* CreateEntity(const std::string& name, bool archetype);
    void Register(Entity* entity, bool archetype);
    // An unregistered copy of an archetype, each component cloned.
    Entity* Instantiate(const std::string& name) const;
    [[nodiscard]] Entity* Find(const std::string& name) const;
    void DestroyEntity(const std::string& name);

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    const EntityMap& Live() const { return live_; }
    const EntityMap& Archetypes() const { return archetypes_; }

private:
    // Destroys the live entities that `select` picks, in name order.
    template <class Select>
    void DestroyLive(Select select);

    int count_ = 0;
    int capacity_ = 32768;
    EntityMap live_;
    EntityMap archetypes_;
};

} // namespace Tovel
