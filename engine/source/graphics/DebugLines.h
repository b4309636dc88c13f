#pragma once
#include "entities/Vector2D.h"

#include <vector>

namespace Tovel {

struct DebugLine {
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Vector2D from;
    Vector2D to;
};

// Lines drawn over the next frame, then forgotten.
std::vector<DebugLine>& DebugLines();

// Draws the list with the shared camera and empties it; no GL work when empty.
void DrawDebugLines();

} // namespace Tovel
