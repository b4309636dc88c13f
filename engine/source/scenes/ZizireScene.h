#pragma once
#include "scenes/Scene.h"

namespace Tovel {

// The credits roll.
class ZizireScene : public Scene {
public:
    ZizireScene();

    void Init() override;
    void Unload() override;
};

} // namespace Tovel
