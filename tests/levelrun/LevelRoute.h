#pragma once
// The level's sections and the route through it, read from the layout
// description the level script builds the maps from. The route checker
// replays every move on the real engine; the bot plays the main path.
#include "entities/Vector2D.h"
#include "core/FileRead.h"

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Tovel::Testing {

struct LevelSection {
    std::string name;
    float left = 0.0f;
    float right = 0.0f;
};

// One move of the route: from `start`, walking right (or left), a jump
// somewhere in each of `windows` (the earliest and the latest take-off),
// done when the hero stands in the target band.
struct RouteMove {
    std::string name;
    Vector2D start;
    std::vector<std::pair<float, float>> windows;
    // Where a moving platform is held (a band end, x and y) for the move;
    // for a ride, the end it sets out from.
    std::vector<Vector2D> platforms;
    // A ride on the first platform: the hero waits `board` turns (earliest,
    // latest) after the platform comes to rest at the near end, walks aboard
    // and stands; when the platform rests at the far end it waits `leave`
    // turns and walks off.
    struct Ride {
        std::pair<int, int> board;
        std::pair<int, int> leave;
    };
    std::optional<Ride> ride;
    float targetLeft = 0.0f;
    float targetRight = 0.0f;
    float targetFeet = 0.0f;
    std::optional<float> releaseAt;
    int turns = 900;
    // Object kinds taken away for the move; with `blocked` the move must fail.
    std::vector<std::string> without;
    bool blocked = false;
    // A way back up after a miss: checked, but not part of a run through.
    bool recovery = false;
    // Another way through a stretch the main path crosses otherwise (a jump
    // onto a platform that is away instead of the ride): checked, not played.
    bool alternative = false;
    // Walking left; the windows then run from right to left.
    bool leftward = false;

    bool OnMainPath() const { return !blocked && without.empty() && !recovery && !alternative; }
    // The middle of every window, where a player aims.
    std::vector<float> MiddleJumps() const
    {
        std::vector<float> jumps;
        for (const auto& [earliest, latest] : windows)
            jumps.push_back((earliest + latest) / 2.0f);
        return jumps;
    }
};

// An object the layout places, on the ground at `at`; a rock also says where
// the route leaves it to be climbed.
struct RouteObject {
    std::string kind;
    Vector2D at;
    std::optional<float> pushedTo;
};

struct LevelRoute {
    std::vector<LevelSection> sections;
    std::vector<RouteMove> moves;
    std::vector<RouteObject> objects;
    Vector2D heroStart;
};

inline LevelRoute ReadLevelRoute(const std::string& path)
{
    LevelRoute route;
    rapidjson::Document layout;
    layout.Parse(ReadFileText(path).c_str());
    if (!layout.IsObject())
        return route;
    const auto number = [](const rapidjson::Value& value) { return value.GetFloat(); };
    const rapidjson::Value& hero = layout["hero"];
    route.heroStart = {number(hero["x"]), number(hero["y"])};
    for (const rapidjson::Value& section : layout["sections"].GetArray())
        route.sections.push_back({section["name"].GetString(), number(section["x"][0]), number(section["x"][1])});
    for (const rapidjson::Value& object : layout["objects"].GetArray()) {
        RouteObject placed{object["kind"].GetString(), {number(object["x"]), number(object["y"])}, std::nullopt};
        if (object.HasMember("pushed_to"))
            placed.pushedTo = number(object["pushed_to"]);
        route.objects.push_back(placed);
    }
    for (const rapidjson::Value& entry : layout["route"].GetArray()) {
        RouteMove move;
        move.name = entry["name"].GetString();
        move.start = {number(entry["start"][0]), number(entry["start"][1])};
        for (const rapidjson::Value& window : entry["jump_window"].GetArray())
            move.windows.emplace_back(number(window[0]), number(window[1]));
        if (entry.HasMember("platforms"))
            for (const rapidjson::Value& platform : entry["platforms"].GetArray())
                move.platforms.push_back({number(platform[0]), number(platform[1])});
        const rapidjson::Value& target = entry["target"];
        move.targetLeft = number(target["x"][0]);
        move.targetRight = number(target["x"][1]);
        move.targetFeet = number(target["y"]);
        if (entry.HasMember("ride")) {
            const rapidjson::Value& ride = entry["ride"];
            move.ride = RouteMove::Ride{{ride["board"][0].GetInt(), ride["board"][1].GetInt()},
                                        {ride["leave"][0].GetInt(), ride["leave"][1].GetInt()}};
        }
        if (entry.HasMember("release_at"))
            move.releaseAt = number(entry["release_at"]);
        if (entry.HasMember("turns"))
            move.turns = entry["turns"].GetInt();
        if (entry.HasMember("without"))
            for (const rapidjson::Value& kind : entry["without"].GetArray())
                move.without.emplace_back(kind.GetString());
        move.blocked = entry.HasMember("expect") && std::string(entry["expect"].GetString()) == "blocked";
        move.recovery = entry.HasMember("recovery") && entry["recovery"].GetBool();
        move.alternative = entry.HasMember("alternative") && entry["alternative"].GetBool();
        move.leftward = entry.HasMember("walk") && std::string(entry["walk"].GetString()) == "left";
        route.moves.push_back(move);
    }
    return route;
}

} // namespace Tovel::Testing
