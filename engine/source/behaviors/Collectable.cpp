/*
 * Narrows player contact events down to those pairing its own entity with a Player collider, then
 * collects that entity.
 */
#include "behaviors/Collectable.h"

#include "behaviors/GameplayEvents.h"
#include "entities/Transform.h"
#include "particles/ParticleSystem.h"

namespace Tovel {

Collectable::Collectable(std::string name) : Behavior(std::move(name))
{
    Subscribe<&Collectable::OnPickup>(PlayerhitStationary, this);
    AddListeners();
}

Component* Collectable::Clone() const
{
    // Made without Create, the copy listens from its constructor but is never stepped, which its
    // empty Update does not need.
    return new Collectable(_owner ? _owner->_name : _name);
}

void Collectable::OnPickup(EventData data)
{
    const auto* contact = static_cast<const Contact*>(data);
    if (!contact || !_owner)
        return;
    // The event is shared by all listening collectables, so contacts of other entities are dropped
    // here.
    if (contact->entityA != _owner && contact->entityB != _owner)
        return;
    if (!EntityWithCategory(*contact, ColliderCategory::Player))
        return;
    if (auto* transform = _owner->Get<Transform>(TransformType))
        ParticleSystem::Get().StartPickupSparkle(transform->_translation._x, transform->_translation._y);
    _owner->destroyMark = true;
    Director::Get().Queue(onCollected);
    QueueSoundAt(onStudioSysPlay, "Player_PickupCollectable", _owner);
}

} // namespace Tovel
