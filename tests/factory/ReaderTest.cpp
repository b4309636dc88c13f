/*
 * Runs the level readers on data files and checks what comes back: the entity's name, place, scale
 * and components, and its entries in the engine's systems. A test hands Factory() and a file name
 * to a reader, then follows the result through the entity and through shared state such as
 * ReaderCounters(), Progress and BehaviorSystem. Name counters and particle effects may already
 * stand above zero, so expectations are worked out from a value read next to the call instead of a
 * fixed number. The closing tests cover input that gives no entity and the lookup that picks a
 * reader.
 */
#include "levels/LevelFixture.h"

#include "audio/StudioSystem.h"
#include "behaviors/BehaviorMovementAI.h"
#include "behaviors/BehaviorNarration.h"
#include "behaviors/BehaviorObject.h"
#include "behaviors/Collectable.h"
#include "factory/LevelReaders.h"
#include "factory/WidgetReaders.h"
#include "graphics/Sprite.h"
#include "menus/BehaviorBanner.h"
#include "menus/BehaviorButton.h"
#include "menus/BehaviorIcon.h"

#include <gmock/gmock.h>

namespace Tovel::Testing {
namespace {

using ::testing::HasSubstr;

class ReaderTest : public LevelScene {
protected:
    // At and ScaleOf dereference the transform without a check, so a test has to assert that the
    // entity exists before it calls them.
    static Vector2D At(const Entity* entity) { return entity->Get<Transform>(TransformType)->_translation; }
    static Vector2D ScaleOf(const Entity* entity) { return entity->Get<Transform>(TransformType)->_scale; }
    // Gives the name of the animation on track 0. A missing drawable, an empty track or an entry
    // without an animation all give "", so a comparison with a real name fails as an ordinary
    // expectation instead of crashing the run.
    static std::string AnimationOf(Entity* entity)
    {
        auto* drawable = entity->Get<SkeletonDrawable>(DrawableType, "SkeletonDrawable");
        const Skeletal::TrackEntry* current = drawable ? drawable->GetState()->GetCurrent(0) : nullptr;
        return current && current->animation ? current->animation->name : "";
    }
    static bool IsActive(const std::string& behaviorName) { return BehaviorSystem::Get().IsActive(behaviorName); }
};

TEST_F(ReaderTest, MovingPlatformsCountTheirNamesAndSetTheirBehaviour)
{
    // Read before the first call, because a platform is named with the counter's value from before
    // its own increment: with 4 here, the two are P4 and P5.
    const unsigned first = ReaderCounters().movingPlatforms;
    Entity* a = ReadMovingPlatform(Factory(), "Moving_Platform_LR.json");
    Entity* b = ReadMovingPlatform(Factory(), "Moving_Platform_LR.json");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->_name, "P" + std::to_string(first));
    EXPECT_EQ(b->_name, "P" + std::to_string(first + 1));
    EXPECT_EQ(EntityManager::Get().Find(b->_name), b);
    EXPECT_EQ(At(a), (Vector2D{3.0f, 4.0f}));
    EXPECT_EQ(ScaleOf(a), (Vector2D{2.0f, 0.5f}));
    auto* motion = a->Get<BehaviorMovementAI>(BehaviorType);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->start, (Vector2D{3.0f, 4.0f}));
    EXPECT_EQ(motion->range, (Vector2D{1.5f, 0.0f}));
    EXPECT_EQ(motion->velocity, (Vector2D{0.2f, 0.0f}));
    EXPECT_FLOAT_EQ(motion->pauseTime, 500.0f);
    // Compares the whole list, so it checks the reading order too and needs the list to be empty
    // when the test starts.
    EXPECT_EQ(Progress.movingPlatforms, (std::vector<std::string>{a->_name, b->_name}));
}

TEST_F(ReaderTest, GoopStartsItsEffectsAndTakesItsPlaceAndSize)
{
    // Other components may already be registered, so the test measures growth: one goop adds two.
    const size_t effects = ParticleSystem::Get().Components().size();
    Entity* goop = ReadGoop(Factory(), "Goop.json");
    ASSERT_NE(goop, nullptr);
    // Here the counter is read after the call, hence the minus one: a counter that went from 2 to
    // 3 gives Goop2.
    EXPECT_EQ(goop->_name, "Goop" + std::to_string(ReaderCounters().goop - 1));
    EXPECT_EQ(At(goop), (Vector2D{-2.0f, -3.0f}));
    EXPECT_EQ(ScaleOf(goop), (Vector2D{4.0f, 1.0f}));
    EXPECT_EQ(ParticleSystem::Get().Components().size(), effects + 2);
    EXPECT_TRUE(goop->HasComponent(BehaviorType));
}

TEST_F(ReaderTest, MushroomIdleShowsItsThrowingAngle)
{
    struct Case {
        const char* file;
        float angle;
        const char* idle;
    };
    // One sample straight up, one above 90 degrees and one below, since the idle animation is
    // picked by the throwing angle. The order matters: the check after the loop finds the first
    // entry by counting back from the last.
    const Case cases[] = {
        {"Mushroom_Up.json", 90.0f, "idle_shroom"},
        {"Mushroom_Left.json", 120.0f, "idle_weird_shroom_left"},
        {"Mushroom_Leaning.json", 45.0f, "idle_weird_shroom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Entity* mushroom = ReadMushroom(Factory(), c.file);
        ASSERT_NE(mushroom, nullptr);
        // Mushrooms are numbered after the increment, unlike goop and platforms, so the current
        // counter is the name without a minus one.
        EXPECT_EQ(mushroom->_name, "M_" + std::to_string(ReaderCounters().mushrooms));
        EXPECT_EQ(AnimationOf(mushroom), c.idle);
        const auto* collider = mushroom->Get<Collider>(ColliderType);
        // The file gives degrees and the collider holds radians: 90 becomes 1.570795. The short
        // 3.14159f has to match the reader's own constant, because EXPECT_FLOAT_EQ allows just 4
        // units in the last place and a fuller pi would differ by about 11.
        EXPECT_FLOAT_EQ(collider->_bounceAngle, c.angle * 3.14159f / 180.0f);
    }
    // Three mushrooms were read, so with the counter at 3 they are M_1, M_2 and M_3, and 3 - 2
    // leads back to M_1, the one from Mushroom_Up.json.
    Entity* up = EntityManager::Get().Find("M_" + std::to_string(ReaderCounters().mushrooms - 2));
    ASSERT_NE(up, nullptr);
    EXPECT_FLOAT_EQ(up->Get<Collider>(ColliderType)->_bounce, 1.2f);
    EXPECT_EQ(At(up), (Vector2D{1.0f, -1.0f}));
}

TEST_F(ReaderTest, WallIsNamedAsWrittenAndScaledToItsHeight)
{
    Entity* wall = ReadWall(Factory(), "Wall.json");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->_name, "Wall_A");
    EXPECT_EQ(At(wall), (Vector2D{1.0f, 2.0f}));
    EXPECT_EQ(ScaleOf(wall), (Vector2D{0.5f, 3.0f}));
    // Instances are drawn, unlike the archetype.
    auto* sprite = wall->Get<Sprite>(DrawableType);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(GraphicsSystem::Get().Drawables().contains(sprite));
}

TEST_F(ReaderTest, KeysOfTheWrongTypeTakeTheirDefaultsWithOneLineEach)
{
    // Trace lines go to standard output. The capture spans just the reader call, so the line count
    // below includes nothing else.
    testing::internal::CaptureStdout();
    Entity* wall = ReadWall(Factory(), "Wall_WrongTypes.json");
    const std::string trace = testing::internal::GetCapturedStdout();
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->_name, "");
    // A bad key costs that key alone: _x falls back to 0 while _y keeps its 2. The same holds for
    // the scale, where the height becomes 0 and the width stays 0.5.
    EXPECT_EQ(At(wall), (Vector2D{0.0f, 2.0f}));
    EXPECT_EQ(ScaleOf(wall), (Vector2D{0.5f, 0.0f}));
    EXPECT_THAT(trace, HasSubstr("Wall_WrongTypes.json: \"_name\" is not a string; treated as missing"));
    EXPECT_THAT(trace, HasSubstr("\"_x\" is not a number"));
    EXPECT_THAT(trace, HasSubstr("\"_height\" is not a number"));
    // Three wrong keys must give exactly three newlines, which also rules out repeated or
    // additional messages.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 3) << trace;
}

TEST_F(ReaderTest, CollectablesGlowCollideAndShareOneRegistryEntry)
{
    const size_t effects = ParticleSystem::Get().Components().size();
    Entity* leaf = ReadCollectable(Factory(), "Collectable.json");
    Entity* unnamed = ReadCollectable(Factory(), "Collectable_Unnamed.json");
    ASSERT_TRUE(leaf && unnamed);
    // Taken after both reads, so the leaf has count - 2 and the unnamed one count - 1. Starting
    // from 5, the count is 7 and the names are "Leaf5" and a bare "6".
    const unsigned count = ReaderCounters().collectables;
    EXPECT_EQ(leaf->_name, "Leaf" + std::to_string(count - 2));
    EXPECT_EQ(unnamed->_name, std::to_string(count - 1));
    EXPECT_EQ(At(leaf), (Vector2D{0.5f, 1.5f}));
    // The growth is the total for both collectables.
    EXPECT_EQ(ParticleSystem::Get().Components().size(), effects + 8);
    auto* circle = leaf->Get<CircleCol>(ColliderType, "Default Circle Collider");
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->_category, ColliderCategory::Collectable);
    EXPECT_FLOAT_EQ(circle->_radius, 0.25f);
    // Both collectables register under the same name, and the entry points to the behaviour of the
    // one read last.
    EXPECT_EQ(BehaviorSystem::Get().Entries().at("Collectable Behavior").behavior,
              unnamed->Get<Collectable>(BehaviorType));
}

TEST_F(ReaderTest, EveryRockIsSteppedUnderItsOwnName)
{
    Entity* first = ReadRock(Factory(), "Rock.json");
    Entity* second = ReadRock(Factory(), "Rock.json");
    ASSERT_TRUE(first && second);
    // Both rocks come from the same file, so the difference in name has to come from the reader.
    EXPECT_NE(first->_name, second->_name);
    EXPECT_EQ(At(first), (Vector2D{1.0f, 2.0f}));
    for (Entity* rock : {first, second}) {
        SCOPED_TRACE(rock->_name);
        auto* behaviour = rock->Get<BehaviorObject>(BehaviorType);
        ASSERT_NE(behaviour, nullptr);
        // The registry key is built from the entity's name. With a shared key, as collectables
        // have, one rock would replace the other and the IsActive check could not tell them apart.
        EXPECT_EQ(behaviour->GetName(), BehaviorObject::RegistryName(rock->_name));
        EXPECT_TRUE(IsActive(behaviour->GetName()));
        EXPECT_TRUE(rock->Get<RigidBody>(RigidBodyType)->_active) << "instances move, the archetype does not";
    }
}

TEST_F(ReaderTest, HeroTakesItsFileAndKeepsTheControllersDefaults)
{
    Entity* hero = ReadHero(Factory(), "Slime.json");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->_name, "Slime");
    EXPECT_FLOAT_EQ(hero->Get<RigidBody>(RigidBodyType)->_invMass, 0.4f);
    EXPECT_EQ(ScaleOf(hero), (Vector2D{0.6f, 0.5f})) << "the missing _y keeps the archetype's";
    EXPECT_EQ(At(hero), (Vector2D{-5.0f, 2.0f}));
    // Holds only if RespawnPoint is still unset when the test begins; a point set earlier would
    // win, as the next test shows.
    EXPECT_EQ(RespawnPoint, (Vector2D{-5.0f, 2.0f})) << "an unset respawn point takes the hero's place";
    auto* controller = hero->Get<PlayerController>(BehaviorType, "Player Controller");
    ASSERT_NE(controller, nullptr);
    EXPECT_FLOAT_EQ(controller->walk_speed, 0.275f);
    EXPECT_FLOAT_EQ(controller->jump_height, 0.7f);
    EXPECT_FLOAT_EQ(controller->jump_accel, 1.5f);
    EXPECT_TRUE(IsActive("Player Controller"));
    EXPECT_TRUE(hero->HasComponent(BehaviorType, "Player Camera Controller"));
    EXPECT_EQ(AnimationOf(hero), "idle1");
    // The collision system must hold this hero's own collider, so the pointers are compared.
    EXPECT_EQ(CollisionManager::Get().PlayerCollider(), hero->Get<Collider>(ColliderType));
}

TEST_F(ReaderTest, HeroComesBackAtTheRespawnPoint)
{
    // Has to be set before the read, because the reader consults it when it places the hero. The
    // same file gives (-5, 2) when no point is set.
    RespawnPoint = {10.0f, 1.0f};
    Entity* hero = ReadHero(Factory(), "Slime.json");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(At(hero), (Vector2D{10.0f, 1.0f}));
    EXPECT_EQ(RespawnPoint, (Vector2D{10.0f, 1.0f}));
}

TEST_F(ReaderTest, CheckpointsAndNarrationZonesCountUpAndJoinTheirLists)
{
    // Set before the reads so that the 3 can be seen arriving in Progress.checkpointProgress and
    // in the narration's line index.
    RespawnNarration = 3;
    const int checkpoints = Progress.checkpointCount;
    const int zones = Progress.narrationCount;
    // Both readers must return an entity for this file name, whereas ReadWall gives null for a
    // file it cannot read.
    Entity* checkpoint = ReadCheckpoint(Factory(), "never opened.json");
    Entity* zone = ReadNarration(Factory(), "never opened.json");
    ASSERT_TRUE(checkpoint && zone);
    // The number in the name is the count from before the call, so the first of a fresh run ends
    // in 0.
    EXPECT_EQ(checkpoint->_name, "Checkpoint" + std::to_string(checkpoints));
    EXPECT_EQ(zone->_name, "Narration" + std::to_string(zones));
    EXPECT_EQ(Progress.checkpointCount, checkpoints + 1);
    EXPECT_EQ(Progress.narrationCount, zones + 1);
    EXPECT_EQ(Progress.checkpoints, std::vector<std::string>{checkpoint->_name});
    EXPECT_EQ(Progress.narrationZones, std::vector<std::string>{zone->_name});
    EXPECT_EQ(Progress.checkpointProgress, 3);
    EXPECT_EQ(BehaviorNarration::LineIndex(), 3);
    // This is a global that outlives the test, so it goes back to 0 for the tests that follow.
    RespawnNarration = 0;
}

TEST_F(ReaderTest, FilesThatGiveNoEntity)
{
    struct Case {
        const char* file;
        LevelReader reader;
        const char* trace; // empty: no line
    };
    // Moves from a reader that yields nothing silently, through unreadable, malformed and wrongly
    // shaped files, to a name that climbs out of the data folder and is refused for the name
    // itself.
    const Case cases[] = {
        {"Dryad.json", &ReadDryad, ""},
        {"Missing.json", &ReadWall, "Missing.json: cannot be read, or is empty"},
        {"Broken.json", &ReadWall, "Broken.json: is not valid JSON"},
        {"Not_Object.json", &ReadWall, "Not_Object.json: its root is not a JSON object"},
        {"No_Member.json", &ReadWall, "No_Member.json: has no \"Wall\" member"},
        {"Broken_Member.json", &ReadRock, "Broken_Member.json: \"Rock\" is not an object"},
        {"../grid.json", &ReadWall, "archetype file name \"../grid.json\" leaves the data folder"},
    };
    EntityManager& entities = EntityManager::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const int before = entities.Count();
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.reader(Factory(), c.file), nullptr);
        const std::string trace = testing::internal::GetCapturedStdout();
        // A failed read must not leave a partly built entity behind in the manager.
        EXPECT_EQ(entities.Count(), before);
        // Tests the first character: an empty string starts with the terminator, so that case goes
        // to the else branch and demands no output at all.
        if (*c.trace) {
            EXPECT_THAT(trace, HasSubstr(c.trace));
            EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << trace;
        } else {
            EXPECT_EQ(trace, "");
        }
    }
}

TEST_F(ReaderTest, ReaderTableAndWidgetReaders)
{
    const std::vector<std::string_view> kinds = {"Collectable", "Rock",  "Mushroom",        "Goop",      "Dryad",
                                                 "Wall",        "Slime", "Moving_Platform", "Narration", "Checkpoint"};
    // Vector equality compares the order as well, so moving an entry in the reader table fails
    // here.
    EXPECT_EQ(EntityFactory::ReaderKinds(), kinds);
    EXPECT_EQ(EntityFactory::FindReader("Rock"), &ReadRock);
    EXPECT_EQ(EntityFactory::FindReader("Slime"), &ReadHero);
    // Lookup is by exact, case-sensitive kind: "Rock" is found and "rock" is not.
    EXPECT_EQ(EntityFactory::FindReader("rock"), nullptr);
    EXPECT_EQ(EntityFactory::FindReader("object"), nullptr);
    EXPECT_EQ(EntityFactory::WidgetReaderFor("UI/Play_Button.json"), &ReadButton);
    // The name contains both "Button" and "TextBox", and the button reader has to win. Testing for
    // the text box first would break this case.
    EXPECT_EQ(EntityFactory::WidgetReaderFor("UI/Button_TextBox.json"), &ReadButton);
    EXPECT_EQ(EntityFactory::WidgetReaderFor("UI/Title_TextBox.json"), &ReadTextBox);
    EXPECT_EQ(EntityFactory::WidgetReaderFor("UI/Volume_Slider.json"), &ReadSlider);
    EXPECT_EQ(EntityFactory::WidgetReaderFor("UI/Leaf_Icon.json"), &ReadIcon);
    EXPECT_EQ(EntityFactory::WidgetReaderFor("UI/Background.json"), nullptr);
}

} // namespace
} // namespace Tovel::Testing
