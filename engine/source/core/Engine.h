#pragma once
#include "core/Director.h"
#include "core/Stopwatch.h"

#include <memory>
#include <vector>

namespace Tovel {

class BaseSystem;

// Root of the program: builds the systems, delivers the start-up events and
// runs the main loop until onEngineTerminate is delivered.
class Engine {
public:
    using SystemAccessor = BaseSystem& (*)();

    // The game's twelve systems, in construction order.
    static std::vector<SystemAccessor> GameSystems();

    // The whole run happens inside construction.
    explicit Engine(const std::vector<SystemAccessor>& accessors = GameSystems());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void Terminate(EventData data);

    // Asks the loop to end at the next turn as a quit would (safe from a signal handler).
    static void RequestQuit();

    const std::vector<BaseSystem*>& Systems() const { return systems_; }
    bool IsRunning() const { return running_; }
    long Turns() const { return turns_; }

private:
    void Init(const std::vector<SystemAccessor>& accessors);
    void Turn(float& dt);

    std::vector<BaseSystem*> systems_;
    std::unique_ptr<Stopwatch> stopwatch_;
    bool running_ = true;
    long turns_ = 0;
};

} // namespace Tovel
