/*
 * Loads the sound banks at start-up and turns the game's sound requests into calls on event
 * instances that are made once and reused. Init reads the GUID list, loads the banks it names,
 * fills events_ and vcas_ under short names, puts back the saved volumes and mutes and only then
 * registers the listeners; the order matters because later steps read the tables that earlier ones
 * fill. After that a request reaches a Handle method, which unpacks its data and calls a public
 * method that looks the name up and does nothing when it is missing. Pausing and focus changes act
 * on the same instances.
 */
#include "audio/StudioSystem.h"

#include "core/AssetPaths.h"
#include "graphics/CameraView.h"
#include "core/Settings.h"
#include "core/Trace.h"
#include "core/ContainedPath.h"
#include "core/FileRead.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace Tovel {

namespace {
using EventAudio::Result;

constexpr const char* kGuidList = "Assets/Audio/GUIDs.txt";
constexpr const char* kStringsBank = "Master Bank.strings.bank";
constexpr int kMaxVoices = 1024;

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// Snapshots are handled like events from here on: BuildEvents gives both an entry and instances.
// Lines for banks and VCAs match neither word and are passed over there.
bool IsEventName(std::string_view name)
{
    return Contains(name, "event:") || Contains(name, "snapshot:");
}

// Music that keeps playing through a pause while the window has focus.
bool PlaysThroughPause(const std::string& name)
{
    return name == "Level01" || name == "Credits" || name == "PauseState";
}

// Selector 0 means Music, and so does a number outside 0 to 2, so a stray selector changes the
// music volume instead of failing.
const char* VcaBySelector(int selector)
{
    return selector == 1 ? "Sound FX" : selector == 2 ? "Narrator" : "Music";
}

// The settings group of a VCA, in the order of the selectors.
std::optional<Settings::SoundGroup> GroupOf(std::string_view vca)
{
    // The selector doubles as the SoundGroup value, so VcaBySelector and the enum must keep the
    // same order. A VCA with another name belongs to no group, and its changes are not saved.
    for (int selector = 0; selector < Settings::GroupCount; ++selector)
        if (vca == VcaBySelector(selector))
            return static_cast<Settings::SoundGroup>(selector);
    return std::nullopt;
}

// A null char pointer must not reach this, since a string_view cannot be built from one. The
// methods that take raw names call it only after Find has accepted the name.
std::string EventSubject(std::string_view name)
{
    return "event \"" + std::string(name) + "\"";
}

std::string VcaSubject(std::string_view name)
{
    return "VCA \"" + std::string(name) + "\"";
}

// Marker names handed to the event queue must outlive the delivery, which
// may come after the bank that named them is gone; each distinct name is
// kept once for the life of the process.
const char* KeptMarkerName(const char* name)
{
    // Set nodes do not move when others are added, so a pointer handed out earlier stays valid.
    // Emplacing a name that is already there gives back the existing node.
    static std::set<std::string, std::less<>> names;
    return names.emplace(name).first->c_str();
}

} // namespace

StudioSystem& StudioSystem::Get()
{
    static StudioSystem instance;
    return instance;
}

StudioSystem::StudioSystem() : BaseSystem("FMOD Studio System")
{
    RegisterLifecycle(this, "Tovel::StudioSystem::StudioSystem");
}

StudioSystem::~StudioSystem() = default;

bool StudioSystem::ErrorCheck(Result result, std::string_view function, int line, std::string_view subject)
{
    if (result == Result::Ok)
        return true;
    TraceRecord record(function, line);
    record.SetLevel(Trace::MODERATE);
    record.Append("FMOD error " + std::to_string(static_cast<int>(result)) + " - " + EventAudio::ErrorString(result));
    if (!subject.empty()) {
        record.Append(" (");
        record.Append(subject);
        record.Append(")");
    }
    return false;
}

// The defaults in the declaration are filled in at the call site, so a failure inside Play is
// reported as "Tovel::StudioSystem::Play" with the line of that call. A wrapper around Check would
// report itself instead of its caller.
bool StudioSystem::Check(Result result, std::string_view subject, const char* function, int line)
{
    return ErrorCheck(result, std::string("Tovel::StudioSystem::") + function, line, subject);
}

// Below "SFX/" the folders stay part of the key, so equal leaf names in different folders do not
// collide; elsewhere only the last part counts. In "event:/SFX/Player/Jump" the slash after Player
// becomes '_', the one after SFX lies before the limit and stays, and the cut behind it leaves
// "Player_Jump". "event:/Music/Level01" gives just "Level01".
std::string StudioSystem::ShortName(std::string_view path)
{
    std::string name(path);
    const size_t sfx = name.find("SFX/");
    if (sfx != std::string::npos) {
        const size_t after = sfx + 4;
        for (size_t slash = name.rfind('/'); slash != std::string::npos && slash >= after;
             slash = name.rfind('/', slash - 1))
            name[slash] = '_';
    }
    const size_t last = name.rfind('/');
    return last == std::string::npos ? name : name.substr(last + 1);
}

// Walks the text by line breaks, and a last line without one is still read because the end is
// capped at the text size. Empty lines are counted but not reported, so the numbers in the trace
// match those an editor shows.
std::vector<std::string> StudioSystem::ParseGuidList(std::string_view text)
{
    std::vector<std::string> names;
    int number = 0;
    std::vector<int> skipped;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Exported lists from other machines end their lines in CRLF.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        // The path starts two characters after the brace, past the separating space. In "{g}
        // bank:/A" the brace is at 2 and the path at 4; "{g} " has size 4, so nothing would be
        // left and the line counts as skipped.
        const size_t brace = line.rfind('}');
        if (brace == std::string_view::npos || brace + 2 >= line.size()) {
            skipped.push_back(number);
            continue;
        }
        names.emplace_back(line.substr(brace + 2));
    }
    // One line for the file: a garbage list would otherwise give one per line.
    if (!skipped.empty()) {
        // With 11 bad lines the trace names the first eight and ends in "and 3 more".
        constexpr size_t shown = 8;
        std::string numbers;
        for (size_t i = 0; i < skipped.size() && i < shown; ++i)
            numbers += (i ? ", " : "") + std::to_string(skipped[i]);
        if (skipped.size() > shown)
            numbers += " and " + std::to_string(skipped.size() - shown) + " more";
        Trace::Print(Trace::MODERATE, "GUID list \"%s\": line%s %s %s not \"{guid} path\"; skipped", kGuidList,
                     skipped.size() == 1 ? "" : "s", numbers.c_str(), skipped.size() == 1 ? "is" : "are");
    }
    return names;
}

// "bank:/Music" becomes "Music.bank". The check runs on the name before the extension is added,
// and the empty string tells Init to pass over this bank and go on with the next.
std::string StudioSystem::BankFileOf(std::string_view listName)
{
    constexpr std::string_view prefix = "bank:/";
    const std::string_view name = listName.starts_with(prefix) ? listName.substr(prefix.size()) : std::string_view();
    if (!IsPlainAssetName(name)) {
        // The name is a view into a longer text and need not end in a null, so its length is
        // passed along with it.
        Trace::Print(Trace::MODERATE, "GUID list bank \"%.*s\" is not a file in the banks folder; skipped",
                     static_cast<int>(listName.size()), listName.data());
        return {};
    }
    return std::string(name) + ".bank";
}

// On failure guidNames_ stays as Init cleared it, so the bank and event loops that follow find
// nothing to do. A refused path is the one failure that gets no trace line from here.
void StudioSystem::ReadGuids()
{
    ReadFailure failure{};
    const std::optional<std::string> text = ReadWholeFile(kGuidList, &failure);
    if (!text) {
        if (failure != ReadFailure::Refused)
            Trace::Print(Trace::MODERATE, "GUID list \"%s\" cannot be opened; no sound bank or event is loaded",
                         kGuidList);
        return;
    }
    guidNames_ = ParseGuidList(*text);
}

// The path is checked after it is resolved and before the system opens it. When a sound file
// inside the bank caused the failure, its name is added to the bank's in the trace.
bool StudioSystem::LoadBank(const std::string& file, EventAudio::Bank& bank)
{
    const std::string path = ResolveAssetPath(file.c_str());
    if (!CheckInsideAssets(path))
        return false;
    const Result loaded = system_->LoadBankFile(path.c_str(), 0, &bank);
    const std::string& sound = system_->FailedSoundFile();
    if (!Check(loaded, "bank \"" + path + "\"" + (sound.empty() ? "" : ", sound \"" + sound + "\"")))
        return false;
    // Only banks that did load are kept, because Shutdown unloads every handle in this list.
    banks_.push_back(bank);
    return true;
}

// Sizes are asked for first and the data fetched second, both for the list and for each path. A
// failed query leaves its count at 0, which ends the work or skips that VCA.
void StudioSystem::AddBankVcas(const EventAudio::Bank& bank)
{
    int count = 0;
    Check(bank.GetVcaCount(&count));
    if (count <= 0)
        return;
    std::vector<EventAudio::Vca> list(static_cast<size_t>(count));
    Check(bank.GetVcaList(list.data(), count, &count));
    for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i) {
        const EventAudio::Vca& vca = list[static_cast<size_t>(i)];
        int size = 0;
        Check(vca.GetPath(nullptr, 0, &size));
        if (size <= 0)
            continue;
        std::vector<char> buffer(static_cast<size_t>(size));
        int retrieved = 0;
        Check(vca.GetPath(buffer.data(), size, &retrieved));
        // The reported length includes the terminating null: 11 for "vca:/Music" gives a string of
        // 10 characters. The clamp to 0 keeps a length of 0 from turning into a huge unsigned
        // size.
        const std::string path(buffer.data(), static_cast<size_t>(std::max(0, std::min(retrieved, size) - 1)));
        float volume = 1.0f;
        Check(vca.GetVolume(&volume));
        // The volume the VCA has now becomes its chosen one, which RestoreSettings later replaces
        // for the groups that have a setting. A later bank with the same short name overwrites the
        // entry.
        vcas_[ShortName(path)] = VcaEntry{vca, volume, false};
    }
}

void StudioSystem::BuildEvents()
{
    // Events whose bank did not load are left out, so asking for them later
    // is ignored like any unknown name: one line names them all, instead of
    // a line for every play and stop of the run.
    std::vector<std::string> listed;
    std::string unheld;
    int unheldCount = 0;
    for (const std::string& name : guidNames_) {
        if (!IsEventName(name))
            continue;
        // The probe keeps names without a loaded event out of events_, since the lookup below by
        // operator[] would create an entry for them. Only a missing event joins the common line;
        // another failure is traced by itself.
        EventAudio::EventDescription probe;
        if (const Result found = system_->GetEvent(name.c_str(), &probe); found != Result::Ok) {
            if (found == Result::ErrEventNotFound) {
                unheld += (unheld.empty() ? "" : ", ") + name;
                ++unheldCount;
            } else {
                Check(found, EventSubject(name));
            }
            continue;
        }
        listed.push_back(name);
        const std::string key = ShortName(name);
        // These two get five instances so that quick repeats can overlap instead of cutting each
        // other off. The other entries keep the single slot they are created with.
        EventEntry& entry = events_[key];
        if (key == "Player_PickupCollectable" || key == "Menu_SelectMove")
            entry.slots.resize(5);
        for (EventSlot& slot : entry.slots)
            Check(system_->GetEvent(name.c_str(), &slot.description), EventSubject(name));
    }
    if (unheldCount > 0)
        Check(Result::ErrEventNotFound, std::to_string(unheldCount) + (unheldCount == 1 ? " event" : " events") +
                                            " of the GUID list, silent: " + unheld);
    // Instances are made from the descriptions stored by the first loop, and only for the names
    // that passed the probe, so each of these entries has its slots ready.
    for (const std::string& name : listed) {
        EventEntry& entry = events_[ShortName(name)];
        for (EventSlot& slot : entry.slots)
            Check(slot.description.CreateInstance(&slot.instance), EventSubject(name));
        Check(entry.slots[0].instance.SetCallback(&StudioSystem::MarkerCallback, EventAudio::CallbackTimelineMarker),
              EventSubject(name));
    }
    // Only the level music has a parameter the game drives.
    if (auto level = events_.find("Level01"); level != events_.end())
        Check(level->second.slots[0].description.GetParameterDescriptionByName("FadeOut",
                                                                               &level->second.slots[0].parameter),
              EventSubject(level->first));
}

// The banks must be loaded before BuildEvents, which asks the system for each event, and before
// RestoreSettings, which can only set VCAs that are already in the table.
void StudioSystem::Init(EventData)
{
    // A second start-up must not keep handles into the system it replaces.
    guidNames_.clear();
    banks_.clear();
    events_.clear();
    vcas_.clear();
    Check(EventAudio::System::Create(system_));
    Check(system_->Initialize(kMaxVoices, EventAudio::InitNormal));
    ReadGuids();
    EventAudio::Bank strings;
    LoadBank(kStringsBank, strings);
    // The strings bank was loaded above under its fixed file name, so listed names containing
    // "strings" are passed over. A bank that fails to load is traced and the others still load.
    for (const std::string& name : guidNames_) {
        if (!Contains(name, "bank:") || Contains(name, "strings"))
            continue;
        EventAudio::Bank bank;
        if (const std::string file = BankFileOf(name); !file.empty() && LoadBank(file, bank))
            AddBankVcas(bank);
    }
    BuildEvents();
    RestoreSettings();
    // Registered after the tables are filled, so no request is served from a half-built one.
    RegisterRequests();
    Director::Get().Queue(onStudioSysInitialized);
}

// RegisterRequests and RemoveListeners both use this table, so a request added here is also
// removed at shutdown. Each handler casts the untyped data to the type its event is sent with, and
// a sender must match it.
const ListenerEntry<StudioSystem> StudioSystem::requestListeners_[] = {
    {onStudioSysPlay, &StudioSystem::HandlePlay},
    {onStudioSysPlace, &StudioSystem::HandlePlace},
    {onStudioSysStop, &StudioSystem::HandleStop},
    {onStudioSysParam, &StudioSystem::HandleParam},
    {onStudioSysVolume, &StudioSystem::HandleVolume},
    {onStudioSysToggleMute, &StudioSystem::HandleToggleMute},
    {onWindowFocusChange, &StudioSystem::OnFocusChange},
    {onStudioSysVCAVolumeLow, &StudioSystem::HandleVcaLow},
    {onStudioSysVCAVolumeMed, &StudioSystem::HandleVcaMed},
    {onStudioSysVCAVolumeHi, &StudioSystem::HandleVcaHi},
    {onStudioSysVCAVolumeMute, &StudioSystem::HandleVcaMute},
};

void StudioSystem::RegisterRequests()
{
    Director::Get().AddListeners(this, requestListeners_, "Tovel::StudioSystem::Init");
}

void StudioSystem::RemoveListeners()
{
    Director::Get().RemoveListeners(this, requestListeners_);
    RemoveStartListeners(this);
}

void StudioSystem::FollowCamera()
{
    const WorldRect view = ViewRect(ViewProjection());
    const float halfWidth = (view.maxX - view.minX) / 2.0f;
    const float halfHeight = (view.maxY - view.minY) / 2.0f;
    // A view that is not a plain rectangle (no camera yet) leaves the listener where it was.
    if (!std::isfinite(halfWidth) || !std::isfinite(halfHeight) || halfWidth <= 0.0f || halfHeight <= 0.0f)
        return;
    // A view from x = -8 to 8 has a half width of 8 and its centre at -8 + 8 = 0.
    const EventAudio::Position centre{view.minX + halfWidth, view.minY + halfHeight};
    Check(system_->SetListener({centre, halfWidth, halfHeight}));
}

// The listener is moved before the system's own update, so that update already works with this
// frame's camera. A failing FollowCamera is only traced; the result of the system's update alone
// decides whether updates go on.
void StudioSystem::Update(EventData)
{
    if (!updateHealthy_ || !system_)
        return;
    if (system_->Initialized())
        FollowCamera();
    updateHealthy_ = Check(system_->Update());
}

// The banks are unloaded while the system still exists, and the system is released after them.
void StudioSystem::Shutdown(EventData)
{
    for (EventAudio::Bank& bank : banks_)
        Check(bank.Unload());
    if (system_)
        Check(system_->Release());
    // The handles in the tables died with the banks; later requests find nothing.
    banks_.clear();
    events_.clear();
    vcas_.clear();
    RemoveListeners();
}

// The marker is put on the event queue, so listeners do not run inside the audio call. Other
// callback types and empty parameters are accepted and ignored.
EventAudio::Result StudioSystem::MarkerCallback(EventAudio::CallbackType type, EventAudio::EventInstance,
                                                void* parameters)
{
    if (type != EventAudio::CallbackTimelineMarker || !parameters)
        return Result::Ok;
    const auto* marker = static_cast<const EventAudio::TimelineMarkerProperties*>(parameters);
    if (marker->name)
        Director::Get().Queue(onFMODTimelineMarkerHit, ConstData(KeptMarkerName(marker->name)));
    return Result::Ok;
}

// The null check must come first, as the map lookup builds a std::string from the name. Callers
// treat a null result as nothing to do, so a request for an unknown event has no effect.
StudioSystem::EventEntry* StudioSystem::Find(const char* name)
{
    if (!name)
        return nullptr;
    const auto found = events_.find(name);
    return found == events_.end() ? nullptr : &found->second;
}

// Deals the slots out in turn: with five of them the calls get 0, 1, 2, 3, 4 and then 0 again.
// With one slot the index is 0 whatever the counter says. An entry must have at least one slot, or
// the remainder would divide by zero.
StudioSystem::EventSlot& StudioSystem::NextSlot(EventEntry& entry)
{
    return entry.slots[entry.next++ % entry.slots.size()];
}

void StudioSystem::Play(const char* name)
{
    EventEntry* entry = Find(name);
    if (!entry)
        return;
    EventSlot& slot = NextSlot(*entry);
    // Set before the start, so that the sound does not begin at the place this slot was last used.
    // An entry that was never placed keeps the position its instance has.
    if (entry->placed)
        Check(slot.instance.SetPosition({entry->place._x, entry->place._y}), EventSubject(name));
    Check(slot.instance.Start(), EventSubject(name));
}

void StudioSystem::Place(const char* name, Vector2D position)
{
    EventEntry* entry = Find(name);
    if (!entry || !std::isfinite(position._x) || !std::isfinite(position._y))
        return;
    // The place is remembered for Play to apply. With several slots the ones already sounding stay
    // put, since they belong to earlier starts and perhaps to other owners.
    entry->placed = true;
    entry->place = position;
    if (entry->slots.size() == 1)
        Check(entry->slots[0].instance.SetPosition({position._x, position._y}), EventSubject(name));
}

void StudioSystem::Stop(const char* name)
{
    if (EventEntry* entry = Find(name))
        Check(NextSlot(*entry).instance.Stop(EventAudio::StopMode::Immediate), EventSubject(name));
}

void StudioSystem::Pause(const char* name)
{
    EventEntry* entry = Find(name);
    if (!entry)
        return;
    EventAudio::PlaybackState state = EventAudio::PlaybackState::Stopped;
    Check(NextSlot(*entry).instance.GetPlaybackState(&state), EventSubject(name));
    if (state == EventAudio::PlaybackState::Playing)
        Check(NextSlot(*entry).instance.SetPaused(true), EventSubject(name));
}

void StudioSystem::Unpause(const char* name)
{
    EventEntry* entry = Find(name);
    if (!entry)
        return;
    bool paused = false;
    Check(NextSlot(*entry).instance.GetPaused(&paused), EventSubject(name));
    if (paused)
        Check(NextSlot(*entry).instance.SetPaused(false), EventSubject(name));
}

void StudioSystem::ParameterSet(const char* name, float value)
{
    if (EventEntry* entry = Find(name)) {
        // The id comes from the description that BuildEvents looks up for Level01's "FadeOut".
        EventSlot& slot = NextSlot(*entry);
        Check(slot.instance.SetParameterById(slot.parameter.id, value, false), EventSubject(name));
    }
}

void StudioSystem::VolumeSet(const char* name, float value)
{
    if (EventEntry* entry = Find(name))
        Check(NextSlot(*entry).instance.SetVolume(value), EventSubject(name));
}

void StudioSystem::QuivVolumeSet(const char* name, float value)
{
    VolumeSet(name, value);
}

// An unknown event gives -1, which cannot be mistaken for silence; a failed query is traced and
// gives 0.
float StudioSystem::VolumeGet(const char* name)
{
    EventEntry* entry = Find(name);
    if (!entry)
        return -1.0f;
    float volume = 0.0f;
    Check(NextSlot(*entry).instance.GetVolume(&volume), EventSubject(name));
    return volume;
}

// The choice is kept apart from what is sent to the VCA, so ending a mute brings the old volume
// back. With 0.66 chosen, a mute sends 0 and its end sends 0.66, unless all groups are still
// muted.
void StudioSystem::Apply(VcaEntry& entry)
{
    Check(entry.vca.SetVolume(entry.muted || allMuted_ ? 0.0f : entry.chosen));
}

// Choosing a volume is asking to hear that group: it ends the group's own mute.
void StudioSystem::SetVcaVolume(int selector, float volume)
{
    const auto found = vcas_.find(VcaBySelector(selector));
    if (found == vcas_.end())
        return;
    // The mute over all groups is left alone: while it is on, the new volume is stored but Apply
    // still sends 0.
    found->second.chosen = volume;
    found->second.muted = false;
    Apply(found->second);
    if (const auto group = GroupOf(found->first)) {
        // A volume that matches no settings step is heard but not stored; the cleared mute is
        // stored either way.
        if (const auto step = Settings::StepOf(volume))
            Settings::Get().SetVolumeStep(*group, *step);
        Settings::Get().SetMuted(*group, false);
    }
}

// Writes the entries directly, because SetVcaVolume would clear each group's mute and write it to
// the settings being read. The common mute is taken over first, since Apply looks at it.
void StudioSystem::RestoreSettings()
{
    const Settings::Values& kept = Settings::Get().Current();
    allMuted_ = kept.allMuted;
    for (int selector = 0; selector < Settings::GroupCount; ++selector) {
        const auto found = vcas_.find(VcaBySelector(selector));
        if (found == vcas_.end())
            continue;
        found->second.chosen = Settings::StepVolume(kept.steps[selector]);
        found->second.muted = kept.muted[selector];
        Apply(found->second);
    }
}

// This is a choice of volume 0, not the mute flag. The earlier volume is forgotten, so switching
// the flag on and off with ToggleMute afterwards still leaves the group silent.
void StudioSystem::VolumeSetVCAMute(int selector)
{
    SetVcaVolume(selector, 0.0f);
}
void StudioSystem::VolumeSetVCALow(int selector)
{
    SetVcaVolume(selector, 0.33f);
}
void StudioSystem::VolumeSetVCAMed(int selector)
{
    SetVcaVolume(selector, 0.66f);
}
void StudioSystem::VolumeSetVCAHi(int selector)
{
    SetVcaVolume(selector, 1.0f);
}

// Asks the VCA itself and not the entry's chosen volume. An unknown or null name gives -1.
float StudioSystem::VolumeGetVCA(const char* name)
{
    const auto found = name ? vcas_.find(name) : vcas_.end();
    if (found == vcas_.end())
        return -1.0f;
    float volume = 0.0f;
    Check(found->second.vca.GetVolume(&volume), VcaSubject(name));
    return volume;
}

void StudioSystem::ToggleMute(const char* name)
{
    if (name && std::string_view(name) == AllGroups) {
        // Only the common flag changes; each group keeps its own. If Music was muted by itself,
        // switching "Master" on and off again leaves Music silent while the other groups return to
        // their chosen volumes.
        allMuted_ = !allMuted_;
        for (auto& [vcaName, entry] : vcas_)
            Apply(entry);
        Settings::Get().SetAllMuted(allMuted_);
        return;
    }
    const auto found = name ? vcas_.find(name) : vcas_.end();
    if (found == vcas_.end())
        return;
    VcaEntry& entry = found->second;
    entry.muted = !entry.muted;
    Apply(entry);
    if (const auto group = GroupOf(found->first))
        Settings::Get().SetMuted(*group, entry.muted);
}

// Acts on every slot of every event directly and returns the new state. The pause music is started
// after the loop that pauses the others and stopped after the loop that resumes them.
bool StudioSystem::TogglePause(EventData)
{
    if (!paused_) {
        for (auto& [name, entry] : events_) {
            for (EventSlot& slot : entry.slots) {
                EventAudio::PlaybackState state = EventAudio::PlaybackState::Stopped;
                Check(slot.instance.GetPlaybackState(&state), EventSubject(name));
                // Without focus nothing is spared, so the music that normally plays through a
                // pause is held as well.
                if (state == EventAudio::PlaybackState::Playing && (!focused_ || !PlaysThroughPause(name)))
                    Check(slot.instance.SetPaused(true), EventSubject(name));
            }
        }
        if (focused_)
            Play("PauseState");
    } else {
        for (auto& [name, entry] : events_) {
            for (EventSlot& slot : entry.slots) {
                bool paused = false;
                Check(slot.instance.GetPaused(&paused), EventSubject(name));
                if (paused)
                    Check(slot.instance.SetPaused(false), EventSubject(name));
            }
        }
        if (focused_)
            Stop("PauseState");
    }
    paused_ = !paused_;
    return paused_;
}

// The data points to an int, nonzero for focus gained. The flag is stored first because
// TogglePause also reads it, to decide which sounds to hold and whether to play the pause music.
void StudioSystem::OnFocusChange(EventData data)
{
    const int* flag = static_cast<const int*>(data);
    if (!flag)
        return;
    focused_ = *flag != 0;
    static constexpr const char* kMusic[] = {"Level01", "Credits", "MainMenu"};
    for (const char* music : kMusic) {
        if (focused_)
            Unpause(music);
        else
            Pause(music);
    }
    // A pause that began without focus did not start the pause music, so it is started when focus
    // returns.
    if (focused_ && paused_)
        Play("PauseState");
}

void StudioSystem::HandlePlay(EventData data)
{
    Play(static_cast<const char*>(data));
}
void StudioSystem::HandlePlace(EventData data)
{
    if (const auto* placement = static_cast<const Placement*>(data))
        Place(placement->name, placement->position);
}

void StudioSystem::HandleStop(EventData data)
{
    Stop(static_cast<const char*>(data));
}
void StudioSystem::HandleToggleMute(EventData data)
{
    ToggleMute(static_cast<const char*>(data));
}

void StudioSystem::HandleParam(EventData data)
{
    // The name lives in the request as a std::string, so the pointer taken from it is valid for
    // the length of this call.
    if (const auto* request = static_cast<const NamedValue*>(data))
        ParameterSet(request->name.c_str(), request->value);
}

void StudioSystem::HandleVolume(EventData data)
{
    if (const auto* request = static_cast<const NamedValue*>(data))
        VolumeSet(request->name.c_str(), request->value);
}

namespace {
// A VCA request carries a pointer to its selector; a null one asks nothing.
template <class Apply>
void WithSelector(EventData data, Apply apply)
{
    if (const int* selector = static_cast<const int*>(data))
        apply(*selector);
}
} // namespace

// The four VCA handlers differ only in the volume step they choose; the data is a pointer to the
// selector number.
void StudioSystem::HandleVcaLow(EventData data)
{
    WithSelector(data, [this](int s) { VolumeSetVCALow(s); });
}
void StudioSystem::HandleVcaMed(EventData data)
{
    WithSelector(data, [this](int s) { VolumeSetVCAMed(s); });
}
void StudioSystem::HandleVcaHi(EventData data)
{
    WithSelector(data, [this](int s) { VolumeSetVCAHi(s); });
}
void StudioSystem::HandleVcaMute(EventData data)
{
    WithSelector(data, [this](int s) { VolumeSetVCAMute(s); });
}

} // namespace Tovel
