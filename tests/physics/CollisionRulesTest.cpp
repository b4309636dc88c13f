// Overlap tests and contact geometry of the three shape pairs.
#include "physics/PhysicsWorld.h"

#include <cmath>

namespace Tovel {
namespace {

using Testing::PhysicsWorld;

// One shape of a case: a box (w, h) or a circle (radius in w) at a position.
struct Shape {
    bool box;
    Vector2D at;
    float w;
    float h = 0.0f;
    // None means an entity without a rigid body, which is not the same as 0, a body that cannot be
    // moved.
    std::optional<float> invMass = std::nullopt;
    ColliderCategory category = ColliderCategory::Object;
};

// Sizes are full extents: two boxes of width 1 touch when their centres are 1 apart.
Shape Box(Vector2D at, float w, float h, std::optional<float> invMass = std::nullopt)
{
    return {true, at, w, h, invMass};
}
Shape Circle(Vector2D at, float r, std::optional<float> invMass = std::nullopt)
{
    return {false, at, r, 0.0f, invMass};
}

class ShapePairs : public Testing::DirectorTest {
protected:
    Collider* Make(const Shape& shape, const std::string& name, ColliderCategory category)
    {
        Entity* entity = world.Spawn(name, shape.at, shape.invMass);
        if (shape.box)
            return world.AddBox(entity, shape.w, shape.h, category);
        return world.AddCircle(entity, shape.w, category);
    }
    // The two categories differ on purpose: shapes of one category never collide, so a shared one
    // would make every overlap case false.
    std::pair<Collider*, Collider*> Pair(const Shape& a, const Shape& b)
    {
        return {Make(a, "A", ColliderCategory::Stationary), Make(b, "B", ColliderCategory::Player)};
    }
    PhysicsWorld world;
};

struct OverlapCase {
    const char* name;
    Shape a;
    Shape b;
    bool collides;
};

// Boxes that just touch collide, and so does a circle touching a box, but two circles at exactly
// the sum of their radii, 0.5 + 0.5 = 1, do not. Near a corner the distance to the corner point
// counts: from {0.9, 0.9} to {0.5, 0.5} it is 0.566, beyond the radius of 0.5, while from {0.8,
// 0.8} it is 0.424.
TEST_F(ShapePairs, OverlapRules)
{
    const OverlapCase cases[] = {
        {"boxes with touching edges", Box({0, 0}, 1, 1), Box({1, 0}, 1, 1), true},
        {"boxes touching at top", Box({0, 0}, 1, 1), Box({0.3f, 1}, 1, 1), true},
        {"boxes a hair apart", Box({0, 0}, 1, 1), Box({1.001f, 0}, 1, 1), false},
        {"box inside box", Box({0, 0}, 4, 4), Box({0.5f, 0.5f}, 1, 1), true},
        {"circles at exactly the radius sum", Circle({0, 0}, 0.5f), Circle({1, 0}, 0.5f), false},
        {"circles just overlapping", Circle({0, 0}, 0.5f), Circle({0.99f, 0}, 0.5f), true},
        {"circle touching a box edge", Box({0, 0}, 1, 1), Circle({0, 1}, 0.5f), true},
        {"circle first, touching a box edge", Circle({1, 0}, 0.5f), Box({0, 0}, 1, 1), true},
        {"circle centre inside the box", Box({0, 0}, 2, 2), Circle({0.2f, 0.1f}, 0.01f), true},
        {"circle beyond a box corner", Box({0, 0}, 1, 1), Circle({0.9f, 0.9f}, 0.5f), false},
        {"circle inside a box corner's reach", Box({0, 0}, 1, 1), Circle({0.8f, 0.8f}, 0.5f), true},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Shapes of earlier cases are still in the world, which does not matter because Collides
        // is asked about this pair alone.
        auto [a, b] = Pair(c.a, c.b);
        EXPECT_EQ(CollisionManager::Collides(a, b), c.collides);
        EXPECT_EQ(CollisionManager::Collides(b, a), c.collides);
    }
}

// The shapes here all overlap, so a false result for two of them can only come from a rule about
// who may collide.
TEST_F(ShapePairs, SameCategoryArchetypesAndMissingPartnersNeverCollide)
{
    Collider* groundA = Make(Box({0, 0}, 1, 1), "ground A", ColliderCategory::Stationary);
    Collider* groundB = Make(Box({0.5f, 0}, 1, 1), "ground B", ColliderCategory::Stationary);
    Collider* triggerA = Make(Box({0, 0}, 1, 1), "trigger A", ColliderCategory::Trigger);
    Collider* triggerB = Make(Box({0, 0}, 1, 1), "trigger B", ColliderCategory::Trigger);
    Collider* player = Make(Box({0, 0}, 1, 1), "player", ColliderCategory::Player);
    EXPECT_FALSE(CollisionManager::Collides(groundA, groundB));
    EXPECT_FALSE(CollisionManager::Collides(triggerA, triggerB));
    EXPECT_FALSE(CollisionManager::Collides(groundA, nullptr));
    // Shows that the pair collides before the player becomes an archetype, so that mark alone
    // explains the change below.
    EXPECT_TRUE(CollisionManager::Collides(groundA, player));
    player->GetOwner()->archetype = true;
    EXPECT_FALSE(CollisionManager::Collides(groundA, player));
    // Now the archetype is the first argument: either side is enough to rule the pair out.
    EXPECT_FALSE(CollisionManager::Collides(player, triggerA));
}

// The normal is a unit vector and the penetration the depth along it. Zero penetration with a
// normal is a mere touch; zero in both means no contact geometry at all.
struct ContactCase {
    const char* name;
    Shape a;
    Shape b;
    Vector2D normal;
    float penetration;
};

// For boxes the smaller overlap picks the axis: the off-centre landing overlaps by 0.7 across and
// 0.1 down, so it is vertical with 0.1. A depth of exactly zero on either axis gives a horizontal
// normal instead. Two circles subtract their distance from the radius sum: 1.1 - 1 = 0.1. With
// inverse masses of 1.0 for the box and 0.5 for the circle, the normal turns towards the lighter
// box.
TEST_F(ShapePairs, ContactNormalsAndPenetrations)
{
    const ContactCase cases[] = {
        // Box pairs: the normal points from B to A, turned round when A has no body.
        // Centred boxes tie horizontally and are separated vertically.
        {"body landing on bodyless ground", Box({0, 0}, 1, 1), Box({0, 0.9f}, 1, 1, 1.0f), {0, 1}, 0.1f},
        {"body above as A", Box({0, 0.9f}, 1, 1, 1.0f), Box({0, 0}, 1, 1), {0, 1}, 0.1f},
        {"body under a ceiling", Box({0, 0}, 1, 1), Box({0, -0.9f}, 1, 1, 1.0f), {0, -1}, 0.1f},
        {"off-centre landing", Box({0, 0}, 1, 1), Box({0.3f, 0.9f}, 1, 1, 1.0f), {0, 1}, 0.1f},
        {"body against a wall's left", Box({0, 0}, 1, 1), Box({-0.95f, 0}, 1, 1, 1.0f), {-1, 0}, 0.05f},
        {"body against a wall's right", Box({0, 0}, 1, 1), Box({0.95f, 0}, 1, 1, 1.0f), {1, 0}, 0.05f},
        {"zero vertical depth picks the horizontal axis", Box({0, 0}, 1, 1, 1.0f), Box({0.3f, 1}, 1, 1), {-1, 0}, 0.7f},
        {"equal depths favour the vertical axis", Box({0, 0}, 1, 1, 1.0f), Box({0.9f, 0.9f}, 1, 1), {0, -1}, 0.1f},
        // An edge lying exactly on a wall's edge: sideways, nothing to push out,
        // never lifted by the whole vertical overlap.
        {"exact touch at a wall's right side", Box({0, 0}, 1, 1), Box({1, 0.3f}, 1, 1, 1.0f), {1, 0}, 0.0f},
        {"exact touch at a wall's left side", Box({0, 0}, 1, 1), Box({-1, -0.3f}, 1, 1, 1.0f), {-1, 0}, 0.0f},
        {"exact touch with the body as A", Box({0.5f, 0}, 0.5f, 2, 1.0f), Box({0, 0}, 0.5f, 0.5f), {1, 0}, 0.0f},
        // Circle pairs: from A towards B.
        {"two circles", Circle({0, 0}, 0.5f), Circle({0.6f, 0.8f}, 0.6f), {0.6f, 0.8f}, 0.1f},
        {"concentric circles separate upwards", Circle({0, 0}, 0.5f), Circle({0, 0}, 0.25f), {0, 1}, 0.75f},
        // Box and circle: from the box towards the circle, whichever comes first.
        {"circle resting on a box", Box({0, 0}, 1, 1), Circle({0, 0.9f}, 0.5f, 1.0f), {0, 1}, 0.1f},
        {"circle first, box below", Circle({0.1f, 0.9f}, 0.5f, 1.0f), Box({0, 0}, 1, 1), {0, 1}, 0.1f},
        {"circle at a box's side", Box({0, 0}, 1, 1), Circle({0.9f, 0.1f}, 0.5f), {1, 0}, 0.1f},
        {"heavier circle turns the normal", Box({0, 0}, 1, 1, 1.0f), Circle({0, 0.9f}, 0.5f, 0.5f), {0, -1}, 0.1f},
        {"exact corner leaves the record empty", Box({0, 0}, 1, 1), Circle({0.9f, 0.9f}, 0.5f), {0, 0}, 0.0f},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto [a, b] = Pair(c.a, c.b);
        Contact* contact = world.collisions.MakeContact(a, b);
        // Collides is not asked first, so the corner case gets here although its circle does not
        // reach the box.
        CollisionManager::ComputeContact(*contact);
        EXPECT_NEAR(contact->normal._x, c.normal._x, 1e-5f);
        EXPECT_NEAR(contact->normal._y, c.normal._y, 1e-5f);
        EXPECT_NEAR(contact->penetration, c.penetration, 1e-5f);
        // The record keeps A and B as they were passed in, even when the circle comes first and
        // the normal is taken from the box.
        EXPECT_EQ(contact->entityA, a->GetOwner());
        EXPECT_EQ(contact->colliderB, b);
        // The point is A's position and offset moved by one whole normal, whatever the
        // penetration. With A at the origin, no offset and a normal of {0, 1} it is {0, 1}, not
        // the spot where the shapes meet.
        const Vector2D point = *a->_parentPos + a->_offset + contact->normal;
        EXPECT_EQ(contact->point, point);
    }
}

} // namespace
} // namespace Tovel
