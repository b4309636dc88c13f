#pragma once
#include "audio/eventaudio/System.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Tovel::Testing {

inline std::string AudioFixture(const std::string& name)
{
    return std::string(TOVEL_TEST_DATA) + "/audio/" + name;
}

// Calls Update every few milliseconds for the given time, as a game loop would.
inline void PumpFor(EventAudio::System& system, double seconds, const std::function<void()>& eachTurn = {})
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        system.Update();
        if (eachTurn)
            eachTurn();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    system.Update();
}

// Marker callback target: what arrived and when, in seconds after `start`.
struct MarkerLog {
    struct Hit {
        std::string name;
        int position;
        double wallTime;
    };
    std::vector<Hit> hits;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    static MarkerLog*& Current()
    {
        static MarkerLog* log = nullptr;
        return log;
    }
    static EventAudio::Result Record(EventAudio::CallbackType type, EventAudio::EventInstance, void* parameters)
    {
        if (type == EventAudio::CallbackTimelineMarker && Current()) {
            const auto* marker = static_cast<const EventAudio::TimelineMarkerProperties*>(parameters);
            const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - Current()->start).count();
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
