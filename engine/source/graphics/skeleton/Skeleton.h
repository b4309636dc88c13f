#pragma once
#include "graphics/skeleton/Color.h"

#include <string_view>
#include <vector>

namespace Tovel::Skeletal {

struct Attachment;
struct BoneData;
struct SkeletonData;
struct SlotData;
class Skin;

struct Bone {
    void SetToSetupPose();
    // World transform from the local values and the parent's world transform.
    void UpdateWorldTransform(const class Skeleton& skeleton);

    const BoneData* data = nullptr;
    Bone* parent = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World transform: x' = a x + b y + worldX, y' = c x + d y + worldY.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    // How much weight of the lowest track's crossfade `rotation` holds so
    // far this pose, so the next animation can turn the short way from it.
    float rotationMixedWeight = 0;

    // When true, world y grows downward (the root's vertical axis flips).
    static bool yDown;
};

struct Slot {
    // A different attachment drops the deform offsets of the previous one.
    void SetAttachment(const Attachment* next);
    void SetToSetupPose(const Skeleton& skeleton);

    const SlotData* data = nullptr;
    Bone* bone = nullptr;
    Color color;
    const Attachment* attachment = nullptr;
    std::vector<float> deform; // offsets per vertex (or influence); empty: none
};

// One posable instance of skeleton data.
class Skeleton {
public:
    explicit Skeleton(const SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    void UpdateWorldTransform();
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();

    [[nodiscard]] Bone* FindBone(std::string_view name);
    [[nodiscard]] Slot* FindSlot(std::string_view name);
    Bone& RootBone() { return bones.front(); }

    // Named skin, falling back to the default skin for attachments it lacks.
    // False (skin unchanged) when the data has no such skin.
    bool SetSkin(std::string_view name);
    void SetSkin(const Skin* next);
    const Attachment* GetAttachment(int slot, std::string_view name) const;
    // False when the slot or attachment is unknown; an empty name clears it.
    bool SetAttachment(std::string_view slot, std::string_view name);

    const SkeletonData& Data() const { return *data_; }

    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<Slot*> drawOrder;
    const Skin* skin = nullptr;
    Color color;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    float time = 0;

private:
    const SkeletonData* data_;
};

} // namespace Tovel::Skeletal
