/*
 * Lets a generator end its effect once the followed entity is no longer usable, and look up that
 * entity's transform.
 */
#include "particles/ParticleGenerator.h"

#include "entities/Entity.h"
#include "entities/Transform.h"
#include "particles/ParticleComponent.h"

namespace Tovel {

bool EffectLink::Halted() const
{
    if (!component || !entity || entity->IsUsable())
        return false;
    component->Stop();
    return true;
}

const Transform* EffectLink::Place() const
{
    return entity ? entity->Get<Transform>(TransformType) : nullptr;
}

} // namespace Tovel
