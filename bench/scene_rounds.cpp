// Fifty rounds of menu -> level -> pause -> main menu in the real engine loop,
// driven by the events the buttons raise (Play and Yes, Escape, Main menu and
// Yes). After each round, back in the menu, it notes what the scenes leave
// behind; it prints the first and last rounds and exits 1 when any count
// after the last round differs from the count after the first.
// Run from build*/bin (Assets beside it) with a display, e.g. under xvfb-run.
#include "behaviors/BehaviorSystem.h"
#include "core/BaseSystem.h"
#include "core/Engine.h"
#include "core/SceneIndex.h"
#include "entities/EntityManager.h"
#include "graphics/GraphicsSystem.h"
#include "menus/MenuSystem.h"
#include "particles/ParticleSystem.h"
#include "physics/CollisionManager.h"
#include "physics/PhysicsManager.h"
#include "scenes/SceneManager.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {
using namespace Tovel;

constexpr int Rounds = 50;
constexpr int SettleTurns = 3; // turns after a scene change before acting again

struct Sample {
    static constexpr int CountFields = 9;
    std::array<long, CountFields> counts{};
    long residentKb = 0;
};

constexpr const char* FieldNames[Sample::CountFields] = {"live entities", "entity count",     "drawables",
                                                         "skeletons",     "colliders",        "button colliders",
                                                         "transforms",    "particle effects", "behaviours"};

long ResidentKb()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

Sample Take()
{
    Sample sample;
    sample.counts = {
        static_cast<long>(EntityManager::Get().Live().size()),
        EntityManager::Get().Count(),
        static_cast<long>(GraphicsSystem::Get().Drawables().size()),
        static_cast<long>(GraphicsSystem::Get().Skeletons().size()),
        static_cast<long>(CollisionManager::Get().All().size()),
        static_cast<long>(CollisionManager::Get().Buttons().size()),
        static_cast<long>(PhysicsManager::Get().Transforms().size()),
        static_cast<long>(ParticleSystem::Get().Components().size()),
        static_cast<long>(BehaviorSystem::Get().Entries().size()),
    };
    sample.residentKb = ResidentKb();
    return sample;
}

// The player: one step of the round per turn once the scene has settled.
class RoundDriver : public BaseSystem {
public:
    static RoundDriver& Get()
    {
        static RoundDriver driver;
        return driver;
    }
    RoundDriver() : BaseSystem("Round Driver") { RegisterLifecycle(this, "RoundDriver::RoundDriver"); }

    void Init(EventData) override {}
    void Shutdown(EventData) override { RemoveStartListeners(this); }

    void Update(EventData) override
    {
        const int scene = SceneManager::Get().Current();
        if (scene != lastScene) {
            lastScene = scene;
            settle = SettleTurns;
        }
        if (settle > 0) {
            --settle;
            return;
        }
        Director& director = Director::Get();
        switch (step) {
        case Step::LeaveIntro:
            director.Send(onSceneChange, ConstData(&SceneIndex::Menu));
            step = Step::Play;
            break;
        case Step::Play:
            if (scene != SceneIndex::Menu)
                return;
            director.Send(onTrySceneChange, ConstData(&SceneIndex::Level));
            director.Send(onConfirmative);
            step = Step::Pause;
            break;
        case Step::Pause:
            if (scene != SceneIndex::Level)
                return;
            director.Send(onInputPause);
            step = Step::MainMenu;
            break;
        case Step::MainMenu:
            if (MenuSystem::Get().CurrentPage() != PausePage) {
                std::fprintf(stderr, "scene_rounds: the pause page did not open\n");
                failed = true;
            }
            levelSamples.push_back(Take());
            director.Send(onTrySceneChange, ConstData(&SceneIndex::Menu));
            director.Send(onConfirmative);
            step = Step::Record;
            break;
        case Step::Record:
            if (scene != SceneIndex::Menu)
                return;
            samples.push_back(Take());
            step = samples.size() < Rounds ? Step::Play : Step::Quit;
            break;
        case Step::Quit:
            director.Send(onSceneChange, ConstData(&SceneIndex::Quit));
            step = Step::Done;
            break;
        case Step::Done: break;
        }
    }

    std::vector<Sample> samples;      // back in the menu
    std::vector<Sample> levelSamples; // in the level, paused
    bool failed = false;

private:
    enum class Step { LeaveIntro, Play, Pause, MainMenu, Record, Quit, Done };
    Step step = Step::LeaveIntro;
    int lastScene = -1;
    int settle = 0;
};

BaseSystem& AccessDriver()
{
    return RoundDriver::Get();
}

} // namespace

int main()
{
    std::vector<Engine::SystemAccessor> systems = Engine::GameSystems();
    systems.push_back(&AccessDriver);
    {
        Engine engine(systems);
    }
    const RoundDriver& driver = RoundDriver::Get();
    if (driver.samples.size() != Rounds) {
        std::fprintf(stderr, "scene_rounds: only %zu of %d rounds ran\n", driver.samples.size(), Rounds);
        return 1;
    }
    bool same = !driver.failed;
    std::printf("%-18s %10s %10s %10s %10s %10s\n", "round", "1 level", "50 level", "1 menu", "2 menu", "50 menu");
    for (int field = 0; field < Sample::CountFields; ++field) {
        const long inLevel[2] = {driver.levelSamples.front().counts[field], driver.levelSamples.back().counts[field]};
        const long inMenu[3] = {driver.samples.front().counts[field], driver.samples[1].counts[field],
                                driver.samples.back().counts[field]};
        std::printf("%-18s %10ld %10ld %10ld %10ld %10ld\n", FieldNames[field], inLevel[0], inLevel[1], inMenu[0],
                    inMenu[1], inMenu[2]);
        same = same && inLevel[0] == inLevel[1] && inMenu[0] == inMenu[2];
    }
    // The allocator grows the heap in steps, so the resident size is shown
    // along the way rather than compared.
    std::printf("resident kB after rounds 1, 5, 10, ..., 50:");
    for (size_t round = 0; round < driver.samples.size(); round = round == 0 ? 4 : round + 5)
        std::printf(" %ld", driver.samples[round].residentKb);
    std::printf("\n");
    std::printf(same ? "nothing accumulates\n" : "something accumulates\n");
    return same ? 0 : 1;
}
