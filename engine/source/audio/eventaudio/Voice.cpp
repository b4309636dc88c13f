/*
 * Plays one sound on an OpenAL source taken from Output, either from a finished buffer or by
 * decoding a file piece by piece. A streaming voice queues its first buffers in the constructor,
 * and Service must then be called regularly to decode more. A source_ of 0 marks a voice that got
 * no source. Both kinds share the pause, gain and pan controls.
 */
#include "audio/eventaudio/Voice.h"

#include <cstdint>
#include <vector>

namespace Tovel::EventAudio {

Voice::Voice(Output& output, ALuint buffer, bool loop) : output_(output), loop_(loop)
{
    if (!buffer || !output_.AcquireSource(source_, filter_))
        return;
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

Voice::Voice(Output& output, const std::string& file, bool loop) : output_(output), loop_(loop), streaming_(true)
{
    if (!stream_.Open(file) || !output_.AcquireSource(source_, filter_))
        return;
    // Clears any earlier error, so the check below speaks for alGenBuffers alone.
    alGetError();
    alGenBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    if (alGetError() != AL_NO_ERROR) {
        buffers_.fill(0);
        output_.ReleaseSource(source_, filter_);
        // Marks the voice inaudible and keeps the destructor from releasing the source again.
        source_ = 0;
        return;
    }
    // Refill does the work in the condition; a file shorter than three buffers stops the loop
    // early.
    for (ALint queued = 0; queued < kUrgentBuffers && Refill(); ++queued) {
    }
}

Voice::~Voice()
{
    if (!source_)
        return;
    // The source goes back first, because OpenAL refuses to delete a buffer that is still attached
    // to one.
    output_.ReleaseSource(source_, filter_);
    if (streaming_)
        alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
}

bool Voice::FillAndQueue(ALuint buffer)
{
    std::vector<std::int16_t> pcm;
    size_t frames = stream_.Read(pcm, kStreamFrames);
    // Rewinds once per call, so a looping file that yields no frames ends the stream instead of
    // spinning here.
    if (frames == 0 && loop_ && stream_.Rewind())
        frames = stream_.Read(pcm, kStreamFrames);
    if (frames == 0) {
        streamEnded_ = true;
        return false;
    }
    decodedFrames_ += frames;
    alBufferData(buffer, Output::Format(stream_.Channels()), pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), stream_.SampleRate());
    alSourceQueueBuffers(source_, 1, &buffer);
    return true;
}

bool Voice::Refill()
{
    if (streamEnded_)
        return false;
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    ALuint buffer = 0;
    // Played buffers are reused before untouched ones, and at most one changes hands per call.
    if (processed > 0)
        alSourceUnqueueBuffers(source_, 1, &buffer);
    else if (unused_ < buffers_.size())
        buffer = buffers_[unused_++];
    else
        return false;
    return FillAndQueue(buffer);
}

void Voice::Play()
{
    // A voice paused before it starts stays silent here; SetPaused(false) starts it.
    if (source_ && !paused_)
        alSourcePlay(source_);
}

void Voice::SetPaused(bool paused)
{
    if (paused == paused_)
        return;
    paused_ = paused;
    if (!source_)
        return;
    if (paused)
        alSourcePause(source_);
    else
        alSourcePlay(source_);
}

void Voice::SetGains(float gain, float gainHF)
{
    output_.SetGains(source_, filter_, gain, gainHF);
}

void Voice::SetPan(float pan)
{
    output_.SetPan(source_, pan);
}

void Voice::Service()
{
    if (!source_ || !streaming_ || paused_)
        return;
    // One buffer a turn, more only when what is left to play runs short.
    Refill();
    for (;;) {
        ALint queued = 0;
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        // The difference is what is still to be played: on a playing source, 5 queued with 3
        // processed leaves 2, so one more is decoded.
        if (queued - processed >= kUrgentBuffers || !Refill())
            break;
    }
    ALint state = AL_STOPPED;
    ALint queued = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    ALint stillProcessed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &stillProcessed);
    if (state == AL_STOPPED && queued > stillProcessed)
        alSourcePlay(source_);
}

} // namespace Tovel::EventAudio
