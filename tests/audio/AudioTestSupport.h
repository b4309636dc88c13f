#pragma once
#include "audio/eventaudio/System.h"
#include "core/Stopwatch.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Tovel::Testing {

inline std::string AudioFixture(const std::string& name)
{
    return std::string(TOVEL_TEST_DATA) + "/audio/" + name;
}

// The engine clock the audio layer reads, moved only by the case; it is
// installed for the life of the object and the steady clock put back after.
struct SteppedClock {
    SteppedClock()
    {
        nowNs = 1'000'000'000;
        Stopwatch::SetClock(&Now);
    }
    ~SteppedClock() { Stopwatch::SetClock(nullptr); }
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;

    static int64_t Now() { return nowNs; }
    static void Advance(double seconds) { nowNs += static_cast<int64_t>(std::llround(seconds * 1e9)); }
    static double Seconds() { return static_cast<double>(nowNs) * 1e-9; }
    static inline int64_t nowNs = 0;
};

// Runs turns of `turn` seconds of the stepped clock for the given time,
// calling Update each turn as a game loop would; no waiting.
inline void PumpFor(EventAudio::System& system, double seconds, const std::function<void()>& eachTurn = {},
                    double turn = 0.004)
{
    const double end = SteppedClock::Seconds() + seconds;
    while (SteppedClock::Seconds() < end) {
        system.Update();
        if (eachTurn)
            eachTurn();
        SteppedClock::Advance(turn);
    }
    system.Update();
}

// Marker callback target: what arrived and when, in seconds of the engine clock after `start`.
struct MarkerLog {
    struct Hit {
        std::string name;
        int position;
        double wallTime;
    };
    std::vector<Hit> hits;
    double start = Now();

    static double Now() { return static_cast<double>(Stopwatch::NowNs()) * 1e-9; }

    static MarkerLog*& Current()
    {
        static MarkerLog* log = nullptr;
        return log;
    }
    static EventAudio::Result Record(EventAudio::CallbackType type, EventAudio::EventInstance, void* parameters)
    {
        if (type == EventAudio::CallbackTimelineMarker && Current()) {
            const auto* marker = static_cast<const EventAudio::TimelineMarkerProperties*>(parameters);
            const double at = Now() - Current()->start;
            Current()->hits.push_back({marker->name, marker->position, at});
        }
        return EventAudio::Result::Ok;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Hit& hit : hits)
            names.push_back(hit.name);
        return names;
    }
};

} // namespace Tovel::Testing
