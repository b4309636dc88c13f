#pragma once
#include "core/Director.h"
#include "scenes/Scene.h"

namespace Tovel {

// The three logos before the menu; any button press skips them.
class IntroScene : public Scene {
public:
    IntroScene();

    void Init() override;
    void Update(float dt) override;
    void Unload() override;
    void Finish(EventData data = nullptr);

    int Stage() const { return stage; }
    float Elapsed() const { return elapsed; }

private:
    void ShowLogo(const char* image, float scaleX, float scaleY);

    Entity* logo = nullptr;
    int stage = 0;
    float elapsed = 0.0f;
    float baseScale = 0.5f;
    float stageLength = 2.8f; // seconds per logo
    int sceneAfter = 5;
};

} // namespace Tovel
