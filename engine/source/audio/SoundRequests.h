#pragma once
#include "audio/StudioSystem.h"
#include "core/Director.h"
#include "entities/Entity.h"
#include "entities/Transform.h"

namespace Tovel {

// Sound requests carry the event name as plain text.
inline void SendSound(EventId id, const char* sound)
{
    Director::Get().Send(id, const_cast<char*>(sound));
}
inline void QueueSound(EventId id, const char* sound)
{
    Director::Get().Queue(id, const_cast<char*>(sound));
}

// A sound that belongs to a thing in the world is heard where that thing
// stands: the event's next starts come from the owner's position (a playing
// loop of it moves along). An owner without a transform leaves it as it was.
inline void PlaceSound(const char* sound, const Entity* owner)
{
    const auto* transform = owner ? owner->Get<Transform>(TransformType) : nullptr;
    if (!transform)
        return;
    StudioSystem::Placement placement{sound, transform->_translation};
    Director::Get().Send(onStudioSysPlace, &placement);
}
// Placed at the owner, then requested as every other sound is.
inline void SendSoundAt(EventId id, const char* sound, const Entity* owner)
{
    PlaceSound(sound, owner);
    SendSound(id, sound);
}
inline void QueueSoundAt(EventId id, const char* sound, const Entity* owner)
{
    PlaceSound(sound, owner);
    QueueSound(id, sound);
}

} // namespace Tovel
