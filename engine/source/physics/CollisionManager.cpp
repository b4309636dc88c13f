#include "physics/CollisionManager.h"

#include "audio/SoundRequests.h"
#include "core/Director.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "physics/BoxCol.h"
#include "physics/CircleCol.h"
#include "physics/RigidBody.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Tovel {

namespace {

struct Bounds {
    float left, right, bottom, top;
};

Bounds WorldBounds(const BoxCol& box)
{
    const Vector2D at = *box._parentPos;
    return {at._x + box._left, at._x + box._right, at._y + box._bottom, at._y + box._top};
}

float Length(Vector2D v)
{
    return std::sqrt(v._x * v._x + v._y * v._y);
}

float MassOf(const RigidBody* body)
{
    return body->_invMass > 0.0f ? 1.0f / body->_invMass : CollisionManager::ImmovableMass;
}

RigidBody* BodyOf(Entity* entity)
{
    return entity ? entity->Get<RigidBody>(RigidBodyType) : nullptr;
}

bool BoxesOverlap(const BoxCol& a, const BoxCol& b)
{
    const Bounds A = WorldBounds(a);
    const Bounds B = WorldBounds(b);
    // Touching edges count as overlapping.
    return !(B.bottom > A.top || A.bottom > B.top || B.left > A.right || A.left > B.right);
}

bool CirclesOverlap(const CircleCol& a, const CircleCol& b)
{
    return Length(b.Centre() - a.Centre()) < a._radius + b._radius;
}

// From the circle's edge to the box's nearest point; 0 when they touch or
// overlap (a centre inside the box is its own nearest point).
float BoxCircleGap(const BoxCol& box, const CircleCol& circle)
{
    const Bounds B = WorldBounds(box);
    const Vector2D c = circle.Centre();
    const Vector2D nearest{std::clamp(c._x, B.left, B.right), std::clamp(c._y, B.bottom, B.top)};
    return std::max(Length(c - nearest) - circle._radius, 0.0f);
}

bool BoxCircleOverlap(const BoxCol& box, const CircleCol& circle)
{
    return BoxCircleGap(box, circle) == 0.0f;
}

// Depth and sign along one axis from its two gaps: the smaller gap is the
// depth, negative when it is the second; a tie gives no axis at all.
struct Axis {
    float depth = 0.0f;
    float sign = 0.0f;
};

Axis PickAxis(float first, float second)
{
    if (first > second)
        return {second, -1.0f};
    if (second > first)
        return {first, 1.0f};
    return {};
}

void BoxBoxContact(Contact& contact, const BoxCol& a, const BoxCol& b)
{
    const Bounds A = WorldBounds(a);
    const Bounds B = WorldBounds(b);
    const Axis vertical = PickAxis(std::fabs(B.top - A.bottom), std::fabs(A.top - B.bottom));
    const Axis horizontal = PickAxis(std::fabs(B.right - A.left), std::fabs(A.right - B.left));
    // The smaller depth picks the axis, so a box touching another exactly at
    // its side gets the sideways normal with penetration 0. Only horizontally
    // centred boxes tie on that axis and have no sideways direction at all:
    // they are separated vertically, or a box dropped straight onto one of its
    // own width would get no normal and fall through.
    const bool horizontalAxis =
        vertical.depth == 0.0f || (vertical.depth > horizontal.depth && horizontal.sign != 0.0f);
    if (horizontalAxis) {
        contact.normal = {horizontal.sign, 0.0f};
        contact.penetration = horizontal.depth;
    } else {
        contact.normal = {0.0f, vertical.sign};
        contact.penetration = vertical.depth;
    }
    // The normal points from B to A; against a body-less A it is turned round.
    if (!BodyOf(contact.entityA))
        contact.normal = contact.normal * -1.0f;
}

void CircleCircleContact(Contact& contact, const CircleCol& a, const CircleCol& b)
{
    const Vector2D d = b.Centre() - a.Centre();
    const float distance = Length(d);
    contact.penetration = a._radius + b._radius - distance;
    // Concentric circles have no direction between them: separate upwards.
    contact.normal = distance > 0.0f ? d * (1.0f / distance) : Vector2D{0.0f, 1.0f};
}

void BoxCircleContact(Contact& contact, const BoxCol& box, const CircleCol& circle)
{
    const Bounds B = WorldBounds(box);
    const Vector2D c = circle.Centre();
    const float r = circle._radius;
    const Axis vertical = PickAxis(std::fabs((c._y - r) - B.top), std::fabs(B.bottom - (c._y + r)));
    const Axis horizontal = PickAxis(std::fabs((c._x - r) - B.right), std::fabs(B.left - (c._x + r)));
    if (horizontal.depth > vertical.depth || horizontal.depth == 0.0f) {
        contact.normal = {0.0f, vertical.sign};
        contact.penetration = vertical.depth;
    } else if (vertical.depth > horizontal.depth || vertical.depth == 0.0f) {
        contact.normal = {horizontal.sign, 0.0f};
        contact.penetration = horizontal.depth;
    } else {
        return; // an exact corner: no axis is better, the record stays empty
    }
    // From the box towards the circle, unless the circle is the heavier body.
    const RigidBody* boxBody = BodyOf(box.GetOwner());
    const RigidBody* circleBody = BodyOf(circle.GetOwner());
    if (boxBody && circleBody && MassOf(circleBody) > MassOf(boxBody))
        contact.normal = contact.normal * -1.0f;
}

Transform* TransformOf(Entity* entity)
{
    return entity ? entity->Get<Transform>(TransformType) : nullptr;
}

} // namespace

CollisionManager& CollisionManager::Get()
{
    static CollisionManager system;
    return system;
}

const ListenerEntry<CollisionManager> CollisionManager::transformListeners_[] = {
    {onRotate, &CollisionManager::RotateOffset},
    {onScale, &CollisionManager::ResizeToScale},
};

CollisionManager::CollisionManager() : BaseSystem("Collision Manager")
{
    RegisterLifecycle(this, "Tovel::CollisionManager::CollisionManager");
}

CollisionManager::~CollisionManager()
{
    ForgetAll();
}

void CollisionManager::Init(EventData)
{
    constexpr std::string_view registrant = "Tovel::CollisionManager::Init";
    Director& director = Director::Get();
    director.AddListeners(this, transformListeners_, registrant);
    director.AddListener(onSceneUnload, this, &CollisionManager::Unload, registrant);
}

void CollisionManager::Shutdown(EventData)
{
    RemoveStartListeners(this);
    Director::Get().RemoveListeners(this, transformListeners_);
    contacts_.clear();
    previousContacts_.clear();
    spareContacts_.clear();
}

CircleCol* CollisionManager::CreateCircle(float radius, ColliderCategory category, bool doNotRegister, Vector2D offset,
                                          const std::string& name)
{
    auto* circle = new CircleCol(radius, category, name, offset);
    if (!doNotRegister)
        Register(circle, category);
    return circle;
}

BoxCol* CollisionManager::CreateBox(float width, float height, ColliderCategory category, Vector2D offset,
                                    const std::string& name, bool resizable, bool doNotRegister)
{
    auto* box = new BoxCol(width, height, category, name, offset, resizable);
    if (!doNotRegister)
        Register(box, category);
    return box;
}

BoxCol* CollisionManager::CreateBox(Vector2D size, ColliderCategory category, Vector2D offset, const std::string& name,
                                    bool resizable)
{
    return CreateBox(size._x, size._y, category, offset, name, resizable, true);
}

void CollisionManager::Register(Collider* collider, ColliderCategory category)
{
    assert(collider && "CollisionManager::Register: a null collider");
    if (!collider || collider->registry_ == this)
        return;
    if (collider->registry_)
        collider->registry_->Unregister(collider);
    collider->_category = category;
    collider->registry_ = this;
    all_.push_back(collider);
    switch (category) {
    case ColliderCategory::Player: player_ = collider; break;
    case ColliderCategory::Collectable:
    case ColliderCategory::Trigger: triggers_.push_back(collider); break;
    case ColliderCategory::Stationary: stationary_.push_back(collider); break;
    case ColliderCategory::Button: buttons_.push_back(collider); break;
    case ColliderCategory::Mouse: mouse_ = collider; break;
    default: objects_.push_back(collider); break;
    }
}

void CollisionManager::Unregister(Collider* collider)
{
    auto found = std::find(all_.begin(), all_.end(), collider);
    if (found == all_.end())
        return;
    all_.erase(found);
    collider->registry_ = nullptr;
    EmptyContacts(
        [collider](const Contact& contact) { return contact.colliderA == collider || contact.colliderB == collider; });
    auto eraseFrom = [collider](std::vector<Collider*>& list) {
        auto entry = std::find(list.begin(), list.end(), collider);
        if (entry != list.end())
            list.erase(entry);
    };
    switch (collider->_category) {
    // A replaced player or mouse collider must not take its successor's link along.
    case ColliderCategory::Player:
        if (player_ == collider)
            player_ = nullptr;
        break;
    case ColliderCategory::Mouse:
        if (mouse_ == collider)
            mouse_ = nullptr;
        break;
    case ColliderCategory::Stationary: eraseFrom(stationary_); break;
    case ColliderCategory::Button: eraseFrom(buttons_); break;
    case ColliderCategory::Collectable:
    case ColliderCategory::Trigger: eraseFrom(triggers_); break;
    default: eraseFrom(objects_); break;
    }
}

bool CollisionManager::Collides(const Collider* a, const Collider* b)
{
    if (!a || !b || a->_category == b->_category)
        return false;
    const Entity* ownerA = a->GetOwner();
    const Entity* ownerB = b->GetOwner();
    if (!ownerA || !ownerB || ownerA->archetype || ownerB->archetype)
        return false;
    // A rock's ground and body boxes always overlap; resolved against each
    // other, an immovable rock would push itself away.
    if (ownerA == ownerB)
        return false;
    // A marked entity is deleted before the contact's event is delivered.
    if (ownerA->destroyMark || ownerB->destroyMark)
        return false;
    // A shape that was never linked to a translation has no place to test.
    if (!a->_parentPos || !b->_parentPos)
        return false;
    if (a->IsBox() && b->IsBox())
        return BoxesOverlap(static_cast<const BoxCol&>(*a), static_cast<const BoxCol&>(*b));
    if (!a->IsBox() && !b->IsBox())
        return CirclesOverlap(static_cast<const CircleCol&>(*a), static_cast<const CircleCol&>(*b));
    if (a->IsBox())
        return BoxCircleOverlap(static_cast<const BoxCol&>(*a), static_cast<const CircleCol&>(*b));
    return BoxCircleOverlap(static_cast<const BoxCol&>(*b), static_cast<const CircleCol&>(*a));
}

Contact* CollisionManager::MakeContact(Collider* a, Collider* b)
{
    std::unique_ptr<Contact> record;
    if (spareContacts_.empty()) {
        record = std::make_unique<Contact>();
    } else {
        record = std::move(spareContacts_.back());
        spareContacts_.pop_back();
        *record = Contact{};
    }
    record->colliderA = a;
    record->colliderB = b;
    record->entityA = a->GetOwner();
    record->entityB = b->GetOwner();
    contacts_.push_back(std::move(record));
    return contacts_.back().get();
}

float CollisionManager::Gap(const Collider& a, const Collider& b)
{
    if (!a._parentPos || !b._parentPos)
        return 0.0f;
    if (a.IsBox() && b.IsBox()) {
        const Bounds A = WorldBounds(static_cast<const BoxCol&>(a));
        const Bounds B = WorldBounds(static_cast<const BoxCol&>(b));
        const float dx = std::max({B.left - A.right, A.left - B.right, 0.0f});
        const float dy = std::max({B.bottom - A.top, A.bottom - B.top, 0.0f});
        return Length({dx, dy});
    }
    if (!a.IsBox() && !b.IsBox()) {
        const auto& circleA = static_cast<const CircleCol&>(a);
        const auto& circleB = static_cast<const CircleCol&>(b);
        return std::max(Length(circleB.Centre() - circleA.Centre()) - circleA._radius - circleB._radius, 0.0f);
    }
    return a.IsBox() ? BoxCircleGap(static_cast<const BoxCol&>(a), static_cast<const CircleCol&>(b))
                     : BoxCircleGap(static_cast<const BoxCol&>(b), static_cast<const CircleCol&>(a));
}

void CollisionManager::ComputeContact(Contact& contact)
{
    const Collider* a = contact.colliderA;
    const Collider* b = contact.colliderB;
    if (!a || !b || !a->_parentPos || !b->_parentPos)
        return;
    if (a->IsBox() && b->IsBox())
        BoxBoxContact(contact, static_cast<const BoxCol&>(*a), static_cast<const BoxCol&>(*b));
    else if (!a->IsBox() && !b->IsBox())
        CircleCircleContact(contact, static_cast<const CircleCol&>(*a), static_cast<const CircleCol&>(*b));
    else if (a->IsBox())
        BoxCircleContact(contact, static_cast<const BoxCol&>(*a), static_cast<const CircleCol&>(*b));
    else
        BoxCircleContact(contact, static_cast<const BoxCol&>(*b), static_cast<const CircleCol&>(*a));
    contact.point = *a->_parentPos + a->_offset + contact.normal;
}

void CollisionManager::Resolve(Contact& contact)
{
    Entity* entityA = contact.entityA;
    Entity* entityB = contact.entityB;
    if (!entityA || !entityB || !entityA->IsUsable() || !entityB->IsUsable())
        return;
    RigidBody* bodyA = BodyOf(entityA);
    RigidBody* bodyB = BodyOf(entityB);
    if (!bodyA && !bodyB)
        return;
    const bool movesA = bodyA && (!bodyB || MassOf(bodyA) <= MassOf(bodyB));
    RigidBody* moved = movesA ? bodyA : bodyB;
    RigidBody* other = movesA ? bodyB : bodyA;
    Collider* movedCollider = movesA ? contact.colliderA : contact.colliderB;
    Collider* otherCollider = movesA ? contact.colliderB : contact.colliderA;
    Transform* transform = TransformOf(movesA ? entityA : entityB);
    if (!transform)
        return;

    const Vector2D n = contact.normal;
    const float p = contact.penetration;
    const Vector2D t = transform->_translation;
    const Vector2D v = moved->_velocity;
    const bool otherImmovable = !other || other->_invMass == 0.0f;

    if (n._y > 0.0f) {
        if (!movedCollider->_landed) {
            float extra = 0.0f;
            if (movedCollider == player_) {
                // A fast fall is caught by a stronger push, so the body does not sink in.
                if (v._y < FastFallSpeeds * (-LandingPush / MassOf(moved)))
                    extra = v._y * FastFallBoost;
                transform->SetTranslation(t + n * p * LandingCorrection);
            }
            if (otherCollider->IsBox())
                moved->_force._y += LandingPush - extra;
            movedCollider->_landed = true;
        }
        if (otherImmovable)
            moved->_velocity = {v._x, 0.0f};
    } else if (!movedCollider->IsBox() && !otherCollider->IsBox() && otherImmovable) {
        StepAsideFromDome(*transform, *moved, static_cast<const CircleCol&>(*movedCollider),
                          static_cast<const CircleCol&>(*otherCollider));
        return;
    } else if (n._x != 0.0f && otherImmovable) {
        transform->SetTranslation(t + n * p * SideCorrection);
        moved->_velocity = {0.0f, v._y};
    }
    if (n._y < 0.0f) {
        transform->SetTranslation(t + n * p * SideCorrection);
        // Keeps what the side step left: under the flank of a dome the hero
        // would otherwise press on into it, wedged, with every rise cut.
        moved->_velocity = {moved->_velocity._x, 0.0f};
    }
    if (n._y > 0.0f && otherCollider->_bounce * BounceScale > 0.0f)
        Bounce(movedCollider, otherCollider, moved);
}

void CollisionManager::StepAsideFromDome(Transform& transform, RigidBody& body, const CircleCol& mover,
                                         const CircleCol& dome)
{
    // Beside or under a dome (a mushroom's cap), a push along the normal
    // drives the body down into the ground and cuts every rise, wedging it
    // under the cap. It steps out sideways to where the two circles just
    // touch instead, stops only its speed into the dome, and keeps its
    // vertical speed: a jump from there rises along the flank onto the top.
    const Vector2D centre = mover.Centre();
    const Vector2D domeCentre = dome.Centre();
    const float reach = mover._radius + dome._radius;
    const float rise = centre._y - domeCentre._y;
    const float across = std::sqrt(std::max(reach * reach - rise * rise, 0.0f)) + DomeClearance;
    float side = centre._x > domeCentre._x ? 1.0f : -1.0f;
    if (centre._x == domeCentre._x)
        side = body._velocity._x > 0.0f ? -1.0f : 1.0f; // straight below: back out the way it came
    transform.SetTranslation(
        {transform._translation._x + domeCentre._x + side * across - centre._x, transform._translation._y});
    if (body._velocity._x * side < 0.0f)
        body._velocity._x = 0.0f;
}

void CollisionManager::Bounce(Collider* moved, Collider* other, RigidBody* body)
{
    const float b = BounceScale * other->_bounce;
    const float angle = other->_bounceAngle;
    float vx;
    if ((angle < VerticalLaunchMin || angle > VerticalLaunchMax) && moved == player_) {
        // A slanted mushroom throws the player: its own steering waits until it lands.
        playerLaunched_ = true;
        Director::Get().Queue(onPlayerIgnoreInput);
        vx = std::cos(angle) * b;
    } else {
        vx = body->_velocity._x + std::cos(angle) * b;
    }
    body->_velocity = {vx, std::fabs(std::sin(angle) * b)};
    QueueSoundAt(onStudioSysPlay, "Others_MushroomBounce", other->GetOwner());
    QueueSoundAt(onStudioSysPlay, "Player_Happy", moved->GetOwner());
    if (bounceEffects)
        bounceEffects(other->GetOwner());
}

void CollisionManager::Update(EventData)
{
    RecycleContacts();
    if (player_ && player_->_parentPos && !paused_)
        PlayerPasses(player_);
    ButtonPass();
}

void CollisionManager::PlayerPasses(Collider* player)
{
    if (player->_onGround && playerLaunched_) {
        Director::Get().Queue(onPlayerResumeInput);
        playerLaunched_ = false;
        if (Transform* transform = TransformOf(player->GetOwner()))
            transform->SetRotation(0.0f);
    }
    for (Collider* object : objects_)
        object->_onGround = false;
    // Cleared before the object pass, which sets it for a player on top of an object.
    player->_onGround = false;
    player->_landed = false;
    // Index walks throughout: a response sends onMove at once, and its
    // listeners may add or remove colliders.
    ObjectPass(player);
    GroundPass(player);
    TriggerPass(player);
}

bool CollisionManager::WithinReach(const Collider* collider, const Collider* player)
{
    return collider->_parentPos && player->_parentPos &&
           std::fabs(collider->_parentPos->_x - player->_parentPos->_x) <= CullingDistance;
}

void CollisionManager::ObjectPass(Collider* player)
{
    for (size_t i = 0; i < objects_.size(); ++i) {
        Collider* a = objects_[i];
        if (!WithinReach(a, player))
            continue;
        a->_landed = false;
        if (Collides(a, player)) {
            Contact* contact = Touch(a, player);
            Resolve(*contact);
            if (contact->normal._y != 0.0f) {
                // A rock's box top is ground as much as a tile's.
                if (a->IsBox() && player->Centre()._y > a->Centre()._y)
                    player->_onGround = true;
                QueueEvents({onCollide, PlayerhitObject, PlayeronGround}, contact);
            } else {
                QueueEvents({onCollide, PlayerhitObject}, contact);
            }
        }
        for (size_t j = i + 1; j < objects_.size(); ++j) {
            Collider* b = objects_[j];
            if (!Collides(a, b))
                continue;
            Contact* contact = Touch(a, b);
            QueueEvents({ObjecthitObject, onCollide}, contact);
            Resolve(*contact);
        }
    }
}

void CollisionManager::GroundPass(Collider* player)
{
    for (size_t i = 0; i < stationary_.size(); ++i) {
        Collider* ground = stationary_[i];
        if (Collides(ground, player)) {
            Contact* contact = Touch(ground, player);
            QueueEvents({PlayeronGround, onCollide}, contact);
            if (ground->IsBox() || playerLaunched_)
                player->_onGround = true;
            Resolve(*contact);
        }
        // Only ground boxes of movable objects meet the ground; body boxes pass.
        for (size_t j = 0; j < objects_.size(); ++j) {
            Collider* object = objects_[j];
            if (object->_category != ColliderCategory::Object || !WithinReach(object, player) ||
                !Collides(ground, object))
                continue;
            Contact* contact = Touch(ground, object);
            // Tile colliders are told apart by "AABB" in their entity's name;
            // only they push objects out.
            const Entity* groundEntity = ground->GetOwner();
            if (groundEntity && groundEntity->_name.find("AABB") != std::string::npos)
                Resolve(*contact);
            if (contact->normal._y > 0.0f)
                object->_onGround = true;
            object->_landed = true;
            QueueEvents({ObjectonGround, onCollide}, contact);
        }
    }
}

void CollisionManager::TriggerPass(Collider* player)
{
    for (size_t i = 0; i < triggers_.size(); ++i) {
        Collider* trigger = triggers_[i];
        if (!Collides(trigger, player))
            continue;
        Contact* contact = Touch(trigger, player);
        const EventId hit = trigger->_category == ColliderCategory::Trigger ? PlayerhitTrigger : PlayerhitStationary;
        QueueEvents({hit, onCollide}, contact);
    }
}

void CollisionManager::ButtonPass()
{
    for (size_t i = 0; i < buttons_.size(); ++i) {
        Collider* button = buttons_[i];
        if (Collides(button, mouse_))
            QueueEvents({MouseonButton, onCollide}, Touch(button, mouse_));
    }
}

Contact* CollisionManager::Touch(Collider* a, Collider* b)
{
    Contact* contact = MakeContact(a, b);
    ComputeContact(*contact);
    return contact;
}

void CollisionManager::QueueEvents(std::initializer_list<EventId> ids, Contact* contact)
{
    for (EventId id : ids)
        Director::Get().Queue(id, contact);
}

void CollisionManager::RecycleContacts()
{
    for (auto& record : previousContacts_)
        spareContacts_.push_back(std::move(record));
    previousContacts_.clear();
    std::swap(previousContacts_, contacts_);
}

void CollisionManager::RotateOffset(EventData data)
{
    auto* entity = static_cast<Entity*>(data);
    if (!entity)
        return;
    auto* collider = entity->Get<Collider>(ColliderType);
    const Transform* transform = TransformOf(entity);
    if (!collider || !transform)
        return;
    const float c = std::cos(transform->_rotation);
    const float s = std::sin(transform->_rotation);
    const Vector2D o = collider->_offset;
    collider->_offset = {o._x * c - o._y * s, o._x * s + o._y * c};
}

void CollisionManager::ResizeToScale(EventData data)
{
    auto* entity = static_cast<Entity*>(data);
    if (!entity)
        return;
    auto* collider = entity->Get<Collider>(ColliderType);
    const Transform* transform = TransformOf(entity);
    if (collider && transform)
        collider->SetSize(transform->_scale);
}

void CollisionManager::Unload(EventData)
{
    // The records stay until the events queued for them have been delivered.
    ForgetAll();
}

template <class Select>
void CollisionManager::EmptyContacts(Select select)
{
    // Events queued with these records arrive after the collider and its
    // entity may be gone: they find an empty contact instead of stale pointers.
    for (auto* records : {&contacts_, &previousContacts_})
        for (auto& record : *records)
            if (select(*record))
                *record = Contact{};
}

void CollisionManager::ForgetAll()
{
    EmptyContacts([](const Contact&) { return true; });
    for (Collider* collider : all_)
        collider->registry_ = nullptr;
    stationary_.clear();
    all_.clear();
    objects_.clear();
    triggers_.clear();
    buttons_.clear();
    player_ = nullptr;
    mouse_ = nullptr;
}

} // namespace Tovel
