#pragma once
#include "core/BaseSystem.h"

#include <array>

namespace Tovel {

// Last system of every turn: holds the loop at the target rate by sleeping
// until an absolute deadline, and keeps the measured turn length. The sleep
// ends a little early and the rest is spun; how early follows how late the
// system has been waking the sleeper over the last second.
class frameController : public BaseSystem {
public:
    static frameController& Get();
    frameController();

    // Asks the kernel for wake-ups without the default timer slack.
    void Init(EventData) override;
    void Update(EventData data) override;
    void Shutdown(EventData) override {}

    // Seconds between the starts of the two latest updates.
    double FrameTime() const { return frameTime_; }
    double TargetFrameTime() const { return targetFrameTime_; }

    // Decides the pacing for an update that starts at `now` (seconds): returns
    // the instant to wake at, equal to `now` when the turn must not sleep.
    // A turn that ran long starts a new schedule instead of being caught up.
    double PlanWake(double now);

    // How long before a wake-up the sleep ends: the lateness that all but
    // the latest tenth of the last second's sleeps stayed within. Rarer
    // stalls (a loaded host wakes some sleeps milliseconds late) are not
    // worth a spin on every turn; waking late by less than that keeps the beat.
    double SpinMargin() const { return spinMargin_; }
    void NoteLateness(double seconds);

    static constexpr double MinSpinMargin = 0.00003;
    static constexpr double MaxSpinMargin = 0.001;
    static constexpr size_t LatenessWindow = 60;

    // Seconds on the monotonic clock the sleeps are measured against.
    static double Now();

private:
    double targetFrameTime_ = 1.0 / 60.0;
    double lastStart_ = 0.0;
    double frameTime_ = 0.0;
    double deadline_ = 0.0;
    double spinMargin_ = MaxSpinMargin;
    std::array<double, LatenessWindow> lateness_{};
    size_t latenessCount_ = 0;
};

} // namespace Tovel
