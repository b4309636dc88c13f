#pragma once
#include "graphics/skeleton/Animation.h"
#include "graphics/skeleton/Attachments.h"
#include "graphics/skeleton/Color.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tovel::Skeletal {

// Which parts of the parent's world transform a bone takes on.
enum class Inherit { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

struct BoneData {
    int index = 0;
    std::string name;
    int parent = -1; // always a lower index
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    Inherit inherit = Inherit::Normal;
};

enum class BlendMode { Normal, Additive, Multiply, Screen };

struct SlotData {
    int index = 0;
    std::string name;
    int bone = 0;
    Color color;
    std::string attachmentName; // empty: no attachment in the setup pose
    BlendMode blend = BlendMode::Normal;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::string audioPath;
    float volume = 1, balance = 0;
};

// Attachments by slot and name.
class Skin {
public:
    explicit Skin(std::string skinName) : name(std::move(skinName)) {}

    void Add(int slot, const std::string& attachmentName, std::unique_ptr<Attachment> attachment);
    [[nodiscard]] const Attachment* Find(int slot, std::string_view attachmentName) const;

    std::string name;

private:
    struct Key {
        int slot;
        std::string name;
    };
    // Orders by slot, then name; finds a (slot, string_view) without a copy.
    struct KeyOrder {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const
        {
            return a.slot != b.slot ? a.slot < b.slot : std::string_view(a.name) < std::string_view(b.name);
        }
    };
    struct Lookup {
        int slot;
        std::string_view name;
    };
    std::map<Key, std::unique_ptr<Attachment>, KeyOrder> attachments_;
};

// Everything read from one skeleton file; shared by every skeleton made from it.
struct SkeletonData {
    [[nodiscard]] const BoneData* FindBone(std::string_view name) const;
    [[nodiscard]] const SlotData* FindSlot(std::string_view name) const;
    const Skin* FindSkin(std::string_view name) const;
    const EventData* FindEvent(std::string_view name) const;
    const Animation* FindAnimation(std::string_view name) const;

    std::string version;
    float x = 0, y = 0, width = 0, height = 0;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;
};

} // namespace Tovel::Skeletal
