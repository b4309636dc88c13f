#pragma once
#include "graphics/skeleton/Curve.h"

#include <optional>
#include <string>
#include <vector>

namespace Tovel::Skeletal {

class Skeleton;
struct EventData;
struct VertexAttachment;

// How a timeline's value meets what the skeleton already holds.
enum class MixBlend {
    // Adds alpha x (keyed value - setup value): the lowest track, whose keyed
    // properties were put back to the setup pose first, so several weighted
    // animations sum to a crossfade.
    FromSetup,
    // Moves the current value toward the keyed value by alpha (upper tracks).
    Layer,
};

// One float property over time: a bone channel or a slot color channel.
struct PropertyTimeline {
    enum Target { Rotate, TranslateX, TranslateY, ScaleX, ScaleY, ShearX, ShearY, Red, Green, Blue, Alpha };
    Target target = Rotate;
    int index = 0; // bone or slot
    KeyedCurve curve;

    bool IsSlotColor() const { return target >= Red; }
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<std::optional<std::string>> names; // nothing: clear the slot
};

// Vertex offsets of one attachment in one slot.
struct DeformTimeline {
    int slot = 0;
    const VertexAttachment* attachment = nullptr;
    std::vector<float> times;
    std::vector<std::vector<float>> offsets; // DeformLength() floats per key
    std::vector<CurveSegment> segments;
};

struct DrawOrderTimeline {
    std::vector<float> times;
    std::vector<std::vector<int>> orders; // slot indices in draw order; empty: setup order
};

struct EventKey {
    float time = 0;
    const EventData* data = nullptr;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    float volume = 1, balance = 0;
};

class Animation {
public:
    // Poses the skeleton at `time` from `lastTime` (both already wrapped into
    // the animation when looping). User events keyed in (lastTime, time] are
    // appended to `events` when it is given. `discrete` also applies
    // attachment and draw-order keys, which do not blend.
    void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<const EventKey*>* events, float alpha,
               MixBlend blend, bool discrete) const;
    // Puts every property this animation keys back to the setup pose.
    void ResetKeyed(Skeleton& skeleton) const;
    // The whole pose at one time, on its own: reset, then apply fully.
    void Pose(Skeleton& skeleton, float time, bool loop) const;

    std::string name;
    float duration = 0;
    std::vector<PropertyTimeline> properties;
    std::vector<AttachmentTimeline> attachments;
    std::vector<DeformTimeline> deforms;
    std::vector<DrawOrderTimeline> drawOrders;
    std::vector<EventKey> events; // sorted by time
};

} // namespace Tovel::Skeletal
