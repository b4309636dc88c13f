#pragma once
#include "audio/eventaudio/Result.h"

#include <sndfile.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Tovel::EventAudio {

// A sound file opened through libsndfile: WAV or OGG Vorbis, mono or stereo.
class SoundFile {
public:
    // What a sound decoded whole at bank load may hold: a minute at 48 kHz.
    // Effects run a few seconds and music streams, so a header claiming more
    // is a broken or hostile file, not a sound to allocate for.
    static constexpr size_t kMaxWholeFrames = 48000 * 60;
    static constexpr int kMaxSampleRate = 192000;

    SoundFile() = default;
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    [[nodiscard]] bool Open(const std::string& path);
    // Reads from memory the caller keeps alive while the file is open.
    [[nodiscard]] bool OpenMemory(std::span<const std::uint8_t> bytes);
    bool IsOpen() const { return file_ != nullptr; }
    int Channels() const { return info_.channels; }
    int SampleRate() const { return info_.samplerate; }
    size_t Frames() const { return static_cast<size_t>(info_.frames); }
    double Seconds() const;
    // Whether the header's frame count may be decoded whole.
    bool FitsWhole() const { return Frames() <= kMaxWholeFrames; }

    // Up to `frames` interleaved 16-bit frames into out; returns frames read.
    size_t Read(std::vector<std::int16_t>& out, size_t frames);
    // The whole sound of a freshly opened file; ErrSoundFileTooLong when its
    // header claims more than kMaxWholeFrames.
    [[nodiscard]] Result ReadWhole(std::vector<std::int16_t>& out);
    bool Rewind();

private:
    struct Memory {
        std::span<const std::uint8_t> bytes;
        sf_count_t at = 0;
    };
    static SF_VIRTUAL_IO memoryIo_;

    // Keeps `file` when it is a sound of ours, else closes it.
    bool Adopt(SNDFILE* file, const SF_INFO& info);

    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    Memory memory_;
};

} // namespace Tovel::EventAudio
