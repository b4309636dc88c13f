#pragma once
#include <string>
#include <vector>

namespace Tovel {

class BehaviorButton;
class Entity;

// The keyboard's and pad's place on a menu page: one of its buttons, in
// reading order (rows from the top, each from the left). The focused button
// shows the hover look; the mouse moves the focus to the button it hovers.
class MenuFocus {
public:
    // Takes the buttons among `widgets`; the first in reading order gets the
    // focus. Buttons whose centres lie less than `rowTolerance` apart in
    // height share a row.
    void Show(const std::vector<Entity*>& widgets, float rowTolerance);
    void Clear();

    // Nothing happens for a button not on the page.
    void FocusOn(const std::string& name);
    // Steps through the buttons, wrapping at either end.
    void Move(int step);
    // Presses the focused button; false when the page has none.
    bool PressFocused() const;

    // Empty while no page with buttons is shown.
    std::string Focused() const;
    const std::vector<std::string>& Order() const { return order_; }

private:
    // Looked up by name each time: a widget may be gone before its page.
    BehaviorButton* ButtonOf(const std::string& name) const;
    void Set(size_t index, bool quiet);

    std::vector<std::string> order_;
    size_t focused_ = 0;
};

} // namespace Tovel
