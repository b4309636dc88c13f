#include "menus/BehaviorButton.h"

#include "entities/Entity.h"
#include "input/KeyState.h"
#include "menus/BehaviorBanner.h"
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
    if (key->pressed) {
        _pressed = true;
        return;
    }
    _pressed = false;
    if (!_hovered)
        return;
    if (!_is_instant)
        RaiseEvents();
    SetVisual("hover");
}

void BehaviorButton::RaiseEvents() const
{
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
    if (_hovered) {
        Director& director = Director::Get();
        if (!_wasHovered) {
            director.Send(onStudioSysPlay, ConstData("Menu_SelectMove"));
            SetVisual("hover");
        }
        if (_pressed) {
            director.Send(onStudioSysPlay, _clicked_sfx.data());
            SetVisual("clicked");
            if (_is_instant)
                RaiseEvents();
            _pressed = _pressedReset;
        }
    } else {
        SetVisual(_state);
    }
    _wasHovered = _hovered;
    _hovered = false;
}

} // namespace Tovel
