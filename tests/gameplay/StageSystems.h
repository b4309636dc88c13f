#pragma once
#include "behaviors/BehaviorSystem.h"
#include "core/Director.h"
#include "entities/EntityManager.h"
#include "particles/ParticleSystem.h"
#include "physics/CollisionManager.h"
#include "physics/PhysicsManager.h"

namespace Tovel::Testing {

// Resets the director and has the systems of a level turn listen to it, in
// the main loop's order: the behaviours, collision, physics, particles and
// the entity manager, with their unload and removal listeners. A system made
// for the first time registers its own listeners (the graphics system would
// draw and advance skeletons each turn), so they are made before the reset.
inline void ListenAsLevelTurn(const char* registrant)
{
    BehaviorSystem::Get();
    CollisionManager::Get();
    PhysicsManager::Get();
    ParticleSystem::Get();
    EntityManager::Get();
    Director& director = Director::Get();
    director.Reset();
    director.AddListener(onEngineUpdate, &BehaviorSystem::Get(), &BehaviorSystem::Update, registrant);
    director.AddListener(onEngineUpdate, &CollisionManager::Get(), &CollisionManager::Update, registrant);
    director.AddListener(onEngineUpdate, &PhysicsManager::Get(), &PhysicsManager::Update, registrant);
    director.AddListener(onEngineUpdate, &ParticleSystem::Get(), &ParticleSystem::Update, registrant);
    director.AddListener(onEngineUpdate, &EntityManager::Get(), &EntityManager::Update, registrant);
    director.AddListener(onSceneUnload, &PhysicsManager::Get(), &PhysicsManager::Unload, registrant);
    director.AddListener(onSceneUnload, &ParticleSystem::Get(), &ParticleSystem::OnSceneUnload, registrant);
    director.AddListener(onSceneUnload, &EntityManager::Get(), &EntityManager::Unload, registrant);
    director.AddListener(onSceneUnload, &BehaviorSystem::Get(), &BehaviorSystem::ClearRegistry, registrant);
    director.AddListener(onSceneUnload, &CollisionManager::Get(), &CollisionManager::Unload, registrant);
    director.AddListener(removeRigidBody, &PhysicsManager::Get(), &PhysicsManager::RemoveRigidBody, registrant);
    director.AddListener(removeTransform, &PhysicsManager::Get(), &PhysicsManager::RemoveTransform, registrant);
    director.AddListener(onRotate, &CollisionManager::Get(), &CollisionManager::RotateOffset, registrant);
    director.AddListener(onScale, &CollisionManager::Get(), &CollisionManager::ResizeToScale, registrant);
}

} // namespace Tovel::Testing
