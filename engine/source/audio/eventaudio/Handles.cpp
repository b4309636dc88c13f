/*
 * Turns handles, which hold just a System pointer and an id, into work on the objects they name.
 * The id is looked up again on each call and the result is not kept, so a handle whose object is
 * gone gets an error rather than a stale pointer. Vca, Bank and EventDescription use the record
 * they find or pass the id on to System, while EventInstance calls go through WithPlayback to a
 * live Playback. Handle errors come before parameter errors. An instance's volume, parameters and
 * position are only stored here; they reach its voices when Playback::Advance next runs.
 */
#include "audio/eventaudio/Handles.h"

#include "audio/eventaudio/System.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tovel::EventAudio {

bool Handle::IsValid() const
{
    return system_ && system_->Exists(id_);
}

Result Vca::GetPath(char* buffer, int size, int* retrieved) const
{
    const auto* vca = system_ ? system_->FindVca(id_) : nullptr;
    if (!vca)
        return Result::ErrInvalidHandle;
    // Counts the terminating NUL, so a path of 10 characters needs 11. The size is reported before
    // the buffer checks and is therefore filled in on ErrTruncated and on a bad size too.
    const int needed = static_cast<int>(vca->path.size()) + 1;
    if (retrieved)
        *retrieved = needed;
    if (!buffer)
        return Result::Ok;
    if (size <= 0)
        return Result::ErrInvalidParam;
    // Leaves room for the NUL: with size 8 and a path of 10 characters, min(7, 10) copies 7,
    // buffer[7] becomes the NUL and the result is ErrTruncated. With size 11 all 10 fit and the
    // result is Ok.
    const int copied = std::min(size - 1, needed - 1);
    std::memcpy(buffer, vca->path.data(), static_cast<size_t>(copied));
    buffer[copied] = '\0';
    return copied == needed - 1 ? Result::Ok : Result::ErrTruncated;
}

Result Vca::SetVolume(float volume)
{
    auto* vca = system_ ? system_->FindVca(id_) : nullptr;
    if (!vca)
        return Result::ErrInvalidHandle;
    if (!(volume >= 0.0f)) // also refuses NaN
        return Result::ErrInvalidParam;
    vca->volume = volume;
    return Result::Ok;
}

Result Vca::GetVolume(float* volume) const
{
    const auto* vca = system_ ? system_->FindVca(id_) : nullptr;
    if (!vca)
        return Result::ErrInvalidHandle;
    if (!volume)
        return Result::ErrInvalidParam;
    *volume = vca->volume;
    return Result::Ok;
}

Result Bank::GetVcaCount(int* count) const
{
    const auto* bank = system_ ? system_->FindBank(id_) : nullptr;
    if (!bank)
        return Result::ErrInvalidHandle;
    if (!count)
        return Result::ErrInvalidParam;
    *count = static_cast<int>(bank->vcas.size());
    return Result::Ok;
}

Result Bank::GetVcaList(Vca* array, int capacity, int* count) const
{
    const auto* bank = system_ ? system_->FindBank(id_) : nullptr;
    if (!bank)
        return Result::ErrInvalidHandle;
    if (!array || capacity < 0)
        return Result::ErrInvalidParam;
    // The smaller number wins, so 5 VCAs and a capacity of 3 fill 3 entries. That is still Ok, not
    // ErrTruncated, and count gets 3; GetVcaCount gives the full number to size the array by.
    const int filled = std::min(capacity, static_cast<int>(bank->vcas.size()));
    for (int i = 0; i < filled; ++i)
        array[i] = Vca(system_, bank->vcas[static_cast<size_t>(i)]);
    if (count)
        *count = filled;
    return Result::Ok;
}

Result Bank::Unload()
{
    if (!system_)
        return Result::ErrInvalidHandle;
    return system_->UnloadBank(id_);
}

Result EventDescription::CreateInstance(EventInstance* instance) const
{
    if (!system_)
        return Result::ErrInvalidHandle;
    if (!instance)
        return Result::ErrInvalidParam;
    return system_->CreateInstance(id_, instance);
}

Result EventDescription::GetParameterDescriptionByName(const char* name, ParameterDescription* parameter) const
{
    const auto* description = system_ ? system_->FindDescription(id_) : nullptr;
    if (!description)
        return Result::ErrInvalidHandle;
    if (!name || !parameter)
        return Result::ErrInvalidParam;
    // Names are compared by content, case included, and the first match wins. The id handed out
    // here is the one SetParameterById expects.
    for (const ParameterDef& def : description->model->def.parameters) {
        if (def.name == name) {
            *parameter =
                ParameterDescription{def.name, ParameterId{def.id}, def.minimum, def.maximum, def.defaultValue};
            return Result::Ok;
        }
    }
    return Result::ErrParameterNotFound;
}

Result EventDescription::IsSnapshot(bool* snapshot) const
{
    const auto* description = system_ ? system_->FindDescription(id_) : nullptr;
    if (!description)
        return Result::ErrInvalidHandle;
    if (!snapshot)
        return Result::ErrInvalidParam;
    *snapshot = description->model->def.snapshot;
    return Result::Ok;
}

namespace {
// The common head of every instance call: the live playback or an error.
template <class Action>
Result WithPlayback(System* system, Playback* playback, Action action)
{
    // Callers guard their lookup against a null system, so a default-made handle and a dead id
    // both arrive with a null playback. The action runs before this returns, which is why the
    // lambdas may capture arguments by reference and use system_ without checking it.
    if (!system || !playback)
        return Result::ErrInvalidHandle;
    return action(*playback);
}
} // namespace

Result EventInstance::Start()
{
    return WithPlayback(system_, system_ ? system_->FindInstance(id_) : nullptr, [this](Playback& playback) {
        // The random picks draw from the System's own generator, so its sequence runs on from one
        // start to the next.
        playback.Start(Playback::Clock::now(), system_->random_);
        return Result::Ok;
    });
}

Result EventInstance::Stop(StopMode mode)
{
    return WithPlayback(system_, system_ ? system_->FindInstance(id_) : nullptr, [mode](Playback& playback) {
        // An enum can carry a value cast from some other integer, and Playback::Stop would treat
        // anything but Immediate as a request to fade, so the mode is checked first.
        if (mode != StopMode::Immediate && mode != StopMode::AllowFadeOut)
            return Result::ErrInvalidParam;
        playback.Stop(mode, Playback::Clock::now());
        return Result::Ok;
    });
}

Result EventInstance::SetPaused(bool paused)
{
    return WithPlayback(system_, system_ ? system_->FindInstance(id_) : nullptr, [paused](Playback& playback) {
        playback.SetPaused(paused, Playback::Clock::now());
        return Result::Ok;
    });
}

Result EventInstance::GetPaused(bool* paused) const
{
    return WithPlayback(system_, system_ ? system_->FindInstance(id_) : nullptr, [paused](Playback& playback) {
        if (!paused)
            return Result::ErrInvalidParam;
        *paused = playback.Paused();
        return Result::Ok;
    });
}

Result EventInstance::GetPlaybackState(PlaybackState* state) const
{
    return WithPlayback(system_, system_ ? system_->FindInstance(id_) : nullptr, [state](Playback& playback) {
        if (!state)
            return Result::ErrInvalidParam;
        *state = playback.State();
        return Result::Ok;
    });
}

Result EventInstance::SetVolume(float volume)
{
    return WithPlayback(system_, system_ ? system_->FindInstance(id_) : nullptr, [volume](Playback& playback) {
        // Negated so that NaN, which compares false, is refused as well. There is no upper limit
        // here: a volume of 2 doubles the gain that Playback::Advance works out.
        if (!(volume >= 0.0f))
            return Result::ErrInvalidParam;
        playback.volume = volume;
        return Result::Ok;
    });
}

Result EventInstance::GetVolume(float* volume) const
{
    return WithPlayback(system_, system_ ? system_->FindInstance(id_) : nullptr, [volume](Playback& playback) {
        if (!volume)
            return Result::ErrInvalidParam;
        *volume = playback.volume;
        return Result::Ok;
    });
}

Result EventInstance::SetParameterById(ParameterId id, float value, bool ignoreSeekSpeed)
{
    return WithPlayback(system_, system_ ? system_->FindInstance(id_) : nullptr, [&](Playback& playback) {
        // Clamping would not stop a NaN: std::clamp returns it unchanged, and it would stay in the
        // parameter and spread into the gain. Infinities are refused too, while finite values
        // beyond the range are clamped by Playback::SetParameter.
        if (!std::isfinite(value))
            return Result::ErrInvalidParam;
        return playback.SetParameter(id, value, ignoreSeekSpeed);
    });
}

Result EventInstance::SetPosition(const Position& where)
{
    return WithPlayback(system_, system_ ? system_->FindInstance(id_) : nullptr, [&where](Playback& playback) {
        if (!std::isfinite(where.x) || !std::isfinite(where.y))
            return Result::ErrInvalidParam;
        playback.SetPosition(where);
        return Result::Ok;
    });
}

Result EventInstance::GetSpatial(Spatial* spatial) const
{
    return WithPlayback(system_, system_ ? system_->FindInstance(id_) : nullptr, [spatial](Playback& playback) {
        if (!spatial)
            return Result::ErrInvalidParam;
        *spatial = playback.CurrentSpatial();
        return Result::Ok;
    });
}

Result EventInstance::SetCallback(Callback callback, std::uint32_t mask)
{
    return WithPlayback(system_, system_ ? system_->FindInstance(id_) : nullptr, [&](Playback& playback) {
        // A null callback is accepted; Playback then clears the mask as well.
        playback.SetCallback(callback, mask);
        return Result::Ok;
    });
}

Result EventInstance::GetTimelinePosition(int* position) const
{
    return WithPlayback(system_, system_ ? system_->FindInstance(id_) : nullptr, [position](Playback& playback) {
        // Seconds become whole milliseconds by rounding, as for the marker times in
        // Playback::FireMarkers: 1.2346 s gives 1235.
        if (!position)
            return Result::ErrInvalidParam;
        *position = static_cast<int>(std::lround(playback.Position(Playback::Clock::now()) * 1000.0));
        return Result::Ok;
    });
}

} // namespace Tovel::EventAudio
