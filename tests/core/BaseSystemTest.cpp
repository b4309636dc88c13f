/*
 * Checks how systems answer the two pause events: one flips the state, the other carries a pointer
 * to the wanted state. Constructing a system is enough to make it listen, and destroying it ends
 * that, so the cases create systems and send events without further setup.
 */
#include "core/BaseSystem.h"

#include "TestSupport.h"

namespace Tovel {
namespace {

struct PlainSystem : BaseSystem {
    PlainSystem() : BaseSystem("plain") {}
    void Init(EventData) override {}
    void Update(EventData) override {}
    void Shutdown(EventData) override {}
};

struct CountingSystem : PlainSystem {
    // Counts the call, then leaves the flip to the base, so a case can check both that the
    // override was reached and that the state changed.
    bool TogglePause(EventData data) override
    {
        ++toggles;
        return BaseSystem::TogglePause(data);
    }
    int toggles = 0;
};

using BaseSystemPause = Testing::DirectorTest;

TEST_F(BaseSystemPause, SetPauseIgnoresNullAndTheCurrentState)
{
    CountingSystem system;
    bool paused = false;
    Director::Get().Send(onInputSetPause, nullptr);
    Director::Get().Send(onInputSetPause, &paused);
    EXPECT_EQ(system.toggles, 0);
    EXPECT_FALSE(system.IsPaused());
}

TEST_F(BaseSystemPause, SetPauseToTheOtherStateCallsTheOverrideOnce)
{
    CountingSystem system;
    bool paused = true;
    Director::Get().Send(onInputSetPause, &paused);
    EXPECT_EQ(system.toggles, 1);
    EXPECT_TRUE(system.IsPaused());
}

// The state goes false, true, false. The count of 2 shows that both queued events were delivered
// rather than merged or dropped.
TEST_F(BaseSystemPause, TwoTogglesInOneDeliveryRestoreTheState)
{
    PlainSystem a;
    CountingSystem b;
    Director::Get().Queue(onInputPause);
    Director::Get().Queue(onInputPause);
    Director::Get().Dispatch();
    EXPECT_FALSE(a.IsPaused());
    EXPECT_FALSE(b.IsPaused());
    EXPECT_EQ(b.toggles, 2);
}

TEST_F(BaseSystemPause, SystemsStandInConstructionOrderAndLeaveOnDestruction)
{
    auto a = std::make_unique<PlainSystem>();
    auto b = std::make_unique<PlainSystem>();
    auto listeners = Director::Get().ListenersOf(onInputPause);
    ASSERT_EQ(listeners.size(), 2u);
    // Listeners are held by their BaseSystem address, hence the cast before comparing.
    EXPECT_EQ(listeners[0]->object, static_cast<BaseSystem*>(a.get()));
    EXPECT_EQ(listeners[0]->registrant, "Tovel::BaseSystem::BaseSystem");
    a.reset();
    EXPECT_EQ(Director::Get().ListenersOf(onInputPause).size(), 1u);
    EXPECT_EQ(Director::Get().ListenersOf(onInputSetPause).size(), 1u);
}

} // namespace
} // namespace Tovel
