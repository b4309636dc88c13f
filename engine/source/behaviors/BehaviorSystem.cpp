/*
 * Steps the registered behaviours and keeps the registry valid while they come and go. A
 * behaviour's subscription list is handed to the director by AddListeners; its destructor
 * withdraws it and disables the registry entry. Disabled names wait in pendingRemovals_ until the
 * end of an Update, which erases those still inactive.
 */
#include "behaviors/BehaviorSystem.h"

namespace Tovel {

BehaviorSystem::Behavior::Behavior(std::string name) : Component(std::move(name), BehaviorType)
{
}

BehaviorSystem::Behavior::~Behavior()
{
    // Must come before the list is cleared, since listeners are withdrawn by the id, object and
    // handler stored in it.
    RemoveListeners();
    subscriptions.clear();
    BehaviorSystem::Get().Forget(_name);
}

void BehaviorSystem::Behavior::AddListeners()
{
    Director& director = Director::Get();
    for (const Subscription& subscription : subscriptions)
        director.AddListener(subscription.id, subscription.object, subscription.handler,
                             "Tovel::BehaviorSystem::Behavior::AddListeners");
}

void BehaviorSystem::Behavior::RemoveListeners()
{
    Director& director = Director::Get();
    for (const Subscription& subscription : subscriptions)
        director.RemoveListener(subscription.id, subscription.object, subscription.handler);
}

BehaviorSystem& BehaviorSystem::Get()
{
    static BehaviorSystem system;
    return system;
}

BehaviorSystem::BehaviorSystem() : BaseSystem("Behavior System")
{
    RegisterLifecycle(this, "Tovel::BehaviorSystem::BehaviorSystem");
}

void BehaviorSystem::Forget(const std::string& name)
{
    // Disabled rather than erased, because a behaviour may be deleted from inside Update's loop
    // over this map. A name without an entry gets a disabled one.
    registry_[name] = BehaviorEntry{false, nullptr};
    pendingRemovals_.push_back(name);
}

void BehaviorSystem::Init(EventData data)
{
    Director& director = Director::Get();
    director.Queue(onBehaviorInitialize, data);
    director.AddListener(onSceneUnload, this, &BehaviorSystem::ClearRegistry, "Tovel::BehaviorSystem::Init");
}

void BehaviorSystem::Update(EventData data)
{
    // Entries are never erased during the walk (deletion and unload only
    // disable them), so map iterators stay valid whatever a behaviour does.
    walking_ = true;
    for (auto& [name, entry] : registry_)
        if (entry.active && entry.behavior)
            entry.behavior->Update(data);
    walking_ = false;

    for (const std::string& name : pendingRemovals_) {
        auto found = registry_.find(name);
        // A name forgotten and then created again before this point is active and stays. A name
        // queued twice is no longer found the second time.
        if (found != registry_.end() && !found->second.active)
            registry_.erase(found);
    }
    pendingRemovals_.clear();
}

void BehaviorSystem::Shutdown(EventData)
{
    registry_.clear();
    RemoveStartListeners(this);
}

void BehaviorSystem::ClearRegistry(EventData)
{
    pendingRemovals_.clear();
    if (!walking_) {
        registry_.clear();
        return;
    }
    // A behaviour's step led to a scene unload: disable everything now and
    // let the end of the walk erase what was not registered again meanwhile.
    for (auto& [name, entry] : registry_) {
        entry = BehaviorEntry{false, nullptr};
        pendingRemovals_.push_back(name);
    }
}

bool BehaviorSystem::TogglePause(EventData)
{
    // With paused_ false this call pauses: resuming is false, so behaviours become inactive and
    // lose their listeners. The next call reverses both.
    const bool resuming = paused_;
    for (auto& [name, entry] : registry_) {
        // Entries left by Forget or ClearRegistry hold null, and a resume must not mark them
        // active.
        if (!entry.behavior)
            continue;
        entry.behavior->SetActive(resuming);
        entry.active = resuming;
        if (resuming)
            entry.behavior->AddListeners();
        else
            entry.behavior->RemoveListeners();
    }
    paused_ = !paused_;
    return paused_;
}

bool BehaviorSystem::IsActive(const std::string& name) const
{
    auto found = registry_.find(name);
    return found != registry_.end() && found->second.active;
}

} // namespace Tovel
