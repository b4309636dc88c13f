// Leaves picked up by the hero: the real collision pass finds the touch.
#include "behaviors/Collectable.h"
#include "gameplay/GameplayFixture.h"

#include <memory>

namespace Tovel {
namespace {

using Testing::EventLog;

// The stage plus an event log that listens for pick-ups and sound requests alone. The log is made
// once the base stage is up and dropped before the base class sends the unload, so nothing sent
// during teardown reaches it.
class CollectableTest : public Testing::GameplayScene {
protected:
    void SetUp() override
    {
        GameplayScene::SetUp();
        log = std::make_unique<EventLog>(std::initializer_list<EventId>{onCollected, onStudioSysPlay});
    }
    void TearDown() override
    {
        log.reset();
        GameplayScene::TearDown();
    }
    // A leaf as its reader builds it: a registered circle of radius 0.25 and
    // the shared "Collectable Behavior" entry.
    Entity* Leaf(const std::string& name, Vector2D at)
    {
        Entity* leaf = Spawn(name, at);
        leaf->AddComponent(CollisionManager::Get().CreateCircle(0.25f, ColliderCategory::Collectable, false, {},
                                                                "Default Circle Collider"));
        auto* behavior = new Collectable("Collectable Behavior");
        // Every leaf files its behaviour under the same name, so with two leaves the entry holds
        // the later one. The cases with two leaves touch the earlier one, which must be picked up
        // although the entry is no longer its own.
        BehaviorSystem::Get()["Collectable Behavior"] = {true, behavior};
        leaf->AddComponent(behavior);
        return leaf;
    }
    // onCollected events, each checked to come with its pick-up sound.
    int PickUps() const
    {
        int collected = 0;
        int sounds = 0;
        for (size_t i = 0; i < log->names.size(); ++i) {
            collected += log->names[i] == "onCollected";
            // The event name is tested first, so the data is read as text only for a sound
            // request.
            sounds += log->names[i] == "onStudioSysPlay" &&
                      std::string(static_cast<const char*>(log->data[i])) == "Player_PickupCollectable";
        }
        EXPECT_EQ(collected, sounds);
        return collected;
    }
    std::unique_ptr<EventLog> log;
};

TEST_F(CollectableTest, TouchedLeafSparklesGoesAndIsCounted)
{
    // Ten tiles of 0.64 reach from -3.0 to 3.4, which puts floor under both leaves.
    Tiles("Floor", -3.0f, 0.0f, 10);
    Slime({0.0f, 0.01f}, false);
    // The hero's circle is centred at (0, 0.26), about 0.20 from this leaf. Two radii of 0.25 make
    // them overlap from the start, while Leaf1 is 2.0 away.
    Leaf("Leaf0", {0.2f, 0.3f});
    Entity* far = Leaf("Leaf1", {2.0f, 0.3f});
    const size_t effects = ParticleSystem::Get().Components().size();

    Turn(); // the collision pass queues the touch
    Turn(); // the leaf takes it and is marked; the entity manager removes it
    EXPECT_EQ(EntityManager::Get().Find("Leaf0"), nullptr);
    EXPECT_EQ(EntityManager::Get().Find("Leaf1"), far);
    EXPECT_EQ(ParticleSystem::Get().Components().size(), effects + 1);
    // One more turn delivers whatever the second one queued before the counts are read.
    Turn();
    EXPECT_EQ(PickUps(), 1);
    EXPECT_EQ(controller->collected, 1u);
    Turns(10);
    EXPECT_EQ(PickUps(), 1);
    EXPECT_EQ(controller->collected, 1u);
}

TEST_F(CollectableTest, OnlyThePlayerPicksALeafUp)
{
    Entity* leaf = Leaf("Leaf0", {0.0f, 0.0f});
    Entity* rock = Spawn("Rock0", {0.0f, 0.0f});
    BoxCol* rockBox = AddBox(rock, {0.5f, 0.5f}, ColliderCategory::Object);
    Entity* hero = Spawn("Slime", {5.0f, 0.0f});
    auto* heroCircle = CollisionManager::Get().CreateCircle(0.25f, ColliderCategory::Player, false, {}, "c");
    hero->AddComponent(heroCircle);
    Entity* other = Leaf("Leaf1", {9.0f, 0.0f});
    auto* leafCircle = leaf->Get<Collider>(ColliderType);

    struct Case {
        const char* name;
        Contact contact;
    };
    const Case cases[] = {
        {"a rock on the leaf", {{}, 0.1f, leaf, rock, {}, leafCircle, rockBox}},
        {"the player on a rock", {{}, 0.1f, rock, hero, {}, rockBox, heroCircle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The event takes a pointer to mutable data, so the const table entry is copied first.
        Contact contact = c.contact;
        Director::Get().Send(PlayerhitStationary, &contact);
        // Delivers anything a handler queued, so that a wrongful pick-up would show in the log.
        Director::Get().Dispatch();
        EXPECT_FALSE(leaf->destroyMark);
        EXPECT_FALSE(other->destroyMark);
        EXPECT_EQ(PickUps(), 0);
    }
    Director::Get().Send(PlayerhitStationary, nullptr);
    Contact touch{{}, 0.1f, hero, leaf, {}, heroCircle, leafCircle};
    Director::Get().Send(PlayerhitStationary, &touch);
    // Send runs the handlers at once, so the mark is there without a turn, and no turn has yet
    // removed the entity.
    EXPECT_TRUE(leaf->destroyMark);
    EXPECT_FALSE(other->destroyMark);
}

TEST_F(CollectableTest, CloneIsAnUnregisteredLeafNamedAfterItsOwner)
{
    Entity* leaf = Leaf("Leaf7", {0.0f, 0.0f});
    // The clone is attached to no entity, so the case owns it.
    std::unique_ptr<Component> copy(leaf->Get<Collectable>(BehaviorType)->Clone());
    ASSERT_NE(dynamic_cast<Collectable*>(copy.get()), nullptr);
    EXPECT_EQ(copy->_name, "Leaf7");
    EXPECT_FALSE(BehaviorSystem::Get().Entries().contains("Leaf7"));
}

} // namespace
} // namespace Tovel
