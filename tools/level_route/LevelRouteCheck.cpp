// Replays every move of the level's route on the real engine: the level as
// the level scene loads it, the hero's keys through the input system, the
// behaviours, collision and physics stepped turn by turn. Each move is
// played from both ends of each of its take-off windows, with the jump
// pressed in either turn of the hero's resting bob. It fails when a move does
// not get through (or a move marked blocked does), when a take-off window is
// narrower than the level promises, when a landing comes down too near the
// edge it crossed, or when a goop pool has no jump planned over it that may
// start as late as the last turn before it.
//
// Usage: level_route <layout.json> [--scan [part of a move's name]], run
// from the folder holding Assets (the build's bin folder) with a display
// (Xvfb will do). tools/check_level.sh builds and runs it; --scan lists
// where each jump may start instead.
#include "behaviors/BehaviorKillBox.h"
#include "behaviors/BehaviorMovementAI.h"
#include "behaviors/PlayerController.h"
#include "behaviors/Progress.h"
#include "core/Engine.h"
#include "core/Stopwatch.h"
#include "entities/Transform.h"
#include "factory/EntityFactory.h"
#include "gameplay/StageSystems.h"
#include "graphics/GraphicsSystem.h"
#include "input/InputSystem.h"
#include "levelrun/LevelRoute.h"
#include "physics/BoxCol.h"
#include "physics/CircleCol.h"
#include "physics/RigidBody.h"
#include "scenes/DE2Scene.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
using namespace Tovel;
using Tovel::Testing::LevelRoute;
using Tovel::Testing::RouteMove;
using Tovel::Testing::RouteObject;

// What the level promises of every required move.
constexpr float NarrowestWindowTurns = 12.0f;
constexpr float NarrowestLandingWidths = 2.0f;
// Flights shorter than this are the resting bob or a step, not landings.
constexpr int LandingFlightTurns = 8;
constexpr int SettleTurns = 30;
constexpr int StandingTurns = 2;
constexpr float FeetTolerance = 0.02f;
constexpr float SameHeight = 0.01f;
constexpr float FallDepth = 15.0f;
constexpr float Parked = -1000.0f;   // far under the map: objects a move does without
constexpr float CreditsX = 135.0f;   // past it the level is over
constexpr float PastEnd = 0.001f;    // a ride's platform set just beyond its band end
constexpr float AboardMargin = 0.5f; // past the platform's near edge, a rider stands

struct Bounds {
    float left, right, bottom, top;
};

Bounds BoundsOf(const BoxCol& box)
{
    const Vector2D at = *box._parentPos;
    return {at._x + box._left, at._x + box._right, at._y + box._bottom, at._y + box._top};
}

Transform& TransformOf(Entity* entity)
{
    return *entity->Get<Transform>(TransformType);
}

// The level loaded and stepped on a clock of its own, sixty turns a second.
class LevelWorld {
public:
    LevelWorld()
    {
        for (Engine::SystemAccessor access : Engine::GameSystems())
            access();
        GraphicsSystem::Get().Init(nullptr);
        Stopwatch::SetClock(&Clock);
        Testing::ListenAsLevelTurn("level route");
        Director::Get().AddListener(onStudioSysPlay, this, &LevelWorld::OnPlay, "level route");
        // Made after the reset, so its manager listens to this director and
        // it is the input system the simulated keys reach.
        input_ = std::make_unique<InputSystem>();
        input_->Init(nullptr);
        EntityFactory::Get().Connect();
        EntityFactory::Get().SetDataFolder("");
        level_.Init();
        hero = EntityManager::Get().Find("Slime");
        if (!hero)
            return;
        controller = hero->Get<PlayerController>(BehaviorType, "Player Controller");
        body = hero->Get<RigidBody>(RigidBodyType);
        collider = static_cast<CircleCol*>(CollisionManager::Get().PlayerCollider());
    }
    ~LevelWorld()
    {
        level_.Unload();
        EntityFactory::Get().SetLevelRunning(false);
        Director::Get().Send(onSceneUnload);
        Stopwatch::SetClock(nullptr);
        GraphicsSystem::Get().Shutdown(nullptr);
    }
    bool Ready() const { return hero && controller && body && collider; }

    void Turn()
    {
        now_ += TurnNs;
        Director::Get().Queue(onEngineUpdate, PackFrameTime(1.0f / 60.0f));
        Director::Get().Dispatch();
        ++turns_;
    }
    // Keys as the window delivers them. A release takes effect with the next
    // turn's events: a press in the same gap would reach the hero first.
    void Key(int key, bool down)
    {
        bool& held = key == GLFW_KEY_D ? rightHeld : key == GLFW_KEY_A ? leftHeld : jumpHeld;
        int& releasedAt = key == GLFW_KEY_D ? rightReleasedAt_ : key == GLFW_KEY_A ? leftReleasedAt_ : jumpReleasedAt_;
        if (held == down)
            return;
        held = down;
        if (down && releasedAt == turns_)
            Turn();
        if (!down)
            releasedAt = turns_;
        int code = key;
        Director::Get().Send(down ? onSimulatedKeyPress : onSimulatedKeyRelease, &code);
    }

    Vector2D Hero() const { return TransformOf(hero)._translation; }
    float Feet() const { return Hero()._y + collider->_offset._y - collider->_radius; }
    float HeroWidth() const { return 2.0f * collider->_radius; }
    bool Died() const { return died_; }

    // The hero standing at `at`, nothing held, nothing carried over from the last move.
    void PlaceHero(Vector2D at)
    {
        Key(GLFW_KEY_D, false);
        Key(GLFW_KEY_A, false);
        Key(GLFW_KEY_SPACE, false);
        Turn();
        Progress.dying = false;
        controller->input_ignored = false;
        controller->flags = PlayerController::Idle;
        controller->jump_vy = 0.0f;
        controller->last_speed = 0.0f;
        controller->jump_pushes = 0;
        controller->collected = 0;
        TransformOf(hero).SetTranslation(at);
        body->_velocity = {};
        body->_force = {};
        for (int turn = 0; turn < SettleTurns; ++turn)
            Turn();
        died_ = false;
    }

    // The entity named with `namePrefix` nearest to x.
    Entity* ObjectNear(const std::string& namePrefix, float x) const
    {
        Entity* nearest = nullptr;
        for (const auto& [name, entity] : EntityManager::Get().Live())
            if (name.starts_with(namePrefix) && entity->Get<Transform>(TransformType) &&
                (!nearest || std::fabs(TransformOf(entity.get())._translation._x - x) <
                                 std::fabs(TransformOf(nearest)._translation._x - x)))
                nearest = entity.get();
        return nearest;
    }
    // The moving platform standing nearest to x, if any.
    Entity* PlatformNear(float x) const
    {
        const std::vector<Entity*> platforms = Platforms();
        const auto nearest = std::ranges::min_element(
            platforms, {}, [x](Entity* platform) { return std::fabs(TransformOf(platform)._translation._x - x); });
        return nearest == platforms.end() ? nullptr : *nearest;
    }
    std::vector<Entity*> Platforms() const
    {
        std::vector<Entity*> platforms;
        for (const std::string& name : Progress.movingPlatforms)
            if (Entity* platform = EntityManager::Get().Find(name))
                platforms.push_back(platform);
        return platforms;
    }

    // Ground tops the hero can stand on: tile colliders, rocks and platforms.
    std::vector<Bounds> Floors() const
    {
        std::vector<Bounds> floors;
        for (const Collider* collider : CollisionManager::Get().All()) {
            const Entity* owner = collider->GetOwner();
            if (!collider->IsBox() || !collider->_parentPos || !owner ||
                (collider->_category != ColliderCategory::Stationary &&
                 collider->_category != ColliderCategory::Object))
                continue;
            if (owner->Get<BehaviorKillBox>(BehaviorType))
                continue;
            floors.push_back(BoundsOf(static_cast<const BoxCol&>(*collider)));
        }
        return floors;
    }

    Entity* hero = nullptr;
    PlayerController* controller = nullptr;
    RigidBody* body = nullptr;
    CircleCol* collider = nullptr;
    bool rightHeld = false;
    bool leftHeld = false;
    bool jumpHeld = false;

private:
    static constexpr int64_t TurnNs = 1000000000 / 60;
    static int64_t Clock() { return now_; }
    void OnPlay(EventData name)
    {
        if (name && std::strcmp(static_cast<const char*>(name), "Player_Death") == 0)
            died_ = true;
    }

    static inline int64_t now_ = 0;
    std::unique_ptr<InputSystem> input_;
    DE2Scene level_;
    int turns_ = 0;
    int rightReleasedAt_ = -1;
    int leftReleasedAt_ = -1;
    int jumpReleasedAt_ = -1;
    bool died_ = false;
};

// How far past the edge it crossed the hero came down (none without a floor
// under its feet): the floor under it, followed back against the direction of
// flight (-1 left, 1 right) along the same height to where it drops away. A
// floor that meets a wall rising above it has no edge on that side.
std::optional<float> MarginPastEdge(const std::vector<Bounds>& floors, float x, float feet, float direction)
{
    const auto holds = [&](const Bounds& floor, float at) {
        return std::fabs(floor.top - feet) < 0.05f && floor.left <= at && at <= floor.right;
    };
    const auto covered = [&](const Bounds& floor) {
        return std::ranges::any_of(floors, [&](const Bounds& above) {
            return std::fabs(above.bottom - floor.top) < SameHeight && above.left < floor.right - SameHeight &&
                   above.right > floor.left + SameHeight;
        });
    };
    const Bounds* under = nullptr;
    for (const Bounds& floor : floors)
        if (holds(floor, x) && !covered(floor))
            under = &floor;
    if (!under)
        return std::nullopt;
    const bool right = direction > 0.0f;
    float edge = right ? under->left : under->right;
    for (bool extended = true; extended;) {
        extended = false;
        for (const Bounds& floor : floors) {
            if (std::fabs(floor.top - under->top) > SameHeight ||
                std::fabs((right ? floor.right : floor.left) - edge) > SameHeight)
                continue;
            if (covered(floor))
                return std::numeric_limits<float>::infinity(); // a wall, not a drop
            edge = right ? floor.left : floor.right;
            extended = true;
        }
    }
    return (x - edge) * direction;
}

struct Outcome {
    std::string result; // "reached", "reached before a jump", "died in goop", "fell", "stuck"
    Vector2D at;
    float narrowestLanding = std::numeric_limits<float>::infinity();
    float speed = 0.0f; // units per turn at the first take-off
};

// The objects a move needs: rocks where the route leaves them, platforms held
// at the band ends the move names, and whatever it does without parked away.
class Scenery {
public:
    Scenery(LevelWorld& world, const LevelRoute& route) : world_(world)
    {
        for (const RouteObject& object : route.objects)
            if (Entity* entity = world.ObjectNear(Prefix(object.kind), object.at._x))
                placed_.push_back({&object, entity, TransformOf(entity)._translation});
        for (Entity* platform : world.Platforms())
            if (auto* drive = platform->Get<BehaviorMovementAI>(BehaviorType))
                speeds_.push_back({drive, drive->velocity});
    }

    void Arrange(const RouteMove& move)
    {
        for (const Placed& placed : placed_) {
            Vector2D at = placed.home;
            if (placed.object->pushedTo)
                at._x = *placed.object->pushedTo;
            if (std::ranges::find(move.without, placed.object->kind) != move.without.end())
                at._y = Parked;
            TransformOf(placed.entity).SetTranslation(at);
            if (auto* body = placed.entity->Get<RigidBody>(RigidBodyType))
                body->_velocity = {};
        }
        for (auto& [drive, speed] : speeds_)
            drive->velocity = {}; // held where each move puts it
        std::vector<Entity*> platforms = world_.Platforms();
        for (Entity* platform : platforms)
            TransformOf(platform).SetTranslation({TransformOf(platform)._translation._x, Parked});
        for (Vector2D wanted : move.platforms) {
            auto nearest = std::ranges::min_element(
                platforms, {}, [&](Entity* platform) { return std::fabs(HomeOf(platform) - wanted._x); });
            if (nearest == platforms.end())
                continue;
            if (move.ride && wanted == move.platforms.front())
                SetOff(*nearest, wanted);
            else
                TransformOf(*nearest).SetTranslation(wanted);
            platforms.erase(nearest);
        }
    }

private:
    struct Placed {
        const RouteObject* object;
        Entity* entity;
        Vector2D home;
    };
    // A ride's platform at its speed, just past the band end it is at: it
    // comes to rest there with the next turn, as it does at every end.
    void SetOff(Entity* platform, Vector2D end)
    {
        auto* drive = platform->Get<BehaviorMovementAI>(BehaviorType);
        const auto speed = std::ranges::find(speeds_, drive, &std::pair<BehaviorMovementAI*, Vector2D>::first);
        if (!drive || speed == speeds_.end())
            return;
        const float outward = end._x >= drive->start._x ? 1.0f : -1.0f;
        drive->velocity = speed->second;
        drive->direction._x = outward;
        drive->factor._x = 1.0f;
        drive->pauseTimer.Stop();
        TransformOf(platform).SetTranslation({end._x + outward * PastEnd, end._y});
    }
    static std::string Prefix(const std::string& kind) { return kind.starts_with("Mushroom") ? "Mushroom" : kind; }
    float HomeOf(Entity* platform) const
    {
        const auto* drive = platform->Get<BehaviorMovementAI>(BehaviorType);
        return drive ? drive->start._x : TransformOf(platform)._translation._x;
    }

    LevelWorld& world_;
    std::vector<Placed> placed_;
    std::vector<std::pair<BehaviorMovementAI*, Vector2D>> speeds_;
};

// The walk key on a ride, as a player works it: waits for the platform to
// rest at the near end and a while more, walks aboard and stands; when it
// rests at the far end, waits again and walks off.
class RideKeys {
public:
    // `waits`: turns before boarding, turns at the far end before leaving.
    RideKeys(LevelWorld& world, Entity* platform, std::pair<int, int> waits, int walkKey)
        : world_(world), platform_(platform), waits_(waits), walkKey_(walkKey),
          setOffX_(platform ? TransformOf(platform)._translation._x : 0.0f)
    {
    }

    void Turn(int turn)
    {
        if (!platform_)
            return;
        switch (stage_) {
        case Stage::Waiting:
            if (turn >= waits_.first)
                Walk(true, Stage::Boarding);
            break;
        case Stage::Boarding:
            if (Aboard())
                Walk(false, Stage::Riding);
            break;
        case Stage::Riding:
            if (RestingAtFarEnd()) {
                restedAt_ = turn;
                stage_ = Stage::Resting;
            }
            break;
        case Stage::Resting:
            if (turn - restedAt_ >= waits_.second)
                Walk(true, Stage::Leaving);
            break;
        case Stage::Leaving: break;
        }
    }

private:
    enum class Stage { Waiting, Boarding, Riding, Resting, Leaving };
    void Walk(bool down, Stage next)
    {
        world_.Key(walkKey_, down);
        stage_ = next;
    }
    bool Aboard() const
    {
        const auto* box = platform_->Get<BoxCol>(ColliderType);
        if (!box || !world_.collider->_onGround)
            return false;
        const Bounds deck = BoundsOf(*box);
        return world_.Hero()._x > deck.left + AboardMargin && world_.Hero()._x < deck.right - AboardMargin &&
               std::fabs(world_.Feet() - deck.top) < FeetTolerance;
    }
    bool RestingAtFarEnd() const
    {
        const auto* body = platform_->Get<RigidBody>(RigidBodyType);
        return body && body->_velocity._x == 0.0f &&
               std::fabs(TransformOf(platform_)._translation._x - setOffX_) > 1.0f;
    }

    LevelWorld& world_;
    Entity* platform_;
    std::pair<int, int> waits_;
    int walkKey_;
    float setOffX_;
    Stage stage_ = Stage::Waiting;
    int restedAt_ = 0;
};

// One play of a move: walking from its start, a jump at each of
// `jumps` pressed in the given turn of the resting bob (0: the turn the hero
// rests at vertical speed 0, 1: the turn after, one push fewer); on a ride,
// the walk key worked with the given `rideWaits`.
Outcome Play(LevelWorld& world, const RouteMove& move, std::vector<float> jumps, int bobTurn,
             std::pair<int, int> rideWaits = {})
{
    world.PlaceHero(move.start);
    const std::vector<Bounds> floors = world.Floors();
    Outcome outcome;
    const float direction = move.leftward ? -1.0f : 1.0f;
    const int walkKey = move.leftward ? GLFW_KEY_A : GLFW_KEY_D;
    const PlayerController::Flag walkHeld = move.leftward ? PlayerController::LeftHeld : PlayerController::RightHeld;
    const auto reached = [&](float x) { return (world.Hero()._x - x) * direction >= 0.0f; };
    std::optional<RideKeys> rideKeys;
    if (move.ride)
        rideKeys.emplace(world, world.PlatformNear(move.platforms.front()._x), rideWaits, walkKey);
    else
        world.Key(walkKey, true);
    int standing = 0;
    int flight = 0;
    bool jumped = false;
    bool launched = false;
    float lastX = world.Hero()._x;
    float flightFrom = lastX;
    for (int turn = 0; turn < move.turns; ++turn) {
        RigidBody& body = *world.body;
        PlayerController& controller = *world.controller;
        if (world.jumpHeld && body._velocity._y < 0.0f)
            world.Key(GLFW_KEY_SPACE, false); // players let go of jump on the way down
        const bool inBobTurn =
            (body._velocity._y == 0.0f) == (bobTurn == 0) || controller.Has(PlayerController::Airborne);
        if (!jumps.empty() && reached(jumps.front()) && inBobTurn) {
            if (!jumped)
                outcome.speed = std::fabs(world.Hero()._x - lastX);
            jumps.erase(jumps.begin());
            world.Key(GLFW_KEY_SPACE, false);
            world.Key(GLFW_KEY_SPACE, true);
            jumped = true;
        }
        if (rideKeys)
            rideKeys->Turn(turn);
        if (move.releaseAt && reached(*move.releaseAt))
            world.Key(walkKey, false);
        if (!controller.input_ignored && !move.releaseAt && !rideKeys) {
            if (!controller.Has(walkHeld)) {
                world.Key(walkKey, false); // a player presses again after a launch
                world.Key(walkKey, true);
            }
        }
        lastX = world.Hero()._x;
        world.Turn();
        outcome.at = world.Hero();
        if (world.Died()) {
            outcome.result = "died in goop";
            return outcome;
        }
        if (world.Hero()._y < move.start._y - FallDepth) {
            outcome.result = "fell";
            return outcome;
        }
        // Launches count as much as jumps; the edge crossed lies against the
        // way the flight went. A touch that has no floor under the feet (a
        // wall met in the air) is no landing.
        launched = launched || controller.input_ignored;
        const float travel = world.Hero()._x >= flightFrom ? 1.0f : -1.0f;
        const std::optional<float> margin =
            world.collider->_onGround ? MarginPastEdge(floors, world.Hero()._x, world.Feet(), travel) : std::nullopt;
        if (margin && (jumped || launched) && flight >= LandingFlightTurns)
            outcome.narrowestLanding = std::min(outcome.narrowestLanding, *margin);
        if (!margin && flight == 0)
            flightFrom = lastX;
        flight = margin ? 0 : flight + 1;
        const bool inTarget = move.targetLeft <= world.Hero()._x && world.Hero()._x <= move.targetRight &&
                              std::fabs(world.Feet() - move.targetFeet) < FeetTolerance && body._velocity._y <= 0.0f;
        standing = inTarget ? standing + 1 : 0;
        if (standing >= StandingTurns) {
            // A jump never pressed proves nothing about its window.
            outcome.result = jumps.empty() ? "reached" : "reached before a jump";
            return outcome;
        }
    }
    outcome.result = "stuck";
    return outcome;
}

struct Totals {
    int moves = 0;
    int failures = 0;
    float narrowestWindow = std::numeric_limits<float>::infinity();
    float narrowestLanding = std::numeric_limits<float>::infinity();
    // Latest planned take-off before each x, for the goop check.
    std::vector<float> latestTakeOffs;
    // From where to where each ride carries the hero: the pools under it need no jump.
    std::vector<std::pair<float, float>> rides;
};

void Check(LevelWorld& world, Scenery& scenery, const RouteMove& move, Totals& totals)
{
    std::vector<Outcome> outcomes;
    for (int end = 0; end < 2; ++end) {
        std::vector<float> jumps;
        for (const auto& [earliest, latest] : move.windows)
            jumps.push_back(end == 0 ? earliest : latest);
        std::pair<int, int> rideWaits;
        if (move.ride)
            rideWaits = end == 0 ? std::pair{move.ride->board.first, move.ride->leave.first}
                                 : std::pair{move.ride->board.second, move.ride->leave.second};
        for (int bobTurn = 0; bobTurn < 2; ++bobTurn) {
            scenery.Arrange(move); // a ride moves its platform, a push its rock
            outcomes.push_back(Play(world, move, jumps, bobTurn, rideWaits));
        }
    }
    bool ok = std::ranges::all_of(outcomes, [&](const Outcome& o) { return (o.result == "reached") != move.blocked; });
    std::string notes;
    if (!move.blocked && move.without.empty()) {
        float speed = 0.0f;
        for (const Outcome& outcome : outcomes)
            speed = std::max(speed, outcome.speed);
        float landing = std::numeric_limits<float>::infinity();
        for (const Outcome& outcome : outcomes)
            landing = std::min(landing, outcome.narrowestLanding / world.HeroWidth());
        // Jump windows in turns of walking; a ride's waits are turns already.
        std::vector<float> windowTurns;
        for (const auto& [earliest, latest] : move.windows) {
            windowTurns.push_back(speed > 0.0f ? std::fabs(latest - earliest) / speed : 0.0f);
            if (!move.leftward)
                totals.latestTakeOffs.push_back(latest);
        }
        if (move.ride) {
            windowTurns.push_back(static_cast<float>(move.ride->board.second - move.ride->board.first));
            windowTurns.push_back(static_cast<float>(move.ride->leave.second - move.ride->leave.first));
            totals.rides.push_back({move.start._x, move.targetLeft});
        }
        for (const float turns : windowTurns) {
            totals.narrowestWindow = std::min(totals.narrowestWindow, turns);
            char window[48];
            std::snprintf(window, sizeof window, " window %.1f turns;", turns);
            notes += window;
            if (turns < NarrowestWindowTurns) {
                ok = false;
                notes += " (under 12)";
            }
        }
        if (std::isfinite(landing)) {
            char room[48];
            std::snprintf(room, sizeof room, " landing %.1f hero widths;", landing);
            notes += room;
            totals.narrowestLanding = std::min(totals.narrowestLanding, landing);
            if (landing < NarrowestLandingWidths) {
                ok = false;
                notes += " (under 2)";
            }
        }
    }
    ++totals.moves;
    totals.failures += ok ? 0 : 1;
    std::printf("  %-4s %-66s%s", ok ? "ok" : "FAIL", move.name.c_str(), notes.c_str());
    for (const Outcome& outcome : outcomes)
        std::printf(" %s at (%.2f, %.2f);", outcome.result.c_str(), outcome.at._x, outcome.at._y);
    std::printf("\n");
}

// Every pool on the way to the cave needs a planned jump whose window runs to
// the last turn before the hero's side would touch it, or a ride across it.
int CheckGoop(LevelWorld& world, const Totals& totals, float speed)
{
    int failures = 0;
    for (const auto& [name, entity] : EntityManager::Get().Live()) {
        const auto* box = entity->Get<BoxCol>(ColliderType);
        if (!entity->Get<BehaviorKillBox>(BehaviorType) || !box || !box->_parentPos)
            continue;
        const float edge = BoundsOf(*box).left;
        if (edge > CreditsX)
            continue;
        const float lastTakeOff = edge - world.collider->_radius;
        const bool ridden = std::ranges::any_of(
            totals.rides, [&](const std::pair<float, float>& ride) { return ride.first < edge && edge < ride.second; });
        const bool planned = ridden || std::ranges::any_of(totals.latestTakeOffs, [&](float latest) {
                                 return latest <= lastTakeOff && latest >= lastTakeOff - speed;
                             });
        if (!planned) {
            std::printf("  FAIL goop at x %.2f: no jump window ends in the last turn before it (x %.2f)\n", edge,
                        lastTakeOff);
            ++failures;
        }
    }
    return failures;
}

// For a level designer: where each jump of each move may start, tried every
// `step`, the other jumps at the middle of their windows; a take-off counts
// when the move gets through with the landing room in either bob turn.
void Scan(LevelWorld& world, Scenery& scenery, const RouteMove& move, float step)
{
    scenery.Arrange(move);
    for (size_t k = 0; k < move.windows.size(); ++k) {
        std::vector<float> jumps = move.MiddleJumps();
        const float from = move.windows[k].first - 1.5f;
        const float to = move.windows[k].second + 1.5f;
        std::printf("  %s, jump %zu:", move.name.c_str(), k + 1);
        float runStart = 0.0f;
        bool inRun = false;
        for (float x = from; x <= to + step / 2; x += step) {
            jumps[k] = x;
            bool good = true;
            for (int bobTurn = 0; bobTurn < 2 && good; ++bobTurn) {
                const Outcome outcome = Play(world, move, jumps, bobTurn);
                good = outcome.result == "reached" &&
                       outcome.narrowestLanding / world.HeroWidth() >= NarrowestLandingWidths;
            }
            if (good && !inRun)
                runStart = x;
            if (!good && inRun)
                std::printf(" [%.2f, %.2f]", runStart, x - step);
            inRun = good;
        }
        if (inRun)
            std::printf(" [%.2f, ...]", runStart);
        std::printf("\n");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool scan = argc >= 3 && std::string(argv[2]) == "--scan";
    const std::string only = argc == 4 ? argv[3] : "";
    if (argc != 2 && !(scan && argc <= 4)) {
        std::fprintf(stderr, "usage: level_route <layout.json> [--scan [move name part]]\n");
        return 2;
    }
    const LevelRoute route = Testing::ReadLevelRoute(argv[1]);
    if (route.moves.empty()) {
        std::fprintf(stderr, "level_route: no route in %s\n", argv[1]);
        return 2;
    }
    int failures = 0;
    Totals totals;
    {
        LevelWorld world;
        if (!world.Ready()) {
            std::fprintf(stderr, "level_route: the level has no hero\n");
            return 2;
        }
        Scenery scenery(world, route);
        if (scan) {
            scenery.Arrange(route.moves.front());
            const float speed = Play(world, route.moves.front(), route.moves.front().MiddleJumps(), 0).speed;
            std::printf("take-offs that get through with the landing room, two walking turns apart:\n");
            for (const RouteMove& move : route.moves)
                if ((move.OnMainPath() || move.recovery || move.alternative) &&
                    move.name.find(only) != std::string::npos)
                    Scan(world, scenery, move, 2.0f * speed);
            return 0;
        }
        std::printf("route checks (the real engine, both ends of every take-off window):\n");
        for (const RouteMove& move : route.moves)
            Check(world, scenery, move, totals);
        // The walking speed the engine reached at the first take-off of the first move.
        scenery.Arrange(route.moves.front());
        const float speed = Play(world, route.moves.front(), route.moves.front().MiddleJumps(), 0).speed;
        std::printf("walking speed %.4f units a turn, hero width %.2f units\n", speed, world.HeroWidth());
        failures = totals.failures + CheckGoop(world, totals, speed);
    }
    std::printf("route: %d moves, narrowest window %.1f turns, narrowest landing %.1f hero widths\n", totals.moves,
                totals.narrowestWindow, totals.narrowestLanding);
    return failures == 0 ? 0 : 1;
}
