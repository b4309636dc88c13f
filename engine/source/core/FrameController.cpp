#include "core/FrameController.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace Tovel {

namespace {

// Sleeps until the monotonic clock reads `until` seconds.
void SleepUntil(double until)
{
    double whole = 0.0;
    const double fraction = std::modf(until, &whole);
    const timespec target{static_cast<time_t>(whole), static_cast<long>(fraction * 1e9)};
    // A signal (the quit request) interrupts the sleep; the turn still waits.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &target, nullptr) == EINTR) {
    }
}

} // namespace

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
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void frameController::NoteLateness(double seconds)
{
    // Some slack over the latest lateness; a margin halves in about 70 turns.
    const double wanted = seconds * 1.25;
    spinMargin_ = wanted > spinMargin_ ? wanted : spinMargin_ * 0.99;
    spinMargin_ = std::clamp(spinMargin_, MinSpinMargin, MaxSpinMargin);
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
    const double sleepEnd = wake - spinMargin_;
    if (sleepEnd > Now()) {
        SleepUntil(sleepEnd);
        NoteLateness(Now() - sleepEnd);
    }
    while (Now() < wake) {
    }
}

} // namespace Tovel
