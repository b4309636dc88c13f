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

    Sprite* title = nullptr; // owned by its entity, which the scene unload destroys
};

} // namespace Tovel
