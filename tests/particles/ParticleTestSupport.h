#pragma once
#include "TestSupport.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "core/Stopwatch.h"
#include "particles/ParticleSystem.h"

#include <cstdint>

#include <memory>
#include <string>

namespace Tovel::Testing {

// Every case starts from the random state the program starts in, so the
// expected values can be worked out by replaying the same draws.
class ParticleTest : public DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        ParticleSystem::ResetRandom();
    }
};

// An entity with a transform at (x, y), owned by the case.
inline std::unique_ptr<Entity> EntityAt(float x, float y, const std::string& name = "Slime")
{
    auto entity = std::make_unique<Entity>(name);
    entity->AddComponent(new Transform({x, y}, "", 0.0f));
    return entity;
}

// A clock that moves only when a case advances it, for the stopwatches whose
// deadlines and periods the cases wait for.
struct ManualClock {
    static int64_t Now() { return nowNs; }
    static void Advance(int ms) { nowNs += int64_t{ms} * 1'000'000; }
    static Stopwatch Started()
    {
        Stopwatch clock(&Now);
        clock.Start();
        return clock;
    }
    static inline int64_t nowNs = 0;
};

inline void MoveTo(Entity& entity, float x, float y)
{
    entity.Get<Transform>(TransformType)->_translation = {x, y};
}

} // namespace Tovel::Testing
