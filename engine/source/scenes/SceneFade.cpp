/*
 * Steps the cover's opacity up while a change is pending and down otherwise, holding the change
 * back until the covered frame has had its turns.
 */
#include "scenes/SceneFade.h"

#include <algorithm>

namespace Tovel {

SceneFade::SceneFade(float coverSeconds, float uncoverSeconds)
    : coverSeconds_(std::max(coverSeconds, 0.0f)), uncoverSeconds_(std::max(uncoverSeconds, 0.0f))
{
}

bool SceneFade::ReadyToChange(float dt)
{
    if (coverSeconds_ <= 0.0f)
        return true;
    opacity_ = opacity_ + std::clamp(dt, 0.0f, LongestStep) / coverSeconds_;
    if (opacity_ < 1.0f)
        return false;
    opacity_ = 1.0f;
    // With a cover of 0.08 and dt of 1/60, the fifth update reaches 1 and counts as the first; the
    // seventh returns true.
    return ++coveredUpdates_ >= CoveredUpdatesBeforeChange;
}

void SceneFade::Changed()
{
    coveredUpdates_ = 0;
    // Without a cover time the screen was never covered.
    if (coverSeconds_ <= 0.0f)
        opacity_ = 0.0f;
}

void SceneFade::Advance(float dt)
{
    coveredUpdates_ = 0;
    if (opacity_ <= 0.0f)
        return;
    const float step = std::clamp(dt, 0.0f, LongestStep);
    opacity_ = uncoverSeconds_ > 0.0f ? std::max(opacity_ - step / uncoverSeconds_, 0.0f) : 0.0f;
}

} // namespace Tovel
