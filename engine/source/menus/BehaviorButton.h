#pragma once
#include "behaviors/BehaviorSystem.h"

#include <functional>
#include <string>
#include <vector>

namespace Tovel {

// Hover, focus and click logic of a menu button: sounds, the banner's look,
// and the two events the button raises (or its own action, when it has one).
//
// Mouse presses and releases are judged one update after they arrive: the
// hover known when they arrive was measured against the cursor of the turn
// before, and a press and its release may come in the same turn.
class BehaviorButton : public BehaviorSystem::Behavior {
public:
    // Event ids or data values; -1 means none.
    struct Pair {
        int _primary = -1;
        int _secondary = -1;
    };

    explicit BehaviorButton(std::string name);

    Component* Clone() const override;
    void Update(EventData data) override;

    void OnMouseOnButton(EventData data);
    void OnMouseButton(EventData data);
    void OnCursorMoved(EventData data);
    // A press from the keyboard or a pad: the click sound and the events,
    // whatever the mouse does.
    void PressByKey();
    // The menu's focus; `quiet` spares the hover sound (a page's first focus).
    void SetFocused(bool focused, bool quiet);
    void RaiseEvents() const;
    void SetVisual(const std::string& state) const;

    std::string _clicked_sfx = "Menu_SelectOptions";
    std::string _state = "normal"; // resting look: "normal" or "disabled"
    bool _is_instant = false;      // raise on press rather than on release
    bool _pressedReset = false;
    bool _hovered = false;
    bool _focused = false;
    bool _onFocusPage = false; // a page's focus decides the look, not the hover alone
    bool _pressed = false;
    bool _wasHighlighted = false;
    Pair _event;
    Pair _data;
    // Run instead of raising the events (the controls page's key buttons).
    std::function<void()> _action;

private:
    void MousePress();
    void MouseRelease();
    void ClickFeedback();

    std::vector<bool> arrivedClicks_; // true: a press, false: a release
    std::vector<bool> readyClicks_;
    bool cursorMoved_ = false;
    bool clickedLook_ = false;
};

} // namespace Tovel
