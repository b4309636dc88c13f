/*
 * Holds the pose of one skeleton built from shared SkeletonData. Bones and slots start from the
 * setup pose, bone local values are turned into world matrices by UpdateWorldTransform, and slots
 * get their attachments by name through the current skin and then the default one. Construction
 * sets the pose but not the matrices, so UpdateWorldTransform must run before world values are
 * read, and again after local values change. Slots and bones point into the skeleton's own bone
 * vector.
 */
#include "graphics/skeleton/Skeleton.h"

#include "graphics/skeleton/SkeletonData.h"

#include <cmath>
#include <numbers>

namespace Tovel::Skeletal {

namespace {

constexpr float DegRad = std::numbers::pi_v<float> / 180.0f;

float CosDeg(float degrees)
{
    return std::cos(degrees * DegRad);
}
float SinDeg(float degrees)
{
    return std::sin(degrees * DegRad);
}

} // namespace

// Shared by all bones of all skeletons; when set, the vertical skeleton scale is negated.
bool Bone::yDown = false;

void Bone::SetToSetupPose()
{
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

// Builds the matrix that takes a local point to a * x + b * y + worldX and c * x + d * y + worldY.
// The parent's matrix is read as it stands, so the parent must be updated first.
void Bone::UpdateWorldTransform(const Skeleton& skeleton)
{
    float sx = skeleton.scaleX;
    float sy = yDown ? -skeleton.scaleY : skeleton.scaleY;

    if (!parent) {
        // The y axis has its own angle so that shear can tilt it. With no rotation or shear the
        // matrix is just scaleX and scaleY on the diagonal.
        float rotationY = rotation + 90 + shearY;
        a = CosDeg(rotation + shearX) * scaleX * sx;
        b = CosDeg(rotationY) * scaleY * sx;
        c = SinDeg(rotation + shearX) * scaleX * sy;
        d = SinDeg(rotationY) * scaleY * sy;
        worldX = x * sx + skeleton.x;
        worldY = y * sy + skeleton.y;
        return;
    }

    // The position goes through the parent's full matrix in every inherit mode; the modes differ
    // only in a, b, c and d.
    float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    worldX = pa * x + pb * y + parent->worldX;
    worldY = pc * x + pd * y + parent->worldY;

    switch (data->inherit) {
    case Inherit::Normal: {
        float rotationY = rotation + 90 + shearY;
        float la = CosDeg(rotation + shearX) * scaleX, lb = CosDeg(rotationY) * scaleY;
        float lc = SinDeg(rotation + shearX) * scaleX, ld = SinDeg(rotationY) * scaleY;
        a = pa * la + pb * lc;
        b = pa * lb + pb * ld;
        c = pc * la + pd * lc;
        d = pc * lb + pd * ld;
        // Returns before the scaling at the end, because the parent's matrix already carries the
        // skeleton's scale.
        return;
    }
    case Inherit::OnlyTranslation: {
        float rotationY = rotation + 90 + shearY;
        a = CosDeg(rotation + shearX) * scaleX;
        b = CosDeg(rotationY) * scaleY;
        c = SinDeg(rotation + shearX) * scaleX;
        d = SinDeg(rotationY) * scaleY;
        break;
    }
    case Inherit::NoRotationOrReflection: {
        // Keep the parent's scale and shear, drop its rotation and any mirror.
        float s = pa * pa + pc * pc;
        float parentRotation;
        if (s > 0.0001f) {
            // Ratio of the parent's height across its x axis to that axis's length; fabs removes
            // the mirror. At skeleton scale 1, a parent with pa 2, pd 3 and no pb or pc gives 6 /
            // 4 = 1.5, so pd is rebuilt as 2 * 1.5 = 3.
            s = std::fabs(pa * pd - pb * pc) / s;
            pa /= sx;
            pc /= sy;
            pb = pc * s;
            pd = pa * s;
            parentRotation = std::atan2(pc, pa) / DegRad;
        } else {
            pa = 0;
            pc = 0;
            // The parent's x axis has almost no length, so the angle is derived from its y axis.
            parentRotation = 90 - std::atan2(pd, pb) / DegRad;
        }
        float rx = rotation + shearX - parentRotation;
        float ry = rotation + shearY - parentRotation + 90;
        float la = CosDeg(rx) * scaleX, lb = CosDeg(ry) * scaleY;
        float lc = SinDeg(rx) * scaleX, ld = SinDeg(ry) * scaleY;
        a = pa * la - pb * lc;
        b = pa * lb - pb * ld;
        c = pc * la + pd * lc;
        d = pc * lb + pd * ld;
        break;
    }
    case Inherit::NoScale:
    case Inherit::NoScaleOrReflection: {
        // The parent's rotation applied to a unit frame, without its scale.
        float cosine = CosDeg(rotation), sine = SinDeg(rotation);
        // The skeleton's scale is divided out here and multiplied back in at the end, so it does
        // not count as parent scale.
        float za = (pa * cosine + pb * sine) / sx;
        float zc = (pc * cosine + pd * sine) / sy;
        float s = std::sqrt(za * za + zc * zc);
        if (s > 0.00001f)
            s = 1 / s;
        za *= s;
        zc *= s;
        s = std::sqrt(za * za + zc * zc);
        // A negative determinant means a mirrored frame. The skeleton's own mirror is discounted:
        // with only sy negative, an otherwise unmirrored parent has a negative determinant too,
        // and nothing flips.
        if (data->inherit == Inherit::NoScale && (pa * pd - pb * pc < 0) != ((sx < 0) != (sy < 0)))
            s = -s;
        // The y axis is the x axis direction turned by a quarter turn, reversed when s is
        // negative.
        float r = std::numbers::pi_v<float> / 2 + std::atan2(zc, za);
        float zb = std::cos(r) * s, zd = std::sin(r) * s;
        float la = CosDeg(shearX) * scaleX, lb = CosDeg(90 + shearY) * scaleY;
        float lc = SinDeg(shearX) * scaleX, ld = SinDeg(90 + shearY) * scaleY;
        a = za * la + zb * lc;
        b = za * lb + zb * ld;
        c = zc * la + zd * lc;
        d = zc * lb + zd * ld;
        break;
    }
    }
    a *= sx;
    b *= sx;
    c *= sy;
    d *= sy;
}

// Deform offsets belong to the vertices of the old attachment, so a change drops them, while
// setting the same attachment again keeps them.
void Slot::SetAttachment(const Attachment* next)
{
    if (next == attachment)
        return;
    attachment = next;
    deform.clear();
}

void Slot::SetToSetupPose(const Skeleton& skeleton)
{
    color = data->color;
    SetAttachment(data->attachmentName.empty() ? nullptr : skeleton.GetAttachment(data->index, data->attachmentName));
}

// Keeps pointers into data, which must outlive the skeleton. Both vectors get their full size
// before addresses are taken, since growing bones later would leave the parent and slot pointers
// dangling.
Skeleton::Skeleton(const SkeletonData& data) : data_(&data)
{
    bones.resize(data.bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        bones[i].data = &data.bones[i];
        bones[i].parent = data.bones[i].parent >= 0 ? &bones[data.bones[i].parent] : nullptr;
    }
    slots.resize(data.slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].data = &data.slots[i];
        slots[i].bone = &bones[data.slots[i].bone];
    }
    SetToSetupPose();
}

// Runs in vector order, so a parent has to come before its children in bones.
void Skeleton::UpdateWorldTransform()
{
    for (Bone& bone : bones)
        bone.UpdateWorldTransform(*this);
}

void Skeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose()
{
    for (Bone& bone : bones)
        bone.SetToSetupPose();
}

// Also restores the draw order to the order of the slots vector.
void Skeleton::SetSlotsToSetupPose()
{
    drawOrder.clear();
    for (Slot& slot : slots) {
        drawOrder.push_back(&slot);
        slot.SetToSetupPose(*this);
    }
}

Bone* Skeleton::FindBone(std::string_view name)
{
    for (Bone& bone : bones)
        if (bone.data->name == name)
            return &bone;
    return nullptr;
}

Slot* Skeleton::FindSlot(std::string_view name)
{
    for (Slot& slot : slots)
        if (slot.data->name == name)
            return &slot;
    return nullptr;
}

bool Skeleton::SetSkin(std::string_view name)
{
    const Skin* next = data_->FindSkin(name);
    if (!next)
        return false;
    SetSkin(next);
    return true;
}

// A null skin is accepted: slots keep what they show, and later lookups use the default skin
// alone.
void Skeleton::SetSkin(const Skin* next)
{
    if (next == skin)
        return;
    // Slots showing an attachment of the old skin (or, with no skin yet, their
    // setup attachment) take the new skin's attachment of the same name.
    for (Slot& slot : slots) {
        const std::string* name = nullptr;
        // Comparing pointers, not just names, leaves alone a slot whose attachment came from
        // elsewhere, such as the default skin.
        if (!skin)
            name = &slot.data->attachmentName;
        else if (slot.attachment && skin->Find(slot.data->index, slot.attachment->name) == slot.attachment)
            name = &slot.attachment->name;
        if (!name || name->empty())
            continue;
        if (const Attachment* replacement = next ? next->Find(slot.data->index, *name) : nullptr)
            slot.SetAttachment(replacement);
    }
    skin = next;
}

// The current skin overrides the default skin, which fills in names the current one lacks.
const Attachment* Skeleton::GetAttachment(int slot, std::string_view name) const
{
    if (skin)
        if (const Attachment* found = skin->Find(slot, name))
            return found;
    return data_->defaultSkin ? data_->defaultSkin->Find(slot, name) : nullptr;
}

// An empty name clears the slot. An unknown slot or attachment returns false and leaves the slot
// as it was.
bool Skeleton::SetAttachment(std::string_view slotName, std::string_view name)
{
    Slot* slot = FindSlot(slotName);
    if (!slot)
        return false;
    if (name.empty()) {
        slot->SetAttachment(nullptr);
        return true;
    }
    const Attachment* attachment = GetAttachment(slot->data->index, name);
    if (!attachment)
        return false;
    slot->SetAttachment(attachment);
    return true;
}

} // namespace Tovel::Skeletal
