#pragma once
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Tovel::EventAudio {

// A sound file opened through libsndfile (WAV, OGG Vorbis and the rest it knows).
class SoundFile {
public:
    SoundFile() = default;
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    int Channels() const { return info_.channels; }
    int SampleRate() const { return info_.samplerate; }
    size_t Frames() const { return static_cast<size_t>(info_.frames); }
    double Seconds() const;

    // Up to `frames` interleaved 16-bit frames into out; returns frames read.
    size_t Read(std::vector<std::int16_t>& out, size_t frames);
    bool Rewind();

private:
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
};

} // namespace Tovel::EventAudio
