#pragma once
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <vector>

namespace Tovel::EventAudio {

// The OpenAL Soft device and context the layer plays through, with the EFX
// low-pass filter where the device offers it.
class Output {
public:
    Output() = default;
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Opens the default device; false when there is none (the caller runs silent).
    bool Open(int maxVoices);
    // Opens a device that plays nothing by itself: the mix is pulled with
    // Render, as fast as it is asked for, at kLoopbackRate in stereo.
    bool OpenLoopback(int maxVoices);
    bool IsLoopback() const { return render_ != nullptr; }
    // Mixes the next `frames` stereo frames of a loopback device into
    // `samples` (left, right interleaved); false on any other device.
    bool Render(float* samples, int frames);
    void Close();
    bool IsOpen() const { return context_ != nullptr; }
    bool HasEfx() const { return efx_; }
    // False once a device that was open has gone away.
    bool Connected() const;

    // A buffer holding the whole sound; 0 when it could not be made.
    ALuint CreateBuffer(const std::vector<std::int16_t>& pcm, int channels, int rate);
    void DeleteBuffer(ALuint buffer);
    // Sources are limited to the voice count given to Open.
    bool AcquireSource(ALuint& source, ALuint& filter);
    void ReleaseSource(ALuint source, ALuint filter);
    void SetGains(ALuint source, ALuint filter, float gain, float gainHF);
    // Places a mono source on a half circle in front of the listener: -1 far
    // left, 0 ahead, 1 far right. Distance never changes its level here.
    void SetPan(ALuint source, float pan);

    static ALenum Format(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

    // Direction of a sound at the screen's edge, in radians from straight
    // ahead: 30 degrees puts it about 12 dB louder on its own side through
    // OpenAL Soft's stereo panning; 45 already left the other side nearly silent.
    static constexpr float kEdgeAzimuth = 0.5235988f;

    static constexpr int kLoopbackRate = 44100;

private:
    // Makes the context of a freshly opened device current and sets it up.
    bool Begin(int maxVoices);
    bool LoadEfx();

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool efx_ = false;
    int maxVoices_ = 0;
    int voices_ = 0;

    // EFX entry points, looked up at run time.
    void (*genFilters_)(ALsizei, ALuint*) = nullptr;
    void (*deleteFilters_)(ALsizei, const ALuint*) = nullptr;
    void (*filteri_)(ALuint, ALenum, ALint) = nullptr;
    void (*filterf_)(ALuint, ALenum, ALfloat) = nullptr;
    // ALC_SOFT_loopback's render call, set while a loopback device is open.
    void (*render_)(ALCdevice*, ALCvoid*, ALCsizei) = nullptr;
};

} // namespace Tovel::EventAudio
