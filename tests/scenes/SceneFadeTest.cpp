#include "scenes/SceneFade.h"

#include <gtest/gtest.h>

#include <vector>

namespace Tovel {
namespace {

constexpr float Turn = 1.0f / 60.0f;

// Updates until the fade allows the change; the opacities seen on the way.
std::vector<float> CoverUntilReady(SceneFade& fade, float dt, int limit = 100)
{
    std::vector<float> seen;
    while (static_cast<int>(seen.size()) < limit) {
        const bool ready = fade.ReadyToChange(dt);
        seen.push_back(fade.Opacity());
        if (ready)
            break;
    }
    return seen;
}

TEST(SceneFade, WithoutAFadeEveryChangeHappensAtOnce)
{
    SceneFade fade;
    EXPECT_TRUE(fade.ReadyToChange(Turn));
    fade.Changed();
    EXPECT_EQ(fade.Opacity(), 0.0f);
}

TEST(SceneFade, TheChangeWaitsUntilTheCoveredFrameIsOnScreen)
{
    SceneFade fade(4 * Turn, 8 * Turn);
    const std::vector<float> seen = CoverUntilReady(fade, Turn);
    // Four turns to cover, then the covered frame is drawn and presented.
    ASSERT_EQ(seen.size(), 3u + SceneFade::CoveredUpdatesBeforeChange);
    EXPECT_NEAR(seen[0], 0.25f, 1e-5f);
    EXPECT_NEAR(seen[2], 0.75f, 1e-5f);
    for (size_t i = 3; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], 1.0f) << "update " << i;
}

TEST(SceneFade, UncoversAfterTheChangeWithoutJumpingOverTheLoad)
{
    SceneFade fade(Turn, 4 * SceneFade::LongestStep);
    CoverUntilReady(fade, Turn);
    fade.Changed();
    EXPECT_EQ(fade.Opacity(), 1.0f); // the load's frame stays black
    fade.Advance(0.4f);              // the turn that loaded was long
    EXPECT_NEAR(fade.Opacity(), 0.75f, 1e-5f);
    for (int turn = 0; turn < 3; ++turn)
        fade.Advance(SceneFade::LongestStep);
    EXPECT_EQ(fade.Opacity(), 0.0f);
    fade.Advance(Turn);
    EXPECT_EQ(fade.Opacity(), 0.0f); // stays uncovered
}

TEST(SceneFade, AChangeWhileUncoveringCoversFromWhereItIs)
{
    SceneFade fade(4 * Turn, 4 * Turn);
    CoverUntilReady(fade, Turn);
    fade.Changed();
    fade.Advance(Turn);
    fade.Advance(Turn); // half uncovered
    const std::vector<float> seen = CoverUntilReady(fade, Turn);
    EXPECT_NEAR(seen.front(), 0.75f, 1e-5f);
    EXPECT_EQ(seen.size(), 1u + SceneFade::CoveredUpdatesBeforeChange);
}

TEST(SceneFade, ACancelledChangeUncoversAgain)
{
    SceneFade fade(Turn, 4 * Turn);
    EXPECT_FALSE(fade.ReadyToChange(Turn)); // covered, its frame not yet shown
    fade.Advance(Turn);                     // the request went back to the current scene
    EXPECT_NEAR(fade.Opacity(), 0.75f, 1e-5f);
    // Covered updates counted before the cancel do not shorten the next wait.
    EXPECT_EQ(CoverUntilReady(fade, Turn).size(), static_cast<size_t>(SceneFade::CoveredUpdatesBeforeChange));
}

} // namespace
} // namespace Tovel
