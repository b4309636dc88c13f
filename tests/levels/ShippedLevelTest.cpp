/*
 * Loads the two real maps of the game and checks that they are complete enough to play: no message
 * while loading, enough tiles and colliders, and the hero, collectables and narration zones in
 * place. Each test builds the maps through the fixture's factory, which fills the shared
 * EntityManager and Progress that the checks then read.
 */
#include "levels/LevelFixture.h"

#include "behaviors/Collectable.h"
#include "behaviors/PlayerController.h"

namespace Tovel::Testing {
namespace {

constexpr const char* Foreground = "Assets/Data/JSON/LevelFiles/engine_puzzles_M3-PAX.json";
constexpr const char* Background = "Assets/Data/JSON/LevelFiles/engine_puzzles_M3_dirt-PAX.json";

// The game's own two maps, read from the asset folders as the level scene does.
class ShippedLevelTest : public LevelScene {
protected:
    void SetUp() override
    {
        LevelScene::SetUp();
        // Comes after the base SetUp, so that this folder setting is the one in force when
        // LoadShipped hands the factory to a map.
        Factory().SetDataFolder("");
    }
    const tld::Map& LoadShipped(const char* path, float depth)
    {
        // The maps are held by pointer, so a reference returned earlier stays valid when the
        // vector grows.
        maps.push_back(std::make_unique<tld::Map>(path, depth, Factory()));
        return *maps.back();
    }
    static size_t LeavesPlaced()
    {
        size_t count = 0;
        // Counts over all live entities, whichever map placed them; each comparison adds 0 or 1.
        for (const auto& [name, entity] : EntityManager::Get().Live())
            count += entity->Get<Collectable>(BehaviorType) != nullptr;
        return count;
    }
};

TEST_F(ShippedLevelTest, BothMapsLoadWithoutASingleProblem)
{
    testing::internal::CaptureStdout();
    const tld::Map& front = LoadShipped(Foreground, 13.0f);
    const tld::Map& back = LoadShipped(Background, 18.0f);
    const std::string trace = testing::internal::GetCapturedStdout();
    // Any output at all during loading counts as a problem, so even a harmless message fails the
    // test.
    EXPECT_EQ(trace, "");
    EXPECT_GT(front.Tiles().size(), 100u);
    EXPECT_GT(back.Tiles().size(), 100u);
    EXPECT_GT(front.ColliderEntities().size(), 50u);
    EXPECT_EQ(Factory().StrayCount(), 0u) << "every tile collider of the level has a name of its own";
}

TEST_F(ShippedLevelTest, PlacesTheHeroTheLeavesAndOneZonePerNarrationLine)
{
    testing::internal::CaptureStdout();
    LoadShipped(Foreground, 13.0f);
    LoadShipped(Background, 18.0f);
    // The output is discarded here, since the test above already judges it.
    testing::internal::GetCapturedStdout();
    Entity* hero = EntityManager::Get().Find("Slime");
    // The hero is dereferenced below, so a missing one must end the test.
    ASSERT_NE(hero, nullptr);
    EXPECT_NE(hero->Get<PlayerController>(BehaviorType, "Player Controller"), nullptr);
    EXPECT_LT(hero->Get<Transform>(TransformType)->_translation._x, -170.0f) << "the hero starts at the far left";
    EXPECT_GE(LeavesPlaced(), 110u) << "100 complete the level";
    // An exact match: a narration line without a zone fails, and so does a surplus zone.
    EXPECT_EQ(Progress.narrationZones.size(), static_cast<size_t>(BehaviorNarration::LineCount));
    EXPECT_FALSE(Progress.checkpoints.empty());
    EXPECT_FALSE(Progress.movingPlatforms.empty());
}

} // namespace
} // namespace Tovel::Testing
