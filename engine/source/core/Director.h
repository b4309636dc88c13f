#pragma once
#include "core/EventId.h"

#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Tovel {

// One pointer-sized word travels with every event: usually the address of a
// value the sender owns, for onEngineUpdate the frame time's float bits.
using EventData = void*;

// Passes a value the receivers only read, such as a sound name or a scene
// constant. The word is untyped, so constness is dropped here, once; a
// receiver that wrote through it would be a fault.
template <class Value>
EventData ConstData(const Value* value)
{
    return const_cast<Value*>(value);
}

EventData PackFrameTime(float seconds);
float UnpackFrameTime(EventData data);

// A plain handler: called with the registered object and the event's data.
using EventFunction = void (*)(void* object, EventData data);

// An event and the member function that handles it. A system that adds a
// list of listeners and later removes the same list keeps it in one table of
// these, so the two can never drift apart.
template <class Class, class Result = void>
struct ListenerEntry {
    EventId id;
    Result (Class::*handler)(EventData);
};

class Director {
public:
    // Identity of a handler: the bytes of a member-function or function pointer.
    using HandlerKey = std::array<unsigned char, 2 * sizeof(void*)>;
    using Invoker = void (*)(void* object, const HandlerKey& key, EventData data);

    struct Listener {
        void* object = nullptr;
        Invoker invoke = nullptr;
        HandlerKey key{};
        std::string registrant;
        bool removed = false; // set while the list is being delivered, swept afterwards
    };

    struct Event {
        EventId id;
        EventData data;
    };

    static Director& Get();

    Director() = default;
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    template <class Object, class Class, class Result>
    requires std::derived_from<Object, Class>
    bool AddListener(EventId id, Object* object, Result (Class::*method)(EventData), std::string_view registrant)
    {
        return AddListener(id, static_cast<Class*>(object), KeyOf(method), &InvokeMember<Class, Result>, registrant);
    }
    bool AddListener(EventId id, void* object, EventFunction function, std::string_view registrant)
    {
        return AddListener(id, object, KeyOf(function), &InvokeFunction, registrant);
    }

    template <class Object, class Class, class Result>
    requires std::derived_from<Object, Class>
    bool RemoveListener(EventId id, Object* object, Result (Class::*method)(EventData))
    {
        return RemoveListener(id, static_cast<Class*>(object), KeyOf(method));
    }
    bool RemoveListener(EventId id, void* object, EventFunction function)
    {
        return RemoveListener(id, object, KeyOf(function));
    }

    template <class Object, class Class, class Result, size_t N>
    requires std::derived_from<Object, Class>
    void AddListeners(Object* object, const ListenerEntry<Class, Result> (&table)[N], std::string_view registrant)
    {
        for (const ListenerEntry<Class, Result>& entry : table)
            AddListener(entry.id, object, entry.handler, registrant);
    }
    template <class Object, class Class, class Result, size_t N>
    requires std::derived_from<Object, Class>
    void RemoveListeners(Object* object, const ListenerEntry<Class, Result> (&table)[N])
    {
        for (const ListenerEntry<Class, Result>& entry : table)
            RemoveListener(entry.id, object, entry.handler);
    }

    bool Queue(EventId id, EventData data = nullptr);
    bool Send(EventId id, EventData data = nullptr);
    bool Dispatch();
    void ClearQueues();

    // Drops every listener and pending event; used at destruction and by tests
    // that need a director without the listeners of earlier cases.
    void Reset();

    // Live listeners of an id, in delivery order (for inspection and tests).
    std::vector<const Listener*> ListenersOf(EventId id) const;
    size_t PendingCount() const { return queues_[current_].size(); }

private:
    struct ListenerList {
        std::vector<Listener> items;
        int delivering = 0;
        bool hasRemoved = false;
    };

    template <class Pointer>
    static HandlerKey KeyOf(Pointer pointer)
    {
        static_assert(sizeof(Pointer) <= sizeof(HandlerKey), "handler pointer does not fit the key");
        HandlerKey key{};
        std::memcpy(key.data(), &pointer, sizeof(Pointer));
        return key;
    }
    template <class Pointer>
    static Pointer FromKey(const HandlerKey& key)
    {
        Pointer pointer;
        std::memcpy(&pointer, key.data(), sizeof(Pointer));
        return pointer;
    }
    template <class Class, class Result>
    static void InvokeMember(void* object, const HandlerKey& key, EventData data)
    {
        auto method = FromKey<Result (Class::*)(EventData)>(key);
        (static_cast<Class*>(object)->*method)(data);
    }
    static void InvokeFunction(void* object, const HandlerKey& key, EventData data);

    bool AddListener(EventId id, void* object, const HandlerKey& key, Invoker invoke, std::string_view registrant);
    bool RemoveListener(EventId id, void* object, const HandlerKey& key);
    void Deliver(ListenerList& list, EventData data);

    std::map<EventId, ListenerList> listeners_;
    std::deque<Event> queues_[2];
    int current_ = 0;
};

} // namespace Tovel
