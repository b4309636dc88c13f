#pragma once
#include "entities/Vector2D.h"

namespace Tovel {

class Collider;
class Entity;

// One detected pair of one collision update; every contact event carries its
// address. The normal and penetration follow the rules of ComputeContact.
struct Contact {
    Vector2D normal;
    float penetration = 0.0f;
    Entity* entityA = nullptr;
    Entity* entityB = nullptr;
    Vector2D point;
    Collider* colliderA = nullptr;
    Collider* colliderB = nullptr;
};

} // namespace Tovel
