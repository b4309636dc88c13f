/*
 * Keeps the names of a page's buttons in reading order and the index of the focused one. Show
 * builds the list, Move and FocusOn go through Set, which takes the focus look off the old button
 * and gives it to the new, and PressFocused acts on the current one. An index equal to or past the
 * list's size means that nothing is focused.
 */
#include "menus/MenuFocus.h"

#include "entities/EntityManager.h"
#include "entities/Transform.h"
#include "menus/BehaviorButton.h"

#include <algorithm>
#include <cmath>

namespace Tovel {

namespace {
struct Placed {
    std::string name;
    float x;
    float y;
};
} // namespace

void MenuFocus::Show(const std::vector<Entity*>& widgets, float rowTolerance, Start start)
{
    Clear();
    std::vector<Placed> buttons;
    for (const Entity* widget : widgets) {
        auto* button = widget ? widget->Get<BehaviorButton>(BehaviorType) : nullptr;
        if (!button)
            continue;
        button->_onFocusPage = true;
        const auto* transform = widget->Get<Transform>(TransformType);
        const Vector2D at = transform ? transform->_translation : Vector2D{};
        buttons.push_back({widget->_name, at._x, at._y});
    }
    // Higher y comes first. With a tolerance of 0.05, buttons at heights 0.50 and 0.48 are
    // compared by x, those at 0.50 and 0.40 by height.
    std::ranges::stable_sort(buttons, [rowTolerance](const Placed& a, const Placed& b) {
        if (std::fabs(a.y - b.y) >= rowTolerance)
            return a.y > b.y;
        return a.x < b.x;
    });
    for (const Placed& button : buttons)
        order_.push_back(button.name);
    // One past the end: no focus yet, so Set has no old button to reset.
    focused_ = order_.size();
    if (!order_.empty() && start == Start::First)
        Set(0, true);
}

// Drops the names without touching the buttons, so it works before or after their widgets are
// destroyed.
void MenuFocus::Clear()
{
    order_.clear();
    focused_ = 0;
}

BehaviorButton* MenuFocus::ButtonOf(const std::string& name) const
{
    Entity* entity = EntityManager::Get().Find(name);
    return entity && entity->IsUsable() ? entity->Get<BehaviorButton>(BehaviorType) : nullptr;
}

// The index must be below order_.size(); callers check this. The focus moves even if the button
// itself no longer exists.
void MenuFocus::Set(size_t index, bool quiet)
{
    if (focused_ < order_.size() && focused_ != index)
        if (BehaviorButton* old = ButtonOf(order_[focused_]))
            old->SetFocused(false, quiet);
    focused_ = index;
    if (BehaviorButton* button = ButtonOf(order_[focused_]))
        button->SetFocused(true, quiet);
}

void MenuFocus::FocusOn(const std::string& name)
{
    auto found = std::ranges::find(order_, name);
    if (found != order_.end())
        Set(static_cast<size_t>(found - order_.begin()), false);
}

void MenuFocus::Move(int step)
{
    if (order_.empty())
        return;
    const int count = static_cast<int>(order_.size());
    // From no focus, a forward step lands on the first button and a backward one on the last.
    if (!HasFocus()) {
        Set(step > 0 ? 0 : order_.size() - 1, false);
        return;
    }
    // The remainder of a negative number is negative in C++, hence the added count: with 5
    // buttons, from 0 by -1, -1 % 5 = -1, then (-1 + 5) % 5 = 4.
    Set(static_cast<size_t>(((static_cast<int>(focused_) + step) % count + count) % count), false);
}

bool MenuFocus::PressFocused() const
{
    if (!HasFocus())
        return false;
    BehaviorButton* button = ButtonOf(order_[focused_]);
    if (!button)
        return false;
    button->PressByKey();
    return true;
}

std::string MenuFocus::Focused() const
{
    return HasFocus() ? order_[focused_] : std::string{};
}

} // namespace Tovel
