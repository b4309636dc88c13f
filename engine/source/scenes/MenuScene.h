#pragma once
#include "scenes/Scene.h"

namespace Tovel {

class Sprite;

// The main menu: the idling slime, the title and the menu's leaves and sparkles.
class MenuScene : public Scene {
public:
    MenuScene();

    void Init() override;
    void Unload() override;

    Sprite* Title() const { return title; }

private:
    void BuildSlime();
    void BuildTitle();
    void ReleaseTitle();

    Sprite* title = nullptr;
    Entity* titleEntity = nullptr; // not filed by name, so the scene unload misses it
};

} // namespace Tovel
