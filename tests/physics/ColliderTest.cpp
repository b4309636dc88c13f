/*
 * Checks the box and circle colliders on their own: how size and offset become bounds, what a
 * clone keeps, how a collider follows its entity's transform, and how the types are described by
 * MetaManager. Boxes store their edges and recompute them when resized, while a circle works out
 * its centre when asked, and several tests depend on that difference. Colliders come from a
 * PhysicsWorld, whose collision manager lists them until they are destroyed.
 */
#include "entities/MetaManager.h"
#include "physics/PhysicsWorld.h"

#include <cstring>

namespace Tovel {
namespace {

using Testing::PhysicsWorld;

class Colliders : public Testing::DirectorTest {
protected:
    PhysicsWorld world;
};

TEST_F(Colliders, BoxBoundsIncludeTheOffset)
{
    // The edges are relative to the entity and already contain the offset: top = 0.5 + 1/2 = 1 and
    // bottom = 0.5 - 1/2 = 0.
    BoxCol box(2.0f, 1.0f, ColliderCategory::Object, "box", {0.0f, 0.5f}, false);
    EXPECT_FLOAT_EQ(box._right, 1.0f);
    EXPECT_FLOAT_EQ(box._left, -1.0f);
    EXPECT_FLOAT_EQ(box._top, 1.0f);
    EXPECT_FLOAT_EQ(box._bottom, 0.0f);
    EXPECT_EQ(box.GetType(), ColliderType);
    EXPECT_EQ(box._colliderType, ShapeKind::Box);
}

TEST_F(Colliders, OnlyResizableBoxesTakeANewSize)
{
    BoxCol fixed(2.0f, 1.0f, ColliderCategory::Object, "fixed", {0.0f, 0.5f}, false);
    // Ignored without an error, since the last constructor argument made this box fixed; size and
    // edges stay as they were.
    fixed.SetSize({4.0f, 4.0f});
    EXPECT_FLOAT_EQ(fixed._width, 2.0f);
    EXPECT_FLOAT_EQ(fixed._height, 1.0f);
    EXPECT_FLOAT_EQ(fixed._top, 1.0f);

    BoxCol resizable(2.0f, 1.0f, ColliderCategory::Object, "resizable", {0.0f, 0.5f}, true);
    // The new edges are laid around the old offset: top = 0.5 + 3/2 = 2 and bottom = 0.5 - 3/2 =
    // -1.
    resizable.SetSize({4.0f, 3.0f});
    EXPECT_FLOAT_EQ(resizable._right, 2.0f);
    EXPECT_FLOAT_EQ(resizable._left, -2.0f);
    EXPECT_FLOAT_EQ(resizable._top, 2.0f);
    EXPECT_FLOAT_EQ(resizable._bottom, -1.0f);
}

TEST_F(Colliders, CloneOfAResizedBoxHasTheNewSizeAndNoBounce)
{
    Entity* entity = world.Spawn("mushroom", {1.0f, 2.0f});
    BoxCol* box = world.AddBox(entity, 1.0f, 1.0f, ColliderCategory::Stationary, {0.5f, 0.0f});
    box->_resizable = true;
    box->SetSize({3.0f, 2.0f});
    box->_bounce = 2.0f;
    box->_bounceAngle = 0.7854f;
    // Clone returns a new collider that the caller owns. The bounce values set above are not
    // carried over and start again at 0.
    std::unique_ptr<BoxCol> copy(static_cast<BoxCol*>(box->Clone()));
    EXPECT_FLOAT_EQ(copy->_width, 3.0f);
    EXPECT_FLOAT_EQ(copy->_height, 2.0f);
    EXPECT_EQ(copy->_category, ColliderCategory::Stationary);
    EXPECT_EQ(copy->_offset, (Vector2D{0.5f, 0.0f}));
    EXPECT_TRUE(copy->_resizable);
    EXPECT_EQ(copy->_bounce, 0.0f);
    EXPECT_EQ(copy->_bounceAngle, 0.0f);
    // The copy is registered with the manager of its original, and leaves it when destroyed.
    EXPECT_EQ(world.collisions.Stationary().size(), 2u);
    copy.reset();
    EXPECT_EQ(world.collisions.Stationary().size(), 1u);
}

TEST_F(Colliders, CircleCloneKeepsRadiusCategoryAndOffset)
{
    Entity* entity = world.Spawn("leaf", {});
    CircleCol* circle = world.AddCircle(entity, 0.25f, ColliderCategory::Collectable, {0.0f, 0.1f});
    circle->_bounce = 1.0f;
    std::unique_ptr<CircleCol> copy(static_cast<CircleCol*>(circle->Clone()));
    EXPECT_FLOAT_EQ(copy->_radius, 0.25f);
    EXPECT_EQ(copy->_category, ColliderCategory::Collectable);
    EXPECT_EQ(copy->_offset, (Vector2D{0.0f, 0.1f}));
    EXPECT_EQ(copy->_bounce, 0.0f);
    // The original and its copy both count, as collectables are listed among the triggers.
    EXPECT_EQ(world.collisions.Triggers().size(), 2u);
}

TEST_F(Colliders, OffsetChangesMoveCirclesAtOnceButBoxesOnlyOnResize)
{
    Entity* entity = world.Spawn("thing", {1.0f, 1.0f});
    CircleCol* circle = world.AddCircle(entity, 0.5f, ColliderCategory::Object);
    BoxCol* box = world.AddBox(entity, 1.0f, 1.0f, ColliderCategory::Object);
    box->_resizable = true;
    circle->_offset = {1.0f, 0.0f};
    box->_offset = {1.0f, 0.0f};
    // Computed from the current offset: (1, 1) + (1, 0) = (2, 1). The box still shows its old left
    // edge of -0.5 until it is resized.
    EXPECT_EQ(circle->Centre(), (Vector2D{2.0f, 1.0f}));
    EXPECT_FLOAT_EQ(box->_left, -0.5f);
    // The size is unchanged, but the call still recomputes the edges from the new offset: 1 - 0.5
    // = 0.5.
    box->SetSize({1.0f, 1.0f});
    EXPECT_FLOAT_EQ(box->_left, 0.5f);
}

TEST_F(Colliders, LinkFollowsTheOwnersTranslation)
{
    Entity* entity = world.Spawn("thing", {1.0f, 1.0f});
    CircleCol* circle = world.AddCircle(entity, 0.5f, ColliderCategory::Object);
    Testing::PhysicsWorld::Place(entity)->SetTranslation({3.0f, -1.0f});
    EXPECT_EQ(circle->Centre(), (Vector2D{3.0f, -1.0f}));

    // Without a transform there is nothing to link to, and the shape is never tested.
    Entity bare("bare");
    CircleCol* loose = world.collisions.CreateCircle(0.5f, ColliderCategory::Object, false, {}, "loose");
    bare.AddComponent(loose);
    EXPECT_EQ(loose->_parentPos, nullptr);
    // Placed at the origin with the same radius, so a missing link that was read as position (0,
    // 0) would count as an overlap. The result must be false because there is no link.
    Entity* other = world.Spawn("other", {});
    world.AddCircle(other, 0.5f, ColliderCategory::Player);
    EXPECT_FALSE(CollisionManager::Collides(loose, other->Get<Collider>(ColliderType)));
}

TEST_F(Colliders, TypeDescriptionsComeBetweenVector2DAndRigidBody)
{
    MetaManager meta;
    meta.Init(nullptr);
    std::vector<std::string> order;
    for (const TypeRecord& type : meta.Types())
        order.push_back(type.name);
    // Gives a type's place in the list, or the length of the list if the name is missing.
    auto at = [&](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
    EXPECT_EQ(at("CircleCol"), at("Vector2D") + 1);
    EXPECT_EQ(at("BoxCol"), at("Vector2D") + 2);
    EXPECT_EQ(at("RigidBody"), at("Vector2D") + 3);

    auto names = [](const TypeRecord* type) {
        std::vector<std::string> result;
        for (const MemberRecord& member : type->members)
            result.push_back(member.name);
        return result;
    };
    const TypeRecord* box = meta.FindType("BoxCol");
    ASSERT_NE(box, nullptr);
    // The order matters as well as the names, because the checks below pick members by index: 2 is
    // _category, 4 is _offset and 7 is _width.
    EXPECT_EQ(names(box), (std::vector<std::string>{"_name", "_type", "_category", "_colliderType", "_offset",
                                                    "_parentPos", "_height", "_width"}));
    EXPECT_EQ(box->size, static_cast<int>(sizeof(BoxCol)));
    EXPECT_EQ(
        names(meta.FindType("CircleCol")),
        (std::vector<std::string>{"_name", "_type", "_category", "_colliderType", "_offset", "_parentPos", "_radius"}));
    // The recorded offsets address the members of a live box.
    BoxCol probe(2.0f, 3.0f, ColliderCategory::Stationary, "probe", {}, false);
    float width = 0.0f;
    // Copies the bytes at the recorded offset instead of reading through a cast pointer, which
    // keeps the access well defined. Width 2 and height 3 differ, so a mix-up of the two would
    // show.
    std::memcpy(&width, reinterpret_cast<const char*>(&probe) + box->members[7].offset, sizeof width);
    EXPECT_EQ(width, 2.0f);
    int category = 0;
    std::memcpy(&category, reinterpret_cast<const char*>(&probe) + box->members[2].offset, sizeof category);
    // 4 is the numeric value of ColliderCategory::Stationary, which the probe was built with.
    EXPECT_EQ(category, 4);
    EXPECT_EQ(box->members[4].type.at(0).name, "Vector2D");
}

} // namespace
} // namespace Tovel
