/*
 * Runs the tracks and their crossfades in two steps per frame: Update moves the times on, starts
 * queued entries and retires faded ones, then Apply poses the skeleton and notes how far each
 * entry got. Each track holds a current entry, with queued ones linked through next and fading
 * ones through mixingFrom. Entries are owned by raw pointer. Outside the destructor they are
 * deleted in Drain alone, after their End or Dispose was delivered, so code that queues such an
 * event may still read the entry until then.
 */
#include "graphics/skeleton/AnimationState.h"

#include "graphics/skeleton/Skeleton.h"
#include "graphics/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tovel::Skeletal {

namespace {

// How far an entry has faded in over what it mixes from.
float MixWeight(const TrackEntry& entry)
{
    // With nothing beneath or no mix duration the entry counts in full; otherwise 0.1 s into a 0.4
    // s mix gives 0.25.
    if (!entry.mixingFrom || entry.mixDuration <= 0)
        return 1.0f;
    return std::min(1.0f, entry.mixTime / entry.mixDuration);
}

} // namespace

bool AnimationStateData::SetMix(std::string_view from, std::string_view to, float duration)
{
    const Animation* fromAnimation = data_->FindAnimation(from);
    const Animation* toAnimation = data_->FindAnimation(to);
    if (!fromAnimation || !toAnimation)
        return false;
    SetMix(fromAnimation, toAnimation, duration);
    return true;
}

void AnimationStateData::SetMix(const Animation* from, const Animation* to, float duration)
{
    // The pair is ordered: a mix from A to B says nothing about B to A. Setting it again replaces
    // the duration.
    mixes_[{from, to}] = duration;
}

float AnimationStateData::GetMix(const Animation* from, const Animation* to) const
{
    auto found = mixes_.find({from, to});
    return found == mixes_.end() ? defaultMix : found->second;
}

float TrackEntry::AnimationTime() const
{
    if (loop) {
        float duration = animationEnd - animationStart;
        // An empty range would make fmod return NaN, so it stays at the start. With a range of 1
        // to 3, a track time of 5 gives 1 + 2 = 2 plus the remainder rule: fmod(5, 2) is 1, and
        // adding the start gives 2.
        return duration == 0 ? animationStart : std::fmod(trackTime, duration) + animationStart;
    }
    return std::min(trackTime + animationStart, animationEnd);
}

AnimationState::~AnimationState()
{
    // Entries mixing out go first, then each track's current and queued ones.
    draining_ = true;
    // Calls the listeners directly instead of through the queue, as Drain returns at once while
    // draining_ is set.
    auto dispose = [this](TrackEntry* entry) {
        if (entry->listener)
            entry->listener(StateEvent::Dispose, *entry, nullptr);
        if (listener)
            listener(StateEvent::Dispose, *entry, nullptr);
        delete entry;
    };
    for (TrackEntry* current : tracks_) {
        for (TrackEntry* entry = current; entry;) {
            // The links are read before dispose, which deletes the entry holding them.
            TrackEntry* next = entry->next;
            for (TrackEntry* from = entry->mixingFrom; from;) {
                TrackEntry* deeper = from->mixingFrom;
                dispose(from);
                from = deeper;
            }
            dispose(entry);
            entry = next;
        }
    }
}

TrackEntry* AnimationState::GetCurrent(int track) const
{
    return track >= 0 && track < static_cast<int>(tracks_.size()) ? tracks_[track] : nullptr;
}

TrackEntry* AnimationState::NewEntry(int track, const Animation* animation, bool loop, TrackEntry* last)
{
    auto* entry = new TrackEntry;
    entry->animation = animation;
    entry->trackIndex = track;
    entry->loop = loop;
    entry->animationEnd = animation->duration;
    entry->trackEnd = std::numeric_limits<float>::max();
    // Looked up once here, so a later SetMix does not change entries that already exist.
    entry->mixDuration = last ? data_->GetMix(last->animation, animation) : 0.0f;
    return entry;
}

TrackEntry* AnimationState::SetAnimation(int track, std::string_view name, bool loop)
{
    return SetAnimation(track, data_->Data().FindAnimation(name), loop);
}

TrackEntry* AnimationState::SetAnimation(int track, const Animation* animation, bool loop)
{
    if (!animation || track < 0)
        return nullptr;
    if (track >= static_cast<int>(tracks_.size()))
        tracks_.resize(track + 1, nullptr);
    bool interrupt = true;
    TrackEntry* current = tracks_[track];
    if (current) {
        if (current->nextTrackLast == -1) {
            // Never applied: drop it outright instead of mixing from it.
            tracks_[track] = current->mixingFrom;
            Queue(StateEvent::Interrupt, current);
            Queue(StateEvent::End, current);
            DisposeNext(current);
            // The new entry mixes from whatever the dropped one was fading out. That entry had its
            // Interrupt when the dropped one took over, so none is raised again.
            current = current->mixingFrom;
            interrupt = false;
        } else {
            DisposeNext(current);
        }
    }
    TrackEntry* entry = NewEntry(track, animation, loop, current);
    SetCurrent(track, entry, interrupt);
    // Outside a listener this delivers Start before the caller has the entry, so a listener set on
    // the returned entry misses it.
    Drain();
    return entry;
}

TrackEntry* AnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay)
{
    return AddAnimation(track, data_->Data().FindAnimation(name), loop, delay);
}

TrackEntry* AnimationState::AddAnimation(int track, const Animation* animation, bool loop, float delay)
{
    if (!animation || track < 0)
        return nullptr;
    if (track >= static_cast<int>(tracks_.size()))
        tracks_.resize(track + 1, nullptr);
    TrackEntry* last = tracks_[track];
    while (last && last->next)
        last = last->next;

    TrackEntry* entry = NewEntry(track, animation, loop, last);
    if (!last) {
        SetCurrent(track, entry, true);
        Drain();
    } else {
        last->next = entry;
        // The delay is measured on the previous entry's track time. For a 2 s loop at track time 3
        // with a 0.5 s mix, a delay of 0 becomes 2 x (1 + 1) - 0.5 = 3.5, the end of the running
        // pass less the mix. Without looping, at track time 0.5, it becomes 2 - 0.5 = 1.5.
        if (delay <= 0) {
            float duration = last->animationEnd - last->animationStart;
            if (duration != 0) {
                if (last->loop)
                    delay += duration * (1 + std::floor(last->trackTime / duration));
                else
                    delay += std::max(duration, last->trackTime);
                delay -= data_->GetMix(last->animation, animation);
            } else {
                // An empty animation has no end to wait for, so the next entry is due at once.
                delay = last->trackTime;
            }
        }
    }
    // An entry that became current at once keeps its delay too: Update counts it down, and Apply
    // skips the entry meanwhile.
    entry->delay = delay;
    return entry;
}

void AnimationState::ClearTrack(int track)
{
    TrackEntry* current = GetCurrent(track);
    if (!current)
        return;
    Queue(StateEvent::End, current);
    DisposeNext(current);
    // Ends the whole fading chain, newest first, and unlinks it. The track is emptied before the
    // drain, so listeners already find it clear.
    for (TrackEntry* entry = current; TrackEntry* from = entry->mixingFrom; entry = from) {
        Queue(StateEvent::End, from);
        entry->mixingFrom = nullptr;
        from->mixingTo = nullptr;
    }
    tracks_[track] = nullptr;
    Drain();
}

void AnimationState::ClearTracks()
{
    for (int track = 0; track < static_cast<int>(tracks_.size()); ++track)
        ClearTrack(track);
}

// Puts the entry on the track with the old one fading beneath it. Events are just queued,
// Interrupt before Start, and the caller drains.
void AnimationState::SetCurrent(int track, TrackEntry* entry, bool interrupt)
{
    TrackEntry* from = tracks_[track];
    tracks_[track] = entry;
    if (from) {
        if (interrupt)
            Queue(StateEvent::Interrupt, from);
        entry->mixingFrom = from;
        from->mixingTo = entry;
        entry->mixTime = 0;
    }
    Queue(StateEvent::Start, entry);
}

void AnimationState::DisposeNext(TrackEntry* entry)
{
    // These entries never started, so they get Dispose without End. Nothing is deleted until the
    // drain, which keeps the walk along next valid.
    for (TrackEntry* next = entry->next; next; next = next->next)
        Queue(StateEvent::Dispose, next);
    entry->next = nullptr;
}

void AnimationState::Update(float delta)
{
    delta *= timeScale;
    for (int track = 0; track < static_cast<int>(tracks_.size()); ++track) {
        TrackEntry* current = tracks_[track];
        if (!current)
            continue;
        // What the last Apply reached becomes the start of the span that the next one reports
        // events for.
        current->animationLast = current->nextAnimationLast;
        current->trackLast = current->nextTrackLast;

        float currentDelta = delta * current->timeScale;
        if (current->delay > 0) {
            current->delay -= currentDelta;
            if (current->delay > 0)
                continue;
            // The time left over after the delay still counts: a delay of 0.1 and a step of 0.3
            // advance the entry by 0.2.
            currentDelta = -current->delay;
            current->delay = 0;
        }

        if (TrackEntry* next = current->next) {
            // The queued entry starts once the current one reaches its delay.
            float nextTime = current->trackLast - next->delay;
            // Compared with the time last applied, so the current entry was shown up to the
            // switch. Applied up to 2.1 with a delay of 2, the next entry starts with the 0.1 it
            // is late plus this step, each at its own speed.
            if (nextTime >= 0) {
                next->delay = 0;
                next->trackTime +=
                    current->timeScale == 0 ? 0 : (nextTime / current->timeScale + delta) * next->timeScale;
                current->trackTime += currentDelta;
                current->next = nullptr;
                SetCurrent(track, next, true);
                // The continue below skips UpdateMixingFrom, so the mixes of the chain are moved
                // on here.
                for (TrackEntry* entry = next; entry->mixingFrom; entry = entry->mixingFrom)
                    entry->mixTime += delta;
                continue;
            }
        } else if (current->trackLast >= current->trackEnd && !current->mixingFrom) {
            tracks_[track] = nullptr;
            Queue(StateEvent::End, current);
            continue;
        }

        if (current->mixingFrom && UpdateMixingFrom(current, delta)) {
            // Every entry under this one has faded out.
            TrackEntry* from = current->mixingFrom;
            current->mixingFrom = nullptr;
            if (from)
                from->mixingTo = nullptr;
            for (; from; from = from->mixingFrom)
                Queue(StateEvent::End, from);
        }
        current->trackTime += currentDelta;
    }
    // Drained after the loop, so listeners that change tracks do not run while the tracks are
    // being walked.
    Drain();
}

bool AnimationState::UpdateMixingFrom(TrackEntry* to, float delta)
{
    TrackEntry* from = to->mixingFrom;
    if (!from)
        return true;
    // The deepest mix is handled first; true comes back when no entry is left fading below.
    bool finished = UpdateMixingFrom(from, delta);
    from->animationLast = from->nextAnimationLast;
    from->trackLast = from->nextTrackLast;

    // The mix is over once it ran its time and was applied at least once.
    if (to->mixTime > 0 && to->mixTime >= to->mixDuration) {
        // Takes the finished entry out of the chain, so what it was still mixing from now fades
        // under the newer one.
        to->mixingFrom = from->mixingFrom;
        if (from->mixingFrom)
            from->mixingFrom->mixingTo = to;
        Queue(StateEvent::End, from);
        return finished;
    }
    from->trackTime += delta * from->timeScale;
    // Mix time ignores the entries' own timeScale, so a fade lasts as long for a slowed animation.
    to->mixTime += delta;
    return false;
}

bool AnimationState::Apply(Skeleton& skeleton)
{
    bool applied = false;
    for (size_t track = 0; track < tracks_.size(); ++track) {
        TrackEntry* current = tracks_[track];
        if (!current || current->delay > 0)
            continue;
        ApplyChain(skeleton, current, track == 0);
        applied = true;
    }
    Drain();
    return applied;
}

void AnimationState::ApplyChain(Skeleton& skeleton, TrackEntry* current, bool lowest)
{
    // Weights of the current entry and everything it mixes from: the current
    // one takes its mix progress, the rest share what is left the same way.
    std::vector<std::pair<TrackEntry*, float>> chain;
    float remaining = 1.0f;
    for (TrackEntry* entry = current; entry; entry = entry->mixingFrom) {
        float weight = MixWeight(*entry);
        // For three entries with mix weights 0.25, 0.5 and 1 the shares are 0.25, 0.375 and 0.375.
        // Alpha scales an entry's own share without handing the rest to the entries beneath.
        chain.emplace_back(entry, remaining * weight * entry->alpha);
        remaining *= 1.0f - weight;
    }
    std::reverse(chain.begin(), chain.end());

    // All resets come before the first apply, as a reset in between would wipe what earlier
    // entries had summed.
    if (lowest)
        for (auto& [entry, weight] : chain)
            entry->animation->ResetKeyed(skeleton);
    for (auto& [entry, weight] : chain) {
        bool isCurrent = entry == current;
        float animationTime = entry->AnimationTime();
        fired_.clear();
        // Only the current entry fires user events and sets attachments and
        // draw order; entries mixing out still report their completions.
        entry->animation->Apply(skeleton, entry->animationLast, animationTime, isCurrent ? &fired_ : nullptr, weight,
                                lowest ? MixBlend::FromSetup : MixBlend::Layer, isCurrent);
        QueueEvents(entry, animationTime, fired_);
        // Update copies these into animationLast and trackLast. A second Apply without an Update
        // covers the same span and reports its events again. A nextTrackLast other than -1 also
        // tells SetAnimation that the entry was shown.
        entry->nextAnimationLast = animationTime;
        entry->nextTrackLast = entry->trackTime;
    }
}

void AnimationState::QueueEvents(TrackEntry* entry, float animationTime, const std::vector<const EventKey*>& fired)
{
    float start = entry->animationStart, end = entry->animationEnd;
    float duration = end - start;
    // In a 2 s loop going from 1.9 to 2.1, this is 1.9. A key at 1.95 is reported first, then
    // Complete, then a key at 0.05, which lies below 1.9 and so belongs to the new pass.
    float trackLastWrapped = duration != 0 ? std::fmod(entry->trackLast, duration) : 0.0f;

    size_t i = 0;
    for (; i < fired.size(); ++i) { // keys before the loop point
        if (fired[i]->time < trackLastWrapped)
            break;
        if (fired[i]->time <= end)
            Queue(StateEvent::UserEvent, entry, fired[i]);
    }
    // A loop completes when its wrapped time has dropped. Otherwise completion is the step that
    // reaches the end, and as animationLast then equals the end it is not reported again.
    bool complete = entry->loop ? duration == 0 || trackLastWrapped > std::fmod(entry->trackTime, duration)
                                : animationTime >= end && entry->animationLast < end;
    if (complete)
        Queue(StateEvent::Complete, entry);
    for (; i < fired.size(); ++i) // keys after it, from the next pass
        if (fired[i]->time >= start)
            Queue(StateEvent::UserEvent, entry, fired[i]);
}

void AnimationState::Queue(StateEvent type, TrackEntry* entry, const EventKey* event)
{
    queue_.push_back({type, entry, event});
}

void AnimationState::Drain()
{
    if (draining_)
        return; // a listener's own calls are delivered by the drain running
    draining_ = true;
    auto notify = [this](StateEvent type, TrackEntry& entry, const EventKey* event) {
        if (entry.listener)
            entry.listener(type, entry, event);
        if (listener)
            listener(type, entry, event);
    };
    for (size_t i = 0; i < queue_.size(); ++i) {
        // Copied and walked by index, since listeners may queue more events and make the vector
        // reallocate.
        Queued item = queue_[i];
        notify(item.type, *item.entry, item.event);
        if (item.type == StateEvent::End)
            notify(StateEvent::Dispose, *item.entry, nullptr);
        // Deleting comes last, after both listeners saw the entry. An End or Dispose must
        // therefore be the last event queued for it.
        if (item.type == StateEvent::End || item.type == StateEvent::Dispose)
            delete item.entry;
    }
    queue_.clear();
    draining_ = false;
}

} // namespace Tovel::Skeletal
