// One collision update of a level: 5,000 stationary tile colliders, 20 movable
// objects resting on them near the player, and the player standing on the floor.
#include "core/Director.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "physics/BoxCol.h"
#include "physics/CollisionManager.h"
#include "physics/RigidBody.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tovel;

constexpr float Tile = 16 * 0.005f * 1.0001f;
constexpr int Columns = 2500;
constexpr int Rows = 2;

struct Level {
    CollisionManager collisions;
    std::vector<std::unique_ptr<Entity>> entities;
    std::vector<std::pair<Transform*, Vector2D>> movers;

    Entity* Make(const std::string& name, Vector2D at, float width, float height, ColliderCategory category, bool body)
    {
        auto entity = std::make_unique<Entity>(name);
        auto* transform = new Transform(at, "defaultTransformName", 0.0f);
        entity->AddComponent(transform);
        if (body) {
            entity->AddComponent(new RigidBody(1.0f, "body"));
            movers.emplace_back(transform, at);
        }
        entity->AddComponent(collisions.CreateBox(width, height, category, {}, "Default Box Collider", false, false));
        entities.push_back(std::move(entity));
        return entities.back().get();
    }

    Level()
    {
        // Two rows of floor tiles centred on the origin, tops at y = 0.
        constexpr int centre = Columns / 2;
        for (int row = 0; row < Rows; ++row)
            for (int column = 0; column < Columns; ++column)
                Make("AABB Tile Collider " + std::to_string(row * Columns + column),
                     {static_cast<float>(column - centre) * Tile, -(row + 0.5f) * Tile}, Tile, Tile,
                     ColliderCategory::Stationary, false);
        // Each slightly sunk into the floor, as after a landing.
        for (int i = 0; i < 20; ++i)
            Make("Rock " + std::to_string(i), {(i - 10) * 0.7f + 0.35f, 0.149f}, 0.3f, 0.3f, ColliderCategory::Object,
                 true);
        Make("Slime", {0.0f, 0.098f}, 0.2f, 0.2f, ColliderCategory::Player, true);
    }

    // Puts every body back where it started, so each update sees the same contacts.
    void Reset()
    {
        for (auto& [transform, at] : movers)
            transform->_translation = at;
        Director::Get().ClearQueues();
    }
};

void BM_CollisionUpdate(benchmark::State& state)
{
    Director::Get().Reset();
    Level level;
    size_t contacts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        level.Reset();
        state.ResumeTiming();
        level.collisions.Update(nullptr);
        contacts = level.collisions.LatestContacts();
    }
    state.counters["colliders"] = static_cast<double>(level.collisions.All().size());
    state.counters["contacts"] = static_cast<double>(contacts);
    Director::Get().Reset();
}
BENCHMARK(BM_CollisionUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
