#pragma once
#include "core/BaseSystem.h"
#include "entities/Vector2D.h"
#include "physics/Collider.h"
#include "physics/Contact.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Tovel {

class BoxCol;
class CircleCol;
class Entity;
class RigidBody;
class Transform;

// Files every registered collider by category, tests the pairs the game cares
// about once per update (player against objects, stationary colliders and
// triggers; objects against each other and the ground; buttons against the
// mouse), pushes bodies apart, lands and bounces them, and queues one set of
// events per touching pair.
class CollisionManager : public BaseSystem {
public:
    static constexpr float CullingDistance = 20.0f;
    static constexpr float LandingCorrection = 1.2f;
    static constexpr float SideCorrection = 2.0f;
    static constexpr float LandingPush = 0.3f;
    static constexpr float FastFallSpeeds = 5.0f;
    static constexpr float FastFallBoost = 3.0f;
    static constexpr float BounceScale = 0.3f;
    static constexpr float VerticalLaunchMin = 1.5f;
    static constexpr float VerticalLaunchMax = 1.6f;
    static constexpr float ImmovableMass = 1000.0f;
    static constexpr float DomeClearance = 0.001f; // left between a body and the dome it steps aside from

    static CollisionManager& Get();
    CollisionManager();
    ~CollisionManager() override;

    void Init(EventData data) override;
    void Update(EventData data) override;
    void Shutdown(EventData data) override;

    CircleCol* CreateCircle(float radius, ColliderCategory category, bool doNotRegister, Vector2D offset,
                            const std::string& name);
    BoxCol* CreateBox(float width, float height, ColliderCategory category, Vector2D offset, const std::string& name,
                      bool resizable, bool doNotRegister);
    // An unregistered box, for archetype templates.
    BoxCol* CreateBox(Vector2D size, ColliderCategory category, Vector2D offset, const std::string& name,
                      bool resizable);

    // Files the collider under `category` (which becomes its category); a
    // collider already registered here is left as it is.
    void Register(Collider* collider, ColliderCategory category);
    void Unregister(Collider* collider);

    static bool Collides(const Collider* a, const Collider* b);
    // The distance between the two shapes where they are now; 0 when they
    // touch or overlap, and for a shape not linked to a place.
    static float Gap(const Collider& a, const Collider& b);
    // A fresh record for the pair, kept until no queued event can refer to it.
    Contact* MakeContact(Collider* a, Collider* b);
    static void ComputeContact(Contact& contact);
    void Resolve(Contact& contact);

    void RotateOffset(EventData entity);
    void ResizeToScale(EventData entity);
    void Unload(EventData data);

    // Starts the bounce glow and burst on the mushroom that launched a body;
    // installed by the particle system.
    std::function<void(Entity*)> bounceEffects;

    Collider* PlayerCollider() const { return player_; }
    Collider* MouseCollider() const { return mouse_; }
    const std::vector<Collider*>& All() const { return all_; }
    const std::vector<Collider*>& Stationary() const { return stationary_; }
    const std::vector<Collider*>& Objects() const { return objects_; }
    const std::vector<Collider*>& Triggers() const { return triggers_; }
    const std::vector<Collider*>& Buttons() const { return buttons_; }
    bool PlayerLaunched() const { return playerLaunched_; }
    // Pairs found by the latest update.
    size_t LatestContacts() const { return contacts_.size(); }
    // Records that queued events may still refer to (this update's and the last).
    size_t LiveContacts() const { return contacts_.size() + previousContacts_.size(); }
    // Every record held, spare ones included.
    size_t HeldContacts() const { return LiveContacts() + spareContacts_.size(); }

private:
    // Listened to from Init to Shutdown; the unload listener stays longer.
    static const ListenerEntry<CollisionManager> transformListeners_[];

    // The player's turn: objects against the player and each other, then the
    // ground against the player and objects, then the triggers.
    void PlayerPasses(Collider* player);
    void ObjectPass(Collider* player);
    void GroundPass(Collider* player);
    void TriggerPass(Collider* player);
    static bool WithinReach(const Collider* collider, const Collider* player);
    void ButtonPass();
    // Makes and computes the contact of a pair that collides.
    Contact* Touch(Collider* a, Collider* b);
    void QueueEvents(std::initializer_list<EventId> ids, Contact* contact);
    void Bounce(Collider* moved, Collider* other, RigidBody* body);
    static void StepAsideFromDome(Transform& transform, RigidBody& body, const CircleCol& mover, const CircleCol& dome);
    void RecycleContacts();
    void ForgetAll();
    template <class Select>
    void EmptyContacts(Select select);

    std::vector<Collider*> stationary_;
    std::vector<Collider*> all_;
    std::vector<Collider*> objects_;
    std::vector<Collider*> triggers_;
    Collider* player_ = nullptr;
    Collider* mouse_ = nullptr;
    std::vector<Collider*> buttons_;
    // Events queued in one update are delivered by the next dispatch, so a
    // record is reused only two updates after it was made.
    std::vector<std::unique_ptr<Contact>> contacts_;
    std::vector<std::unique_ptr<Contact>> previousContacts_;
    std::vector<std::unique_ptr<Contact>> spareContacts_;
    bool playerLaunched_ = false;
};

} // namespace Tovel
