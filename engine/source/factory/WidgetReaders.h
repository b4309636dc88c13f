#pragma once
#include <string>

namespace Tovel {

class Entity;

// Readers of the menu widget files under "UI/" (see README.md for the keys).
Entity* ReadButton(const std::string& file);
Entity* ReadTextBox(const std::string& file);
// No slider archetype or behaviour exists: always null.
Entity* ReadSlider(const std::string& file);
// Not from an archetype: a new entity with a sprite, drifting when it has a velocity.
Entity* ReadIcon(const std::string& file);

} // namespace Tovel
