#pragma once
#include "TestSupport.h"
#include "behaviors/BehaviorSystem.h"
#include "entities/EntityManager.h"
#include "graphics/CameraView.h"

#include <string>
#include <vector>

namespace Tovel::Testing {

// A director without listeners, an empty behaviour registry and no live
// entities before and after each case; the sounds asked for are recorded.
class MenuFixture : public DirectorTest {
protected:
    void SetUp() override
    {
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
