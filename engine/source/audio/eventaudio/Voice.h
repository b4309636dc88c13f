#pragma once
#include "audio/eventaudio/Output.h"
#include "audio/eventaudio/SoundFile.h"

#include <array>
#include <string>

namespace Tovel::EventAudio {

// One sound of a playing instance on one OpenAL source: a whole decoded
// buffer for effects, or a file streamed through a ring of buffers.
class Voice {
public:
    // Plays a decoded buffer.
    Voice(Output& output, ALuint buffer, bool loop);
    // Streams the file; loops by rewinding it.
    Voice(Output& output, const std::string& file, bool loop);
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // False when no source was free or the stream could not be opened: the
    // instance then keeps time without this sound.
    bool Audible() const { return source_ != 0; }

    void Play();
    void SetPaused(bool paused);
    void SetGains(float gain, float gainHF);
    // -1 left .. 1 right; a voice never panned plays centred.
    void SetPan(float pan);
    // Refills the stream, and restarts a source that ran dry while data was left.
    void Service();

private:
    bool FillAndQueue(ALuint buffer);

    static constexpr size_t kStreamBuffers = 4;
    static constexpr size_t kStreamFrames = 16384; // four of them hold 1.5 s at 44.1 kHz

    Output& output_;
    ALuint source_ = 0;
    ALuint filter_ = 0;
    bool loop_ = false;
    bool paused_ = false;
    bool streaming_ = false;
    bool streamEnded_ = false;
    SoundFile stream_;
    std::array<ALuint, kStreamBuffers> buffers_{};
};

} // namespace Tovel::EventAudio
