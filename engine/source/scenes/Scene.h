#pragma once
#include <vector>

namespace Tovel {

class Entity;

// One screen of the game. The scene manager sets nextScene before Unload so a
// scene can tell a reload of itself from a change to another scene.
class Scene {
public:
    explicit Scene(int index) : nextScene(index) {}
    virtual ~Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    virtual void Init() = 0;
    virtual void Update(float dt) { (void)dt; }
    virtual void Unload() = 0;

    bool IsLoaded() const { return loaded; }

    int nextScene;

protected:
    bool loaded = false;

public:
    std::vector<Entity*> _entities; // not owned
};

} // namespace Tovel
