#pragma once
#include "scenes/Scene.h"

#include <array>
#include <memory>

namespace Tovel {

class GlyphText;

// The credits roll, with the figures of the last run finished in this
// session (if any) on the left.
class ZizireScene : public Scene {
public:
    ZizireScene();
    ~ZizireScene() override;

    void Init() override;
    void Unload() override;

    const std::array<std::unique_ptr<GlyphText>, 3>& Figures() const { return figures; }

private:
    void ShowLastRun();

    std::array<std::unique_ptr<GlyphText>, 3> figures;
};

} // namespace Tovel
