#pragma once
// The level's sections and the route through it, read from the layout
// description the level script builds the maps from and replays the route
// of: the bot and the script play the same moves.
#include "entities/Vector2D.h"
#include "entities/MetaManager.h"

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <vector>

namespace Tovel::Testing {

struct LevelSection {
    std::string name;
    float left = 0.0f;
    float right = 0.0f;
};

// One move of the route: from `start`, walking right, a jump at each of
// `jumps`, done when the hero stands in the target band.
struct RouteMove {
    std::string name;
    Vector2D start;
    std::vector<float> jumps;
    // Where a moving platform has to be (a band end) when the move is made.
    std::vector<float> platforms;
    float targetLeft = 0.0f;
    float targetRight = 0.0f;
    float targetFeet = 0.0f;
    std::optional<float> releaseAt;
    int turns = 900;
};

// A rock and where the route leaves it to be climbed.
struct RouteRock {
    Vector2D at;
    float pushedTo = 0.0f;
};

struct LevelRoute {
    std::vector<LevelSection> sections;
    // Only the moves that must succeed; the script's "blocked" checks are
    // about the level without an object and have no place in a real run.
    std::vector<RouteMove> moves;
    std::vector<RouteRock> rocks;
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
    for (const rapidjson::Value& object : layout["objects"].GetArray())
        if (std::string(object["kind"].GetString()) == "Rock")
            route.rocks.push_back({{number(object["x"]), number(object["y"])}, number(object["pushed_to"])});
    for (const rapidjson::Value& entry : layout["route"].GetArray()) {
        if (entry.HasMember("expect") || entry.HasMember("without"))
            continue;
        RouteMove move;
        move.name = entry["name"].GetString();
        move.start = {number(entry["start"][0]), number(entry["start"][1])};
        // Either end of a window works; the middle leaves room either side.
        for (const rapidjson::Value& window : entry["jump_window"].GetArray())
            move.jumps.push_back((number(window[0]) + number(window[1])) / 2.0f);
        if (entry.HasMember("platforms"))
            for (const rapidjson::Value& platform : entry["platforms"].GetArray())
                move.platforms.push_back(number(platform[0]));
        const rapidjson::Value& target = entry["target"];
        move.targetLeft = number(target["x"][0]);
        move.targetRight = number(target["x"][1]);
        move.targetFeet = number(target["y"]);
        if (entry.HasMember("release_at"))
            move.releaseAt = number(entry["release_at"]);
        if (entry.HasMember("turns"))
            move.turns = entry["turns"].GetInt();
        route.moves.push_back(move);
    }
    return route;
}

} // namespace Tovel::Testing
