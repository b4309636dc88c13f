#pragma once
#include "audio/eventaudio/Result.h"
#include "audio/eventaudio/Spatial.h"
#include "audio/eventaudio/Types.h"

#include <cstdint>

namespace Tovel::EventAudio {

class System;
class EventInstance;

// Called from System::Update on the thread that updates the system.
using Callback = Result (*)(CallbackType type, EventInstance instance, void* parameters);

// Handles are small values naming an object of one System. A handle whose
// object is gone (its bank unloaded, the system released) answers
// ErrInvalidHandle; so does a default-made one. Handles must not outlive the
// System object itself.
class Handle {
public:
    bool IsValid() const;

protected:
    Handle() = default;
    Handle(System* system, std::uint64_t id) : system_(system), id_(id) {}
    friend class System;

    System* system_ = nullptr;
    std::uint64_t id_ = 0;
};

class Vca : public Handle {
public:
    Vca() = default;
    // With a null buffer only `retrieved` (the size with the terminating NUL)
    // is filled; a buffer too small gets what fits and ErrTruncated.
    Result GetPath(char* buffer, int size, int* retrieved) const;
    Result SetVolume(float volume);
    Result GetVolume(float* volume) const;

private:
    using Handle::Handle;
    friend class System;
    friend class Bank;
};

class Bank : public Handle {
public:
    Bank() = default;
    Result GetVcaCount(int* count) const;
    Result GetVcaList(Vca* array, int capacity, int* count) const;
    // Releases the bank's events, their instances and its VCAs.
    Result Unload();

private:
    using Handle::Handle;
    friend class System;
};

class EventDescription : public Handle {
public:
    EventDescription() = default;
    Result CreateInstance(EventInstance* instance) const;
    Result GetParameterDescriptionByName(const char* name, ParameterDescription* parameter) const;
    Result IsSnapshot(bool* snapshot) const;

private:
    using Handle::Handle;
    friend class System;
};

class EventInstance : public Handle {
public:
    EventInstance() = default;
    // Starts from the beginning of the timeline (again, if it was playing).
    Result Start();
    Result Stop(StopMode mode);
    Result SetPaused(bool paused);
    Result GetPaused(bool* paused) const;
    Result GetPlaybackState(PlaybackState* state) const;
    Result SetVolume(float volume);
    Result GetVolume(float* volume) const;
    Result SetParameterById(ParameterId id, float value, bool ignoreSeekSpeed);
    // Places the instance in the world: from the next Update on it is panned
    // and softened against the system's listener (see Spatial.h). Meant for
    // mono sounds; OpenAL plays a stereo sound with its own stereo image.
    Result SetPosition(const Position& where);
    // Pan and softening the last Update gave it; centred for an instance never placed.
    Result GetSpatial(Spatial* spatial) const;
    Result SetCallback(Callback callback, std::uint32_t mask);
    // Milliseconds from the start of the timeline (within the loop for loops).
    Result GetTimelinePosition(int* position) const;

private:
    using Handle::Handle;
    friend class System;
};

} // namespace Tovel::EventAudio
