/*
 * Owns the OpenAL device and context and hands out the buffers, sources and low-pass filters that
 * voices play through. Open and OpenLoopback both drop what was open before, then share Begin,
 * which makes the context current before other OpenAL calls are made. A live context is what
 * counts as open, and without one the buffer and source calls do nothing or report failure.
 * AcquireSource and ReleaseSource must be paired, since they keep the voice count that enforces
 * the limit.
 */
#include "audio/eventaudio/Output.h"

#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>

namespace Tovel::EventAudio {

Output::~Output()
{
    Close();
}

bool Output::Open(int maxVoices)
{
    Close();
    device_ = alcOpenDevice(nullptr);
    if (!device_)
        return false;
    context_ = alcCreateContext(device_, nullptr);
    // A failed context creation is not checked here because Begin tests for null and closes the
    // device again.
    return Begin(maxVoices);
}

bool Output::OpenLoopback(int maxVoices)
{
    Close();
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return false;
    const auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    const auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !render)
        return false;
    device_ = openLoopback(nullptr);
    if (!device_)
        return false;
    // Pairs of name and value, ended by 0. The stereo float format has to match the interleaved
    // float samples that Render writes.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 kLoopbackRate,
                                 0};
    context_ = alcCreateContext(device_, attributes);
    if (!Begin(maxVoices))
        return false;
    // Set last, since IsLoopback and Render take a non-null pointer as proof that a loopback
    // device is ready.
    render_ = render;
    return true;
}

bool Output::Render(float* samples, int frames)
{
    if (!render_ || frames < 0)
        return false;
    render_(device_, samples, frames);
    return true;
}

bool Output::Begin(int maxVoices)
{
    if (!context_ || !alcMakeContextCurrent(context_)) {
        Close();
        return false;
    }
    maxVoices_ = maxVoices;
    voices_ = 0;
    // The layer works out distance itself (Spatial.h); OpenAL only pans.
    alDistanceModel(AL_NONE);
    // Comes after the context is made current, as the entry points are asked for through it.
    efx_ = LoadEfx();
    return true;
}

void Output::Close()
{
    if (context_) {
        // The order matters: a context must not be current when it is destroyed, and must be gone
        // before its device is closed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        context_ = nullptr;
    }
    if (device_) {
        alcCloseDevice(device_);
        device_ = nullptr;
    }
    efx_ = false;
    render_ = nullptr;
    voices_ = 0;
}

bool Output::Connected() const
{
    if (!device_)
        return false;
    // Without this extension a lost device cannot be noticed, so an open one counts as connected.
    if (!alcIsExtensionPresent(device_, "ALC_EXT_disconnect"))
        return true;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
    return connected != ALC_FALSE;
}

bool Output::LoadEfx()
{
    if (!alcIsExtensionPresent(device_, "ALC_EXT_EFX"))
        return false;
    genFilters_ = reinterpret_cast<decltype(genFilters_)>(alGetProcAddress("alGenFilters"));
    deleteFilters_ = reinterpret_cast<decltype(deleteFilters_)>(alGetProcAddress("alDeleteFilters"));
    filteri_ = reinterpret_cast<decltype(filteri_)>(alGetProcAddress("alFilteri"));
    filterf_ = reinterpret_cast<decltype(filterf_)>(alGetProcAddress("alFilterf"));
    // All four entry points or none: a partial set counts as no EFX, so code that sees efx_ may
    // call each of them unchecked.
    return genFilters_ && deleteFilters_ && filteri_ && filterf_;
}

ALuint Output::CreateBuffer(const std::vector<std::int16_t>& pcm, int channels, int rate)
{
    if (!IsOpen() || pcm.empty())
        return 0;
    // Clears an error left by earlier calls, so that the checks below speak only of this buffer.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    // OpenAL wants bytes, while pcm counts samples over all channels: one second of stereo at
    // 44100 is 88200 samples, or 176400 bytes.
    alBufferData(buffer, Format(channels), pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

void Output::DeleteBuffer(ALuint buffer)
{
    if (IsOpen() && buffer)
        alDeleteBuffers(1, &buffer);
}

bool Output::AcquireSource(ALuint& source, ALuint& filter)
{
    source = 0;
    filter = 0;
    if (!IsOpen() || voices_ >= maxVoices_)
        return false;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return false;
    // Positions are measured from the listener, so the point SetPan sets is a plain direction.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    if (efx_) {
        genFilters_(1, &filter);
        filteri_(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        // A missing filter does not cost the voice: it plays with filter 0, and SetGains then
        // applies the gain without muffling.
        if (alGetError() != AL_NO_ERROR) {
            deleteFilters_(1, &filter);
            filter = 0;
        }
    }
    ++voices_;
    return true;
}

void Output::ReleaseSource(ALuint source, ALuint filter)
{
    if (!IsOpen() || !source)
        return;
    // Stopped first because a playing source refuses a change of buffer; detached so that the
    // buffer is no longer in use and can be deleted.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    if (filter)
        deleteFilters_(1, &filter);
    voices_ = std::max(0, voices_ - 1);
}

void Output::SetGains(ALuint source, ALuint filter, float gain, float gainHF)
{
    if (!IsOpen() || !source)
        return;
    alSourcef(source, AL_GAIN, std::max(0.0f, gain));
    if (!filter)
        return;
    // The low-pass carries only the muffling; the plain gain stays on the source.
    filterf_(filter, AL_LOWPASS_GAIN, 1.0f);
    filterf_(filter, AL_LOWPASS_GAINHF, std::clamp(gainHF, 0.0f, 1.0f));
    // Attached again on each change, because a source takes over the filter's settings at this
    // moment and does not follow later edits.
    alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(filter));
}

void Output::SetPan(ALuint source, float pan)
{
    if (!IsOpen() || !source)
        return;
    const float azimuth = std::clamp(pan, -1.0f, 1.0f) * kEdgeAzimuth;
    // A point at distance 1, with -z straight ahead: pan 0 gives (0, 0, -1) and pan 1 gives about
    // (0.5, 0, -0.87).
    alSource3f(source, AL_POSITION, std::sin(azimuth), 0.0f, -std::cos(azimuth));
}

} // namespace Tovel::EventAudio
