/*
 * Turns the owner's position into the target a camera follows. It answers each
 * requestCameraFollowee by queueing its own address, and the camera then reads target directly.
 * live_ lets holders of that address check that it still exists.
 */
#include "behaviors/BehaviorCameraFollowee.h"

#include "entities/Entity.h"
#include "entities/Transform.h"

#include <algorithm>

namespace Tovel {

std::unordered_set<const BehaviorCameraFollowee*> BehaviorCameraFollowee::live_;

BehaviorCameraFollowee::BehaviorCameraFollowee(std::string name) : Behavior(std::move(name))
{
    live_.insert(this);
    Subscribe<&BehaviorCameraFollowee::OnRequestFollowee>(requestCameraFollowee, this);
    Subscribe<&BehaviorCameraFollowee::OnCollide>(onCollide, this);
    AddListeners();
}

BehaviorCameraFollowee::~BehaviorCameraFollowee()
{
    live_.erase(this);
}

bool BehaviorCameraFollowee::IsLive(const BehaviorCameraFollowee* followee)
{
    return followee && live_.contains(followee);
}

Component* BehaviorCameraFollowee::Clone() const
{
    return new BehaviorCameraFollowee(_owner ? _owner->_name : _name);
}

void BehaviorCameraFollowee::OnRequestFollowee(EventData)
{
    Director::Get().Queue(announceCameraFollowee, this);
}

void BehaviorCameraFollowee::OnCollide(EventData)
{
}

void BehaviorCameraFollowee::Update(EventData)
{
    if (!enabled || !_owner)
        return;
    // The turn that looks up the Transform sets no target; a failed lookup is tried again next
    // turn.
    if (!transform) {
        transform = _owner->Get<Transform>(TransformType);
        return;
    }
    const Vector2D hero = transform->_translation;
    // Holds the target from before this turn, so both edge tests use the same centre.
    float band = target._y;
    if (firstUpdate) {
        target._y = hero._y;
        band = hero._y;
        firstUpdate = false;
    }
    // With target 2 and dead zone 0.75, a hero at 2.5 changes nothing, while one at 3 pulls the
    // target to 2.25.
    if (hero._y > band + verticalOffset + deadZone)
        target._y = hero._y - deadZone - verticalOffset;
    if (hero._y < band + verticalOffset - deadZone)
        target._y = hero._y + deadZone - verticalOffset;
    lastPosition = hero;
    // With heldX 10 and reach 5, a hero at 12 leaves x at 10; at 18 it becomes 13.
    target._x = heldX ? std::clamp(*heldX, hero._x - heldReach, hero._x + heldReach)
                      : hero._x + static_cast<float>(lookAheadSign) * lookAhead;
}

} // namespace Tovel
