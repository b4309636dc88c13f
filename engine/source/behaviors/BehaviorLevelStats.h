#pragma once
#include "behaviors/BehaviorSystem.h"
#include "entities/Vector2D.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace Tovel {

class BehaviorCamera;
class GlyphText;

// The run's figures shown when the credits roll: the leaves collected, the
// deaths and the time taken. The time counts the turns the level is stepped
// (a paused game does not count) until the hero passes the credits line;
// then three lines of text appear beside the rolling credits, on whichever
// side of them the view shows more of, and stay while the credits roll
// (leaves picked up in the cave still count). The last finished run's lines are kept for the credits
// scene of the main menu.
class BehaviorLevelStats : public BehaviorSystem::Behavior {
public:
    explicit BehaviorLevelStats(std::string name);
    ~BehaviorLevelStats() override;

    // An unregistered copy named after the owner of this one, counting afresh.
    Component* Clone() const override;
    void Update(EventData frameTime) override;

    void OnAnnounceCamera(EventData camera);
    void OnCollected(EventData);

    // "m:ss", or "h:mm:ss" from an hour on; whole seconds, rounded down.
    static std::string FormatTime(float seconds);

    bool Finished() const { return finished_; }
    int Leaves() const { return leaves_; }
    int Deaths() const { return deaths_; }
    float Seconds() const { return seconds_; }
    // "Leaves 41", "Deaths 3", "Time 12:34"; empty until the run is finished.
    std::array<std::string, 3> Lines() const;
    // The lines of the last run finished in this session, if any.
    static const std::optional<std::array<std::string, 3>>& LastRun() { return lastRun_; }
    static void ForgetLastRun() { lastRun_.reset(); }

    Vector2D anchor{0.4f, 0.9f}; // the first line's left end, from the edge of its side and the view's centre
    float lineHeight = 0.4f;
    float lineSpacing = 0.55f;
    BehaviorCamera* camera = nullptr;

private:
    void Finish();
    // The roll in the middle of the view, the leaf display out of it; needs a live camera.
    void HoldViewOnTheRoll();
    void PlaceLines();

    bool finished_ = false;
    int leaves_ = 0;
    int deaths_ = 0;
    float seconds_ = 0.0f;
    std::array<std::unique_ptr<GlyphText>, 3> lines_;
    static inline std::optional<std::array<std::string, 3>> lastRun_;
};

} // namespace Tovel
