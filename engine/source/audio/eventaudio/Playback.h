#pragma once
#include "audio/eventaudio/BankFile.h"
#include "audio/eventaudio/Handles.h"
#include "audio/eventaudio/Output.h"
#include "audio/eventaudio/Spatial.h"
#include "audio/eventaudio/Voice.h"

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace Tovel::EventAudio {

// A sound of an event as loaded: where its file is, how long it is and,
// for an effect, the decoded buffer (0 without a device).
struct SoundAsset {
    std::string path;
    double seconds = 0.0;
    ALuint buffer = 0;
};

// An event as a loaded bank keeps it: the definition plus its sounds, per
// track and choice in definition order.
struct EventModel {
    EventDef def;
    std::vector<std::vector<SoundAsset>> sounds;
};

// Volume and high-frequency gain a VCA and the playing snapshots give the
// sounds routed to it.
struct MixLevels {
    float volume = 1.0f;
    float gainHF = 1.0f;
};
using LevelsOf = std::function<MixLevels(const std::string& vcaPath)>;

struct FiredMarker {
    const char* name;
    int position;
};

// The state of one event instance: a timeline clock that runs in real time
// while the instance plays and stands still while it is paused, the sounds
// it started, its fades and parameters. Markers come from this clock, so
// they arrive on time whether or not a device plays the sounds.
class Playback {
public:
    // The engine's clock (Stopwatch::NowNs) as a chrono clock: the steady
    // clock in the game, the clock a test installed and steps by hand.
    struct Clock {
        using duration = std::chrono::nanoseconds;
        using rep = duration::rep;
        using period = duration::period;
        using time_point = std::chrono::time_point<Clock>;
        static constexpr bool is_steady = true;
        static time_point now();
    };

    explicit Playback(std::shared_ptr<const EventModel> model);

    const EventModel& Model() const { return *model_; }
    const std::shared_ptr<const EventModel>& SharedModel() const { return model_; }
    // The sounds themselves begin at the next Advance, with their gains set.
    void Start(Clock::time_point now, std::mt19937& random);
    void Stop(StopMode mode, Clock::time_point now);
    void SetPaused(bool paused, Clock::time_point now);
    bool Paused() const { return paused_; }
    PlaybackState State() const { return state_; }
    float volume = 1.0f;

    // From now on the instance sounds from `where`, placed against the
    // listener at every Advance; an instance never given a position stays
    // centred.
    void SetPosition(const EventAudio::Position& where);
    // Where the last Advance placed it (centred and unsoftened if unpositioned).
    const Spatial& CurrentSpatial() const { return spatial_; }

    Result SetParameter(ParameterId id, float value, bool ignoreSeekSpeed);
    void SetCallback(Callback callback, std::uint32_t mask);
    Callback CallbackFor(CallbackType type) const { return (mask_ & type) ? callback_ : nullptr; }

    double Position(Clock::time_point now) const;
    // Fade-in and fade-out envelope, 0 to 1; a snapshot's intensity.
    float Intensity(Clock::time_point now) const;
    // Moves the instance to `now`: markers passed, tracks reached, the end of
    // a one-shot, gains of its voices, stream refills.
    void Advance(Clock::time_point now, const LevelsOf& levels, const Listener& listener, Output& output,
                 std::vector<FiredMarker>& fired);
    // Drops every voice, keeping the clock (the device went away).
    void Silence() { voices_.clear(); }

private:
    struct TimedMarker {
        double time;
        const char* name;
    };

    double Elapsed(Clock::time_point now) const;
    void FireMarkers(double elapsed, std::vector<FiredMarker>& fired);
    std::vector<size_t> StartTracks(double elapsed, Output& output);
    void MoveParameters(double seconds);
    MixLevels ParameterLevels() const;

    std::shared_ptr<const EventModel> model_;
    PlaybackState state_ = PlaybackState::Stopped;
    bool paused_ = false;
    Callback callback_ = nullptr;
    std::uint32_t mask_ = 0;
    bool positioned_ = false;
    EventAudio::Position position_;
    Spatial spatial_;

    // Clock: elapsed = elapsedAtAnchor_ + (now - anchor_) while it runs.
    Clock::time_point anchor_{};
    double elapsedAtAnchor_ = 0.0;
    Clock::time_point lastAdvance_{};
    double length_ = 0.0;
    double stopAt_ = 0.0;    // elapsed time of a fading stop
    float stopLevel_ = 1.0f; // envelope when the fade-out began

    std::vector<TimedMarker> markers_;
    size_t nextMarker_ = 0;
    long cycle_ = 0;
    std::vector<int> choice_;                    // per track, chosen at Start
    std::vector<int> lastChoice_;                // per track, so a pick is not repeated at once
    std::vector<std::unique_ptr<Voice>> voices_; // per track, null until reached
    std::vector<bool> trackStarted_;
    std::vector<float> parameterValues_;
    std::vector<float> parameterTargets_;
};

} // namespace Tovel::EventAudio
