/*
 * Declares the level scene and names its two map files, which the check of essential files reads
 * as well.
 */
#pragma once
#include "scenes/Scene.h"

#include <memory>

namespace Tovel {

namespace tld {
class Map;
}

// The level: the two Tiled maps, the camera and the collectable counter.
class DE2Scene : public Scene {
public:
    static constexpr const char* ForegroundMap = "Assets/Data/JSON/LevelFiles/engine_puzzles_M3-PAX.json";
    static constexpr const char* BackgroundMap = "Assets/Data/JSON/LevelFiles/engine_puzzles_M3_dirt-PAX.json";

    DE2Scene();
    // Map is only forward declared here, so the destructor is defined in the source file, where
    // unique_ptr needs the complete type to delete it.
    ~DE2Scene() override;

    void Init() override;
    void Unload() override;

    // Null before the first Init and after Unload.
    const tld::Map* Foreground() const { return foreground.get(); }
    const tld::Map* Background() const { return background.get(); }

private:
    void BuildCamera();

    std::unique_ptr<tld::Map> foreground;
    std::unique_ptr<tld::Map> background;
};

} // namespace Tovel
