#pragma once
#include "audio/SoundRequests.h"
#include "core/Director.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "physics/Collider.h"
#include "physics/Contact.h"

namespace Tovel {

// Contact handlers only act on pairs of usable entities that include `owner`.
inline bool Involves(const Contact* contact, const Entity* owner)
{
    return contact && owner && contact->entityA && contact->entityB && contact->entityA->IsUsable() &&
           contact->entityB->IsUsable() && (contact->entityA == owner || contact->entityB == owner);
}

// The entity of the contact whose collider has `category` (A tested first), or null.
inline Entity* EntityWithCategory(const Contact& contact, ColliderCategory category)
{
    if (contact.colliderA && contact.colliderA->_category == category)
        return contact.entityA;
    if (contact.colliderB && contact.colliderB->_category == category)
        return contact.entityB;
    return nullptr;
}

} // namespace Tovel
