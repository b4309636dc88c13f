#pragma once
#include "behaviors/BehaviorSystem.h"

#include <functional>
#include <string>

namespace Tovel {

// Keeps the label of the fullscreen button on the mode in force, however it
// was switched (the button, F11, F5): one image while fullscreen, another
// while windowed.
class BehaviorWindowModeLabel : public BehaviorSystem::Behavior {
public:
    BehaviorWindowModeLabel(std::string name, std::string fullscreenImage, std::string windowedImage);

    Component* Clone() const override;
    void Update(EventData data) override;

    // Where the mode is read; the graphics system's unless a test gives one.
    std::function<bool()> fullscreen;

    std::string _fullscreenImage;
    std::string _windowedImage;

private:
    int shown_ = -1; // the mode the label shows: -1 none yet, 0 windowed, 1 fullscreen
};

} // namespace Tovel
