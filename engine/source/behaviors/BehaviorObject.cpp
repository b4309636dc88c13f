#include "behaviors/BehaviorObject.h"

#include "behaviors/GameplayEvents.h"
#include "entities/Transform.h"
#include "physics/CollisionManager.h"
#include "physics/BoxCol.h"
#include "physics/RigidBody.h"

#include <algorithm>

namespace Tovel {

std::string BehaviorObject::RegistryName(const std::string& rockName)
{
    return "Object Behavior " + rockName;
}

BehaviorObject::BehaviorObject(std::string name) : Behavior(std::move(name))
{
    Subscribe<&BehaviorObject::OnGround>(ObjectonGround, this);
    Subscribe<&BehaviorObject::OnWalk>(onInputWalkLeft, this);
    Subscribe<&BehaviorObject::OnWalk>(onInputWalkRight, this);
    Subscribe<&BehaviorObject::OnPush>(PlayerhitObject, this);
    AddListeners();
}

BehaviorObject::~BehaviorObject()
{
    // A rock removed while pushed must not leave its grinding behind.
    if (grinding)
        SendSound(onStudioSysStop, GrindSound);
}

Component* BehaviorObject::Clone() const
{
    return new BehaviorObject("BehaviorObject");
}

void BehaviorObject::SetOwner(Entity* entity)
{
    Behavior::SetOwner(entity);
    if (RigidBody* body = entity ? entity->Get<RigidBody>(RigidBodyType) : nullptr)
        savedInvMass = body->_invMass;
}

namespace {

// The rock's translation moved by `offset`; onMove only when it changes.
void Shift(Entity* rock, Vector2D offset)
{
    if (auto* transform = rock->Get<Transform>(TransformType))
        transform->SetTranslation(transform->_translation + offset);
}

bool IsOwnContact(const Contact* contact, const Entity* rock)
{
    return contact && rock && (contact->entityA == rock || contact->entityB == rock);
}

// -1 or 1: the side of the rock away from the hero. The contact's normal
// points from the rock to the hero only while the hero is the lighter body
// (a heavier one's contact is turned round), so where they stand decides.
float AwayFromHero(const Contact& contact, const Entity* rock)
{
    const Entity* hero = contact.entityA == rock ? contact.entityB : contact.entityA;
    const Transform* rockPlace = rock->Get<Transform>(TransformType);
    const Transform* heroPlace = hero ? hero->Get<Transform>(TransformType) : nullptr;
    if (!rockPlace || !heroPlace || heroPlace->_translation._x == rockPlace->_translation._x)
        return -contact.normal._x;
    return heroPlace->_translation._x < rockPlace->_translation._x ? 1.0f : -1.0f;
}

} // namespace

void BehaviorObject::OnPush(EventData data)
{
    const auto* contact = static_cast<const Contact*>(data);
    if (!IsOwnContact(contact, _owner))
        return;
    if (contact->normal._y != 0.0f) {
        if (RigidBody* body = _owner->Get<RigidBody>(RigidBodyType))
            body->_invMass = 0.0f; // the hero's weight does not press it down
        heroOnTop = true;
    }
    if (contact->normal._x == 0.0f)
        return;
    // A hair past the touch: a circle left exactly touching a box's side gets
    // a vertical contact as deep as the box, which throws the hero through the floor.
    const float wanted = AwayFromHero(*contact, _owner) * (contact->penetration + PushClearance);
    const float allowed = RoomBeside(wanted);
    againstWall = allowed != wanted;
    if (againstWall) {
        // Pushed into the level, the rock would sink into it and the hero,
        // never stopped, ever deeper into the rock. It stops at the wall and,
        // immovable, stops the hero at the next collision pass.
        if (RigidBody* body = _owner->Get<RigidBody>(RigidBodyType))
            body->_invMass = 0.0f;
    }
    Shift(_owner, {allowed, 0.0f});
    pushed = true;
    if (!grinding) {
        SendSoundAt(onStudioSysPlay, GrindSound, _owner);
        grinding = true;
    }
}

void BehaviorObject::OnGround(EventData data)
{
    const auto* contact = static_cast<const Contact*>(data);
    if (!IsOwnContact(contact, _owner) || contact->normal._y >= 0.0f)
        return;
    Shift(_owner, contact->normal * (contact->penetration * GroundLift));
}

void BehaviorObject::OnWalk(EventData)
{
    if (!_owner)
        return;
    const Collider* player = CollisionManager::Get().PlayerCollider();
    const auto* rock = _owner->Get<Collider>(ColliderType);
    auto* body = _owner->Get<RigidBody>(RigidBodyType);
    if (!player || !rock || !body || !player->_parentPos || !rock->_parentPos)
        return;
    if (rock->_parentPos->_y >= player->_parentPos->_y)
        body->_invMass = savedInvMass;
}

void BehaviorObject::Update(EventData)
{
    if (!_owner)
        return;
    auto* body = _owner->Get<RigidBody>(RigidBodyType);
    if (!body)
        return;
    // A push since the last step counts as a touch: it moved the rock clear.
    const bool touching = pushed || TouchesPlayer();
    pushed = false;
    // The step runs before the collision pass, so giving the weight back while
    // the hero still stands on the rock would let the hero sink into it and
    // never land: it stays immovable until the hero is off it.
    if (!touching) {
        heroOnTop = false;
        againstWall = false;
    }
    if (!heroOnTop && !againstWall)
        body->_invMass = savedInvMass;
    if (!touching && grinding) {
        // Only its own sound: stopping it for an idle rock would cut off a
        // rock that another push is grinding.
        SendSound(onStudioSysStop, GrindSound);
        grinding = false;
    }
    if (grinding)
        PlaceSound(GrindSound, _owner);
    if (!touching || !grinding)
        body->_velocity = {};
}

float BehaviorObject::RoomBeside(float dx) const
{
    // The body box, which is what shows: the thin ground box alone would let
    // most of the rock into a wall before touching it.
    const BoxCol* body = nullptr;
    auto [first, last] = _owner->_components.equal_range(ColliderType);
    for (auto it = first; it != last && !body; ++it)
        if (const auto* box = dynamic_cast<const BoxCol*>(it->second.get()))
            if (box->_category == ColliderCategory::ObjectBody && box->_parentPos)
                body = box;
    if (!body || dx == 0.0f)
        return dx;
    const Vector2D at = *body->_parentPos;
    const float left = at._x + body->_left, right = at._x + body->_right;
    const float bottom = at._y + body->_bottom, top = at._y + body->_top;
    for (const Collider* collider : CollisionManager::Get().Stationary()) {
        const auto* tile = dynamic_cast<const BoxCol*>(collider);
        const Entity* owner = collider->GetOwner();
        // Level tiles only, told apart by "AABB" as the collision manager does.
        if (!tile || !tile->_parentPos || !owner || owner->_name.find("AABB") == std::string::npos)
            continue;
        const Vector2D t = *tile->_parentPos;
        const float tileBottom = t._y + tile->_bottom, tileTop = t._y + tile->_top;
        // The floor the rock stands on, and what lies above it, are not in the way.
        if (tileTop <= bottom + WallTolerance || tileBottom >= top - WallTolerance)
            continue;
        if (dx > 0.0f && t._x + tile->_left >= right - WallTolerance)
            dx = std::min(dx, std::max(0.0f, t._x + tile->_left - right));
        else if (dx < 0.0f && t._x + tile->_right <= left + WallTolerance)
            dx = std::max(dx, std::min(0.0f, t._x + tile->_right - left));
    }
    return dx;
}

bool BehaviorObject::TouchesPlayer() const
{
    const Collider* player = CollisionManager::Get().PlayerCollider();
    if (!player)
        return false;
    // Any of the rock's boxes: the hero pushes the wide body box and never
    // reaches the thin ground box inside it.
    auto [first, last] = _owner->_components.equal_range(ColliderType);
    for (auto it = first; it != last; ++it)
        if (const auto* box = dynamic_cast<const Collider*>(it->second.get()))
            if (CollisionManager::Collides(box, player))
                return true;
    return false;
}

} // namespace Tovel
