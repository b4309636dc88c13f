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
    // Where the focus is when a page opens: on its first button, or nowhere
    // until the player moves it (the first step lands on the first or last button).
    enum class Start { First, None };
    // Takes the buttons among `widgets`, in reading order. Buttons whose
    // centres lie less than `rowTolerance` apart in height share a row.
    void Show(const std::vector<Entity*>& widgets, float rowTolerance, Start start = Start::First);
    void Clear();

    // Nothing happens for a button not on the page.
    void FocusOn(const std::string& name);
    // Steps through the buttons, wrapping at either end.
    void Move(int step);
    // Presses the focused button; false when nothing is focused.
    bool PressFocused() const;

    // Empty while nothing is focused.
    std::string Focused() const;
    const std::vector<std::string>& Order() const { return order_; }

private:
    // Looked up by name each time: a widget may be gone before its page.
    BehaviorButton* ButtonOf(const std::string& name) const;
    void Set(size_t index, bool quiet);
    bool HasFocus() const { return focused_ < order_.size(); }

    std::vector<std::string> order_;
    size_t focused_ = 0;
};

} // namespace Tovel
