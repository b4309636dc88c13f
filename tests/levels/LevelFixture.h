#pragma once
#include "behaviors/Progress.h"
#include "factory/EntityFactory.h"
#include "levels/Map.h"

#include "gameplay/GameplayFixture.h"

#include <memory>
#include <string>

namespace Tovel::Testing {

inline std::string LevelData(const std::string& name)
{
    return std::string(TOVEL_TEST_DATA) + "/levels/" + name;
}

// The level stage's systems with the factory connected and its archetype
// files read from tests/data/levels/templates. The progress state starts
// empty; every case ends with a scene unload.
class LevelScene : public GameplayScene {
protected:
    void SetUp() override
    {
        GameplayScene::SetUp();
        Factory().Connect();
        Factory().SetDataFolder(LevelData("templates"));
        ResetProgress();
    }
    void TearDown() override
    {
        maps.clear();
        GameplayScene::TearDown();
        Factory().SetDataFolder("");
        ResetProgress();
    }

    static EntityFactory& Factory() { return EntityFactory::Get(); }

    // A map of tests/data/levels, kept until the case ends.
    const tld::Map& Load(const std::string& name, float depth = 13.0f)
    {
        maps.push_back(std::make_unique<tld::Map>(LevelData(name), depth, Factory()));
        return *maps.back();
    }
    void ReleaseMaps() { maps.clear(); }

    std::vector<std::unique_ptr<tld::Map>> maps;
};

} // namespace Tovel::Testing
