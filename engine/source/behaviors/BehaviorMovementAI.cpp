#include "behaviors/BehaviorMovementAI.h"

#include "behaviors/GameplayEvents.h"
#include "behaviors/PlayerController.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "physics/Contact.h"
#include "physics/RigidBody.h"

#include <algorithm>
#include <cmath>

namespace Tovel {

namespace {

// How far a platform may stray past its band before it takes its place as the new centre.
constexpr float ReanchorMargin = 1.0f;
// Share of the platform's speed the hero may walk faster by while riding.
constexpr float RiderBonusShare = 0.5f;
// Turns a rider stays carried after its last contact: a rider at rest
// touches the platform only every other turn.
constexpr int CarryTurns = 3;

// The rider's velocity on one axis: the platform's when that is faster.
float Carried(float rider, float platform)
{
    return std::fabs(platform) > std::fabs(rider) ? platform : rider;
}

float Reanchored(float position, float start, float range)
{
    const bool strayed = position > start + range + ReanchorMargin || position < start - range - ReanchorMargin;
    return strayed ? position : start;
}

} // namespace

BehaviorMovementAI::BehaviorMovementAI(std::string name) : Behavior(std::move(name))
{
    Subscribe<&BehaviorMovementAI::OnCarry>(PlayeronGround, this);
    Subscribe<&BehaviorMovementAI::OnCarry>(ObjectonGround, this);
    Subscribe<&BehaviorMovementAI::OnMove>(onMove, this);
    AddListeners();
    // Not a subscription: a pause takes those away, and a rider may go meanwhile.
    Director::Get().AddListener(removeRigidBody, this, &BehaviorMovementAI::OnBodyRemoved,
                                "Tovel::BehaviorMovementAI::BehaviorMovementAI");
}

BehaviorMovementAI::~BehaviorMovementAI()
{
    Director::Get().RemoveListener(removeRigidBody, this, &BehaviorMovementAI::OnBodyRemoved);
}

Component* BehaviorMovementAI::Clone() const
{
    return BehaviorSystem::Get().Create<BehaviorMovementAI>("BehaviorMovementAI" + std::to_string(cloneCount_++));
}

void BehaviorMovementAI::Update(EventData)
{
    if (!_owner)
        return;
    auto* body = _owner->Get<RigidBody>(RigidBodyType);
    auto* transform = _owner->Get<Transform>(TransformType);
    if (!body || !transform)
        return;

    // Only the end it is heading for stops it: a platform placed just past
    // an end needs more than one step back, and would otherwise turn again
    // at every step.
    const float offset = transform->_translation._x - start._x;
    const bool pastEnd = std::fabs(offset) > range._x && offset * direction._x > 0.0f;
    if (range._x != 0.0f && pastEnd) {
        if (!pauseTimer.IsRunning()) {
            pauseTimer.Start();
            factor._x = 0.0f;
        }
        if (pauseTimer.ElapsedMs() > pauseTime) {
            pauseTimer.Stop();
            factor._x = 1.0f;
            direction._x = -direction._x;
        }
    }
    const float vx = range._x != 0.0f ? direction._x * velocity._x * factor._x : 0.0f;
    const float vy = range._y != 0.0f ? direction._y * velocity._y * factor._y : 0.0f;
    body->_velocity = {vx, vy};
    Carry(body->_velocity);
}

void BehaviorMovementAI::Carry(Vector2D platformSpeed)
{
    for (auto rider = riders_.begin(); rider != riders_.end();) {
        RigidBody& body = *rider->body;
        if (rider->turnsLeft == 0) {
            // Off the platform, a rider keeps the speed it was carried at.
            body._velocity += rider->lent;
            rider = riders_.erase(rider);
            continue;
        }
        if (rider->boarding) {
            // A rider slower than the platform takes its speed; a faster one keeps its own.
            body._velocity = {Carried(body._velocity._x, platformSpeed._x) - platformSpeed._x,
                              Carried(body._velocity._y, platformSpeed._y) - platformSpeed._y};
            rider->boarding = false;
        }
        body._carried = platformSpeed;
        rider->lent = platformSpeed;
        --rider->turnsLeft;
        ++rider;
    }
}

void BehaviorMovementAI::OnCarry(EventData data)
{
    const auto* contact = static_cast<const Contact*>(data);
    if (!Involves(contact, _owner))
        return;
    Entity* rider = _owner == contact->entityA ? contact->entityB : contact->entityA;

    if (auto* body = rider->Get<RigidBody>(RigidBodyType)) {
        auto known = std::ranges::find(riders_, body, &Rider::body);
        if (known == riders_.end())
            riders_.push_back({body, CarryTurns, true, {}});
        else
            known->turnsLeft = CarryTurns;
    }
    // The bonus follows the platform's motion: none while it rests at an end.
    const auto* platformBody = _owner->Get<RigidBody>(RigidBodyType);
    if (rider->_name == "Slime" && platformBody)
        if (auto* controller = rider->Get<PlayerController>(BehaviorType, "Player Controller"))
            controller->speed_bonus = std::fabs(platformBody->_velocity._x * RiderBonusShare);
}

void BehaviorMovementAI::OnBodyRemoved(EventData body)
{
    std::erase_if(riders_, [body](const Rider& rider) { return rider.body == body; });
}

void BehaviorMovementAI::OnMove(EventData entity)
{
    if (!_owner || entity != _owner)
        return;
    const auto* transform = _owner->Get<Transform>(TransformType);
    if (!transform)
        return;
    start._x = Reanchored(transform->_translation._x, start._x, range._x);
    start._y = Reanchored(transform->_translation._y, start._y, range._y);
}

} // namespace Tovel
