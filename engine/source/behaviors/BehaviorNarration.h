#pragma once
#include "behaviors/BehaviorSystem.h"

#include <array>
#include <string>

namespace Tovel {

class Entity;

// A narration zone: the first time the hero enters it, the next of the
// narrator's twelve lines plays, whichever zone it is. Timeline markers of
// the narrator's sounds ("Sub1", "Sub9", "SubB", ...) choose the subtitle
// image shown by the one "Subtitle" entity below the centre of the view.
class BehaviorNarration : public BehaviorSystem::Behavior {
public:
    static constexpr int LineCount = 12;
    static constexpr std::array<const char*, LineCount> Lines = {
        "Narrator_OnceUpon",  "Narrator_AsASlime",    "Narrator_MushroomRoom", "Narrator_BouncyMush",
        "Narrator_NotEnough", "Narrator_ShinyLeaves", "Narrator_DeathGoop",    "Narrator_FloatingPlat",
        "Narrator_PlatCarry", "Narrator_Midpoint",    "Narrator_AlmostDone",   "Narrator_RollCredits",
    };
    static constexpr const char* SubtitleName = "Subtitle";
    static constexpr float SubtitlePixelsPerUnit = 160.0f;

    // Sets the shared line index back to 0 and, unless this is the
    // archetype's prototype ("Narr_Beh"), makes the subtitle entity when
    // there is none.
    explicit BehaviorNarration(std::string name);
    // Silences the current line and removes the subtitle entity.
    ~BehaviorNarration() override;

    // A fresh registered zone named BehaviorNarration<n>.
    Component* Clone() const override;
    void Update(EventData) override {}

    void OnZone(EventData contact);
    void OnMarker(EventData markerName);

    // Index of the next line, shared by every zone; also the lines played.
    static int LineIndex() { return lineIndex_; }
    static void SetLineIndex(int index) { lineIndex_ = index; }
    // The subtitle image a marker asks for ("OnceUpon_2", "zblank",
    // "Death01_1"), or empty when the marker names none.
    static std::string SubtitleImage(const char* marker, int lineIndex);

    bool triggered = false;

private:
    static void MakeSubtitle();
    static void ShowSubtitle(const std::string& image);

    static inline int lineIndex_ = 0;
    static inline int cloneCount_ = 0;
};

} // namespace Tovel
