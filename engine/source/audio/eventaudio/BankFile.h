#pragma once
#include "audio/eventaudio/Result.h"
#include "audio/eventaudio/Types.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Tovel::EventAudio {

// What a bank file holds, as its designer put it in (README.md has the layout).

struct MarkerDef {
    std::string name;
    double time = 0.0; // seconds
};

struct SoundDef {
    std::string file; // path as stored: relative to the bank's folder
    float gain = 1.0f;
    bool stream = false;            // decoded while playing instead of at load
    std::vector<MarkerDef> markers; // times relative to the sound's start
};

// One lane of the timeline: at `start` one of the choices is played.
struct TrackDef {
    double start = 0.0;
    std::string vca; // empty: the event's VCA
    std::vector<SoundDef> choices;
};

enum class ParameterTarget : std::uint8_t { Volume = 0, LowpassGainHF = 1 };

struct ParameterDef {
    std::string name;
    std::uint32_t id = 0;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    float seekSpeed = 0.0f; // units per second; 0 moves at once
    ParameterTarget target = ParameterTarget::Volume;
    float atMinimum = 1.0f; // factor on the target at minimum ...
    float atMaximum = 1.0f; // ... and at maximum, linear between
};

// What a playing snapshot does to the sounds of one VCA, at full intensity.
struct SnapshotTargetDef {
    std::string vca;
    float volume = 1.0f;
    float lowpassGainHF = 1.0f;
};

struct EventDef {
    Guid guid;
    std::string path;
    bool snapshot = false;
    bool loop = false;
    std::string vca;
    float volume = 1.0f;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    std::vector<TrackDef> tracks;
    std::vector<ParameterDef> parameters;
    std::vector<MarkerDef> markers;
    std::vector<SnapshotTargetDef> snapshotTargets;
};

struct VcaDef {
    Guid guid;
    std::string path;
};

struct StringEntry {
    Guid guid;
    std::string path;
};

struct BankData {
    bool stringsBank = false;
    std::vector<StringEntry> strings;
    std::vector<VcaDef> vcas;
    std::vector<EventDef> events;
};

inline constexpr std::uint16_t kBankVersion = 1;

// Decodes a whole bank image; ErrFileBad for any truncation, checksum
// mismatch or value out of range, ErrFileUnsupported for a foreign file.
[[nodiscard]] Result ParseBank(std::span<const std::uint8_t> bytes, BankData& out);

// Reads the file and decodes it.
[[nodiscard]] Result ReadBankFile(const std::string& path, BankData& out);

// The checksum the header carries (CRC-32, the polynomial of zlib and PNG).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

} // namespace Tovel::EventAudio
