#pragma once
#include <cstdint>
#include <string>

namespace Tovel {

class Entity;

enum ComponentType : int32_t {
    BehaviorType = 2,
    TransformType = 3,
    ColliderType = 4,
    RigidBodyType = 5,
    DrawableType = 6,
};

// Base of everything attached to an entity.
class Component {
public:
    Component(std::string name, int32_t type) : _name(std::move(name)), _type(type) {}
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // A new component of the same class and settings, registered with its system.
    virtual Component* Clone() const = 0;
    virtual int32_t GetType() const { return _type; }
    virtual Entity* GetOwner() const { return _owner; }
    virtual void SetOwner(Entity* entity) { _owner = entity; }

    const std::string& GetName() const { return _name; }

    std::string _name;
    int32_t _type;

protected:
    Entity* _owner = nullptr;
};

} // namespace Tovel
