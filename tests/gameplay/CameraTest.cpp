// The followee on the hero and the camera that glides after it.
#include "behaviors/BehaviorCamera.h"
#include "gameplay/GameplayFixture.h"
#include "input/InputSystem.h"

#include <GLFW/glfw3.h>

#include <memory>

namespace Tovel {
namespace {

using Testing::EventLog;

// Puts a followee on the hero and a camera on an entity of its own. The two find each other
// through Director events, or a test links them directly by setting camera->followee, which skips
// the jump that adoption makes.
class CameraTest : public Testing::GameplayScene {
protected:
    Entity* HeroAt(Vector2D at)
    {
        Entity* hero = Spawn("Slime", at);
        followee = BehaviorSystem::Get().Create<BehaviorCameraFollowee>("Player Camera Controller");
        hero->AddComponent(followee);
        return hero;
    }
    BehaviorCamera* MakeCamera()
    {
        Entity* entity = Spawn("Camera", {});
        camera = new BehaviorCamera("zCamera Behavior", 8.0f);
        // Entered in the registry by hand under the component's own name, so that the system's
        // update reaches this camera.
        BehaviorSystem::Get()["zCamera Behavior"] = {true, camera};
        entity->AddComponent(camera);
        return camera;
    }
    static void MoveTo(Entity* entity, Vector2D at) { entity->Get<Transform>(TransformType)->SetTranslation(at); }
    // Runs the behaviours only. Queued events stay queued until Dispatch or a whole Turn, which
    // lets a test look between the two.
    static void Step() { BehaviorSystem::Get().Update(nullptr); }

    BehaviorCamera* camera = nullptr;
};

TEST_F(CameraTest, TargetLeadsTheHeroAndSnapsToItsHeightFirst)
{
    HeroAt({10.0f, 2.0f});
    Step(); // finds the transform
    Step();
    // The target runs 3 units ahead of the hero: 10 + 3 = 13. Its height is taken over whole on
    // the first update; a band of 0.75 around a height of 0 would have given 1.25 instead.
    EXPECT_FLOAT_EQ(followee->target._x, 13.0f);
    EXPECT_FLOAT_EQ(followee->target._y, 2.0f);
    EXPECT_FALSE(followee->firstUpdate);
}

TEST_F(CameraTest, DeadZoneKeepsTheTargetHeightUntilTheHeroLeavesIt)
{
    struct Case {
        float heroY;
        float targetY;
    };
    // From a target height of 2, the band is 1.25 to 2.75.
    const Case cases[] = {{2.5f, 2.0f}, {2.75f, 2.0f}, {3.0f, 2.25f}, {1.5f, 2.0f}, {1.0f, 1.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heroY);
        // A new hero and followee for each case, so the target height starts from 2 again and not
        // from the previous case's result.
        Unload();
        Entity* hero = HeroAt({0.0f, 2.0f});
        Step();
        Step();
        MoveTo(hero, {0.0f, c.heroY});
        Step();
        // Outside the band the target moves just far enough to put the hero back on its edge: 3 -
        // 0.75 = 2.25 and 1 + 0.75 = 1.75. On the edge itself, at 2.75, it does not move.
        EXPECT_FLOAT_EQ(followee->target._y, c.targetY);
        // The hero's own height is remembered even while the target's is held.
        EXPECT_FLOAT_EQ(followee->lastPosition._y, c.heroY);
    }
}

TEST_F(CameraTest, HandshakeAdoptsTheFolloweeAndJumpsToItsTarget)
{
    HeroAt({10.0f, 2.0f});
    MakeCamera();
    Turn(); // followee finds its transform; camera asks
    Turn(); // followee answers, target (13, 2)
    EXPECT_EQ(camera->followee, nullptr);
    Director::Get().Dispatch(); // camera adopts
    EXPECT_EQ(camera->followee, followee);
    // Adoption places the camera on the target at once. A glide of 15 % from the origin would only
    // have reached 1.95.
    EXPECT_FLOAT_EQ(camera->position._x, 13.0f);
    EXPECT_FLOAT_EQ(camera->position._y, 2.0f);
}

TEST_F(CameraTest, CameraCoversAShareOfTheDistanceEachTurn)
{
    MakeCamera();
    HeroAt({7.0f, 0.0f});
    Step();
    Step();
    ASSERT_FLOAT_EQ(followee->target._x, 10.0f);
    // Linked directly, so the camera starts its glide from the origin instead of jumping to the
    // target at 10.
    camera->followee = followee;
    Step();
    // Each update covers 15 % of what is left: 10 * 0.15 = 1.5, then 1.5 + 8.5 * 0.15 = 2.775.
    EXPECT_FLOAT_EQ(camera->position._x, 1.5f);
    Step();
    EXPECT_FLOAT_EQ(camera->position._x, 2.775f);
    EXPECT_FLOAT_EQ(CameraView.x, 2.775f);
}

TEST_F(CameraTest, ViewIsWrittenEveryTurnAndTheWidgetsAreTold)
{
    EventLog log{onCameraViewMoved, requestCameraFollowee};
    MakeCamera();
    camera->position = {1.0f, -2.0f};
    camera->zoomOffset = 0.5f;
    for (int turn = 1; turn <= 3; ++turn) {
        // Wiped before each update, so the values below can only come from this turn's write and
        // not from an earlier one.
        CameraView = CameraViewRecord{};
        Step();
        EXPECT_FLOAT_EQ(CameraView.x, 1.0f);
        EXPECT_FLOAT_EQ(CameraView.y, -2.0f);
        EXPECT_FLOAT_EQ(CameraView.z, 100.0f);
        // The extent is zoom plus zoomOffset, 8 + 0.5. The offset stays separate, and zoom itself
        // is still 8 at the end.
        EXPECT_FLOAT_EQ(CameraView.extentX, 8.5f);
        EXPECT_FLOAT_EQ(CameraView.extentY, 8.5f);
        EXPECT_FLOAT_EQ(CameraView.depthRange, 30.0f);
        Director::Get().Dispatch();
    }
    // Without a followee it asks for one every turn and stays where it is.
    EXPECT_EQ(log.names, (std::vector<std::string>{"75", "requestCameraFollowee", "75", "requestCameraFollowee", "75",
                                                   "requestCameraFollowee"}));
    EXPECT_FLOAT_EQ(camera->zoom, 8.0f);
}

TEST_F(CameraTest, ZoomGlidesToTheFolloweesRequestOrTheDefault)
{
    MakeCamera();
    HeroAt({0.0f, 0.0f});
    camera->followee = followee;
    followee->zoomRequest = 12.0f;
    Step();
    // Zoom glides by the same 15 %: 8 + (12 - 8) * 0.15 = 8.6.
    EXPECT_FLOAT_EQ(camera->zoom, 8.6f);
    // Zero means no request, so the zoom heads back to the default of 8: 8.6 - 0.09 = 8.51.
    followee->zoomRequest = 0.0f;
    Step();
    EXPECT_FLOAT_EQ(camera->zoom, 8.6f - 0.6f * 0.15f);
}

TEST_F(CameraTest, AnyoneAskingGetsTheCamera)
{
    EventLog log{announceCamera};
    MakeCamera();
    Director::Get().Queue(requestCamera);
    Director::Get().Dispatch();
    // The first Dispatch delivers the request; the second delivers an announcement queued in
    // answer to it.
    Director::Get().Dispatch();
    ASSERT_EQ(log.data.size(), 1u);
    EXPECT_EQ(log.data[0], camera);
}

// The debug keys through the real input system: Control with I, J, K, L, O, P.
class CameraKeysTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        input = std::make_unique<InputSystem>();
        input->Init(nullptr);
    }
    void TearDown() override
    {
        // The input system goes before the scene beneath it is taken down, the reverse of SetUp.
        input.reset();
        CameraTest::TearDown();
    }
    static void Key(int key, bool down)
    {
        InputSystem::KeyCallback(nullptr, key, 0, down ? GLFW_PRESS : GLFW_RELEASE, 0);
        // The key reaches the camera as a queued event, so keyFlags is current only after this
        // Dispatch.
        Director::Get().Dispatch();
    }
    std::unique_ptr<InputSystem> input;
};

TEST_F(CameraKeysTest, HeldKeysPanAndZoomUntilReleased)
{
    struct Case {
        int key;
        uint8_t flag;
        Vector2D pan;
        float zoomOffset;
    };
    const float step = 8.0f * 0.00501f; // 0.04008 at zoom 8
    const Case cases[] = {
        {GLFW_KEY_I, BehaviorCamera::PanUp, {0.0f, step}, 0.0f},
        {GLFW_KEY_J, BehaviorCamera::PanLeft, {-step, 0.0f}, 0.0f},
        {GLFW_KEY_K, BehaviorCamera::PanDown, {0.0f, -step}, 0.0f},
        {GLFW_KEY_L, BehaviorCamera::PanRight, {step, 0.0f}, 0.0f},
        {GLFW_KEY_O, BehaviorCamera::ZoomOut, {}, 0.0835f},
        {GLFW_KEY_P, BehaviorCamera::ZoomIn, {}, -0.0835f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Pan and zoomOffset add up while a key is held, so each case needs a new camera that
        // starts at zero.
        Unload();
        MakeCamera();
        Key(GLFW_KEY_LEFT_CONTROL, true);
        Key(c.key, true);
        EXPECT_EQ(camera->keyFlags, c.flag);
        Step();
        EXPECT_FLOAT_EQ(camera->pan._x, c.pan._x);
        EXPECT_FLOAT_EQ(camera->pan._y, c.pan._y);
        EXPECT_FLOAT_EQ(camera->zoomOffset, c.zoomOffset);
        Key(c.key, false);
        Key(GLFW_KEY_LEFT_CONTROL, false);
        EXPECT_EQ(camera->keyFlags, 0);
        // One more update after the release: pan and offset keep the value they reached, neither
        // growing nor springing back.
        Step();
        EXPECT_FLOAT_EQ(camera->pan._x, c.pan._x);
        EXPECT_FLOAT_EQ(camera->zoomOffset, c.zoomOffset);
    }
}

TEST_F(CameraKeysTest, OtherKeysLeaveTheFlags)
{
    MakeCamera();
    KeyState other{GLFW_KEY_M, true};
    Director::Get().Send(requestCameraChange, &other);
    // The event may also arrive without data, and the handler has to cope with null.
    Director::Get().Send(requestCameraChange, nullptr);
    EXPECT_EQ(camera->keyFlags, 0);
}

TEST_F(CameraTest, DestroyedFolloweeIsDroppedAndTheViewStays)
{
    Entity* hero = HeroAt({10.0f, 2.0f});
    MakeCamera();
    Turns(3);
    Director::Get().Dispatch();
    ASSERT_EQ(camera->followee, followee);
    Turns(5);

    hero->destroyMark = true;
    Turn(); // the camera's last step towards it, then the hero goes
    // Taken after the turn that removes the hero, so three further turns must leave exactly this
    // position.
    const Vector2D view = camera->position;
    Turns(3);
    EXPECT_EQ(camera->followee, nullptr);
    EXPECT_EQ(camera->position, view);
    EXPECT_FLOAT_EQ(CameraView.x, view._x);
}

TEST_F(CameraTest, AnnouncementOfAFolloweeThatHasGoneIsIgnored)
{
    Entity* hero = HeroAt({10.0f, 2.0f});
    MakeCamera();
    // Away from the origin and from the target (13, 2), so any jump or reset would show.
    camera->position = {1.0f, 1.0f};
    Director::Get().Send(requestCameraFollowee); // the answer is queued
    // The queued announcement now refers to a followee that no longer exists; the camera must find
    // that out without adopting it.
    EntityManager::Get().DestroyEntity(hero->_name);
    Director::Get().Dispatch();
    EXPECT_EQ(camera->followee, nullptr);
    EXPECT_EQ(camera->position, (Vector2D{1.0f, 1.0f}));
}

TEST_F(CameraTest, ClonesAreUnregisteredAndNamedAfterTheirOwner)
{
    MakeCamera();
    Entity* hero = HeroAt({0.0f, 0.0f});
    camera->defaultZoom = 3.0f;
    std::unique_ptr<Component> cameraCopy(camera->Clone());
    std::unique_ptr<Component> followeeCopy(followee->Clone());
    auto* copy = dynamic_cast<BehaviorCamera*>(cameraCopy.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->_name, "Camera");
    // The copy has zoom 8 although the original's defaultZoom was just changed to 3.
    EXPECT_EQ(copy->zoom, 8.0f);
    EXPECT_EQ(followeeCopy->_name, hero->_name);
    EXPECT_FALSE(BehaviorSystem::Get().Entries().contains("Camera"));
    EXPECT_FALSE(BehaviorSystem::Get().Entries().contains("Slime"));
}

} // namespace
} // namespace Tovel
