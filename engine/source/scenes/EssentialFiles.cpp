#include "scenes/EssentialFiles.h"

#include "core/AssetPaths.h"
#include "entities/MetaManager.h"
#include "graphics/DrawObjects.h"
#include "levels/JsonFields.h"
#include "menus/MenuSystem.h"
#include "scenes/DE2Scene.h"

#include <array>
#include <filesystem>
#include <set>
#include <vector>

namespace Tovel {

namespace {

constexpr const char* HeroArchetype = "Slime.json";

// The asset's path under another data folder than the usual "Assets".
std::string Under(const std::string& assets, const std::string& path)
{
    constexpr std::string_view usual = "Assets";
    return path.starts_with(usual) ? assets + path.substr(usual.size()) : path;
}

std::string ShaderProblem(const std::string& path)
{
    return ReadFileText(path).empty() ? "shader file \"" + path + "\" is missing or empty" : std::string();
}

// The file parses as a JSON object holding `member` of the wanted kind.
std::string JsonProblem(const std::string& path, const char* member, bool array)
{
    JsonFields fields(path);
    rapidjson::Document document;
    if (fields.Parse(document)) {
        const bool found = array ? fields.Array(document, member) != nullptr : fields.Object(document, member) != nullptr;
        if (!found)
            fields.Note(std::string("has no \"") + member + "\" " + (array ? "array" : "object"));
    }
    const std::set<std::string> problems = fields.TakeProblems();
    return problems.empty() ? std::string() : "\"" + path + "\" " + *problems.begin();
}

} // namespace

std::string FindEssentialProblem(const std::string& assets)
{
    std::error_code error;
    if (!std::filesystem::is_directory(assets, error)) {
        const std::filesystem::path where = std::filesystem::absolute(assets, error);
        return "no \"" + where.filename().string() + "\" folder in \"" + where.parent_path().string() +
               "\"; the game's data must sit beside the executable";
    }
    std::vector<std::string> problems;
    for (const ProgramFiles& program : ShaderPrograms)
        for (const char* file : {program.vertex, program.fragment})
            problems.push_back(ShaderProblem(Under(assets, ResolveAssetPath(file))));
    for (const char* map : {DE2Scene::ForegroundMap, DE2Scene::BackgroundMap})
        problems.push_back(JsonProblem(Under(assets, map), "layers", true));
    problems.push_back(JsonProblem(Under(assets, ResolveAssetPath(HeroArchetype)), "Slime", false));
    std::array<MenuSystem::Page, MenuPageCount> pages;
    MenuSystem::FillPages(pages);
    for (const MenuSystem::Page& page : pages)
        for (const std::string& file : page.files)
            if (file.find("Button") != std::string::npos)
                problems.push_back(JsonProblem(Under(assets, ResolveAssetPath(file.c_str())), "Button", false));
    for (const std::string& problem : problems)
        if (!problem.empty())
            return problem + "; the game cannot run without it";
    return {};
}

} // namespace Tovel
