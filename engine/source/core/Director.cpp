/*
 * Delivers events to listeners registered per event id, either at once through Send or later
 * through Queue and Dispatch. Both routes end in Deliver, which lets handlers add and remove
 * listeners while a pass is running. Two queues take turns, so events queued by a handler during
 * Dispatch wait for the next one.
 */
#include "core/Director.h"

#include <algorithm>

namespace Tovel {

EventData PackFrameTime(float seconds)
{
    // The float's bits travel in the pointer value itself, so there is no memory to own or free,
    // and the result must not be dereferenced.
    uintptr_t word = std::bit_cast<uint32_t>(seconds);
    return reinterpret_cast<EventData>(word);
}

float UnpackFrameTime(EventData data)
{
    auto word = reinterpret_cast<uintptr_t>(data);
    return std::bit_cast<float>(static_cast<uint32_t>(word & 0xffffffffu));
}

Director& Director::Get()
{
    static Director director;
    return director;
}

Director::~Director()
{
    Reset();
}

void Director::InvokeFunction(void* object, const HandlerKey& key, EventData data)
{
    FromKey<EventFunction>(key)(object, data);
}

bool Director::AddListener(EventId id, void* object, const HandlerKey& key, Invoker invoke, std::string_view registrant)
{
    ListenerList& list = listeners_[id];
    // Entries marked as removed are ignored here, so a handler can remove a listener and add it
    // again within one pass.
    for (const Listener& listener : list.items)
        if (!listener.removed && listener.object == object && listener.key == key)
            return false;
    list.items.push_back(Listener{object, invoke, key, std::string(registrant), false});
    return true;
}

bool Director::RemoveListener(EventId id, void* object, const HandlerKey& key)
{
    auto found = listeners_.find(id);
    if (found == listeners_.end())
        return false;
    ListenerList& list = found->second;
    auto match = std::find_if(list.items.begin(), list.items.end(), [&](const Listener& listener) {
        return !listener.removed && listener.object == object && listener.key == key;
    });
    if (match == list.items.end())
        return false;
    if (list.delivering > 0) {
        // A pass is walking this list: erasing would shift the walk.
        match->removed = true;
        list.hasRemoved = true;
    } else {
        list.items.erase(match);
    }
    return true;
}

void Director::Deliver(ListenerList& list, EventData data)
{
    // A count rather than a flag, because a handler may send the same event again and start a
    // nested pass.
    ++list.delivering;
    // Index walk: listeners appended during the pass are reached, and the
    // vector may reallocate under a handler, so nothing is held across calls.
    for (size_t i = 0; i < list.items.size(); ++i) {
        if (list.items[i].removed)
            continue;
        void* object = list.items[i].object;
        Invoker invoke = list.items[i].invoke;
        HandlerKey key = list.items[i].key;
        invoke(object, key, data);
    }
    // Only the outermost pass erases; doing so in a nested one would shift the entries under the
    // outer index.
    if (--list.delivering == 0 && list.hasRemoved) {
        std::erase_if(list.items, [](const Listener& listener) { return listener.removed; });
        list.hasRemoved = false;
    }
}

bool Director::Queue(EventId id, EventData data)
{
    // Only the pointer is stored, so what it points to must live until the event is dispatched.
    queues_[current_].push_back(Event{id, data});
    return true;
}

bool Director::Send(EventId id, EventData data)
{
    auto found = listeners_.find(id);
    if (found == listeners_.end())
        return false;
    const auto& items = found->second.items;
    // A list holding nothing but removed entries counts as having no listener.
    if (std::none_of(items.begin(), items.end(), [](const Listener& listener) { return !listener.removed; }))
        return false;
    Deliver(found->second, data);
    return true;
}

bool Director::Dispatch()
{
    const int old = current_;
    // Switching before delivery sends new events to the other queue, so a handler that queues its
    // own event again cannot keep this loop running forever.
    current_ = 1 - old;
    queues_[current_].clear();
    while (!queues_[old].empty()) {
        // The event is copied and popped before delivery, so a handler may call ClearQueues, which
        // then ends the loop.
        Event event = queues_[old].front();
        queues_[old].pop_front();
        auto found = listeners_.find(event.id);
        if (found != listeners_.end())
            Deliver(found->second, event.data);
    }
    return true;
}

void Director::ClearQueues()
{
    queues_[0].clear();
    queues_[1].clear();
}

void Director::Reset()
{
    ClearQueues();
    listeners_.clear();
    current_ = 0;
}

std::vector<const Director::Listener*> Director::ListenersOf(EventId id) const
{
    // The pointers lead into the listener list itself, so adding or erasing a listener can leave
    // them dangling.
    std::vector<const Listener*> result;
    auto found = listeners_.find(id);
    if (found != listeners_.end())
        for (const Listener& listener : found->second.items)
            if (!listener.removed)
                result.push_back(&listener);
    return result;
}

} // namespace Tovel
