#include "behaviors/BehaviorCheckpoint.h"

#include "behaviors/Progress.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "physics/Contact.h"

namespace Tovel {

BehaviorCheckpoint::BehaviorCheckpoint(std::string name) : Behavior(std::move(name))
{
    // The checkpoint reader sets it from RespawnNarration right after.
    Progress.checkpointProgress = 0;
    Subscribe<&BehaviorCheckpoint::OnTouch>(PlayerhitTrigger, this);
    Subscribe<&BehaviorCheckpoint::OnNarration>(onNarration, this);
    AddListeners();
}

Component* BehaviorCheckpoint::Clone() const
{
    return BehaviorSystem::Get().Create<BehaviorCheckpoint>("BehaviorCheckpoint" + std::to_string(cloneCount_++));
}

void BehaviorCheckpoint::OnTouch(EventData contact)
{
    if (triggered || !HeroInContact(static_cast<const Contact*>(contact), _owner))
        return;
    const auto* transform = _owner->Get<Transform>(TransformType);
    if (!transform)
        return;
    RespawnPoint = transform->_translation;
    RespawnNarration = Progress.checkpointProgress;
    triggered = true;
}

void BehaviorCheckpoint::OnNarration(EventData lineIndex)
{
    // The line about to play is lineIndex; once it has, that many plus one are done.
    if (lineIndex)
        Progress.checkpointProgress = *static_cast<const int*>(lineIndex) + 1;
}

} // namespace Tovel
