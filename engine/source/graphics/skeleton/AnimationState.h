#pragma once
#include "graphics/skeleton/Animation.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tovel::Skeletal {

struct SkeletonData;
class Skeleton;

// Mix (crossfade) durations between pairs of animations.
class AnimationStateData {
public:
    explicit AnimationStateData(const SkeletonData& data) : data_(&data) {}

    // False when either animation is not in the skeleton data.
    bool SetMix(std::string_view from, std::string_view to, float duration);
    void SetMix(const Animation* from, const Animation* to, float duration);
    float GetMix(const Animation* from, const Animation* to) const;

    const SkeletonData& Data() const { return *data_; }
    float defaultMix = 0;

private:
    const SkeletonData* data_;
    std::map<std::pair<const Animation*, const Animation*>, float> mixes_;
};

enum class StateEvent { Start, Interrupt, End, Complete, Dispose, UserEvent };

struct TrackEntry;
// Receives every state event; `event` is set for UserEvent only.
using StateListener = std::function<void(StateEvent type, TrackEntry& entry, const EventKey* event)>;

// One animation playing, or queued, on a track.
struct TrackEntry {
    // Where the animation stands now: trackTime wrapped (looping) or clamped.
    float AnimationTime() const;

    const Animation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    float delay = 0;
    float trackTime = 0, trackEnd = 0, timeScale = 1, alpha = 1;
    float animationStart = 0, animationEnd = 0;
    float mixTime = 0, mixDuration = 0;
    StateListener listener; // called before the state's listener

    // Bookkeeping of the state.
    float trackLast = -1, nextTrackLast = -1, animationLast = -1, nextAnimationLast = -1;
    TrackEntry* next = nullptr;       // queued after this one
    TrackEntry* mixingFrom = nullptr; // being faded out under this one
    TrackEntry* mixingTo = nullptr;
};

// Plays animations on numbered tracks (higher tracks layer over lower ones),
// crossfades between them and reports start, interrupt, end, complete,
// dispose and user events to its listener. An entry's end is always followed
// at once by its dispose; an entry that never started gets dispose only.
class AnimationState {
public:
    explicit AnimationState(const AnimationStateData& data) : data_(&data) {}
    // Disposes every entry still held, raising dispose for each.
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Replaces the track's current animation (which then mixes out) and
    // drops whatever was queued after it. Null when the name is unknown.
    TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
    TrackEntry* SetAnimation(int track, const Animation* animation, bool loop);
    // Queues after the last entry of the track; a delay <= 0 starts it when
    // the previous entry completes (less the mix time) plus the delay.
    TrackEntry* AddAnimation(int track, std::string_view name, bool loop, float delay);
    TrackEntry* AddAnimation(int track, const Animation* animation, bool loop, float delay);
    void ClearTracks();
    void ClearTrack(int track);

    void Update(float delta);
    // Poses the skeleton; false when no track had anything to apply.
    bool Apply(Skeleton& skeleton);

    TrackEntry* GetCurrent(int track) const;
    const AnimationStateData& Data() const { return *data_; }

    float timeScale = 1;
    StateListener listener;

private:
    struct Queued {
        StateEvent type;
        TrackEntry* entry;
        const EventKey* event;
    };

    TrackEntry* NewEntry(int track, const Animation* animation, bool loop, TrackEntry* last);
    void SetCurrent(int track, TrackEntry* entry, bool interrupt);
    void DisposeNext(TrackEntry* entry);
    bool UpdateMixingFrom(TrackEntry* to, float delta);
    void ApplyChain(Skeleton& skeleton, TrackEntry* current, bool lowest);
    void QueueEvents(TrackEntry* entry, float animationTime, const std::vector<const EventKey*>& fired);
    void Queue(StateEvent type, TrackEntry* entry, const EventKey* event = nullptr);
    void Drain();

    const AnimationStateData* data_;
    std::vector<TrackEntry*> tracks_;
    std::vector<Queued> queue_;
    std::vector<const EventKey*> fired_;
    bool draining_ = false;
};

} // namespace Tovel::Skeletal
