#pragma once
#include "core/Director.h"

#include <string>

namespace Tovel {

// Common base of the engine systems: a name, a paused flag and the two pause
// listeners every system gets.
class BaseSystem {
public:
    explicit BaseSystem(std::string name);
    virtual ~BaseSystem();
    BaseSystem(const BaseSystem&) = delete;
    BaseSystem& operator=(const BaseSystem&) = delete;

    virtual void Init(EventData data) = 0;
    virtual void Update(EventData data) = 0;
    virtual void Shutdown(EventData data) = 0;
    virtual bool TogglePause(EventData data);
    // data points to the wanted paused state; toggles through the virtual table.
    void SetPause(EventData data);

    const std::string& Name() const { return name_; }
    bool IsPaused() const { return paused_; }

protected:
    // The start-up, update and terminate listeners every system registers.
    template <class System>
    void RegisterLifecycle(System* self, std::string_view registrant, bool withUpdate = true)
    {
        Director& director = Director::Get();
        director.AddListener(onEngineInitialize, self, &System::Init, registrant);
        if (withUpdate)
            director.AddListener(onEngineUpdate, self, &System::Update, registrant);
        director.AddListener(onEngineTerminate, self, &System::Shutdown, registrant);
    }
    template <class System>
    void RemoveStartListeners(System* self)
    {
        Director& director = Director::Get();
        director.RemoveListener(onEngineInitialize, self, &System::Init);
        director.RemoveListener(onEngineUpdate, self, &System::Update);
    }

    bool paused_ = false;

private:
    std::string name_;
};

} // namespace Tovel
