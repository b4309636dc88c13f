#pragma once
#include "core/BaseSystem.h"

namespace Tovel {

// Last system of every turn: holds the loop at the target rate by sleeping
// until an absolute deadline, and keeps the measured turn length. The sleep
// ends a little early and the rest is spun; how early follows how late the
// system has been waking the sleeper lately.
class frameController : public BaseSystem {
public:
    static frameController& Get();
    frameController();

    void Init(EventData) override {}
    void Update(EventData data) override;
    void Shutdown(EventData) override {}

    // Seconds between the starts of the two latest updates.
    double FrameTime() const { return frameTime_; }
    double TargetFrameTime() const { return targetFrameTime_; }

    // Decides the pacing for an update that starts at `now` (seconds): returns
    // the instant to wake at, equal to `now` when the turn must not sleep.
    // A turn that ran long starts a new schedule instead of being caught up.
    double PlanWake(double now);

    // How long before a wake-up the sleep ends, learnt from how late sleeps
    // ended: a late wake-up widens it at once, punctual ones narrow it slowly.
    double SpinMargin() const { return spinMargin_; }
    void NoteLateness(double seconds);

    static constexpr double MinSpinMargin = 0.0002;
    static constexpr double MaxSpinMargin = 0.0015;

    // Seconds on the monotonic clock the sleeps are measured against.
    static double Now();

private:
    double targetFrameTime_ = 1.0 / 60.0;
    double lastStart_ = 0.0;
    double frameTime_ = 0.0;
    double deadline_ = 0.0;
    double spinMargin_ = MaxSpinMargin;
};

} // namespace Tovel
