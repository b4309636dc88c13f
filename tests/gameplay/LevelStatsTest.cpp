/*
 * Checks the leaves, deaths and time shown at the end of a run: how the time is written, when the
 * lines appear and freeze, where they stand, and how the view and the leaf display change with
 * them. The cases put an entity named "Slime" before or past the credits line and run turns, and
 * the stats on the "Camera" entity notice the crossing. The last run's lines are held statically,
 * outside any scene, so the fixture clears them after each case.
 */
#include "gameplay/LevelStage.h"

#include "behaviors/BehaviorCamera.h"
#include "behaviors/BehaviorCameraFollowee.h"
#include "behaviors/BehaviorCollectableCounter.h"
#include "behaviors/BehaviorLevelStats.h"
#include "graphics/GlyphText.h"
#include "particles/CreditsUpdaters.h"

#include <cmath>

namespace Tovel {
namespace {

using Testing::LevelStage;

TEST(LevelStatsFormatTest, TimesReadAsMinutesAndSecondsThenHours)
{
    struct Case {
        float seconds;
        const char* text;
    };
    // Fractions are cut off, not rounded, so 59.99 stays 0:59. Minutes are padded to two digits
    // only once there are hours: 3725.5 is 3600 + 2 * 60 + 5, giving 1:02:05. Negative and
    // non-finite times read as zero.
    const Case cases[] = {{0.0f, "0:00"},     {59.99f, "0:59"},     {61.0f, "1:01"},
                          {3599.0f, "59:59"}, {3600.0f, "1:00:00"}, {3725.5f, "1:02:05"},
                          {-5.0f, "0:00"},    {NAN, "0:00"},        {INFINITY, "0:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(BehaviorLevelStats::FormatTime(c.seconds), c.text) << c.seconds;
}

class LevelStatsTest : public LevelStage {
protected:
    void TearDown() override
    {
        BehaviorLevelStats::ForgetLastRun(); // kept for the credits scene, not for the next case
        LevelStage::TearDown();
    }
    // The level scene's "Camera" entity with its camera and the stats.
    void CameraWithStats()
    {
        Entity* entity = Place("Camera", {});
        camera = Attach<BehaviorCamera>(entity, "zCamera Behavior", 8.0f);
        stats = Attach<BehaviorLevelStats>(entity, "zzzLevel Stats");
    }

    BehaviorCamera* camera = nullptr;
    BehaviorLevelStats* stats = nullptr;
};

TEST_F(LevelStatsTest, TheFiguresOfTheRunAppearOnceTheHeroPassesTheCreditsLine)
{
    Entity* hero = Place("Slime", {0.0f, 0.0f});
    CameraWithStats();
    Turns(125);
    for (int i = 0; i < 3; ++i)
        Director::Get().Send(onCollected);
    Progress.deaths = 2;
    EXPECT_FALSE(stats->Finished());
    EXPECT_EQ(stats->Lines(), (std::array<std::string, 3>{}));
    const size_t drawn = Graphics().Drawables().size();

    BehaviorSystem::Get().TogglePause(nullptr);
    // Counted, these 600 turns would add ten seconds to the 125 / 60 = 2.08 already run.
    Turns(600);
    BehaviorSystem::Get().TogglePause(nullptr);
    EXPECT_NEAR(stats->Seconds(), 125.0f / 60.0f, 1e-3f) << "a paused game does not count";

    TransformOf(hero).SetTranslation({ParticleSystem::CreditsUpdater::StartX + 0.5f, 0.0f});
    // The crossing is noticed within this one turn; 126 / 60 = 2.1 seconds still reads 0:02.
    Turn();
    ASSERT_TRUE(stats->Finished());
    EXPECT_EQ(stats->Lines(), (std::array<std::string, 3>{"Leaves 3", "Deaths 2", "Time 0:02"}));
    EXPECT_EQ(Graphics().Drawables().size(), drawn + 3) << "three lines of text";
    EXPECT_EQ(BehaviorLevelStats::LastRun(), stats->Lines()) << "kept for the credits scene";

    // A leaf taken after the finish must reach both the shown lines and the kept copy, whereas the
    // new death count must reach neither.
    Director::Get().Send(onCollected);
    Progress.deaths = 5;
    Turns(600);
    EXPECT_EQ(stats->Lines(), (std::array<std::string, 3>{"Leaves 4", "Deaths 2", "Time 0:02"}))
        << "the time and deaths stop with the run; leaves in the cave still count";
    EXPECT_EQ(BehaviorLevelStats::LastRun(), stats->Lines());
}

TEST_F(LevelStatsTest, TheLinesStandBesideTheRollOnItsWiderSide)
{
    Place("Slime", {ParticleSystem::CreditsUpdater::StartX + 1.0f, 0.0f});
    CameraWithStats();
    Turns(3);
    ASSERT_TRUE(stats->Finished());
    ASSERT_EQ(stats->camera, camera);
    const GlyphText* first = nullptr;
    for (IDrawable* drawable : Graphics().Drawables())
        if (auto* text = dynamic_cast<GlyphText*>(drawable); text && text->Text().starts_with("Leaves"))
            first = text;
    ASSERT_NE(first, nullptr);
    const auto [width, height] = Graphics().FramebufferSize();
    // Half the view's width: the 4.0 is half of the 8.0 given to the camera in CameraWithStats,
    // scaled by the aspect ratio.
    const float half = static_cast<float>(width) / static_cast<float>(height) * 4.0f;
    using Roll = ParticleSystem::CreditsUpdater;
    struct Case {
        const char* side;
        float cameraX;
        float left; // of the lines' side
    };
    // On the left the lines start from the view's left edge, on the right from the roll's right
    // edge; the stats' own anchor offset is added to either.
    const Case cases[] = {
        {"the view shows more left of the roll", 137.0f, 137.0f - half},
        {"the view shows more right of it", 142.0f, Roll::RollX + Roll::RollWidth / 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        camera->position = {c.cameraX, -2.0f};
        Turn();
        EXPECT_NEAR(first->Anchor()._x, c.left + stats->anchor._x, 0.05f);
        EXPECT_NEAR(first->Anchor()._y, -2.0f + stats->anchor._y, 0.05f);
        // The anchor is the text's left end, so the line must end before the roll begins or begin
        // after the roll ends.
        const bool clearOfTheRoll = first->Anchor()._x + first->Width() < Roll::RollX - Roll::RollWidth / 2.0f ||
                                    first->Anchor()._x > Roll::RollX + Roll::RollWidth / 2.0f;
        EXPECT_TRUE(clearOfTheRoll);
    }
}

TEST_F(LevelStatsTest, OnceTheCreditsRollTheViewHoldsOnTheRollAndTheLeafDisplayGoes)
{
    Entity* hero = Place("Slime", {130.0f, 0.0f});
    auto* followee = Attach<BehaviorCameraFollowee>(hero, "Player Camera Controller");
    CameraWithStats();
    auto* counter = Attach<BehaviorCollectableCounter>(EntityManager::Get().Find("Camera"), "zzCollectable Counter");
    Turns(5);
    ASSERT_FALSE(stats->Finished());
    EXPECT_FALSE(counter->hidden);
    EXPECT_NEAR(followee->target._x, 130.0f + followee->lookAhead, 1e-3f) << "following the hero";

    using Roll = ParticleSystem::CreditsUpdater;
    struct Case {
        const char* where;
        float heroX;
        float viewX;
    };
    // The rows run in order on one hero, and the first takes it over the credits line. From then
    // on the view stays on the roll while the hero is within heldReach of it, and beyond that
    // moves only by the excess: 2.0 past the reach shifts it by 2.0.
    const Case cases[] = {
        {"just past the credits line", Roll::StartX + 0.5f, Roll::RollX},
        {"within reach right of the roll", Roll::RollX + followee->heldReach - 0.5f, Roll::RollX},
        {"at the far wall", Roll::RollX + followee->heldReach + 2.0f, Roll::RollX + 2.0f},
        {"back beyond reach left", Roll::RollX - followee->heldReach - 1.0f, Roll::RollX - 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        TransformOf(hero).SetTranslation({c.heroX, 0.0f});
        // With two turns the followee gets an update after the finish was noticed, whichever
        // behaviour runs first.
        Turns(2);
        EXPECT_NEAR(followee->target._x, c.viewX, 1e-3f);
    }
    EXPECT_TRUE(counter->hidden);
    EXPECT_EQ(counter->backdrop->_translation._x, BehaviorCollectableCounter::Hidden + counter->backdropOffset._x);
}

} // namespace
} // namespace Tovel
