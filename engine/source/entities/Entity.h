#pragma once
#include "entities/Component.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Tovel {

class Entity {
public:
    explicit Entity(std::string name) : _name(std::move(name)) {}
    ~Entity() { DestroyComponents(); }
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // Takes ownership; keeps components of one type in the order added.
    void AddComponent(Component* component);
    // First of the type with an empty name, else an exact name match, else the
    // first whose name contains `name`.
    Component* GetComponent(int32_t type, std::string_view name = {}) const;
    bool HasComponent(int32_t type, std::string_view name = {}) const { return GetComponent(type, name) != nullptr; }
    template <class T>
    T* Get(int32_t type, std::string_view name = {}) const
    {
        return dynamic_cast<T*>(GetComponent(type, name));
    }
    void DestroyComponents();

    size_t ComponentCount() const { return _components.size(); }
    const auto& Components() const { return _components; }
    // Handlers only act on entities that are not marked and not overfull.
    bool IsUsable() const { return !destroyMark && _components.size() < 20; }

    bool destroyMark = false;
    bool archetype = false;
    std::multimap<int32_t, std::unique_ptr<Component>> _components;
    std::string _name;
};

} // namespace Tovel
