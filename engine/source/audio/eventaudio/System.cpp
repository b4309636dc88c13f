/*
 * Keeps loaded banks, VCAs, event descriptions and playing instances in maps keyed by id, and
 * hands out handles that carry only such an id. Loading a bank builds shared event models, sound
 * buffers and lookup tables; an instance is then created from a description and shares its model.
 * Each update works out the mix levels, advances the instances to one common time and then
 * delivers the markers they passed. Initialize has to come before loading, updating and fetching
 * events or VCAs. A handle whose object is gone is noticed because its id is no longer found.
 */
#include "audio/eventaudio/System.h"

#include "audio/eventaudio/SoundFile.h"
#include "core/AssetPaths.h"
#include "core/ContainedPath.h"
#include "core/Trace.h"

#include <algorithm>
#include <filesystem>

namespace Tovel::EventAudio {

namespace {
float Lerp(float a, float b, float t)
{
    // Gives a at t = 0 and b at t = 1; the callers pass a = 1, so a snapshot at zero intensity
    // changes nothing.
    return a + (b - a) * t;
}

// One key per bank file, however the path to it was spelt.
std::string BankKey(const char* path)
{
    // The error_code overload reports a file system failure here instead of throwing. A path that
    // does not exist is no error for weakly_canonical, so a missing bank is left for ReadBankFile
    // to report.
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? std::string(path) : canonical.string();
}
} // namespace

Result System::Create(std::unique_ptr<System>& out)
{
    out.reset(new System());
    return Result::Ok;
}

System::~System()
{
    Release();
}

Result System::Initialize(int maxVoices, std::uint32_t flags)
{
    if (initialized_)
        return Result::ErrAlreadyInitialized;
    if (maxVoices <= 0)
        return Result::ErrInvalidParam;
    // InitNoOutput wins over InitLoopback when both are set. A device that fails to open is only
    // traced and the call still succeeds, because instances run on their own clock.
    if (!(flags & InitNoOutput)) {
        const bool opened = (flags & InitLoopback) ? output_.OpenLoopback(maxVoices) : output_.Open(maxVoices);
        if (!opened)
            Trace::Print(Trace::MODERATE,
                         "Event audio: no audio output device could be opened; sounds run silent on the clock");
    }
    initialized_ = true;
    return Result::Ok;
}

Result System::Release()
{
    // The ids are copied first because UnloadBank erases from banks_, which would invalidate an
    // iterator walking it.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, bank] : banks_)
        ids.push_back(id);
    for (std::uint64_t id : ids)
        UnloadBank(id);
    // Closed only after the banks are gone, since unloading them deletes their buffers through
    // this output.
    output_.Close();
    initialized_ = false;
    return Result::Ok;
}

void System::DropOutput()
{
    // Voices go before the device they play on. The instances stay, so their clocks run on and
    // markers still arrive.
    for (auto& [id, instance] : instances_)
        instance->Silence();
    output_.Close();
}

std::map<std::string, MixLevels> System::CurrentLevels(Playback::Clock::time_point now) const
{
    std::map<std::string, MixLevels> levels;
    for (const auto& [id, vca] : vcas_)
        levels[vca.path].volume = vca.volume;
    for (const auto& [id, instance] : instances_) {
        // Ordinary events never alter the levels, and a stopped snapshot has no more say in them.
        if (!instance->Model().def.snapshot || instance->State() == PlaybackState::Stopped)
            continue;
        const float intensity = instance->Intensity(now);
        for (const SnapshotTargetDef& target : instance->Model().def.snapshotTargets) {
            // A target whose path matches no loaded VCA gets a fresh entry at full volume and full
            // high-frequency gain.
            MixLevels& level = levels[target.vca];
            // Factors multiply, so several snapshots add up on one VCA: volume 0.8 with a target
            // of 0.5 at intensity 0.5 gives 0.8 * 0.75 = 0.6.
            level.volume *= Lerp(1.0f, target.volume, intensity);
            level.gainHF *= Lerp(1.0f, target.lowpassGainHF, intensity);
        }
    }
    return levels;
}

Result System::Update()
{
    if (!initialized_)
        return Result::ErrNotInitialized;
    // Checked before any instance advances, so no voice is started or refilled on a lost device in
    // this update.
    if (output_.IsOpen() && !output_.Connected()) {
        Trace::Print(Trace::MODERATE, "Event audio: the audio device was lost; sounds continue silent");
        DropOutput();
    }
    const auto now = Playback::Clock::now();
    const std::map<std::string, MixLevels> levels = CurrentLevels(now);
    // Captures levels by reference, so it must not outlive this call. A path without an entry
    // plays at full level.
    const LevelsOf levelsOf = [&levels](const std::string& vca) {
        const auto found = levels.find(vca);
        return found == levels.end() ? MixLevels{} : found->second;
    };

    // Holds an id rather than a pointer, because an earlier callback may destroy the instance
    // before its turn comes.
    struct Pending {
        std::uint64_t instance;
        FiredMarker marker;
        Callback callback;
        std::shared_ptr<const EventModel> keepAlive; // the marker names live in it
    };
    std::vector<Pending> pending;
    std::vector<FiredMarker> fired;
    for (auto& [id, instance] : instances_) {
        fired.clear();
        instance->Advance(now, levelsOf, listener_, output_, fired);
        // Taken before any callback runs, so a callback replaced from within another one takes
        // effect for markers of the next update.
        const Callback callback = instance->CallbackFor(CallbackTimelineMarker);
        if (!callback)
            continue;
        for (const FiredMarker& marker : fired)
            pending.push_back({id, marker, callback, instance->SharedModel()});
    }
    // Callbacks run after the walk, so one that stops or unloads cannot break it.
    for (Pending& call : pending) {
        // An earlier callback in this loop may have removed the instance; its remaining markers
        // are then dropped.
        if (!FindInstance(call.instance))
            continue;
        TimelineMarkerProperties properties{call.marker.name, call.marker.position};
        call.callback(CallbackTimelineMarker, EventInstance(this, call.instance), &properties);
    }
    return Result::Ok;
}

Result System::Render(float* samples, int frames)
{
    if (!initialized_)
        return Result::ErrNotInitialized;
    // Samples can be pulled only from a loopback output; with a real device or none this is an
    // invalid call.
    if (!samples || frames < 0 || !output_.IsLoopback())
        return Result::ErrInvalidParam;
    output_.Render(samples, frames);
    return Result::Ok;
}

Result System::LoadSounds(const std::string& bankPath, const EventDef& def, BankState& bank, EventModel& model)
{
    // Sound paths come from the file: they may climb to a sibling folder
    // ("../SFX/Jump.wav") but not out of the asset tree.
    const std::string folder = FolderOf(bankPath);
    const std::string root = ContainmentRoot(bankPath);
    for (const TrackDef& track : def.tracks) {
        // One entry is added per track and per choice, streams included, so the indices into
        // model.sounds match those of def.tracks.
        std::vector<SoundAsset>& assets = model.sounds.emplace_back();
        for (const SoundDef& sound : track.choices) {
            SoundAsset& asset = assets.emplace_back();
            failedSoundFile_ = sound.file; // kept only if this sound fails
            const std::optional<std::string> path = JoinInside(folder, sound.file, root);
            if (!path || !ResolvesInsideAssets(*path))
                return Result::ErrPathOutsideAssets;
            asset.path = *path;
            SoundFile file;
            // An open that fails on an existing file means unusable contents, otherwise the file
            // is missing.
            if (!file.Open(asset.path))
                return std::filesystem::exists(asset.path) ? Result::ErrSoundFileBad : Result::ErrFileNotFound;
            asset.seconds = file.Seconds();
            // Refused with or without a device, so a bank loads the same everywhere.
            if (!sound.stream && !file.FitsWhole())
                return Result::ErrSoundFileTooLong;
            // Streams keep just their path and length here, and without a device there is nowhere
            // to put a buffer.
            if (sound.stream || !output_.IsOpen())
                continue;
            std::vector<std::int16_t> pcm;
            if (const Result decoded = file.ReadWhole(pcm); decoded != Result::Ok)
                return decoded;
            asset.buffer = output_.CreateBuffer(pcm, file.Channels(), file.SampleRate());
            // Recorded at once, so the caller can free the buffers made so far if a later sound
            // fails. A buffer of 0 is not treated as a load error.
            if (asset.buffer)
                bank.buffers.push_back(asset.buffer);
        }
    }
    failedSoundFile_.clear();
    return Result::Ok;
}

Result System::LoadBankFile(const char* path, std::uint32_t, Bank* bank)
{
    if (!initialized_)
        return Result::ErrNotInitialized;
    if (!path || !bank)
        return Result::ErrInvalidParam;
    *bank = Bank();
    failedSoundFile_.clear();
    // Compared in normalised form, so "Banks/../Banks/A.bank" and "Banks/A.bank" count as the same
    // bank when the folder exists.
    const std::string key = BankKey(path);
    for (const auto& [id, loaded] : banks_)
        if (loaded.file == key)
            return Result::ErrBankAlreadyLoaded;
    BankData data;
    if (const Result read = ReadBankFile(path, data); read != Result::Ok)
        return read;

    BankState state;
    state.file = key;
    for (EventDef& def : data.events) {
        auto model = std::make_shared<EventModel>();
        const Result loaded = LoadSounds(path, def, state, *model);
        if (loaded != Result::Ok) {
            // Nothing has been entered in the system's maps yet, so deleting these buffers is all
            // the undoing a failed load needs.
            for (ALuint buffer : state.buffers)
                output_.DeleteBuffer(buffer);
            return loaded;
        }
        // Moved only now because LoadSounds still reads def; the tables below use the model's
        // copy.
        model->def = std::move(def);
        state.events.push_back(std::move(model));
    }

    // Banks, VCAs, descriptions and instances draw from one counter, so an id belongs to a single
    // map.
    const std::uint64_t bankId = nextId_++;
    for (const VcaDef& def : data.vcas) {
        const std::uint64_t id = nextId_++;
        vcas_[id] = VcaState{def.path, 1.0f};
        state.vcas.push_back(id);
    }
    for (const auto& model : state.events) {
        const std::uint64_t id = nextId_++;
        descriptions_[id] = DescriptionState{model, bankId};
        // A later bank with the same path or GUID takes over the entry; UnloadBank relies on the
        // stored id to tell whose it is.
        descriptionByPath_[model->def.path] = id;
        descriptionByGuid_[model->def.guid] = id;
        state.descriptions.push_back(id);
    }
    for (const StringEntry& entry : data.strings)
        stringIds_[entry.path] = entry.guid;
    // Kept with the bank so that unloading knows which names to take out again.
    state.strings = std::move(data.strings);
    banks_[bankId] = std::move(state);
    *bank = Bank(this, bankId);
    return Result::Ok;
}

Result System::UnloadBank(std::uint64_t id)
{
    BankState* bank = FindBank(id);
    if (!bank)
        return Result::ErrInvalidHandle;
    // Instances go before the buffers, since OpenAL refuses to delete a buffer still attached to a
    // source. Ownership is decided by comparing model pointers, which each instance shares with
    // its bank.
    for (auto it = instances_.begin(); it != instances_.end();) {
        const bool ownedHere = std::any_of(bank->events.begin(), bank->events.end(),
                                           [&](const auto& model) { return model == it->second->SharedModel(); });
        it = ownedHere ? instances_.erase(it) : std::next(it);
    }
    for (std::uint64_t description : bank->descriptions) {
        const EventDef& def = descriptions_[description].model->def;
        // Erased only if it still points at this description: when bank B has redefined a path of
        // bank A, unloading A leaves B's entry alone.
        if (auto found = descriptionByPath_.find(def.path);
            found != descriptionByPath_.end() && found->second == description)
            descriptionByPath_.erase(found);
        if (auto found = descriptionByGuid_.find(def.guid);
            found != descriptionByGuid_.end() && found->second == description)
            descriptionByGuid_.erase(found);
        descriptions_.erase(description);
    }
    for (std::uint64_t vca : bank->vcas)
        vcas_.erase(vca);
    for (const StringEntry& entry : bank->strings)
        if (auto found = stringIds_.find(entry.path); found != stringIds_.end() && found->second == entry.guid)
            stringIds_.erase(found);
    for (ALuint buffer : bank->buffers)
        output_.DeleteBuffer(buffer);
    // Comes last because the loops above read through bank, which dangles from here on.
    banks_.erase(id);
    return Result::Ok;
}

Result System::GetEvent(const char* path, EventDescription* description)
{
    if (!initialized_)
        return Result::ErrNotInitialized;
    if (!path || !description)
        return Result::ErrInvalidParam;
    *description = EventDescription();
    Guid guid;
    std::map<Guid, std::uint64_t>::const_iterator byGuid = descriptionByGuid_.end();
    // Text that parses as a GUID is looked up only as one. Other text is tried as an event path,
    // then through the string table, whose GUID may belong to no loaded event; byGuid then stays
    // at end().
    if (Guid::Parse(path, guid)) {
        byGuid = descriptionByGuid_.find(guid);
    } else if (auto byPath = descriptionByPath_.find(path); byPath != descriptionByPath_.end()) {
        *description = EventDescription(this, byPath->second);
        return Result::Ok;
    } else if (auto named = stringIds_.find(path); named != stringIds_.end()) {
        byGuid = descriptionByGuid_.find(named->second);
    }
    if (byGuid == descriptionByGuid_.end())
        return Result::ErrEventNotFound;
    *description = EventDescription(this, byGuid->second);
    return Result::Ok;
}

Result System::GetVca(const char* path, Vca* vca)
{
    if (!initialized_)
        return Result::ErrNotInitialized;
    if (!path || !vca)
        return Result::ErrInvalidParam;
    *vca = Vca();
    for (const auto& [id, state] : vcas_) {
        if (state.path == path) {
            *vca = Vca(this, id);
            return Result::Ok;
        }
    }
    return Result::ErrVcaNotFound;
}

Result System::SetListener(const Listener& listener)
{
    if (!initialized_)
        return Result::ErrNotInitialized;
    // Has no effect on playing sounds until the next Update passes it to their Advance.
    listener_ = listener;
    return Result::Ok;
}

Result System::LookupId(const char* path, Guid* id) const
{
    if (!path || !id)
        return Result::ErrInvalidParam;
    // Answers from the string tables of loaded banks alone, so a name can be found here although
    // GetEvent finds no event for it.
    const auto found = stringIds_.find(path);
    if (found == stringIds_.end())
        return Result::ErrEventNotFound;
    *id = found->second;
    return Result::Ok;
}

Result System::CreateInstance(std::uint64_t description, EventInstance* instance)
{
    DescriptionState* state = FindDescription(description);
    if (!state)
        return Result::ErrInvalidHandle;
    const std::uint64_t id = nextId_++;
    // Shares the model instead of copying it; UnloadBank depends on that same pointer to find the
    // instance.
    instances_[id] = std::make_unique<Playback>(state->model);
    *instance = EventInstance(this, id);
    return Result::Ok;
}

bool System::Exists(std::uint64_t id) const
{
    return banks_.contains(id) || vcas_.contains(id) || descriptions_.contains(id) || instances_.contains(id);
}

System::VcaState* System::FindVca(std::uint64_t id)
{
    const auto found = vcas_.find(id);
    return found == vcas_.end() ? nullptr : &found->second;
}

System::BankState* System::FindBank(std::uint64_t id)
{
    const auto found = banks_.find(id);
    return found == banks_.end() ? nullptr : &found->second;
}

System::DescriptionState* System::FindDescription(std::uint64_t id)
{
    const auto found = descriptions_.find(id);
    return found == descriptions_.end() ? nullptr : &found->second;
}

Playback* System::FindInstance(std::uint64_t id)
{
    const auto found = instances_.find(id);
    // The pointer is valid only until the instance is erased, so look it up again after anything
    // that may unload a bank.
    return found == instances_.end() ? nullptr : found->second.get();
}

} // namespace Tovel::EventAudio
