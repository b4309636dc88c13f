// A bot plays the real level from the hero's start to the crystal cave with
// the keys a player would press: both maps loaded as the level scene loads
// them, the real systems turn by turn, the game window under Xvfb.
#include "levelrun/LevelRoute.h"

#include "behaviors/BehaviorMovementAI.h"
#include "behaviors/BehaviorObject.h"
#include "behaviors/PlayerController.h"
#include "core/Engine.h"
#include "factory/EntityFactory.h"
#include "gameplay/LevelStage.h"
#include "input/InputSystem.h"
#include "scenes/DE2Scene.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace Tovel::Testing {
namespace {

constexpr float CreditsX = 135.0f;
constexpr int CreditsPage = 5;
constexpr float RestingReach = 0.05f; // a platform this near a band end is there
constexpr float RideStandBack = 1.0f; // a rider stops this far short of the platform's middle
constexpr int DrawEvery = 4;
constexpr int HeldUpTurns = 20;
constexpr int JumpTakeOffTurns = 4;
constexpr float HeldUpProgress = 0.02f; // less than this in HeldUpTurns: held up
constexpr float RockContact = 0.7f;     // rock centre ahead of a hero pushing it
constexpr float RockStopShort = 0.15f;  // it slides on a little once left alone
constexpr float RockTopMargin = 0.1f;
// Resting on a rock, the hero gathers up to three turns of gravity.
constexpr float RestingFall = -0.05f;
constexpr float RunUpBeforeObstacle = 1.0f;
constexpr float BrakingDistance = 0.5f; // from walking speed, key let go
constexpr float JumpBeforeObstacle = 0.6f;

class LevelRunTest : public LevelStage {
protected:
    void SetUp() override
    {
        for (Engine::SystemAccessor access : Engine::GameSystems())
            access();
        LevelStage::SetUp();
        RecordGameEvents();
        Director::Get().AddListener(onMenuChange, this, &LevelRunTest::OnMenuChange, "test");
        input = std::make_unique<InputSystem>();
        input->Init(nullptr);
        EntityFactory::Get().Connect();
        EntityFactory::Get().SetDataFolder("");
        level.Init();
        route = ReadLevelRoute(TOVEL_TEST_SOURCE "/../tools/level_layout.json");
        hero = EntityManager::Get().Find("Slime");
        for (const RouteObject& placed : route.objects)
            for (const auto& [name, entity] : EntityManager::Get().Live())
                if (placed.pushedTo && name.starts_with("Rock") && entity->Get<Transform>(TransformType) &&
                    std::abs(Where(entity.get())._x - placed.at._x) < 0.1f)
                    rocks.emplace_back(entity.get(), *placed.pushedTo);
        if (hero)
            controller = hero->Get<PlayerController>(BehaviorType, "Player Controller");
    }
    void TearDown() override
    {
        for (int key : {GLFW_KEY_D, GLFW_KEY_SPACE})
            SetKey(key, false);
        level.Unload();
        EntityFactory::Get().SetLevelRunning(false);
        LevelStage::TearDown();
        input.reset();
    }

    // -- the keys, through the input system as the window delivers them
    void SetKey(int key, bool down)
    {
        bool& held = key == GLFW_KEY_D ? rightHeld : key == GLFW_KEY_A ? leftHeld : jumpHeld;
        if (held == down)
            return;
        held = down;
        // A release arrives with the next turn: a press in the same gap would
        // reach the controller before it.
        int& releasedAt = key == GLFW_KEY_D ? rightReleasedAt : key == GLFW_KEY_A ? leftReleasedAt : jumpReleasedAt;
        if (down && releasedAt == turns)
            Play();
        if (!down)
            releasedAt = turns;
        int code = key;
        Director::Get().Send(down ? onSimulatedKeyPress : onSimulatedKeyRelease, &code);
    }

    // -- the hero
    Vector2D Hero() const { return Where(hero); }
    Vector2D Velocity() const { return BodyOf(hero)._velocity; }
    float Feet() const
    {
        const auto* circle = static_cast<const CircleCol*>(CollisionManager::Get().PlayerCollider());
        return Hero()._y + circle->_offset._y - circle->_radius;
    }
    bool Dead() const { return std::ranges::find(played, std::string("Player_Death")) != played.end(); }
    bool Fell() const { return Hero()._y < lowest - 15.0f; }
    std::string Whereabouts() const
    {
        std::ostringstream text;
        text.precision(3);
        text << std::fixed << "at (" << Hero()._x << ", " << Hero()._y << ") moving (" << Velocity()._x << ", "
             << Velocity()._y << ") in section \"" << SectionAt(Hero()._x) << "\"";
        return text.str();
    }
    std::string SectionAt(float x) const
    {
        for (const LevelSection& section : route.sections)
            if (x < section.right)
                return section.name;
        return route.sections.empty() ? "" : route.sections.back().name;
    }

    // One turn of the game: a sixtieth of a second on every stopwatch.
    void Play()
    {
        AdvanceMs(17);
        Turn();
        ++turns;
        // Software rendering of the whole level is most of a turn's cost, and
        // nothing the game decides depends on the picture: a frame every few
        // turns, with the skeletons advanced by the time between them.
        if (turns % DrawEvery == 0)
            GraphicsSystem::Get().Update(PackFrameTime(DrawEvery / 60.0f));
        // The walking speed, as the hero reaches it on flat ground.
        if (Standing() && rightHeld)
            runningSpeed = std::max(runningSpeed, Hero()._x - lastX);
        lastX = Hero()._x;
        furthest = std::max(furthest, Hero()._x);
        lowest = std::min(lowest, Hero()._y);
        // A hero at rest touches the ground every other turn.
        offGround = CollisionManager::Get().PlayerCollider()->_onGround ? 0 : offGround + 1;
    }
    // Pressed against a wall the hero touches "ground" too, but falls.
    bool Standing() const { return offGround <= 1 && Velocity()._y <= 0.0f && Velocity()._y > RestingFall; }

    // Walking right, pressed again after a launch.
    void KeepWalking()
    {
        if (comingDownOnRock) {
            if (!Standing())
                return;
            comingDownOnRock = false;
        }
        if (climbing && !Standing() && Hero()._x >= Where(climbing)._x - RockTopMargin) {
            // Over the rock: a tap of the other key stops the jump's way
            // forward, so it comes down on top.
            climbing = nullptr;
            SetKey(GLFW_KEY_D, false);
            SetKey(GLFW_KEY_A, true);
            Play();
            SetKey(GLFW_KEY_A, false);
            comingDownOnRock = true;
        } else if (Hero()._x >= walkUntil) {
            SetKey(GLFW_KEY_D, false);
        } else if (controller->input_ignored) {
            // A launch takes the keys away; they are pressed again once it ends.
            SetKey(GLFW_KEY_D, false);
            SetKey(GLFW_KEY_SPACE, false);
        } else if (!rightHeld) {
            SetKey(GLFW_KEY_D, true);
        } else if (runUpJumpAt && Hero()._x >= *runUpJumpAt) {
            Jump();
            runUpJumpAt.reset();
        } else if (Entity* rock = RockPushedFarEnough();
                   rock || (Standing() && Hero()._x < progressMark + HeldUpProgress && ++heldUpTurns > HeldUpTurns)) {
            // Held up by something to climb (a mushroom's cap), or a rock
            // where it is to be climbed: a player backs off and takes a
            // running jump.
            heldUpTurns = 0;
            climbing = rock;
            const float heldAt = Hero()._x;
            if (BackTo(heldAt - RunUpBeforeObstacle).empty())
                runUpJumpAt = heldAt - JumpBeforeObstacle;
            SetKey(GLFW_KEY_D, true);
        }
        if (Hero()._x >= progressMark + HeldUpProgress || Hero()._x < progressMark - HeldUpProgress) {
            progressMark = Hero()._x;
            heldUpTurns = 0;
        }
    }
    // Plays turns until `done`; the reason it stopped short otherwise.
    std::string PlayUntil(const std::function<bool()>& done, int limit, bool walking)
    {
        for (int turn = 0; turn < limit; ++turn) {
            if (done())
                return {};
            if (walking)
                KeepWalking();
            Play();
            rising = jumpHeld && (rising || Velocity()._y > 0.0f);
            if (jumpHeld && !rising && turns - jumpPressedAt > JumpTakeOffTurns && Standing()) {
                SetKey(GLFW_KEY_SPACE, false); // the press came in a turn the controller refused it
                awaitingTakeOff = false;
            }
            if (rising && Velocity()._y < 0.0f) {
                SetKey(GLFW_KEY_SPACE, false); // players let go of jump on the way down
                rising = false;
            }
            if (Dead())
                return "died " + Whereabouts();
            if (Fell())
                return "fell " + Whereabouts();
        }
        return done() ? std::string() : "stuck " + Whereabouts();
    }
    std::string Stop()
    {
        SetKey(GLFW_KEY_D, false);
        return PlayUntil([&] { return Standing() && std::abs(Velocity()._x) < 1e-3f; }, 300, false);
    }
    void Jump()
    {
        if (jumpHeld) {
            SetKey(GLFW_KEY_SPACE, false);
            Play();
        }
        SetKey(GLFW_KEY_SPACE, true);
        rising = false;
        jumpPressedAt = turns;
    }

    // The moving platform nearest to x.
    Entity* PlatformNear(float x) const
    {
        Entity* nearest = nullptr;
        for (const std::string& name : Progress.movingPlatforms)
            if (Entity* platform = EntityManager::Get().Find(name))
                if (!nearest || std::abs(Where(platform)._x - x) < std::abs(Where(nearest)._x - x))
                    nearest = platform;
        return nearest;
    }
    // A platform resting at a band end (x), as a player sees it: still, there.
    static bool RestingAt(Entity* platform, float x)
    {
        return std::abs(Where(platform)._x - x) < RestingReach && BodyOf(platform)._velocity._x == 0.0f;
    }

    // Pushed on, a rock would go into the ledge it is to be climbed at.
    Entity* RockPushedFarEnough() const
    {
        for (const auto& [rock, pushedTo] : rocks) {
            const float ahead = Where(rock)._x - Hero()._x;
            const bool beside = Standing() && Feet() < Where(rock)._y;
            if (beside && ahead > 0.0f && ahead < RockContact && Where(rock)._x >= pushedTo - RockStopShort)
                return rock;
        }
        return nullptr;
    }

    // Steps back left to x, for a run-up.
    std::string BackTo(float x)
    {
        if (Hero()._x <= x)
            return {};
        SetKey(GLFW_KEY_D, false);
        SetKey(GLFW_KEY_A, true);
        std::string failure = PlayUntil([&] { return Hero()._x <= x + BrakingDistance; }, 300, false);
        SetKey(GLFW_KEY_A, false);
        return failure.empty() ? Stop() : failure;
    }

    // Gets into place for a move: walking up to its start.
    std::string Approach(const RouteMove& move)
    {
        if (!move.ride)
            return PlayUntil([&] { return Hero()._x >= move.start._x; }, 3000, true);
        std::string failure = PlayUntil([&] { return Hero()._x >= move.start._x - BrakingDistance; }, 3000, true);
        return failure.empty() ? Stop() : failure;
    }

    // A ride as a player takes it: waits on the shore until the platform
    // rests at the near end, walks aboard and stands, waits for it to rest
    // at the far end, then walks on.
    std::string Ride(const RouteMove& move)
    {
        Entity* platform = PlatformNear(move.platforms.front()._x);
        if (!platform)
            return "no platform near x " + std::to_string(move.platforms.front()._x);
        const float nearEnd = move.platforms.front()._x;
        const float farEnd = 2.0f * BehaviorOf<BehaviorMovementAI>(platform).start._x - nearEnd;
        // Its next arrival, not the last turns of a rest already under way.
        std::string failure = PlayUntil([&] { return !RestingAt(platform, nearEnd); }, 3000, false);
        if (failure.empty())
            failure = PlayUntil([&] { return RestingAt(platform, nearEnd); }, 3000, false);
        if (failure.empty()) {
            walkUntil = std::numeric_limits<float>::max();
            failure =
                PlayUntil([&] { return Standing() && Hero()._x > Where(platform)._x - RideStandBack; }, 600, true);
        }
        if (failure.empty())
            failure = Stop();
        if (failure.empty())
            failure = PlayUntil([&] { return RestingAt(platform, farEnd); }, 3000, false);
        return failure;
    }

    std::string Make(const RouteMove& move)
    {
        const std::vector<float> jumps = move.MiddleJumps();
        std::string failure = Approach(move);
        if (!failure.empty())
            return "getting to the start: " + failure;
        if (move.ride && !(failure = Ride(move)).empty())
            return "riding: " + failure;
        walkUntil = move.releaseAt.value_or(std::numeric_limits<float>::max());
        size_t nextJump = 0;
        awaitingTakeOff = false;
        int standing = 0;
        failure = PlayUntil(
            [&] {
                if (awaitingTakeOff && rising) {
                    awaitingTakeOff = false;
                    ++nextJump;
                } else if (!awaitingTakeOff && nextJump < jumps.size() && Hero()._x >= jumps[nextJump] && Standing() &&
                           !jumpHeld) {
                    awaitingTakeOff = true;
                    Jump();
                }
                const bool inTarget = Hero()._x >= move.targetLeft && Hero()._x <= move.targetRight &&
                                      std::abs(Feet() - move.targetFeet) < 0.02f && Velocity()._y <= 0.0f;
                standing = inTarget ? standing + 1 : 0;
                return standing >= 2;
            },
            move.turns, true);
        walkUntil = std::numeric_limits<float>::max();
        return failure;
    }

    void OnMenuChange(EventData page) { pagesOpened.push_back(*static_cast<const int*>(page)); }

    std::unique_ptr<InputSystem> input;
    std::vector<int> pagesOpened;
    DE2Scene level;
    LevelRoute route;
    Entity* hero = nullptr;
    PlayerController* controller = nullptr;
    bool rightHeld = false;
    bool leftHeld = false;
    bool jumpHeld = false;
    bool rising = false;
    int rightReleasedAt = -1;
    int leftReleasedAt = -1;
    int jumpPressedAt = -1;
    bool awaitingTakeOff = false;
    float walkUntil = std::numeric_limits<float>::max();
    float progressMark = -std::numeric_limits<float>::max();
    int heldUpTurns = 0;
    std::optional<float> runUpJumpAt;
    Entity* climbing = nullptr; // the rock the run-up jump is for
    bool comingDownOnRock = false;
    std::vector<std::pair<Entity*, float>> rocks; // with where each is pushed to
    int jumpReleasedAt = -1;
    int turns = 0;
    int offGround = 0;
    float furthest = -std::numeric_limits<float>::max();
    float lastX = 0.0f;
    float runningSpeed = 0.0f;
    float lowest = std::numeric_limits<float>::max();
};

TEST_F(LevelRunTest, BotPlaysFromTheStartThroughEverySectionIntoTheCave)
{
    ASSERT_FALSE(route.moves.empty()) << "no route in tools/level_layout.json";
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(controller, nullptr);
    for (int turn = 0; turn < 60; ++turn)
        Play();
    EXPECT_NEAR(Hero()._x, route.heroStart._x, 0.05f);

    std::string failure;
    std::string failedMove;
    for (const RouteMove& move : route.moves) {
        if (!move.OnMainPath())
            continue;
        failure = Make(move);
        if (!failure.empty()) {
            failedMove = move.name;
            break;
        }
    }
    if (failure.empty())
        failure = PlayUntil([&] { return Hero()._x > CreditsX; }, 600, true);

    std::ostringstream report;
    for (const LevelSection& section : route.sections)
        report << "  " << (furthest > std::min(section.right, CreditsX) ? "passed  " : "not passed  ") << section.name
               << "\n";
    ASSERT_TRUE(failure.empty()) << "the bot did not get through \"" << failedMove << "\": " << failure << " after "
                                 << turns << " turns\n"
                                 << report.str();
    EXPECT_GT(Hero()._x, CreditsX) << report.str();
    // Past x 135 the credits roll starts and opens the credits page.
    for (int turn = 0; turn < 10; ++turn)
        Play();
    EXPECT_EQ(pagesOpened, std::vector<int>{CreditsPage});
    std::cout << "reached x " << Hero()._x << " after " << turns << " turns\n" << report.str();
}

} // namespace
} // namespace Tovel::Testing
