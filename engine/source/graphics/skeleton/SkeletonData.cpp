/*
 * Finds skeleton parts by name with linear scans that return the first match or null, and keeps a
 * skin's attachments in a map ordered by slot, then name. Callers get borrowed pointers; the skin
 * and the data keep ownership.
 */
#include "graphics/skeleton/SkeletonData.h"

namespace Tovel::Skeletal {

namespace {

template <class Item>
const Item* ByName(const std::vector<Item>& items, std::string_view name)
{
    for (const Item& item : items)
        if (item.name == name)
            return &item;
    return nullptr;
}

// For lists of owned items: a pointer returned here survives growth of the vector, unlike one into
// a vector of values.
template <class Item>
const Item* ByName(const std::vector<std::unique_ptr<Item>>& items, std::string_view name)
{
    for (const auto& item : items)
        if (item->name == name)
            return item.get();
    return nullptr;
}

} // namespace

void Skin::Add(int slot, const std::string& attachmentName, std::unique_ptr<Attachment> attachment)
{
    // Assigning over an existing entry destroys the attachment it held, so pointers to that one
    // end here.
    attachments_.insert_or_assign(Key{slot, attachmentName}, std::move(attachment));
}

const Attachment* Skin::Find(int slot, std::string_view attachmentName) const
{
    auto found = attachments_.find(Lookup{slot, attachmentName});
    return found == attachments_.end() ? nullptr : found->second.get();
}

const BoneData* SkeletonData::FindBone(std::string_view name) const
{
    return ByName(bones, name);
}
const SlotData* SkeletonData::FindSlot(std::string_view name) const
{
    return ByName(slots, name);
}
const Skin* SkeletonData::FindSkin(std::string_view name) const
{
    return ByName(skins, name);
}
const EventData* SkeletonData::FindEvent(std::string_view name) const
{
    return ByName(events, name);
}
const Animation* SkeletonData::FindAnimation(std::string_view name) const
{
    return ByName(animations, name);
}

} // namespace Tovel::Skeletal
