#pragma once

namespace Tovel {

// Covers the screen in black before a scene change and uncovers it after,
// so the frame that stands still while the next scene loads is a black one.
// Turns are counted because a frame drawn in one turn is presented at the top
// of the next: the change waits until the covered frame is on screen.
class SceneFade {
public:
    // No fade: every change happens at the update that sees it.
    SceneFade() = default;
    SceneFade(float coverSeconds, float uncoverSeconds);

    // One update with a change pending, `dt` seconds after the last; true
    // when the scene may change in this update.
    bool ReadyToChange(float dt);
    // The scene has changed: the uncovering starts.
    void Changed();
    // One update with no change pending: the uncovering goes on.
    void Advance(float dt);

    // How much of the screen's picture the black covers, 0 to 1, for the
    // frame drawn in the next turn.
    float Opacity() const { return opacity_; }

    // A load makes one turn long; the fade steps by at most this much of a
    // second at a time, so it never jumps.
    static constexpr float LongestStep = 1.0f / 30.0f;
    // Updates that see the screen covered before the change: the covered
    // frame is drawn in the first turn after and presented at the top of the
    // second.
    static constexpr int CoveredUpdatesBeforeChange = 3;

private:
    float coverSeconds_ = 0.0f;
    float uncoverSeconds_ = 0.0f;
    float opacity_ = 0.0f;
    int coveredUpdates_ = 0;
};

} // namespace Tovel
