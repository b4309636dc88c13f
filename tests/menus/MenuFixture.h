#pragma once
#include "TestSupport.h"
#include "behaviors/BehaviorSystem.h"
#include "core/Engine.h"
#include "entities/EntityManager.h"
#include "graphics/CameraView.h"
#include "graphics/Sprite.h"
#include "graphics/Texture.h"

#include <string>
#include <vector>

namespace Tovel::Testing {

// The path of the image an entity's sprite shows; empty without one.
inline std::string ImageOf(const Entity* entity)
{
    const Sprite* sprite = entity ? entity->Get<Sprite>(DrawableType) : nullptr;
    if (!sprite || !sprite->GetTextureRef() || !sprite->GetTextureRef()->texture)
        return {};
    return sprite->GetTextureRef()->texture->path;
}

inline bool EndsWith(const std::string& text, const std::string& end)
{
    return text.ends_with(end);
}

// A director without listeners, an empty behaviour registry and no live
// entities before and after each case; the sounds asked for are recorded.
class MenuFixture : public DirectorTest {
protected:
    void SetUp() override
    {
        // Built in the engine's order, the systems are also destroyed in its
        // reverse at exit: the entity manager's last entities still find the
        // systems their components talk to.
        for (Engine::SystemAccessor access : Engine::GameSystems())
            access();
        DirectorTest::SetUp();
        Clear();
        Director::Get().AddListener(onStudioSysPlay, this, &MenuFixture::OnPlay, "test");
        Director::Get().AddListener(onStudioSysStop, this, &MenuFixture::OnStop, "test");
    }
    void TearDown() override
    {
        Clear();
        DirectorTest::TearDown();
    }
    static void Clear()
    {
        EntityManager& entities = EntityManager::Get();
        entities.Unload(nullptr);
        BehaviorSystem::Get().ClearRegistry(nullptr);
        CameraView = CameraViewRecord{};
    }
    // One behaviour step, as the engine's turn makes it.
    static void Step() { BehaviorSystem::Get().Update(PackFrameTime(1.0f / 60.0f)); }

    void OnPlay(EventData name) { played.emplace_back(static_cast<const char*>(name)); }
    void OnStop(EventData name) { stopped.emplace_back(static_cast<const char*>(name)); }

    std::vector<std::string> played;
    std::vector<std::string> stopped;
};

} // namespace Tovel::Testing
