#include "menus/BehaviorButton.h"

#include "entities/Entity.h"
#include "input/KeyState.h"
#include "menus/BehaviorBanner.h"
#include "menus/MenuSystem.h"
#include "physics/Contact.h"

#include <array>
#include <string>

namespace Tovel {

namespace {
unsigned cloneCount = 0;

constexpr int LeftMouseButton = 0;

// A button's events are delivered one dispatch after they are raised, and the
// first may change the page and so destroy the button: the data travels in
// copies that outlive it. A ring this long covers far more clicks than a turn
// can raise before they are delivered.
std::array<int, 64> raisedData{};
size_t nextRaised = 0;

int* KeepData(int value)
{
    int* slot = &raisedData[nextRaised++ % raisedData.size()];
    *slot = value;
    return slot;
}

bool Usable(const Entity* entity)
{
    return entity && entity->IsUsable();
}

bool NamesMouse(const Entity* entity)
{
    return entity->_name.find("Mouse") != std::string::npos;
}
} // namespace

BehaviorButton::BehaviorButton(std::string name) : Behavior(std::move(name))
{
    Subscribe<&BehaviorButton::OnMouseOnButton>(MouseonButton, this);
    Subscribe<&BehaviorButton::OnMouseButton>(onButtonPressed, this);
    Subscribe<&BehaviorButton::OnMouseButton>(onButtonReleased, this);
    Subscribe<&BehaviorButton::OnCursorMoved>(onCursorMoved, this);
    AddListeners();
}

Component* BehaviorButton::Clone() const
{
    return BehaviorSystem::Get().Create<BehaviorButton>("BehaviorButton" + std::to_string(cloneCount++));
}

void BehaviorButton::OnMouseOnButton(EventData data)
{
    const auto* contact = static_cast<const Contact*>(data);
    if (!contact || !BehaviorSystem::Get().IsActive(_name))
        return;
    const Entity* first = contact->entityA;
    const Entity* second = contact->entityB;
    if (!Usable(first) || !Usable(second))
        return;
    if ((first == _owner || second == _owner) && (NamesMouse(first) || NamesMouse(second)))
        _hovered = true;
}

void BehaviorButton::OnMouseButton(EventData data)
{
    const auto* key = static_cast<const KeyState*>(data);
    if (!key || key->code != LeftMouseButton || !BehaviorSystem::Get().IsActive(_name))
        return;
    arrivedClicks_.push_back(key->pressed);
}

void BehaviorButton::OnCursorMoved(EventData)
{
    cursorMoved_ = true;
}

void BehaviorButton::MousePress()
{
    _pressed = true;
    if (_hovered)
        ClickFeedback();
}

void BehaviorButton::MouseRelease()
{
    _pressed = false;
    clickedLook_ = false;
    if (!_hovered)
        return;
    if (!_is_instant)
        RaiseEvents();
    SetVisual("hover");
}

void BehaviorButton::ClickFeedback()
{
    Director::Get().Send(onStudioSysPlay, _clicked_sfx.data());
    SetVisual("clicked");
    clickedLook_ = true;
    if (_is_instant)
        RaiseEvents();
    _pressed = _pressedReset;
}

void BehaviorButton::PressByKey()
{
    Director::Get().Send(onStudioSysPlay, _clicked_sfx.data());
    RaiseEvents();
}

void BehaviorButton::SetFocused(bool focused, bool quiet)
{
    _focused = focused;
    // Already lit, the button plays no hover sound when it next updates.
    if (focused && quiet)
        _wasHighlighted = true;
}

void BehaviorButton::RaiseEvents() const
{
    if (_action) {
        _action();
        return;
    }
    Director& director = Director::Get();
    director.Queue(static_cast<EventId>(_event._primary), KeepData(_data._primary));
    if (_event._secondary != -1)
        director.Queue(static_cast<EventId>(_event._secondary), KeepData(_data._secondary));
}

void BehaviorButton::SetVisual(const std::string& state) const
{
    if (!_owner)
        return;
    if (auto* banner = _owner->Get<BehaviorBanner>(BehaviorType, "BehaviorBanner"))
        banner->SetState(state, {});
}

void BehaviorButton::Update(EventData)
{
    // The hover now is the one measured after these clicks arrived.
    for (bool press : readyClicks_)
        press ? MousePress() : MouseRelease();
    readyClicks_.swap(arrivedClicks_);
    arrivedClicks_.clear();

    // Moving the mouse onto a button (or over it) takes the menu's focus there.
    if (_hovered && cursorMoved_ && _owner) {
        MenuSystem::Get().Focus().FocusOn(_owner->_name);
        cursorMoved_ = false;
    }
    // On a page with a focus the mouse lights a button by moving the focus
    // there; a cursor resting where the keys moved away from lights nothing.
    const bool highlighted = _focused || (_hovered && !_onFocusPage);
    if (highlighted && !_wasHighlighted)
        Director::Get().Send(onStudioSysPlay, ConstData("Menu_SelectMove"));
    if (_hovered && _pressed)
        ClickFeedback();
    else if (!(_hovered && clickedLook_))
        SetVisual(highlighted ? "hover" : _state);
    if (!_hovered)
        clickedLook_ = false;
    _wasHighlighted = highlighted;
    _hovered = false;
}

} // namespace Tovel
