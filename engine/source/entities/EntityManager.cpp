#include "entities/EntityManager.h"

#include "core/Trace.h"
#include "graphics/GraphicsSystem.h"

#include <cassert>

namespace Tovel {

EntityManager& EntityManager::Get()
{
    static EntityManager system;
    return system;
}

EntityManager::EntityManager() : BaseSystem("Entity Manager")
{
    RegisterLifecycle(this, "Tovel::EntityManager::EntityManager");
    Director::Get().AddListener(onSceneUnload, this, &EntityManager::Unload, "Tovel::EntityManager::EntityManager");
}

EntityManager::~EntityManager()
{
    DestroyLive([](const Entity&) { return true; });
}

Entity* EntityManager::CreateEntity(const std::string& name, bool archetype)
{
    auto* entity = new Entity(name);
    Register(entity, archetype);
    entity->archetype = archetype;
    return entity;
}

void EntityManager::Register(Entity* entity, bool archetype)
{
    assert(entity && "EntityManager::Register: a null entity");
    if (!entity)
        return;
    if (count_ >= capacity_) {
        Trace::Print(Trace::MODERATE, "Entity manager full (%d entities): \"%s\" is not filed", capacity_,
                     entity->_name.c_str());
        return;
    }
    // Only drawables go to the draw set; other type-6 components (particle
    // effects) draw through their own parts.
    auto* drawable = archetype ? nullptr : dynamic_cast<IDrawable*>(entity->GetComponent(DrawableType));
    if (drawable)
        GraphicsSystem::Get().AddDrawable(drawable);
    EntityMap& map = archetype ? archetypes_ : live_;
    // An existing entry keeps its place; the newcomer stays with its creator.
    if (!map.contains(entity->_name))
        map.emplace(entity->_name, std::unique_ptr<Entity>(entity));
    ++count_;
}

Entity* EntityManager::Instantiate(const std::string& name) const
{
    auto found = archetypes_.find(name);
    if (found == archetypes_.end())
        return nullptr;
    auto* entity = new Entity(found->second->_name);
    for (const auto& [type, component] : found->second->_components)
        entity->AddComponent(component->Clone());
    return entity;
}

Entity* EntityManager::Find(const std::string& name) const
{
    auto found = live_.find(name);
    return found == live_.end() ? nullptr : found->second.get();
}

void EntityManager::DestroyEntity(const std::string& name)
{
    auto found = live_.find(name);
    if (found == live_.end())
        return;
    std::unique_ptr<Entity> entity = std::move(found->second);
    live_.erase(found);
    entity->DestroyComponents();
    --count_;
}

template <class Select>
void EntityManager::DestroyLive(Select select)
{
    for (auto it = live_.begin(); it != live_.end();) {
        if (!select(*it->second)) {
            ++it;
            continue;
        }
        // Out of the map before the components go, so their destructors never
        // find a half-destroyed entity through Find.
        const std::string name = it->first;
        std::unique_ptr<Entity> entity = std::move(it->second);
        live_.erase(it);
        entity->DestroyComponents();
        --count_;
        // Those destructors may destroy other entities (a narration zone takes
        // the subtitle along), so no iterator is kept across them.
        it = live_.upper_bound(name);
    }
}

void EntityManager::Update(EventData)
{
    DestroyLive([](const Entity& entity) { return entity.destroyMark; });
}

void EntityManager::Unload(EventData)
{
    DestroyLive([](const Entity& entity) { return entity.IsUsable(); });
}

void EntityManager::Shutdown(EventData)
{
    for (auto& [name, entity] : archetypes_)
        entity->DestroyComponents();
    count_ -= static_cast<int>(archetypes_.size());
    archetypes_.clear();
    Director& director = Director::Get();
    director.RemoveListener(onSceneUnload, this, &EntityManager::Unload);
    RemoveStartListeners(this);
}

} // namespace Tovel
