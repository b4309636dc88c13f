#include "core/FrameController.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

#include <sys/prctl.h>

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

void frameController::Init(EventData)
{
    // The default slack of 50 microseconds is added to every sleep's end.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

void frameController::NoteLateness(double seconds)
{
    lateness_[latenessCount_ % LatenessWindow] = seconds;
    ++latenessCount_;
    // Until the window is full the widest margin stands.
    if (latenessCount_ < LatenessWindow)
        return;
    std::array<double, LatenessWindow> sorted = lateness_;
    const auto ninetieth = sorted.begin() + static_cast<std::ptrdiff_t>(LatenessWindow * 9 / 10);
    std::nth_element(sorted.begin(), ninetieth, sorted.end());
    spinMargin_ = std::clamp(*ninetieth, MinSpinMargin, MaxSpinMargin);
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
