#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Tovel::EventAudio {

// 16 bytes in the order they are written in text, "{xxxxxxxx-xxxx-...}".
struct Guid {
    std::array<std::uint8_t, 16> bytes{};

    std::string ToString() const;
    // Accepts the braced form; false (and no change) for anything else.
    [[nodiscard]] static bool Parse(std::string_view text, Guid& out);
    bool operator==(const Guid&) const = default;
    // NOLINTNEXTLINE(modernize-use-nullptr): the defaulted comparison's own 0
    auto operator<=>(const Guid&) const = default;
};

struct ParameterId {
    std::uint32_t value = 0;
};

struct ParameterDescription {
    std::string name;
    ParameterId id;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
};

enum class PlaybackState : int { Playing = 0, Stopping = 1, Stopped = 2 };

enum class StopMode : int { AllowFadeOut = 0, Immediate = 1 };

// Bits of a callback mask; the value passed to a callback is one of them.
enum CallbackType : std::uint32_t { CallbackTimelineMarker = 0x800 };

// Passed to a marker callback; the name lives as long as the event's bank.
struct TimelineMarkerProperties {
    const char* name = nullptr;
    int position = 0; // milliseconds from the start of the timeline
};

enum InitFlags : std::uint32_t {
    InitNormal = 0,
    InitNoOutput = 1, // never open a device: every instance runs on the silent clock
    InitLoopback = 2, // mix without a device, pulled by System::Render (recordings faster than real time)
};

} // namespace Tovel::EventAudio
