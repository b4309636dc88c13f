#pragma once
#include "core/Director.h"
#include "core/EventId.h"
#include "entities/Entity.h"
#include "physics/Contact.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace Tovel::Testing {

// Records events by name, with the contact each one carried.
class EventLog {
public:
    explicit EventLog(std::initializer_list<EventId> ids)
    {
        for (EventId id : ids)
            taps_.push_back({id, this});
        Listen();
    }
    // (Re)attaches the taps, for logs made before a fixture resets the director.
    void Listen()
    {
        for (Tap& tap : taps_)
            Director::Get().AddListener(tap.id, &tap, &EventLog::Heard, "Tovel::Testing::EventLog");
    }
    ~EventLog()
    {
        for (Tap& tap : taps_)
            Director::Get().RemoveListener(tap.id, &tap, &EventLog::Heard);
    }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    std::vector<std::string> names;
    std::vector<EventData> data;

    // "Name:A-B" with the names of the contact's two entities.
    std::vector<std::string> Pairs() const
    {
        std::vector<std::string> result;
        for (size_t i = 0; i < names.size(); ++i) {
            const auto* contact = static_cast<const Contact*>(data[i]);
            result.push_back(contact ? names[i] + ":" + contact->entityA->_name + "-" + contact->entityB->_name
                                     : names[i]);
        }
        return result;
    }
    void Clear()
    {
        names.clear();
        data.clear();
    }

private:
    static std::string NameOf(EventId id)
    {
        for (const EventName& entry : EventNameTable)
            if (entry.id == id && !entry.name.empty())
                return std::string(entry.name);
        return std::to_string(id);
    }
    struct Tap {
        EventId id;
        EventLog* log;
    };
    static void Heard(void* object, EventData word)
    {
        auto* tap = static_cast<Tap*>(object);
        tap->log->names.push_back(NameOf(tap->id));
        tap->log->data.push_back(word);
    }
    std::deque<Tap> taps_; // stable addresses: each tap is a listener object
};

} // namespace Tovel::Testing
