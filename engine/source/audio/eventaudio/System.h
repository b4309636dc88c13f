#pragma once
#include "audio/eventaudio/BankFile.h"
#include "audio/eventaudio/Handles.h"
#include "audio/eventaudio/Output.h"
#include "audio/eventaudio/Playback.h"

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Tovel::EventAudio {

// The event-audio system: loads banks, finds events and VCAs by path, and
// plays event instances through OpenAL Soft. Everything happens on the
// thread that calls it; marker callbacks are made from Update.
// Without a device it keeps every instance's clock, so markers fire and
// one-shots end as they would with sound.
class System {
public:
    static Result Create(std::unique_ptr<System>& out);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    Result Initialize(int maxVoices, std::uint32_t flags);
    // Unloads every bank and closes the device; the object may be initialised again.
    Result Release();
    // Advances every instance: markers, fades, ends, stream refills.
    Result Update();
    // With InitLoopback: mixes the next `frames` frames of stereo at
    // Output::kLoopbackRate into `samples`, left and right interleaved.
    Result Render(float* samples, int frames);

    Result LoadBankFile(const char* path, std::uint32_t flags, Bank* bank);
    // The sound file, as the bank names it, that made the last LoadBankFile
    // fail; empty when the bank itself was at fault or loaded.
    const std::string& FailedSoundFile() const { return failedSoundFile_; }
    // path is "event:/...", "snapshot:/..." or a braced GUID.
    Result GetEvent(const char* path, EventDescription* description);
    Result GetVca(const char* path, Vca* vca);
    // Where positioned instances are heard from, from the next Update on.
    Result SetListener(const Listener& listener);
    // The GUID a loaded strings bank gives the path.
    Result LookupId(const char* path, Guid* id) const;

    bool Initialized() const { return initialized_; }
    bool HasOutput() const { return output_.IsOpen(); }

private:
    System() = default;
    friend class Handle;
    friend class Vca;
    friend class Bank;
    friend class EventDescription;
    friend class EventInstance;

    struct BankState {
        std::string file;
        std::vector<std::shared_ptr<const EventModel>> events;
        std::vector<std::uint64_t> vcas;
        std::vector<std::uint64_t> descriptions;
        std::vector<StringEntry> strings;
        std::vector<ALuint> buffers;
    };
    struct VcaState {
        std::string path;
        float volume = 1.0f;
    };
    struct DescriptionState {
        std::shared_ptr<const EventModel> model;
        std::uint64_t bank = 0;
    };

    bool Exists(std::uint64_t id) const;
    VcaState* FindVca(std::uint64_t id);
    BankState* FindBank(std::uint64_t id);
    DescriptionState* FindDescription(std::uint64_t id);
    Playback* FindInstance(std::uint64_t id);

    Result LoadSounds(const std::string& bankPath, const EventDef& def, BankState& bank, EventModel& model);
    Result UnloadBank(std::uint64_t id);
    Result CreateInstance(std::uint64_t description, EventInstance* instance);
    std::map<std::string, MixLevels> CurrentLevels(Playback::Clock::time_point now) const;
    void DropOutput();

    bool initialized_ = false;
    std::string failedSoundFile_;
    Output output_;
    Listener listener_;
    std::mt19937 random_{std::random_device{}()};
    std::uint64_t nextId_ = 1;

    std::map<std::uint64_t, BankState> banks_;
    std::map<std::uint64_t, VcaState> vcas_;
    std::map<std::uint64_t, DescriptionState> descriptions_;
    std::map<std::uint64_t, std::unique_ptr<Playback>> instances_;
    std::map<std::string, std::uint64_t> descriptionByPath_;
    std::map<Guid, std::uint64_t> descriptionByGuid_;
    std::map<std::string, Guid> stringIds_;
};

} // namespace Tovel::EventAudio
