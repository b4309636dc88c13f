/*
 * Steps, pauses, unloads and deletes small logging behaviours and checks what the registry does
 * with them. The fixture wires the BehaviorSystem singleton to the Director by hand, so a case
 * drives it by sending events, and Step sends one frame. Probes append to the shared list `steps`,
 * from which a case reads the order of the walk. The singleton outlives the cases, so SetUp must
 * clear what an earlier one left behind.
 */
#include "behaviors/BehaviorSystem.h"

#include "TestSupport.h"

namespace Tovel {
namespace {

std::vector<std::string> steps;

// A behaviour that logs its steps, its activity changes and one event.
struct Probe : BehaviorSystem::Behavior {
    explicit Probe(std::string name) : Behavior(std::move(name))
    {
        Subscribe<&Probe::OnHit>(onHit, this);
        AddListeners();
    }
    Component* Clone() const override { return nullptr; }
    void Update(EventData) override
    {
        // The name is logged before the callback runs, so a step that deletes or unloads others
        // still stands ahead of whatever follows from it.
        steps.push_back(_name);
        if (onStep)
            onStep();
    }
    void SetActive(bool running) override { steps.push_back(_name + (running ? ".on" : ".off")); }
    void OnHit(EventData) { ++hits; }

    int hits = 0;
    std::function<void()> onStep;
};

class BehaviorRegistry : public Testing::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        steps.clear();
        // The singleton is the registry behaviours report their end to.
        system = &BehaviorSystem::Get();
        Director::Get().Send(onEngineTerminate); // empty it from earlier cases
        Director::Get().Reset();
        Director::Get().AddListener(onEngineUpdate, system, &BehaviorSystem::Update, "t");
        Director::Get().AddListener(onInputPause, system, &BehaviorSystem::TogglePause, "t");
        Director::Get().AddListener(onSceneUnload, system, &BehaviorSystem::ClearRegistry, "t");
        // TogglePause flips the state, so it is called just when a pause is left over; calling it
        // blindly would start the case paused.
        if (system->IsPaused())
            system->TogglePause(nullptr);
    }
    void Step() { Director::Get().Send(onEngineUpdate, PackFrameTime(1.0f / 60.0f)); }

    BehaviorSystem* system = nullptr;
};

TEST_F(BehaviorRegistry, StepsInByteOrderOfNames)
{
    std::vector<std::unique_ptr<Probe>> owned;
    // Created in the reverse of the expected order, so creation order cannot pass. Capitals sort
    // before small letters: B, P, z; then zC comes before zz.
    for (const char* name : {"zzCollectable Counter", "zCamera Behavior", "PlayerController0", "BehaviorKillBox0"})
        owned.emplace_back(system->Create<Probe>(name));
    Step();
    EXPECT_EQ(steps, (std::vector<std::string>{"BehaviorKillBox0", "PlayerController0", "zCamera Behavior",
                                               "zzCollectable Counter"}));
}

TEST_F(BehaviorRegistry, SameNameReplacesTheEntry)
{
    std::unique_ptr<Probe> first(system->Create<Probe>("twin"));
    std::unique_ptr<Probe> second(system->Create<Probe>("twin"));
    first->_name = "first twin"; // keep its end from disabling the second's entry in this case
    Step();
    // Had the replaced probe still been stepped, it would show up here as "first twin".
    EXPECT_EQ(steps, (std::vector<std::string>{"twin"}));
    EXPECT_EQ(system->Entries().at("twin").behavior, second.get());
}

TEST_F(BehaviorRegistry, DeletionDuringTheWalkIsSafe)
{
    // A raw pointer, because the killer deletes it. Its name sorts right after the killer's, so
    // the entry that goes away is the next one due.
    auto* victim = system->Create<Probe>("b victim");
    std::unique_ptr<Probe> killer(system->Create<Probe>("a killer"));
    std::unique_ptr<Probe> after(system->Create<Probe>("c after"));
    killer->onStep = [&] { delete victim; };
    Step();
    EXPECT_EQ(steps, (std::vector<std::string>{"a killer", "c after"}));
    EXPECT_FALSE(system->Entries().contains("b victim"));
    EXPECT_TRUE(system->PendingRemovals().empty());
    killer->onStep = nullptr;
}

TEST_F(BehaviorRegistry, SilentPrototypesNeverHearOrStep)
{
    std::unique_ptr<Probe> prototype(system->Create<Probe>("proto", true));
    EXPECT_FALSE(system->Entries().contains("proto"));
    Director::Get().Send(onHit);
    // Two sends pause and then resume. The resume must not give listeners to a prototype that had
    // none before.
    Director::Get().Send(onInputPause);
    Director::Get().Send(onInputPause);
    Director::Get().Send(onHit);
    Step();
    EXPECT_EQ(prototype->hits, 0);
    EXPECT_TRUE(steps.empty());
}

TEST_F(BehaviorRegistry, PauseSilencesAndResumeRestoresOnce)
{
    std::unique_ptr<Probe> probe(system->Create<Probe>("probe"));
    Director::Get().Send(onInputPause);
    EXPECT_FALSE(system->IsActive("probe"));
    Director::Get().Send(onHit);
    Step();
    EXPECT_EQ(probe->hits, 0);
    Director::Get().Send(onInputPause);
    EXPECT_TRUE(system->IsActive("probe"));
    Director::Get().Send(onHit);
    EXPECT_EQ(probe->hits, 1); // listening exactly once again
    Step();
    EXPECT_EQ(steps, (std::vector<std::string>{"probe.off", "probe.on", "probe"}));
}

TEST_F(BehaviorRegistry, UnregisteredBehavioursHearButAreNotStepped)
{
    // Built without Create, so it gets no entry; its constructor alone makes it hear onHit.
    Probe loose("loose");
    Director::Get().Send(onHit);
    Step();
    EXPECT_EQ(loose.hits, 1);
    EXPECT_TRUE(steps.empty());
}

TEST_F(BehaviorRegistry, UnloadThenDeletionLeavesAnEmptyRegistry)
{
    auto* a = system->Create<Probe>("a");
    auto* b = system->Create<Probe>("b");
    Director::Get().Send(onSceneUnload);
    EXPECT_TRUE(system->Entries().empty());
    // Each deletion puts an entry back into the emptied registry: 0 entries after the unload, 2
    // here, 0 again after the step.
    delete a;
    delete b;
    EXPECT_EQ(system->Entries().size(), 2u); // disabled entries wait for the next step
    Step();
    EXPECT_TRUE(system->Entries().empty());
}

TEST_F(BehaviorRegistry, UnloadDuringTheWalkKeepsNewRegistrations)
{
    std::unique_ptr<Probe> old(system->Create<Probe>("a old"));
    std::unique_ptr<Probe> later(system->Create<Probe>("z later"));
    std::unique_ptr<Probe> fresh;
    old->onStep = [&] {
        Director::Get().Send(onSceneUnload);
        // This name sorts after "a old", so the walk under way still reaches it and steps it in
        // the same frame.
        fresh.reset(system->Create<Probe>("b fresh"));
    };
    Step();
    EXPECT_EQ(steps, (std::vector<std::string>{"a old", "b fresh"})); // "z later" was unloaded
    EXPECT_EQ(system->Entries().size(), 1u);
    EXPECT_TRUE(system->IsActive("b fresh"));
    old->onStep = nullptr;
}

} // namespace
} // namespace Tovel
