#include "entities/Entity.h"

#include <cassert>

namespace Tovel {

void Entity::AddComponent(Component* component)
{
    assert(component && "Entity::AddComponent: a null component");
    if (!component)
        return;
    component->SetOwner(this);
    // multimap::insert places equal keys after the ones already present.
    _components.insert({component->GetType(), std::unique_ptr<Component>(component)});
}

Component* Entity::GetComponent(int32_t type, std::string_view name) const
{
    auto [first, last] = _components.equal_range(type);
    Component* containing = nullptr;
    for (auto it = first; it != last; ++it) {
        Component* component = it->second.get();
        if (!component) // already destroyed by a DestroyComponents in progress
            continue;
        if (name.empty() || component->GetName() == name)
            return component;
        if (!containing && component->GetName().find(name) != std::string::npos)
            containing = component;
    }
    return containing;
}

void Entity::DestroyComponents()
{
    // In stored order, each through its virtual destructor; a destructor may
    // still look at its siblings, so the map is only emptied afterwards.
    for (auto& entry : _components)
        entry.second.reset();
    _components.clear();
}

} // namespace Tovel
