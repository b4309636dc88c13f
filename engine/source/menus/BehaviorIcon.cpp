/*
 * Adds a constant drift to the owner's translation on each update until the stopwatch, running
 * since construction, passes the lifetime; the drift then becomes zero, but nothing here destroys
 * the entity.
 */
#include "menus/BehaviorIcon.h"

#include "entities/Entity.h"
#include "entities/Transform.h"

#include <string>

namespace Tovel {

namespace {
unsigned cloneCount = 0;
// The drift is per second; behaviours step once per turn at 60 turns a second.
constexpr float StepSeconds = 0.1667f;
} // namespace

BehaviorIcon::BehaviorIcon(std::string name, Vector2D drift, float lifetime)
    : Behavior(std::move(name)), _drift(drift), _lifetime(lifetime)
{
    stopwatch.Start();
}

Component* BehaviorIcon::Clone() const
{
    // The counter keeps clone names apart: "BehaviorIcon0", then "BehaviorIcon1".
    return BehaviorSystem::Get().Create<BehaviorIcon>("BehaviorIcon" + std::to_string(cloneCount++), false,
                                                      Vector2D{0.0f, 0.0f}, 0.1f);
}

void BehaviorIcon::Update(EventData)
{
    if (stopwatch.ElapsedMs() > _lifetime) {
        stopwatch.Stop();
        _drift = {0.0f, 0.0f};
        return;
    }
    // Without an owner or a transform the turn has no effect.
    if (Transform* transform = _owner ? _owner->Get<Transform>(TransformType) : nullptr)
        transform->SetTranslation(transform->_translation + _drift * StepSeconds);
}

} // namespace Tovel
