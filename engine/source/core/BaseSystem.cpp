/*
 * Subscribes each engine system to both pause events for as long as it lives, and turns a request
 * for a given paused state into a toggle.
 */
#include "core/BaseSystem.h"

namespace Tovel {

BaseSystem::BaseSystem(std::string name) : name_(std::move(name))
{
    Director& director = Director::Get();
    director.AddListener(onInputPause, this, &BaseSystem::TogglePause, "Tovel::BaseSystem::BaseSystem");
    director.AddListener(onInputSetPause, this, &BaseSystem::SetPause, "Tovel::BaseSystem::BaseSystem");
}

BaseSystem::~BaseSystem()
{
    Director& director = Director::Get();
    director.RemoveListener(onInputPause, this, &BaseSystem::TogglePause);
    director.RemoveListener(onInputSetPause, this, &BaseSystem::SetPause);
}

bool BaseSystem::TogglePause(EventData)
{
    paused_ = !paused_;
    return paused_;
}

void BaseSystem::SetPause(EventData data)
{
    const bool* wanted = static_cast<const bool*>(data);
    // Null data or a state that already holds does nothing, so repeated requests cannot flip the
    // flag back.
    if (wanted && *wanted != paused_)
        TogglePause(data);
}

} // namespace Tovel
