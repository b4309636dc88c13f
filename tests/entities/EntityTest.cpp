/*
 * Checks how entities hold and find their components, and how the entity manager files, clones and
 * destroys entities. Components and entities are handed over as raw pointers, and the Tag
 * component counts destructions, so the tests can tell who owns what and when it is freed. The
 * manager acts on events sent through the Director: an update destroys marked entities, a scene
 * unload clears live ones, and termination empties it and ends its listening. Live entities and
 * archetypes are kept apart, but both use up its capacity.
 */
#include "entities/Entity.h"
#include "entities/EntityManager.h"

#include "TestSupport.h"

namespace Tovel {
namespace {

// A component with nothing but its name and type; counts its destructions.
struct Tag : Component {
    Tag(std::string name, int32_t type, int* destroyed = nullptr)
        : Component(std::move(name), type), destroyed_(destroyed)
    {
    }
    ~Tag() override
    {
        if (destroyed_)
            ++*destroyed_;
    }
    // The changed name lets a test tell a clone from its source. The counter is passed on, so
    // destroying a clone is counted as well.
    Component* Clone() const override { return new Tag(_name + " copy", _type, destroyed_); }
    int* destroyed_;
};

TEST(EntityComponents, LookupRules)
{
    Entity entity("e");
    auto* firstTransform = new Tag("T1", TransformType);
    entity.AddComponent(firstTransform);
    entity.AddComponent(new Tag("T2", TransformType));
    auto* bigBox = new Tag("Big Box", ColliderType);
    auto* box = new Tag("Box", ColliderType);
    auto* defaultBox = new Tag("Default Box Collider", ColliderType);
    entity.AddComponent(bigBox);
    entity.AddComponent(box);
    entity.AddComponent(defaultBox);
    auto* odd = new Tag("odd", 42);
    entity.AddComponent(odd);

    // An exact name wins over a substring, whatever the order of adding: "Big Box" contains "Box"
    // and was added first, yet "Box" finds the component of exactly that name. Without an exact
    // match the substring decides, as with "Default".
    struct Case {
        int32_t type;
        const char* name;
        Component* expected;
    } cases[] = {
        {TransformType, "", firstTransform}, // empty name: the first added
        {ColliderType, "Box", box},          // exact match beats the earlier substring match
        {ColliderType, "Default", defaultBox},
        {ColliderType, "Big", bigBox},
        {ColliderType, "box", nullptr}, // case-sensitive
        {RigidBodyType, "", nullptr},
        {RigidBodyType, "Box", nullptr}, // other types are not searched
        {42, "", odd},                   // unknown type ids are stored as given
    };
    for (const Case& c : cases) {
        EXPECT_EQ(entity.GetComponent(c.type, c.name), c.expected) << c.type << " " << c.name;
        // HasComponent has to agree with GetComponent in each case, including the ones that find
        // nothing.
        EXPECT_EQ(entity.HasComponent(c.type, c.name), c.expected != nullptr);
    }
    EXPECT_EQ(box->GetOwner(), &entity);
}

TEST(EntityComponents, OnlyBoxNamedDefaultFoundBySubstring)
{
    Entity entity("e");
    auto* only = new Tag("Default Box Collider", ColliderType);
    entity.AddComponent(only);
    EXPECT_EQ(entity.GetComponent(ColliderType, "Box"), only);
}

TEST(EntityComponents, DestroyComponentsDestroysEachOnce)
{
    int destroyed = 0;
    Entity entity("e");
    // The types alternate between collider and transform, so the count of 4 covers components of
    // both kinds.
    for (int i = 0; i < 4; ++i)
        entity.AddComponent(new Tag("c", i % 2 ? TransformType : ColliderType, &destroyed));
    entity.DestroyComponents();
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(entity.ComponentCount(), 0u);
}

class EntityManagerTest : public Testing::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        manager = std::make_unique<EntityManager>();
    }
    void TearDown() override
    {
        // The manager listens on the Director, so it has to go before the base class tears its
        // part down.
        manager.reset();
        DirectorTest::TearDown();
    }
    // Outlives the manager: entities left at the end are destroyed in TearDown.
    int destroyed = 0;
    std::unique_ptr<EntityManager> manager;
};

TEST_F(EntityManagerTest, DuplicateNamesKeepTheFirstAndStillCount)
{
    Entity* first = manager->CreateEntity("rock", false);
    // The name is taken, so the manager does not file this entity and the test keeps ownership.
    // Count still rises to 2, while the live map holds one entry: Count is not the size of that
    // map.
    auto second = std::make_unique<Entity>("rock");
    manager->Register(second.get(), false);
    EXPECT_EQ(manager->Find("rock"), first);
    EXPECT_EQ(manager->Count(), 2);
    EXPECT_EQ(manager->Live().size(), 1u);
}

TEST_F(EntityManagerTest, CapacityRefusesFurtherRegistrations)
{
    // Even numbers become archetypes and odd ones live entities, so the limit of 32768 is reached
    // by both kinds together.
    for (int i = 0; i < manager->Capacity(); ++i)
        manager->CreateEntity("e" + std::to_string(i), i % 2 == 0);
    EXPECT_EQ(manager->Count(), 32768);
    testing::internal::CaptureStdout();
    // A refused entity is still created and returned. As the manager has not filed it, the caller
    // must free it, hence the unique_ptr.
    std::unique_ptr<Entity> refused(manager->CreateEntity("late", false));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Entity manager full (32768 entities): \"late\" is not filed"), std::string::npos) << said;
    EXPECT_EQ(manager->Find("late"), nullptr);
    EXPECT_EQ(manager->Count(), 32768);
    EXPECT_EQ(refused->_name, "late");
}

TEST_F(EntityManagerTest, UpdateDestroysEveryMarkedEntityInOnePass)
{
    for (const char* name : {"a", "b", "c", "d"}) {
        Entity* entity = manager->CreateEntity(name, false);
        entity->AddComponent(new Tag("t", TransformType, &destroyed));
    }
    // Neighbours are the hard case when entries are erased during a walk over the map: a walk that
    // stepped past the entry following an erased one would miss "c".
    manager->Find("b")->destroyMark = true;
    manager->Find("c")->destroyMark = true; // neighbours in name order
    Director::Get().Send(onEngineUpdate, PackFrameTime(0.0f));
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(manager->Find("b"), nullptr);
    EXPECT_EQ(manager->Find("c"), nullptr);
    EXPECT_NE(manager->Find("d"), nullptr);
    EXPECT_EQ(manager->Count(), 2);
    manager.reset(); // the rest go with the manager, while `destroyed` still exists
    EXPECT_EQ(destroyed, 4);
}

TEST_F(EntityManagerTest, UnloadKeepsMarkedAndOverfullEntities)
{
    manager->CreateEntity("plain", false);
    manager->CreateEntity("marked", false)->destroyMark = true;
    Entity* full = manager->CreateEntity("full", false);
    // Twenty components put this entity over the limit, so neither the unload nor the update that
    // follows takes it.
    for (int i = 0; i < 20; ++i)
        full->AddComponent(new Tag("t", TransformType));
    manager->CreateEntity("template", true);

    // Only "plain" goes. A marked entity is left for the next update, and the archetype stays
    // available for the next scene.
    Director::Get().Send(onSceneUnload);
    EXPECT_EQ(manager->Find("plain"), nullptr);
    EXPECT_NE(manager->Find("marked"), nullptr);
    EXPECT_NE(manager->Find("full"), nullptr);
    EXPECT_EQ(manager->Archetypes().size(), 1u);

    // Sent without a frame time, so the manager's update must also work with null data.
    Director::Get().Send(onEngineUpdate);
    EXPECT_EQ(manager->Find("marked"), nullptr); // the next update takes it
    EXPECT_NE(manager->Find("full"), nullptr);
}

TEST_F(EntityManagerTest, InstantiateClonesArchetypesOnly)
{
    Entity* archetype = manager->CreateEntity("Mushroom", true);
    archetype->AddComponent(new Tag("Default Box Collider", ColliderType));
    archetype->AddComponent(new Tag("trafo", TransformType));
    manager->CreateEntity("LiveOnly", false);

    // Only archetypes can be cloned, and the name must match in case; otherwise the result is
    // null.
    EXPECT_EQ(manager->Instantiate("LiveOnly"), nullptr);
    EXPECT_EQ(manager->Instantiate("mushroom"), nullptr);
    // The clone belongs to the caller and is not filed, so the unique_ptr frees it. Count stays at
    // 2, for the archetype and "LiveOnly".
    std::unique_ptr<Entity> copy(manager->Instantiate("Mushroom"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->_name, "Mushroom");
    EXPECT_FALSE(copy->archetype);
    ASSERT_EQ(copy->ComponentCount(), 2u);
    EXPECT_EQ(copy->GetComponent(TransformType)->GetName(), "trafo copy");
    // A cloned component must point to the new entity. Keeping the archetype as its owner would
    // make it act on the wrong entity.
    EXPECT_EQ(copy->GetComponent(TransformType)->GetOwner(), copy.get());
    EXPECT_EQ(manager->Find("Mushroom"), nullptr); // Find never returns archetypes
    EXPECT_EQ(manager->Count(), 2);                // the copy is not registered
}

TEST_F(EntityManagerTest, DestroyEntityAndShutdown)
{
    manager->CreateEntity("live", false)->AddComponent(new Tag("t", TransformType, &destroyed));
    manager->CreateEntity("arch", true)->AddComponent(new Tag("t", TransformType, &destroyed));
    // An unknown name is ignored, and an archetype's name counts as unknown here.
    manager->DestroyEntity("missing");
    manager->DestroyEntity("arch"); // only live entities are destroyed by name
    EXPECT_EQ(destroyed, 0);
    manager->DestroyEntity("live");
    EXPECT_EQ(destroyed, 1);

    // Termination frees the remaining archetype, bringing the count from 1 to 2, and takes the
    // manager off the Director, so later events cannot reach it.
    Director::Get().Send(onEngineTerminate);
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(manager->Archetypes().empty());
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_TRUE(Director::Get().ListenersOf(onSceneUnload).empty());
    EXPECT_TRUE(Director::Get().ListenersOf(onEngineUpdate).empty());
}

} // namespace
} // namespace Tovel
