#include "SkeletonFixtures.h"

#include "graphics/skeleton/AnimationState.h"
#include "graphics/skeleton/Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Tovel::Skeletal {
namespace {

// Keeps "type:animation" for every state event, in order.
class AnimationStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data_ = Testing::ReadFixture(Testing::kSkeleton38);
        ASSERT_TRUE(data_);
        skeleton_ = std::make_unique<Skeleton>(*data_);
        stateData_ = std::make_unique<AnimationStateData>(*data_);
        stateData_->defaultMix = 0.2f;
        state_ = std::make_unique<AnimationState>(*stateData_);
        state_->listener = [this](StateEvent type, TrackEntry& entry, const EventKey* event) {
            static const char* names[] = {"start", "interrupt", "end", "complete", "dispose", "event"};
            std::string line = std::string(names[static_cast<int>(type)]) + ":" + entry.animation->name;
            if (event)
                line += ":" + std::to_string(event->intValue);
            log_.push_back(line);
        };
    }

    // One frame as the drawable runs it.
    void Step(float seconds)
    {
        state_->Update(seconds);
        state_->Apply(*skeleton_);
    }
    float BodyRotation() const { return skeleton_->bones[1].rotation; }
    std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }

    std::vector<std::string> log_; // outlives the state, which logs its disposals
    std::unique_ptr<SkeletonData> data_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationStateData> stateData_;
    std::unique_ptr<AnimationState> state_;
};

TEST_F(AnimationStateTest, MixingCrossfadesOverTheMixTime)
{
    state_->SetAnimation(0, "lean", true);
    Step(0);
    EXPECT_FLOAT_EQ(BodyRotation(), 130);
    state_->SetAnimation(0, "duck", true);
    Step(0.05f); // a quarter of the 0.2 s mix
    EXPECT_NEAR(BodyRotation(), 90 + 0.75f * 40 + 0.25f * -20, 1e-3f);
    Step(0.05f);
    EXPECT_NEAR(BodyRotation(), 90 + 0.5f * 40 + 0.5f * -20, 1e-3f);
    Step(0.1f);
    EXPECT_NEAR(BodyRotation(), 70, 1e-3f);
}

TEST_F(AnimationStateTest, PerPairMixOverridesTheDefault)
{
    ASSERT_TRUE(stateData_->SetMix("lean", "duck", 0.4f));
    EXPECT_FALSE(stateData_->SetMix("lean", "nothing", 1));
    state_->SetAnimation(0, "lean", true);
    Step(0);
    state_->SetAnimation(0, "duck", true);
    Step(0.1f);
    EXPECT_NEAR(BodyRotation(), 90 + 0.75f * 40 + 0.25f * -20, 1e-3f);
}

TEST_F(AnimationStateTest, SetThenInterruptEndsTheOldEntryAfterTheMix)
{
    state_->SetAnimation(0, "lean", true);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"start:lean"}));
    Step(0.1f);
    state_->SetAnimation(0, "duck", false);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"interrupt:lean", "start:duck"}));
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{}));
    Step(0.1f);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"end:lean", "dispose:lean"}));
}

TEST_F(AnimationStateTest, ReplacingAnEntryNeverAppliedDropsItAtOnce)
{
    state_->SetAnimation(0, "lean", true);
    state_->SetAnimation(0, "duck", true);
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"start:lean", "interrupt:lean", "end:lean", "dispose:lean", "start:duck"}));
    Step(0);
    EXPECT_FLOAT_EQ(BodyRotation(), 70); // nothing to mix from
}

TEST_F(AnimationStateTest, LoopCompletesOncePerPass)
{
    state_->SetAnimation(0, "lean", true);
    TakeLog();
    Step(0.6f);
    EXPECT_TRUE(TakeLog().empty());
    Step(0.6f);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"complete:lean"}));
    Step(0.6f);
    EXPECT_TRUE(TakeLog().empty());
    Step(0.6f);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"complete:lean"}));
}

TEST_F(AnimationStateTest, QueuedEntryStartsAtCompletionLessTheMix)
{
    state_->SetAnimation(0, "lean", false);
    TrackEntry* queued = state_->AddAnimation(0, "duck", true, 0);
    ASSERT_TRUE(queued);
    EXPECT_FLOAT_EQ(queued->delay, 1.0f - 0.2f);
    TakeLog();
    Step(0.5f);
    Step(0.25f);
    EXPECT_TRUE(TakeLog().empty());
    Step(0.25f); // track time 1.0: the current one completes
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"complete:lean"}));
    Step(0.01f); // its last applied time passed the delay
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"interrupt:lean", "start:duck"}));
    EXPECT_EQ(state_->GetCurrent(0), queued);
    // It picks up the time run past its delay; the mix starts now.
    EXPECT_NEAR(queued->trackTime, 0.21f, 1e-5f);
    EXPECT_NEAR(queued->mixTime, 0.01f, 1e-5f);
    Step(0.1f);
    Step(0.1f);
    EXPECT_TRUE(TakeLog().empty());
    Step(0.1f);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"end:lean", "dispose:lean"}));
}

TEST_F(AnimationStateTest, SettingAgainDisposesWhatWasQueued)
{
    state_->SetAnimation(0, "lean", true);
    state_->AddAnimation(0, "duck", true, 0);
    Step(0.1f);
    TakeLog();
    state_->SetAnimation(0, "ease", false);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"dispose:duck", "interrupt:lean", "start:ease"}));
}

TEST_F(AnimationStateTest, DestroyingTheStateDisposesEveryEntryItHolds)
{
    state_->SetAnimation(0, "lean", true);
    Step(0.1f);
    state_->SetAnimation(0, "duck", true);
    state_->AddAnimation(0, "ease", true, 0);
    Step(0.05f);
    TakeLog();
    state_.reset();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"dispose:lean", "dispose:duck", "dispose:ease"}));
}

TEST_F(AnimationStateTest, ClearingATrackEndsEverythingOnIt)
{
    state_->SetAnimation(0, "lean", true);
    Step(0.1f);
    state_->SetAnimation(0, "duck", true);
    state_->AddAnimation(0, "ease", true, 0);
    Step(0.05f);
    TakeLog();
    state_->ClearTrack(0);
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"end:duck", "dispose:duck", "dispose:ease", "end:lean", "dispose:lean"}));
    EXPECT_FALSE(state_->GetCurrent(0));
    EXPECT_FALSE(state_->Apply(*skeleton_));
}

TEST_F(AnimationStateTest, UserEventsAndCompleteInTimeOrder)
{
    state_->SetAnimation(0, "ease", true);
    TakeLog();
    Step(0.4f);
    EXPECT_TRUE(TakeLog().empty());
    Step(0.2f);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"event:ease:7"}));
    Step(1.0f);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"event:ease:9"}));
    // 1.6 -> 2.6 wraps: nothing keyed after 1.6, complete, then the 0.5 key.
    Step(1.0f);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"complete:ease", "event:ease:7"}));
}

TEST_F(AnimationStateTest, TimeScaleZeroFreezesAndDelayWaits)
{
    state_->SetAnimation(0, "ease", false);
    Step(0.5f);
    float frozen = BodyRotation();
    state_->timeScale = 0;
    Step(0.5f);
    EXPECT_FLOAT_EQ(BodyRotation(), frozen);
    state_->timeScale = 1;
    Step(0.5f);
    EXPECT_GT(BodyRotation(), frozen);

    state_->ClearTracks();
    TakeLog();
    state_->AddAnimation(0, "lean", true, 0.3f);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"start:lean"}));
    skeleton_->SetToSetupPose();
    Step(0.2f);
    EXPECT_FLOAT_EQ(BodyRotation(), 90); // still waiting
    Step(0.2f);
    EXPECT_FLOAT_EQ(BodyRotation(), 130);
}

TEST_F(AnimationStateTest, ListenerMaySetTheNextAnimationFromComplete)
{
    state_->listener = [this](StateEvent type, TrackEntry& entry, const EventKey*) {
        log_.push_back(std::to_string(static_cast<int>(type)) + ":" + entry.animation->name);
        if (type == StateEvent::Complete && entry.animation->name == "lean")
            state_->SetAnimation(0, "duck", true);
    };
    state_->SetAnimation(0, "lean", false);
    Step(0.5f);
    Step(0.6f);
    EXPECT_EQ(state_->GetCurrent(0)->animation->name, "duck");
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"0:lean", "3:lean", "1:lean", "0:duck"}));
}

TEST_F(AnimationStateTest, UnknownAnimationChangesNothing)
{
    EXPECT_FALSE(state_->SetAnimation(0, "nothing", true));
    EXPECT_FALSE(state_->AddAnimation(0, "nothing", true, 0));
    EXPECT_FALSE(state_->GetCurrent(0));
    EXPECT_TRUE(TakeLog().empty());
}

} // namespace
} // namespace Tovel::Skeletal

namespace Tovel::Skeletal {
namespace {

// Setup rotation 0; "left" keys -152 degrees, "right" +113: 265 degrees apart
// one way, 95 the other.
constexpr const char* kTurningSkeleton = R"({
  "skeleton": {"spine": "4.2.0"},
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
  "animations": {
    "left": {"bones": {"arm": {"rotate": [{"value": -152}]}}},
    "right": {"bones": {"arm": {"rotate": [{"value": 113}]}}}
  }
})";

float AngleBetween(float a, float b)
{
    return std::abs(std::remainder(a - b, 360.0f));
}

TEST(RotationMix, CrossfadeTurnsTheShortWayRound)
{
    const auto data = Testing::ReadFixture(kTurningSkeleton);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    AnimationStateData mixes(*data);
    mixes.defaultMix = 0.2f;
    AnimationState state(mixes);
    state.SetAnimation(0, "left", true);
    state.Update(0);
    state.Apply(skeleton);
    state.SetAnimation(0, "right", true);
    // From -152 the arm turns -95 degrees (through 180) to reach 113.
    for (float progress : {0.25f, 0.5f, 0.75f, 1.0f}) {
        state.Update(0.05f);
        state.Apply(skeleton);
        SCOPED_TRACE(progress);
        EXPECT_LT(AngleBetween(skeleton.bones[1].rotation, -152.0f - 95.0f * progress), 1e-3f)
            << skeleton.bones[1].rotation;
    }
}

} // namespace
} // namespace Tovel::Skeletal
