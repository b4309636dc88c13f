#pragma once
#include "audio/eventaudio/System.h"
#include "core/BaseSystem.h"
#include "entities/Vector2D.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tovel {

// Owns the event-audio system: loads the banks the GUID list names, keeps
// instances of every event by short name and the VCAs, and serves the
// game's sound requests, pause and focus changes through events.
class StudioSystem : public BaseSystem {
public:
    // Data of onStudioSysParam and onStudioSysVolume.
    struct NamedValue {
        std::string name;
        float value = 0.0f;
    };
    // Data of onStudioSysPlace: the world position the event's starts come
    // from until it is placed again.
    struct Placement {
        const char* name = nullptr;
        Vector2D position;
    };
    struct EventSlot {
        EventAudio::EventDescription description;
        EventAudio::EventInstance instance;
        EventAudio::ParameterDescription parameter;
    };
    struct EventEntry {
        std::vector<EventSlot> slots = std::vector<EventSlot>(1);
        unsigned next = 0;
        // Set by Place: the entry's starts are heard from there; never set, centred.
        bool placed = false;
        Vector2D place;
    };
    // A VCA sounds at its chosen volume unless it or every group is muted.
    struct VcaEntry {
        EventAudio::Vca vca;
        float chosen = 1.0f;
        bool muted = false;
    };
    // The name ToggleMute takes for every group at once, over their own mutes.
    static constexpr const char* AllGroups = "Master";

    static StudioSystem& Get();
    StudioSystem();
    ~StudioSystem() override;

    void Init(EventData data) override;
    void Update(EventData data) override;
    void Shutdown(EventData data) override;
    bool TogglePause(EventData data) override;

    void Play(const char* name);
    // Where the event's next starts happen (world units). An entry of one
    // slot is also moved while it plays: its loop belongs to a moving thing.
    void Place(const char* name, Vector2D position);
    void Stop(const char* name);
    void Pause(const char* name);
    void Unpause(const char* name);
    void ParameterSet(const char* name, float value);
    void VolumeSet(const char* name, float value);
    // VolumeSet under the name the credits sequence calls when it fades the
    // level's music; kept apart so that caller reads as the design names it.
    void QuivVolumeSet(const char* name, float value);
    float VolumeGet(const char* name);
    void VolumeSetVCAMute(int selector);
    void VolumeSetVCALow(int selector);
    void VolumeSetVCAMed(int selector);
    void VolumeSetVCAHi(int selector);
    float VolumeGetVCA(const char* name);
    void ToggleMute(const char* name);
    bool AllMuted() const { return allMuted_; }
    void OnFocusChange(EventData data);

    // The key an event or VCA path is known by ("event:/SFX/Player/Jump" -> "Player_Jump").
    static std::string ShortName(std::string_view path);
    // The paths of a GUID list's "{guid} path" lines; other lines are
    // skipped, named together in one trace line.
    static std::vector<std::string> ParseGuidList(std::string_view text);
    // The banks-folder file of a listed "bank:/Name"; empty, after a trace
    // line, when the name would reach outside that folder.
    static std::string BankFileOf(std::string_view listName);
    // Reports a failed audio call as one MODERATE trace line; true for success.
    // A subject (the bank file, the event) is named after the description.
    static bool ErrorCheck(EventAudio::Result result, std::string_view function, int line,
                           std::string_view subject = {});

    const std::vector<std::string>& GuidNames() const { return guidNames_; }
    const std::map<std::string, EventEntry>& Events() const { return events_; }
    const std::map<std::string, VcaEntry>& Vcas() const { return vcas_; }
    bool Focused() const { return focused_; }
    bool UpdateHealthy() const { return updateHealthy_; }

private:
    // The builtins name the calling member and line (clang 14 cannot compile
    // std::source_location with this library); callers are always our members.
    bool Check(EventAudio::Result result, std::string_view subject = {}, const char* function = __builtin_FUNCTION(),
               int line = __builtin_LINE());
    void ReadGuids();
    bool LoadBank(const std::string& file, EventAudio::Bank& bank);
    void AddBankVcas(const EventAudio::Bank& bank);
    void BuildEvents();
    EventEntry* Find(const char* name);
    static EventSlot& NextSlot(EventEntry& entry);
    void SetVcaVolume(int selector, float volume);
    // The volume in force after a change of choice or mute.
    void Apply(VcaEntry& entry);
    // Volumes and mutes as the player left them (Settings).
    void RestoreSettings();
    static const ListenerEntry<StudioSystem> requestListeners_[];
    void RegisterRequests();
    void RemoveListeners();

    void HandlePlay(EventData data);
    void HandlePlace(EventData data);
    // The listener follows the camera: the centre and half size of what the screen shows.
    void FollowCamera();
    void HandleStop(EventData data);
    void HandleParam(EventData data);
    void HandleVolume(EventData data);
    void HandleToggleMute(EventData data);
    void HandleVcaLow(EventData data);
    void HandleVcaMed(EventData data);
    void HandleVcaHi(EventData data);
    void HandleVcaMute(EventData data);

    static EventAudio::Result MarkerCallback(EventAudio::CallbackType type, EventAudio::EventInstance instance,
                                             void* parameters);

    std::unique_ptr<EventAudio::System> system_;
    std::vector<std::string> guidNames_;
    std::vector<EventAudio::Bank> banks_;
    std::map<std::string, EventEntry> events_;
    std::map<std::string, VcaEntry> vcas_;
    bool focused_ = true;
    bool allMuted_ = false;
    // After the first failing update no further one is tried.
    bool updateHealthy_ = true;
};

} // namespace Tovel
