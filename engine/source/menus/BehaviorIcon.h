#pragma once
#include "behaviors/BehaviorSystem.h"
#include "core/Stopwatch.h"
#include "entities/Vector2D.h"

namespace Tovel {

// Drifts an icon widget at a constant rate until its lifetime is over.
class BehaviorIcon : public BehaviorSystem::Behavior {
public:
    BehaviorIcon(std::string name, Vector2D drift, float lifetime);

    Component* Clone() const override;
    void Update(EventData data) override;

    Vector2D _drift;     // per second at 60 turns a second
    float _lifetime;     // milliseconds
    Stopwatch stopwatch; // started at construction
};

} // namespace Tovel
