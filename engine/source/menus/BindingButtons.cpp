/*
 * Connects the controls page's key buttons to the binding table. Attach matches widgets to an
 * action and slot by name and gives each a press handler; a press leads through Begin to a
 * one-shot key capture, and Take then rebinds or cancels. Every change of state ends in redrawn
 * key images. Buttons are kept by entity name and looked up when drawn, so a destroyed widget is
 * skipped.
 */
#include "menus/BindingButtons.h"

#include "entities/EntityManager.h"
#include "input/InputSystem.h"
#include "menus/BehaviorBanner.h"
#include "menus/BehaviorButton.h"

#include <cassert>
#include <string_view>

namespace Tovel {

namespace {
constexpr std::string_view Prefix = "ButtonBind";

Entity* Live(const std::string& name)
{
    Entity* entity = EntityManager::Get().Find(name);
    return entity && entity->IsUsable() ? entity : nullptr;
}
} // namespace

std::string BindingButtons::KeyImage(const std::string& keyName)
{
    return "UI/Keys/" + (keyName.empty() ? std::string("none") : keyName) + ".png";
}

void BindingButtons::Attach(const std::vector<Entity*>& widgets)
{
    // Handlers hold indices into buttons_, so a new page must start from an empty list with no
    // capture running.
    Detach();
    const BindingTable& table = InputSystem::Get().Manager().Table();
    for (Entity* widget : widgets) {
        if (!widget || !widget->_name.starts_with(Prefix))
            continue;
        auto* button = widget->Get<BehaviorButton>(BehaviorType);
        const std::string_view rest = std::string_view(widget->_name).substr(Prefix.size());
        for (const BindingTable::Action& action : table.Actions()) {
            // The length test makes the match exact: "Jump2" is "Jump" plus one character, while a
            // longer action name that begins with "Jump" is not taken for it.
            if (!button || rest.size() != action.name.size() + 1 || !rest.starts_with(action.name))
                continue;
            // One digit, counted from 1 in the name and from 0 in the table: '2' - '1' = 1.
            const int slot = rest.back() - '1';
            if (slot < 0 || slot >= static_cast<int>(BindingTable::KeySlots))
                continue;
            // The handler captures an index because push_back may move the elements, which would
            // break a pointer or reference.
            const size_t index = buttons_.size();
            buttons_.push_back({widget->_name, action.action, static_cast<size_t>(slot)});
            // A reserved key (Escape for pausing) keeps its slot.
            const bool fixed = static_cast<size_t>(slot) < action.keys.size() && table.IsReserved(action.keys[slot]);
            button->_state = fixed ? "disabled" : "normal";
            button->_action = fixed ? std::function<void()>([] {}) : [this, index] { Begin(index); };
        }
    }
    ShowKeys();
}

void BindingButtons::Detach()
{
    // The capture callback holds this object and must not fire after the buttons are gone.
    if (waiting_)
        InputSystem::Get().CancelCapture();
    waiting_.reset();
    buttons_.clear();
}

std::optional<std::string> BindingButtons::Waiting() const
{
    if (!waiting_)
        return std::nullopt;
    return buttons_[*waiting_].entity;
}

void BindingButtons::Begin(size_t index)
{
    assert(index < buttons_.size() && "BindingButtons::Begin: no such button");
    if (index >= buttons_.size())
        return;
    waiting_ = index;
    // Puts the key image back on a button that was already waiting, before this one takes the
    // waiting image.
    ShowKeys();
    ShowImage(buttons_[index], WaitingImage);
    InputSystem::Get().CaptureNextPress([this](int code) { Take(code); });
}

void BindingButtons::Take(int code)
{
    if (!waiting_)
        return;
    InputSystem& input = InputSystem::Get();
    const BindingTable& table = input.Manager().Table();
    // A copy, since waiting_ is reset before the button is used.
    const KeyButton button = buttons_[*waiting_];
    const bool cancel = code == table.KeyCode("Escape") || code == table.PadCode("B");
    if (!cancel && BindingTable::IsPadCode(code)) {
        // Pad buttons are not rebound: keep waiting for a key.
        input.CaptureNextPress([this](int next) { Take(next); });
        return;
    }
    waiting_.reset();
    if (!cancel && input.Manager().Rebind(button.action, button.slot, code))
        Director::Get().Send(onStudioSysPlay, ConstData("Menu_SelectOptions"));
    ShowKeys();
}

void BindingButtons::ShowImage(const KeyButton& button, const std::string& image) const
{
    if (Entity* entity = Live(button.entity))
        if (auto* banner = entity->Get<BehaviorBanner>(BehaviorType, "BehaviorBanner"))
            banner->SetState("", image);
}

// Redraws all the buttons, not just the one changed, so a rebind that also affects another slot
// shows there too.
void BindingButtons::ShowKeys() const
{
    const BindingTable& table = InputSystem::Get().Manager().Table();
    for (const KeyButton& button : buttons_) {
        const BindingTable::Action* action = table.Find(button.action);
        const bool bound = action && button.slot < action->keys.size();
        ShowImage(button, KeyImage(bound ? table.KeyName(action->keys[button.slot]) : std::string{}));
    }
}

} // namespace Tovel
