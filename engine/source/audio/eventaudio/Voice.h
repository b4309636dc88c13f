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
    // Frames of the stream decoded so far (for tests).
    size_t DecodedFrames() const { return decodedFrames_; }

private:
    bool FillAndQueue(ALuint buffer);
    // Decodes the next buffer into a processed or never used one; false when
    // none was free or the stream has ended.
    bool Refill();

    // Small buffers, decoded a few at a time: a turn never decodes more than
    // a fraction of a second, so streaming leaves the frames on the beat.
    // Sixteen of them hold 1.5 s at 44.1 kHz; a turn uses about a sixth of one.
    static constexpr size_t kStreamBuffers = 16;
    static constexpr size_t kStreamFrames = 4096;
    // Queued at once when the stream starts or has run nearly dry (0.28 s);
    // above that, one buffer a turn.
    static constexpr ALint kUrgentBuffers = 3;

    Output& output_;
    ALuint source_ = 0;
    ALuint filter_ = 0;
    bool loop_ = false;
    bool paused_ = false;
    bool streaming_ = false;
    bool streamEnded_ = false;
    SoundFile stream_;
    std::array<ALuint, kStreamBuffers> buffers_{};
    size_t unused_ = 0; // buffers_ from here on were never queued
    size_t decodedFrames_ = 0;
};

} // namespace Tovel::EventAudio
