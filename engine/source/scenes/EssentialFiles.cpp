/*
 * Tests the files the game depends on and returns one sentence about the first that fails. The
 * helpers share one convention: an empty string means no problem, anything else is the message.
 * FindEssentialProblem checks the data folder first, since nothing else could be found without it,
 * then gathers one result per file. Asset paths are moved onto the given folder before they are
 * opened.
 */
#include "scenes/EssentialFiles.h"

#include "core/AssetPaths.h"
#include "core/FileRead.h"
#include "graphics/DrawObjects.h"
#include "core/ContainedPath.h"
#include "core/JsonFields.h"
#include "menus/MenuSystem.h"
#include "scenes/DE2Scene.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace Tovel {

namespace {

constexpr const char* HeroArchetype = "Slime.json";

// The asset's path under another data folder than the usual "Assets".
std::string Under(const std::string& assets, const std::string& path)
{
    constexpr std::string_view usual = "Assets";
    // With assets "Build/Assets", the path "Assets/Data/a.json" becomes
    // "Build/Assets/Data/a.json". A path that does not begin with the usual folder is returned
    // unchanged.
    return path.starts_with(usual) ? assets + path.substr(usual.size()) : path;
}

std::string ShaderProblem(const std::string& path)
{
    // An empty text is the only sign of failure here, so the message has to name both causes.
    return ReadFileText(path).empty() ? "shader file \"" + path + "\" is missing or empty" : std::string();
}

// The file parses as a JSON object holding `member` of the wanted kind;
// `more` checks the document further.
std::string JsonProblem(const std::string& path, const char* member, bool array,
                        const std::function<std::string(const rapidjson::Document&)>& more = {})
{
    JsonFields fields(path);
    rapidjson::Document document;
    std::string further;
    // When parsing fails, the member test and the further check are both skipped, so `more` can
    // count on a parsed document that holds the member.
    if (fields.Parse(document)) {
        const bool found =
            array ? fields.Array(document, member) != nullptr : fields.Object(document, member) != nullptr;
        if (!found)
            fields.Note(std::string("has no \"") + member + "\" " + (array ? "array" : "object"));
        else if (more)
            further = more(document);
    }
    const std::set<std::string> problems = fields.TakeProblems();
    // Problems collected by the reader go ahead of what `more` found. They sit in a sorted set, so
    // with several the alphabetically first is reported.
    return problems.empty() ? further : "\"" + path + "\" " + *problems.begin();
}

// The tile sets a map keeps in files of their own: without them its ground
// is neither drawn nor solid. Only their presence is checked here, whatever
// their format; the map loader reports what is wrong inside them.
std::string TileSetProblem(const std::string& map, const rapidjson::Document& document)
{
    const auto sets = document.FindMember("tilesets");
    if (sets == document.MemberEnd() || !sets->value.IsArray())
        return {};
    for (const rapidjson::Value& set : sets->value.GetArray()) {
        // A tile set without a source name is embedded in the map itself and has no file to look
        // for.
        if (!set.IsObject() || !set.HasMember("source") || !set["source"].IsString())
            continue;
        const std::string source = set["source"].GetString();
        // The source name is relative to the map's own folder. No result means it leads out of the
        // permitted root, and it is reported without being opened.
        const std::optional<std::string> path = JoinInside(FolderOf(map), source, ContainmentRoot(map));
        if (!path)
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, on failure
            return "\"" + map + "\" names the tile set \"" + source + "\", outside the asset folders";
        if (ReadFileText(*path).empty())
            return "tile set \"" + *path + "\" of \"" + map + "\" cannot be read, or is empty";
    }
    return {};
}

} // namespace

std::string FindEssentialProblem(const std::string& assets)
{
    std::error_code error;
    // The error_code overload does not throw: a folder that cannot be examined counts as absent.
    if (!std::filesystem::is_directory(assets, error)) {
        // Made absolute so the message can say where the search took place: "Assets" sought from
        // /games/slime is reported as no "Assets" folder in "/games/slime".
        const std::filesystem::path where = std::filesystem::absolute(assets, error);
        return "no \"" + where.filename().string() + "\" folder in \"" + where.parent_path().string() +
               "\"; the game's data must sit beside the executable";
    }
    std::vector<std::string> problems;
    for (const ProgramFiles& program : ShaderPrograms)
        for (const char* file : {program.vertex, program.fragment})
            problems.push_back(ShaderProblem(Under(assets, ResolveAssetPath(file))));
    for (const char* map : {DE2Scene::ForegroundMap, DE2Scene::BackgroundMap}) {
        const std::string path = Under(assets, map);
        // Capturing path by reference works because the check runs inside this call, before path
        // goes out of scope.
        problems.push_back(JsonProblem(path, "layers", true, [&path](const rapidjson::Document& document) {
            return TileSetProblem(path, document);
        }));
    }
    problems.push_back(JsonProblem(Under(assets, ResolveAssetPath(HeroArchetype)), "Slime", false));
    std::array<MenuSystem::Page, MenuPageCount> pages;
    MenuSystem::FillPages(pages);
    for (const MenuSystem::Page& page : pages)
        for (const std::string& file : page.files)
            if (file.find("Button") != std::string::npos)
                problems.push_back(JsonProblem(Under(assets, ResolveAssetPath(file.c_str())), "Button", false));
    // All the checks have run by now, and their order sets the priority: if a shader and a map
    // both fail, the shader is named.
    for (const std::string& problem : problems)
        if (!problem.empty())
            return problem + "; the game cannot run without it";
    return {};
}

} // namespace Tovel
