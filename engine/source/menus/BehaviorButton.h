#pragma once
#include "behaviors/BehaviorSystem.h"

#include <string>

namespace Tovel {

// Hover and click logic of a menu button: sounds, the banner's look, and the
// two events the button raises.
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
    void RaiseEvents() const;
    void SetVisual(const std::string& state) const;

    std::string _clicked_sfx = "Menu_SelectOptions";
    std::string _state = "normal"; // resting look: "normal" or "disabled"
    bool _is_instant = false;      // raise on press rather than on release
    bool _pressedReset = false;
    bool _hovered = false;
    bool _pressed = false;
    bool _wasHovered = false;
    Pair _event;
    Pair _data;
};

} // namespace Tovel
