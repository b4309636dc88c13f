#include "levels/LevelFixture.h"

#include "factory/LevelReaders.h"

#include <fstream>
#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace Tovel::Testing {
namespace {

size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Bytes the program holds on the heap, exact to the allocation.
size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

double Growth(size_t before, size_t after)
{
    return static_cast<double>(after) - static_cast<double>(before);
}

struct LevelCensus {
    int entityCount;
    size_t liveEntities;
    size_t strays;
    size_t stationary;
    size_t objects;
    size_t triggers;
    size_t transforms;
    size_t bodies;
    size_t drawables;
    size_t behaviours;
    size_t effects;

    bool operator==(const LevelCensus&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LevelCensus& c)
{
    return out << "count " << c.entityCount << ", live " << c.liveEntities << ", strays " << c.strays << ", stationary "
               << c.stationary << ", objects " << c.objects << ", triggers " << c.triggers << ", transforms "
               << c.transforms << ", bodies " << c.bodies << ", drawables " << c.drawables << ", behaviours "
               << c.behaviours << ", effects " << c.effects;
}

class LevelReloadTest : public LevelScene {
protected:
    LevelCensus Census() const
    {
        const CollisionManager& collisions = CollisionManager::Get();
        return {EntityManager::Get().Count(),
                EntityManager::Get().Live().size(),
                Factory().StrayCount(),
                collisions.Stationary().size(),
                collisions.Objects().size(),
                collisions.Triggers().size(),
                PhysicsManager::Get().Transforms().size(),
                PhysicsManager::Get().Bodies().size(),
                GraphicsSystem::Get().Drawables().size(),
                BehaviorSystem::Get().Entries().size(),
                ParticleSystem::Get().Components().size()};
    }
    // What entering the level does: both maps (tiles with repeated collider
    // names, templated rocks and a checkpoint), the hero and a few objects.
    void EnterLevel()
    {
        Load("grid.json", 13.0f);
        Load("templates.json", 13.0f);
        Load("two_sets.json", 18.0f);
        ReadHero(Factory(), "Slime.json");
        ReadMovingPlatform(Factory(), "Moving_Platform_LR.json");
        ReadGoop(Factory(), "Goop.json");
        ReadCollectable(Factory(), "Collectable.json");
        ReadMushroom(Factory(), "Mushroom_Up.json");
        ReadWall(Factory(), "Wall.json");
        ReadWall(Factory(), "Wall.json");
        Turns(3);
    }
    // What leaving it does: the scene unload, then the maps go.
    void LeaveLevel()
    {
        Unload();
        ReleaseMaps();
        ResetProgress();
    }
};

TEST_F(LevelReloadTest, FiftyVisitsLeaveNothingBehind)
{
    // The managers list the archetypes' transforms and bodies until the first unload.
    Unload();
    const LevelCensus empty = Census();
    EnterLevel();
    const LevelCensus loaded = Census();
    ASSERT_GT(loaded.strays, 0u) << "the level has entities the manager does not file";
    LeaveLevel();
    EXPECT_EQ(Census(), empty);
    const size_t heapAfterFirst = HeapInUse();
    // The second visit touches a few fresh pages while the allocator settles
    // into reusing what the first one freed; from then on nothing may grow.
    [[maybe_unused]] size_t residentAfterSecond = 0; // checked only without AddressSanitizer, below

    for (int visit = 2; visit <= 50; ++visit) {
        SCOPED_TRACE(visit);
        EnterLevel();
        ASSERT_EQ(Census(), loaded);
        LeaveLevel();
        ASSERT_EQ(Census(), empty);
        if (visit == 2)
            residentAfterSecond = ResidentBytes();
    }
    // One leaked entity per visit would hold about 25 kB after 49 visits; what
    // remains is the containers' grown capacity.
    EXPECT_LT(Growth(heapAfterFirst, HeapInUse()), 8.0 * 1024.0)
        << heapAfterFirst << " heap bytes after the first visit, " << HeapInUse() << " after the last";
#if !defined(__SANITIZE_ADDRESS__) // whose quarantine keeps freed memory resident
    EXPECT_LT(Growth(residentAfterSecond, ResidentBytes()), 64.0 * 1024.0)
        << residentAfterSecond << " resident bytes after the second visit, " << ResidentBytes() << " after the last";
#endif
}

} // namespace
} // namespace Tovel::Testing
