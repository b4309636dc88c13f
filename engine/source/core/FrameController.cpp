#include "core/FrameController.h"

#include <chrono>
#include <thread>

namespace Tovel {

namespace {
// The OS wakes a sleeper late by up to a millisecond or so; the rest is spun.
constexpr double SpinWindow = 0.0015;
}

frameController& frameController::Get()
{
    static frameController system;
    return system;
}

frameController::frameController() : BaseSystem("Frame Controller System")
{
    RegisterLifecycle(this, "Tovel::frameController::frameController");
}

double frameController::Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double frameController::PlanWake(double now)
{
    frameTime_ = now - lastStart_;
    lastStart_ = now;
    const double next = deadline_ + targetFrameTime_;
    if (next > now) {
        deadline_ = next;
        return next;
    }
    // Slow turn (or the first one): no sleep, and the schedule restarts here.
    deadline_ = now;
    return now;
}

void frameController::Update(EventData)
{
    const double wake = PlanWake(Now());
    if (wake - Now() > SpinWindow) {
        using namespace std::chrono;
        const auto sleepFor = duration<double>(wake - Now() - SpinWindow);
        std::this_thread::sleep_for(duration_cast<nanoseconds>(sleepFor));
    }
    while (Now() < wake) {
    }
}

} // namespace Tovel
