#pragma once
#include "core/BaseSystem.h"
#include "entities/Component.h"

#include <map>
#include <string>
#include <vector>

namespace Tovel {

// One event a behaviour wants: the director calls handler(object, data).
struct Subscription {
    EventId id;
    void* object;
    EventFunction handler;
};

// Registry of the behaviours: steps them in name order once per turn, turns
// them deaf and still while paused, forgets them on scene unload.
class BehaviorSystem : public BaseSystem {
public:
    struct Behavior : public Component {
        explicit Behavior(std::string name);
        // Withdraws the subscriptions and leaves a disabled registry entry that
        // the next Update erases, so a behaviour may be deleted at any time.
        ~Behavior() override;

        virtual void Update(EventData data) = 0;
        virtual void Reserved() {}
        virtual void SetActive(bool running) { (void)running; }

        void AddListeners();
        void RemoveListeners();

        const std::vector<Subscription>& Subscriptions() const { return subscriptions; }

    protected:
        // Appends a subscription that calls `Method` on this behaviour.
        template <auto Method, class Self>
        void Subscribe(EventId id, Self* self)
        {
            subscriptions.push_back({id, static_cast<void*>(self), &Call<Method, Self>});
        }

        std::vector<Subscription> subscriptions;

    private:
        template <auto Method, class Self>
        static void Call(void* object, EventData data)
        {
            (static_cast<Self*>(object)->*Method)(data);
        }
    };

    struct BehaviorEntry {
        bool active = false;
        Behavior* behavior = nullptr;
    };

    using Registry = std::map<std::string, BehaviorEntry>;

    static BehaviorSystem& Get();
    BehaviorSystem();

    void Init(EventData data) override;
    void Update(EventData data) override;
    void Shutdown(EventData data) override;
    bool TogglePause(EventData data) override;
    void ClearRegistry(EventData data);

    // Constructs a behaviour of type T (already listening). A silent one is a
    // prototype for an archetype: deaf and never registered.
    template <class T, class... Args>
    T* Create(const std::string& name, bool silent = false, Args&&... args)
    {
        T* behavior = new T(name, std::forward<Args>(args)...);
        if (silent)
            behavior->RemoveListeners();
        else
            registry_[name] = BehaviorEntry{true, behavior};
        return behavior;
    }

    BehaviorEntry& operator[](const std::string& name) { return registry_[name]; }
    bool IsActive(const std::string& name) const;

    const Registry& Entries() const { return registry_; }
    const std::vector<std::string>& PendingRemovals() const { return pendingRemovals_; }

private:
    friend struct Behavior;
    void Forget(const std::string& name);

    Registry registry_;
    std::vector<std::string> pendingRemovals_;
    bool walking_ = false;
};

} // namespace Tovel
