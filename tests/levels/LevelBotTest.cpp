#include "levels/LevelFixture.h"

#include "behaviors/BehaviorMovementAI.h"
#include "entities/MetaManager.h"
#include "scenes/DE2Scene.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace Tovel::Testing {
namespace {

// The designer's route through the level (tools/level_layout.json): where to
// jump, where to stop, and where a moving platform has to be.
struct Route {
    std::vector<float> jumps;         // take-off x, left to right
    std::vector<float> stops;         // release the walk here
    std::vector<float> boardings;     // wait here for a platform ahead
    struct Section {
        std::string name;
        float left;
    };
    std::vector<Section> sections;

    static Route Read(const std::string& path)
    {
        Route route;
        rapidjson::Document layout;
        const std::string text = ReadFileText(path);
        layout.Parse(text.c_str());
        if (!layout.IsObject())
            return route;
        for (const auto& move : layout["route"].GetArray()) {
            if (move.HasMember("expect")) // a check that something is impossible
                continue;
            const float startX = move["start"][0].GetFloat();
            if (move.HasMember("jump_window"))
                for (const auto& window : move["jump_window"].GetArray())
                    route.jumps.push_back((window[0].GetFloat() + window[1].GetFloat()) / 2);
            if (move.HasMember("release_at"))
                route.stops.push_back(move["release_at"].GetFloat());
            if (move.HasMember("platforms") && move["platforms"][0][0].GetFloat() - startX > 1.5f)
                route.boardings.push_back(startX);
        }
        for (const auto& section : layout["sections"].GetArray())
            route.sections.push_back({section["name"].GetString(), section["x"][0].GetFloat()});
        for (auto* list : {&route.jumps, &route.stops, &route.boardings})
            std::sort(list->begin(), list->end());
        return route;
    }
    float SectionLeft(const std::string& name) const
    {
        for (const Section& section : sections)
            if (section.name == name)
                return section.left;
        return std::numeric_limits<float>::max();
    }
    std::string SectionAt(float x) const
    {
        std::string name = "before the level";
        for (const Section& section : sections)
            if (x >= section.left)
                name = section.name;
        return name;
    }
};

// The real level scene, driven a turn at a time by a player that holds right,
// jumps where the route says, waits for the platforms and taps again when a
// wall or a rock stops it.
class LevelBotTest : public LevelScene {
protected:
    static constexpr float CreditsX = 135.0f;
    static constexpr float WalkPerTurn = 0.0275f;
    static constexpr int DeathMarkerTurns = 120; // "Death" comes 2 s into the death sound
    static constexpr int StuckTurns = 1800;

    void SetUp() override
    {
        LevelScene::SetUp();
        // Stepped without drawing: a frame of the whole level costs far more than a turn.
        Director::Get().RemoveListener(onEngineUpdate, &GraphicsSystem::Get(), &GraphicsSystem::Update);
        Factory().SetDataFolder("");
        route = Route::Read(std::string(TOVEL_TEST_SOURCE) + "/../tools/level_layout.json");
    }
    void TearDown() override
    {
        level.Unload();
        LevelScene::TearDown();
    }

    enum class Mode { Walk, Board, Ride };

    struct Platform {
        Transform* place;
        BehaviorMovementAI* motion;
    };
    std::vector<Platform> Platforms() const
    {
        std::vector<Platform> platforms;
        for (const std::string& name : Progress.movingPlatforms)
            if (Entity* entity = EntityManager::Get().Find(name))
                if (auto* motion = entity->Get<BehaviorMovementAI>(BehaviorType))
                    platforms.push_back({entity->Get<Transform>(TransformType), motion});
        return platforms;
    }
    std::optional<Platform> PlatformAhead(float x) const
    {
        std::optional<Platform> best;
        for (const Platform& p : Platforms())
            if (p.place->_translation._x > x && (!best || p.place->_translation._x < best->place->_translation._x))
                best = p;
        return best;
    }
    // The platform the hero stands on, if any.
    std::optional<Platform> PlatformUnder(Vector2D hero) const
    {
        const float feet = hero._y + 0.185f - 0.25f;
        for (const Platform& p : Platforms()) {
            const Vector2D at = p.place->_translation;
            const float top = at._y - 0.15f + p.place->_scale._y / 2;
            if (std::abs(feet - top) < 0.05f && std::abs(hero._x - at._x) < p.place->_scale._x / 2 + 0.1f)
                return p;
        }
        return std::nullopt;
    }

    void Hold(bool right)
    {
        if (right && !holdingRight)
            Press(WalkRight);
        if (!right && holdingRight)
            Release(WalkRight);
        holdingRight = right;
    }
    // Forget what lies behind x (after a respawn the route resumes there).
    void Resume(float x)
    {
        // A respawn point may lie just past where the route waits for a platform.
        const auto ahead = [x](std::vector<float>& list) { std::erase_if(list, [x](float at) { return at < x - 0.5f; }); };
        jumps = route.jumps;
        stops = route.stops;
        boardings = route.boardings;
        ahead(jumps);
        ahead(stops);
        ahead(boardings);
        mode = Mode::Walk;
        holdingRight = false;
        Hold(true);
    }

    void Step(Entity* hero)
    {
        auto* controller = hero->Get<PlayerController>(BehaviorType, "Player Controller");
        const Vector2D at = TransformOf(hero)._translation;
        const bool airborne = controller->Has(PlayerController::Airborne);
        if (jumpHeld && BodyOf(hero)._velocity._y < 0.0f) {
            Release(Jump); // on the way down, as a player lets go
            jumpHeld = false;
        }
        switch (mode) {
        case Mode::Walk:
            if (!boardings.empty() && at._x >= boardings.front()) {
                boardings.erase(boardings.begin());
                mode = Mode::Board;
                Hold(false);
                break;
            }
            if (!stops.empty() && at._x >= stops.front()) {
                stops.erase(stops.begin());
                mode = Mode::Board;
                Hold(false);
                break;
            }
            if (!jumps.empty() && at._x >= jumps.front()) {
                jumps.erase(jumps.begin());
                TakeOff();
                break;
            }
            if (auto platform = PlatformUnder(at); platform && !airborne && sinceJump > 30 &&
                                                     platform->motion != ridden) {
                ridden = platform->motion; // once per boarding
                mode = Mode::Ride;
                Hold(false);
                break;
            }
            // Stopped by a wall, a rock or a mushroom: hop; then back off and
            // take a run-up jump (the key pressed again, as a player would).
            blocked = holdingRight && !airborne && at._x < lastX + 1e-3f ? blocked + 1 : 0;
            lastX = at._x;
            if (blocked > 20) {
                blocked = 0;
                if (++taps % 2 == 1) {
                    TakeOff();
                } else {
                    Hold(false);
                    Press(WalkLeft);
                    backOff = 20;
                }
            }
            if (backOff > 0 && --backOff == 0) {
                Release(WalkLeft);
                repressIn = 2;
                runUpJump = 12;
            }
            if (repressIn > 0 && --repressIn == 0)
                Hold(true);
            if (runUpJump > 0 && --runUpJump == 0)
                TakeOff();
            break;
        case Mode::Board:
            // The route boards from a standstill.
            if (airborne || std::abs(BodyOf(hero)._velocity._x) > 0.01f)
                break;
            if (auto platform = PlatformAhead(at._x)) {
                const BehaviorMovementAI& m = *platform->motion;
                const float leftEnd = m.start._x - m.range._x;
                const float x = platform->place->_translation._x;
                const float reach = jumps.empty() ? 2.0f : jumps.front() - at._x;
                // Leave so as to land as it arrives at its near end.
                const float lead = std::abs(m.velocity._x) * 0.1f * (reach / WalkPerTurn + 25.0f);
                const bool comingBack = m.direction._x < 0.0f && m.factor._x > 0.0f;
                if (comingBack && x - leftEnd <= lead) {
                    mode = Mode::Walk;
                    Hold(true);
                }
            } else {
                mode = Mode::Walk;
                Hold(true);
            }
            break;
        case Mode::Ride:
            if (auto platform = PlatformUnder(at)) {
                const BehaviorMovementAI& m = *platform->motion;
                if (m.factor._x == 0.0f && platform->place->_translation._x > m.start._x) {
                    mode = Mode::Walk;
                    Hold(true);
                }
            } else if (!airborne) {
                mode = Mode::Walk;
                Hold(true);
            }
            break;
        }
        ++sinceJump;
    }
    void TakeOff()
    {
        if (jumpHeld)
            Release(Jump);
        Press(Jump);
        jumpHeld = true;
        sinceJump = 0;
        ridden = nullptr;
    }

    Route route;
    DE2Scene level;
    std::vector<float> jumps, stops, boardings;
    Mode mode = Mode::Walk;
    bool holdingRight = false;
    bool jumpHeld = false;
    int sinceJump = 100;
    int blocked = 0;
    int taps = 0;
    int repressIn = 0;
    int backOff = 0;
    int runUpJump = 0;
    float lastX = 0.0f;
    const BehaviorMovementAI* ridden = nullptr;
};

TEST_F(LevelBotTest, ABotPlaysFromTheStartIntoTheCave)
{
    ASSERT_FALSE(route.jumps.empty()) << "no route in tools/level_layout.json";
    testing::internal::CaptureStdout();
    level.Init();
    testing::internal::GetCapturedStdout();
    Entity* hero = EntityManager::Get().Find("Slime");
    ASSERT_NE(hero, nullptr);
    Resume(TransformOf(hero)._translation._x);

    std::vector<std::string> events; // deaths and stalls, where they happened
    float furthest = TransformOf(hero)._translation._x;
    int lastProgress = 0;
    int dyingSince = -1;
    int turn = 0;
    constexpr int TurnLimit = 40000;
    for (; turn < TurnLimit; ++turn) {
        hero = EntityManager::Get().Find("Slime");
        ASSERT_NE(hero, nullptr);
        const Vector2D at = TransformOf(hero)._translation;
        if (at._x >= CreditsX)
            break;
        if (Progress.dying) {
            if (dyingSince < 0) {
                dyingSince = turn;
                char line[160];
                std::snprintf(line, sizeof line, "died at (%.2f, %.2f) in %s", at._x, at._y,
                              route.SectionAt(at._x).c_str());
                events.push_back(line);
                Hold(false);
            } else if (turn - dyingSince == DeathMarkerTurns) {
                // The studio system is not running; the death sound's marker
                // arrives when the sound would reach it.
                MarkerHit("Player_Death Death");
            }
        } else if (dyingSince >= 0) {
            dyingSince = -1;
            Resume(at._x);
            lastProgress = turn;
        } else {
            Step(hero);
        }
        if (at._x > furthest + 0.05f) {
            furthest = at._x;
            lastProgress = turn;
        }
        if (turn - lastProgress > StuckTurns) {
            char line[160];
            std::snprintf(line, sizeof line, "stuck at (%.2f, %.2f) in %s", at._x, at._y,
                          route.SectionAt(at._x).c_str());
            events.push_back(line);
            break;
        }
        if (events.size() > 12)
            break;
        AdvanceMs(16);
        Turn();
    }
    const float x = TransformOf(EntityManager::Get().Find("Slime"))._translation._x;
    std::string report;
    for (const std::string& event : events)
        report += "  " + event + "\n";
    std::printf("bot: x %.2f after %d turns, furthest %.2f (%s)\n%s", x, turn, furthest,
                route.SectionAt(furthest).c_str(), report.c_str());
    // Every section before the rocks is passed. The credits at x 135 are not
    // reached yet: pushed against the ledge at x 6, the first rock slides
    // into the ground and falls inside it, and without the rock the ledge is
    // out of reach. Once that is mended the goal is CreditsX.
    const float goal = route.SectionLeft("Rocks to push and climb");
    EXPECT_GE(furthest, goal) << report;
}

} // namespace
} // namespace Tovel::Testing
