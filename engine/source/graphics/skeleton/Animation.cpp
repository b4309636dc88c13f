/*
 * Evaluates timelines at one time and writes the results straight into the skeleton's bones, slots
 * and draw order. Apply collects events first, then blends properties and deforms, and last sets
 * the attachments and draw order that cannot blend. With FromSetup the values are summed onto what
 * is there, so ResetKeyed has to run once before the first Apply of a frame. Pose does both steps
 * for a single animation, while a crossfade resets all its animations and then applies them one
 * after another.
 */
#include "graphics/skeleton/Animation.h"

#include "graphics/skeleton/Attachments.h"
#include "graphics/skeleton/Skeleton.h"
#include "graphics/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tovel::Skeletal {

namespace {

// Where a keyed property lives in the skeleton, with its setup value. Writing through the pointers
// changes the pose directly.
struct PropertyRef {
    float* current;
    float setup;
    float* mixedWeight = nullptr; // rotations only
};

// A turn of `degrees` taken the short way round, in [-180, 180].
float ShortestTurn(float degrees)
{
    // 270 degrees becomes 270 - 360 = -90, and -340 becomes 20.
    return degrees - 360.0f * std::round(degrees / 360.0f);
}

PropertyRef Resolve(Skeleton& skeleton, const PropertyTimeline& timeline)
{
    if (timeline.IsSlotColor()) {
        Slot& slot = skeleton.slots[timeline.index];
        // Relies on Red, Green, Blue and Alpha standing in this order in the enum, which gives
        // channels 0 to 3.
        int channel = timeline.target - PropertyTimeline::Red;
        return {&slot.color[channel], slot.data->color[channel]};
    }
    Bone& bone = skeleton.bones[timeline.index];
    const BoneData& setup = *bone.data;
    switch (timeline.target) {
    case PropertyTimeline::Rotate: return {&bone.rotation, setup.rotation, &bone.rotationMixedWeight};
    case PropertyTimeline::TranslateX: return {&bone.x, setup.x};
    case PropertyTimeline::TranslateY: return {&bone.y, setup.y};
    case PropertyTimeline::ScaleX: return {&bone.scaleX, setup.scaleX};
    case PropertyTimeline::ScaleY: return {&bone.scaleY, setup.scaleY};
    case PropertyTimeline::ShearX: return {&bone.shearX, setup.shearX};
    default: return {&bone.shearY, setup.shearY};
    }
}

// Keyed value in the property's own terms: rotation, translation and shear
// keys are offsets from the setup pose, scale keys are factors of it, color
// keys are absolute.
float Target(const PropertyTimeline& timeline, float setup, float keyed)
{
    // A setup scale of 2 keyed 1.5 gives 3; a setup rotation of 30 keyed 10 gives 40.
    switch (timeline.target) {
    case PropertyTimeline::ScaleX:
    case PropertyTimeline::ScaleY: return setup * keyed;
    case PropertyTimeline::Red:
    case PropertyTimeline::Green:
    case PropertyTimeline::Blue:
    case PropertyTimeline::Alpha: return keyed;
    default: return setup + keyed;
    }
}

void ApplyProperty(Skeleton& skeleton, const PropertyTimeline& timeline, float time, float alpha, MixBlend blend)
{
    const KeyedCurve& curve = timeline.curve;
    if (curve.times.empty() || time < curve.times.front())
        return; // before the first key the property keeps its setup value
    PropertyRef property = Resolve(skeleton, timeline);
    float target = Target(timeline, property.setup, curve.ValueAt(time));
    if (blend == MixBlend::FromSetup) {
        float offset = target - property.setup;
        if (float* mixed = property.mixedWeight) {
            // Turn from the weighted mean of the rotations summed so far the
            // short way round, as a two-way crossfade from A to B becomes
            // A + w x (B - A) with the difference wrapped.
            if (*mixed > 0.0f) {
                // Example: A at offset 170 with weight 0.4 has left a sum of 68, so the mean is
                // 170. B at -170 with weight 0.6 is then taken as 170 + 20 = 190 and adds 114. The
                // result is 182, just past A toward B, instead of a swing back through 0. The mean
                // must be taken before this entry's weight is added.
                const float mean = (*property.current - property.setup) / *mixed;
                offset = mean + ShortestTurn(offset - mean);
            }
            *mixed += alpha;
        }
        *property.current += offset * alpha;
    } else {
        float delta = target - *property.current;
        if (timeline.target == PropertyTimeline::Rotate)
            delta = ShortestTurn(delta);
        *property.current += delta * alpha;
    }
    // Neither the keyed value nor alpha is bounded above, so the result can leave the color range.
    if (timeline.IsSlotColor())
        *property.current = std::clamp(*property.current, 0.0f, 1.0f);
}

void ApplyDeform(Skeleton& skeleton, const DeformTimeline& timeline, float time, float alpha, MixBlend blend)
{
    Slot& slot = skeleton.slots[timeline.slot];
    if (!slot.attachment || timeline.times.empty() || time < timeline.times.front())
        return;
    if (slot.attachment->kind != AttachmentKind::Mesh)
        return;
    // The kind check above has to come first, since the cast itself checks nothing.
    const auto* attachment = static_cast<const VertexAttachment*>(slot.attachment);
    // Offsets fit the vertices of one source attachment, so the timeline is skipped while the slot
    // shows something that does not deform from it.
    if (attachment->deformSource != timeline.attachment)
        return;
    size_t count = attachment->DeformLength();
    // ResetKeyed leaves the vector empty, so the first deform applied after it starts from zero
    // offsets.
    if (slot.deform.size() != count)
        slot.deform.assign(count, 0.0f);

    int key = KeyBefore(timeline.times, time);
    const std::vector<float>& before = timeline.offsets[key];
    const std::vector<float>* after = nullptr;
    float percent = 0.0f;
    // The last key has no successor, so its offsets are held from there on.
    if (key + 1 < static_cast<int>(timeline.times.size())) {
        after = &timeline.offsets[key + 1];
        // Interpolating from 0 to 1 gives one share of the way that serves all offsets of the key:
        // 2 and 6 at 0.25 give 3.
        percent = Interpolate(timeline.segments[key], timeline.times[key], 0.0f, timeline.times[key + 1], 1.0f, time);
    }
    for (size_t i = 0; i < count; ++i) {
        float keyed = after ? before[i] + ((*after)[i] - before[i]) * percent : before[i];
        if (blend == MixBlend::FromSetup)
            slot.deform[i] += keyed * alpha;
        else
            slot.deform[i] += (keyed - slot.deform[i]) * alpha;
    }
}

void ApplyAttachment(Skeleton& skeleton, const AttachmentTimeline& timeline, float time)
{
    if (timeline.times.empty() || time < timeline.times.front())
        return;
    const std::optional<std::string>& name = timeline.names[KeyBefore(timeline.times, time)];
    Slot& slot = skeleton.slots[timeline.slot];
    slot.SetAttachment(name ? skeleton.GetAttachment(timeline.slot, *name) : nullptr);
}

void ApplyDrawOrder(Skeleton& skeleton, const DrawOrderTimeline& timeline, float time)
{
    if (timeline.times.empty() || time < timeline.times.front())
        return;
    const std::vector<int>& order = timeline.orders[KeyBefore(timeline.times, time)];
    // The draw order holds pointers to slots, so a key rearranges the pointers and leaves the
    // slots in place. A key that is not empty needs an index for every place in the draw order.
    for (size_t i = 0; i < skeleton.drawOrder.size(); ++i)
        skeleton.drawOrder[i] = &skeleton.slots[order.empty() ? i : order[i]];
}

// Keys in (lastTime, time]; a wrapped loop (lastTime > time) takes the rest
// of the previous pass and then the start of the new one. lastTime < 0 means
// nothing was applied yet, so keys at time 0 count.
void CollectEvents(const std::vector<EventKey>& keys, float lastTime, float time, std::vector<const EventKey*>& events)
{
    auto take = [&](float from, float to, bool includeFrom) {
        for (const EventKey& key : keys)
            if ((key.time > from || (includeFrom && key.time == from)) && key.time <= to)
                events.push_back(&key);
    };
    if (lastTime > time) {
        // The rest of the old pass goes first, because QueueEvents looks for the drop in key times
        // to find the loop point. Going from 1.9 to 0.1 takes a key at 1.95 before one at 0.
        take(lastTime, std::numeric_limits<float>::max(), false);
        take(0.0f, time, true);
    } else {
        take(lastTime, time, lastTime < 0);
    }
}

} // namespace

void Animation::Apply(Skeleton& skeleton, float lastTime, float time, std::vector<const EventKey*>* firedEvents,
                      float alpha, MixBlend blend, bool discrete) const
{
    // Events are appended whatever alpha is, so the caller clears the list between calls.
    if (firedEvents && !events.empty())
        CollectEvents(events, lastTime, time, *firedEvents);
    for (const PropertyTimeline& timeline : properties)
        ApplyProperty(skeleton, timeline, time, alpha, blend);
    for (const DeformTimeline& timeline : deforms)
        ApplyDeform(skeleton, timeline, time, alpha, blend);
    if (!discrete)
        return;
    for (const AttachmentTimeline& timeline : attachments)
        ApplyAttachment(skeleton, timeline, time);
    for (const DrawOrderTimeline& timeline : drawOrders)
        ApplyDrawOrder(skeleton, timeline, time);
}

// Properties without a timeline here keep their values. The rotation weights go back to zero along
// with the rotations, since the mean in ApplyProperty is worked out from both.
void Animation::ResetKeyed(Skeleton& skeleton) const
{
    for (const PropertyTimeline& timeline : properties) {
        PropertyRef property = Resolve(skeleton, timeline);
        *property.current = property.setup;
        if (property.mixedWeight)
            *property.mixedWeight = 0.0f;
    }
    for (const DeformTimeline& timeline : deforms)
        skeleton.slots[timeline.slot].deform.clear();
    for (const AttachmentTimeline& timeline : attachments) {
        Slot& slot = skeleton.slots[timeline.slot];
        const std::string& setupName = slot.data->attachmentName;
        slot.SetAttachment(setupName.empty() ? nullptr : skeleton.GetAttachment(timeline.slot, setupName));
    }
    if (!drawOrders.empty())
        for (size_t i = 0; i < skeleton.drawOrder.size(); ++i)
            skeleton.drawOrder[i] = &skeleton.slots[i];
}

void Animation::Pose(Skeleton& skeleton, float time, bool loop) const
{
    if (loop && duration > 0)
        time = std::fmod(time, duration);
    ResetKeyed(skeleton);
    // The reset and a full alpha make the sum land on the keyed pose. No event list is passed, so
    // the last time of -1 has no effect here.
    Apply(skeleton, -1.0f, time, nullptr, 1.0f, MixBlend::FromSetup, true);
}

} // namespace Tovel::Skeletal
