/*
 * Runs one event instance along its timeline. Start picks a sound for each track and gathers the
 * markers; after that Advance, called repeatedly, moves parameters, reports markers that have come
 * due, ends the event or starts its tracks, and sets the gain of each voice. Time is not summed up
 * from updates but derived from an anchor: elapsedAtAnchor_ plus the clock time since anchor_,
 * frozen while paused or stopped. Whatever changes the state must therefore read Elapsed first.
 * The event model is shared and constant, and the per-track and per-parameter vectors run parallel
 * to its lists.
 */
#include "audio/eventaudio/Playback.h"

#include "core/Stopwatch.h"

#include <algorithm>
#include <cmath>

namespace Tovel::EventAudio {

namespace {
double Seconds(Playback::Clock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
} // namespace

Playback::Clock::time_point Playback::Clock::now()
{
    return time_point(duration(Stopwatch::NowNs()));
}

Playback::Playback(std::shared_ptr<const EventModel> model) : model_(std::move(model))
{
    const EventDef& def = model_->def;
    // -1 means nothing picked yet. This and the parameter values are set up here and not in Start,
    // so they survive a restart.
    lastChoice_.assign(def.tracks.size(), -1);
    for (const ParameterDef& parameter : def.parameters) {
        parameterValues_.push_back(parameter.defaultValue);
        parameterTargets_.push_back(parameter.defaultValue);
    }
}

// Begins again from zero whatever the state was, dropping old voices. paused_ is left alone: an
// instance paused beforehand stays at 0 until it is resumed.
void Playback::Start(Clock::time_point now, std::mt19937& random)
{
    const EventDef& def = model_->def;
    voices_.clear();
    voices_.resize(def.tracks.size());
    trackStarted_.assign(def.tracks.size(), false);
    choice_.assign(def.tracks.size(), 0);
    markers_.clear();
    length_ = 0.0;
    for (const MarkerDef& marker : def.markers) {
        markers_.push_back({marker.time, marker.name.c_str()});
        length_ = std::max(length_, marker.time);
    }
    for (size_t t = 0; t < def.tracks.size(); ++t) {
        const TrackDef& track = def.tracks[t];
        const int count = static_cast<int>(track.choices.size());
        int pick = 0;
        if (count > 1) {
            // A different sound from last time, the way a designer expects a random pick to feel.
            std::uniform_int_distribution<int> among(0, lastChoice_[t] >= 0 ? count - 2 : count - 1);
            pick = among(random);
            if (lastChoice_[t] >= 0 && pick >= lastChoice_[t])
                ++pick;
        }
        choice_[t] = lastChoice_[t] = pick;
        const SoundDef& sound = track.choices[static_cast<size_t>(pick)];
        // The length depends on the picks, so it can differ between starts. A track at 1.5 with a
        // 2 s sound gives 3.5, and a marker at 4 stretches it to 4.
        length_ = std::max(length_, track.start + model_->sounds[t][static_cast<size_t>(pick)].seconds);
        for (const MarkerDef& marker : sound.markers) {
            markers_.push_back({track.start + marker.time, marker.name.c_str()});
            length_ = std::max(length_, track.start + marker.time);
        }
    }
    // FireMarkers walks the list once in order, so it must be sorted by time. The stable sort
    // keeps markers of equal time in the order added: the event's own first, then track by track.
    std::stable_sort(markers_.begin(), markers_.end(),
                     [](const TimedMarker& a, const TimedMarker& b) { return a.time < b.time; });
    nextMarker_ = 0;
    cycle_ = 0;
    state_ = PlaybackState::Playing;
    anchor_ = lastAdvance_ = now;
    elapsedAtAnchor_ = 0.0;
    stopLevel_ = 1.0f;
}

void Playback::Stop(StopMode mode, Clock::time_point now)
{
    if (state_ == PlaybackState::Stopped)
        return;
    // Read before state_ changes, because Elapsed stops following the clock once the state is
    // Stopped.
    const double elapsed = Elapsed(now);
    // Immediate also cuts short a fade already running. An event without a fade-out ends here too,
    // so Stopping implies fadeOut above 0 and Intensity can divide by it.
    if (mode == StopMode::Immediate || model_->def.fadeOut <= 0.0f) {
        state_ = PlaybackState::Stopped;
        voices_.clear();
        elapsedAtAnchor_ = elapsed;
        return;
    }
    // A second request to fade leaves the first one running instead of starting it over.
    if (state_ == PlaybackState::Stopping)
        return;
    // The fade begins at the level reached so far. Stopped 0.5 s into a 2 s fade-in, the level is
    // 0.25; with a 1 s fade-out it is 0.125 half a second later.
    stopLevel_ = Intensity(now);
    stopAt_ = elapsed;
    state_ = PlaybackState::Stopping;
}

void Playback::SetPaused(bool paused, Clock::time_point now)
{
    if (paused == paused_)
        return;
    // Must come before paused_ flips, as Elapsed depends on it. Paused at 3 s and resumed 10 s
    // later, the timeline goes on from 3, and moving lastAdvance_ keeps parameters from seeking
    // through the gap.
    elapsedAtAnchor_ = Elapsed(now);
    anchor_ = lastAdvance_ = now;
    paused_ = paused;
    for (auto& voice : voices_)
        if (voice)
            voice->SetPaused(paused);
}

Result Playback::SetParameter(ParameterId id, float value, bool ignoreSeekSpeed)
{
    const auto& parameters = model_->def.parameters;
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].id != id.value)
            continue;
        parameterTargets_[i] = std::clamp(value, parameters[i].minimum, parameters[i].maximum);
        // MoveParameters cannot do these cases: a speed of 0 gives a step of 0, and Advance
        // returns early while stopped. A value set before Start is thus in place at once.
        if (ignoreSeekSpeed || parameters[i].seekSpeed <= 0.0f || state_ == PlaybackState::Stopped)
            parameterValues_[i] = parameterTargets_[i];
        return Result::Ok;
    }
    return Result::ErrParameterNotFound;
}

void Playback::SetPosition(const EventAudio::Position& where)
{
    positioned_ = true;
    position_ = where;
}

void Playback::SetCallback(Callback callback, std::uint32_t mask)
{
    callback_ = callback;
    mask_ = callback ? mask : 0;
}

double Playback::Elapsed(Clock::time_point now) const
{
    if (state_ == PlaybackState::Stopped || paused_)
        return elapsedAtAnchor_;
    // A time before the anchor counts as no time passed, so the timeline does not run backwards.
    return elapsedAtAnchor_ + std::max(0.0, Seconds(now - anchor_));
}

double Playback::Position(Clock::time_point now) const
{
    const double elapsed = Elapsed(now);
    // With a length of 4 and 9.5 s elapsed, a loop is at 1.5, while an event that does not loop
    // stays at 4. The length test keeps fmod from a zero divisor.
    if (model_->def.loop && length_ > 0.0)
        return std::fmod(elapsed, length_);
    return std::min(elapsed, length_);
}

float Playback::Intensity(Clock::time_point now) const
{
    if (state_ == PlaybackState::Stopped)
        return 0.0f;
    const EventDef& def = model_->def;
    const double elapsed = Elapsed(now);
    if (state_ == PlaybackState::Stopping)
        return stopLevel_ * static_cast<float>(std::max(0.0, 1.0 - (elapsed - stopAt_) / def.fadeOut));
    return def.fadeIn > 0.0f ? static_cast<float>(std::min(1.0, elapsed / def.fadeIn)) : 1.0f;
}

void Playback::FireMarkers(double elapsed, std::vector<FiredMarker>& fired)
{
    if (markers_.empty())
        return;
    const bool loops = model_->def.loop && length_ > 0.0;
    if (loops) {
        // After a long stall skip whole cycles rather than replaying them.
        const long cycleNow = static_cast<long>(elapsed / length_);
        // With a length of 2, cycle_ at 0 and 9 s elapsed, cycleNow is 4, so cycles 0 to 3 are
        // dropped and only markers up to 1 s into cycle 4 fire. Being a single cycle behind skips
        // nothing.
        if (cycleNow > cycle_ + 1) {
            cycle_ = cycleNow;
            nextMarker_ = 0;
        }
    }
    while (nextMarker_ < markers_.size()) {
        const TimedMarker& marker = markers_[nextMarker_];
        const double at = static_cast<double>(cycle_) * length_ + marker.time;
        if (at > elapsed)
            break;
        fired.push_back({marker.name, static_cast<int>(std::lround(marker.time * 1000.0))});
        // Wrapping needs a length above 0, which moves the next due time forward and so ends the
        // loop. Without looping, nextMarker_ stays at the end and nothing fires twice.
        if (++nextMarker_ == markers_.size() && loops) {
            nextMarker_ = 0;
            ++cycle_;
        }
    }
}

std::vector<size_t> Playback::StartTracks(double elapsed, Output& output)
{
    std::vector<size_t> started;
    const EventDef& def = model_->def;
    for (size_t t = 0; t < def.tracks.size(); ++t) {
        if (trackStarted_[t] || def.tracks[t].start > elapsed)
            continue;
        // Marked before the output is checked: a track that comes due while no output is open
        // stays silent until the next Start, rather than coming in late.
        trackStarted_[t] = true;
        if (!output.IsOpen())
            continue;
        const size_t pick = static_cast<size_t>(choice_[t]);
        const SoundAsset& asset = model_->sounds[t][pick];
        auto voice = def.tracks[t].choices[pick].stream ? std::make_unique<Voice>(output, asset.path, def.loop)
                                                        : std::make_unique<Voice>(output, asset.buffer, def.loop);
        // An inaudible voice is dropped and its slot left empty, which Advance skips.
        if (!voice->Audible())
            continue;
        voice->SetPaused(paused_);
        voices_[t] = std::move(voice);
        started.push_back(t);
    }
    return started;
}

void Playback::MoveParameters(double seconds)
{
    const auto& parameters = model_->def.parameters;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const float step = parameters[i].seekSpeed * static_cast<float>(seconds);
        float& value = parameterValues_[i];
        const float target = parameterTargets_[i];
        // Stops at the target instead of passing it: at 2 units per second and 0.1 s the step is
        // 0.2, so 0.5 heading for 0.6 ends at 0.6.
        value = value < target ? std::min(target, value + step) : std::max(target, value - step);
    }
}

MixLevels Playback::ParameterLevels() const
{
    MixLevels levels;
    const auto& parameters = model_->def.parameters;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const ParameterDef& parameter = parameters[i];
        // Needs maximum to differ from minimum. For a range of 0 to 10 and a value of 2.5, t is
        // 0.25; factors of 1 and 0.2 at the ends then give 0.8. Parameters with the same target
        // multiply.
        const float t = (parameterValues_[i] - parameter.minimum) / (parameter.maximum - parameter.minimum);
        const float factor = Lerp(parameter.atMinimum, parameter.atMaximum, t);
        (parameter.target == ParameterTarget::Volume ? levels.volume : levels.gainHF) *= factor;
    }
    return levels;
}

void Playback::Advance(Clock::time_point now, const LevelsOf& levels, const Listener& listener, Output& output,
                       std::vector<FiredMarker>& fired)
{
    if (state_ == PlaybackState::Stopped)
        return;
    const EventDef& def = model_->def;
    if (!paused_) {
        MoveParameters(std::max(0.0, Seconds(now - lastAdvance_)));
        lastAdvance_ = now;
    }
    const double elapsed = Elapsed(now);
    // Loops and snapshots run until they are stopped; other events end with their timeline.
    const bool ends = !def.loop && !def.snapshot;
    // Fired before the checks for the end, so markers near the end are still reported when an
    // update lands past it.
    FireMarkers(ends ? std::min(elapsed, length_) : elapsed, fired);
    if (ends && elapsed >= length_) {
        state_ = PlaybackState::Stopped;
        voices_.clear();
        // Leaves the position exactly at the end, however late this update came.
        elapsedAtAnchor_ = length_;
        return;
    }
    const float intensity = Intensity(now);
    if (state_ == PlaybackState::Stopping && intensity <= 0.0f) {
        state_ = PlaybackState::Stopped;
        voices_.clear();
        elapsedAtAnchor_ = elapsed;
        return;
    }
    // New voices are created before the loop below, so they get their gain and pan in this same
    // pass.
    const std::vector<size_t> started = StartTracks(elapsed, output);
    const MixLevels own = ParameterLevels();
    spatial_ = positioned_ ? PlaceSound(position_, listener) : Spatial{};
    for (size_t t = 0; t < voices_.size(); ++t) {
        if (!voices_[t])
            continue;
        const TrackDef& track = def.tracks[t];
        const MixLevels group = levels(track.vca.empty() ? def.vca : track.vca);
        // Everything multiplies, so a zero anywhere silences the voice. An instance volume of 0.5,
        // an event volume of 0.8 and an intensity of 0.25 give 0.1 when the rest are 1.
        const float gain = volume * def.volume * track.choices[static_cast<size_t>(choice_[t])].gain * intensity *
                           own.volume * group.volume * spatial_.gain;
        voices_[t]->SetGains(gain, own.gainHF * group.gainHF * spatial_.gainHF);
        if (positioned_)
            voices_[t]->SetPan(spatial_.pan);
        voices_[t]->Service();
    }
    // Sources start only with their gain set, so no attack is lost or too loud.
    for (size_t t : started)
        if (voices_[t])
            voices_[t]->Play();
}

} // namespace Tovel::EventAudio
