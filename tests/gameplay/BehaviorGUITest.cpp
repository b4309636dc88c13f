/*
 * Checks that a GUI widget keeps a fixed offset from the camera view. A test writes the global
 * CameraView and sends onCameraViewMoved; the behaviour then places its owner's Transform at view
 * plus offset and reports the move, which the fixture collects in moves. CameraView and the
 * behaviour registry outlive a single test, so both are reset around each one.
 */
#include "menus/BehaviorGUI.h"

#include "entities/Entity.h"
#include "entities/Transform.h"
#include "graphics/CameraView.h"

#include "TestSupport.h"

#include <memory>

namespace Tovel {
namespace {

class BehaviorGUITest : public Testing::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        CameraView = CameraViewRecord{};
        Director::Get().AddListener(onMove, this, &BehaviorGUITest::OnMove, "test");
    }
    void TearDown() override
    {
        CameraView = CameraViewRecord{};
        BehaviorSystem::Get().ClearRegistry(nullptr);
        DirectorTest::TearDown();
    }
    static void CameraAt(float x, float y)
    {
        CameraView.x = x;
        CameraView.y = y;
        Director::Get().Send(onCameraViewMoved);
    }
    void OnMove(EventData entity) { moves.push_back(static_cast<Entity*>(entity)); }

    std::vector<Entity*> moves;
};

TEST_F(BehaviorGUITest, KeepsItsOffsetFromTheCamera)
{
    Entity widget("Subtitle");
    widget.AddComponent(new Transform({0.0f, 0.0f}, "Transform", 0.0f));
    widget.AddComponent(new BehaviorGUI("GUI", {0.0f, -3.0f}));
    auto* transform = widget.Get<Transform>(TransformType);

    CameraAt(12.0f, 2.5f);
    EXPECT_EQ(transform->_translation, (Vector2D{12.0f, -0.5f}));
    // The move is reported while Send runs, so no Dispatch is needed before looking. The position
    // is view plus offset: 2.5 - 3 = -0.5.
    EXPECT_EQ(moves, (std::vector<Entity*>{&widget}));
    CameraAt(-4.0f, 0.0f);
    EXPECT_EQ(transform->_translation, (Vector2D{-4.0f, -3.0f}));

    // Clearing the flag by hand shows whether a repeated event with the same view writes the
    // transform again.
    transform->changed = false;
    Director::Get().Send(onCameraViewMoved); // the view did not move
    EXPECT_EQ(moves.size(), 2u);
    EXPECT_FALSE(transform->changed);
}

TEST_F(BehaviorGUITest, WithoutATransformNothingHappens)
{
    Entity bare("Bare");
    bare.AddComponent(new BehaviorGUI("GUI", {1.0f, 1.0f}));
    CameraAt(3.0f, 3.0f);
    EXPECT_TRUE(moves.empty());
    // This one has no owner at all, whereas bare has an owner without a Transform. Both must stay
    // silent.
    BehaviorGUI loose("Loose", {1.0f, 1.0f});
    CameraAt(4.0f, 3.0f);
    EXPECT_TRUE(moves.empty());
}

TEST_F(BehaviorGUITest, FollowsWithTheTransformOfItsNewOwner)
{
    Entity first("First");
    first.AddComponent(new Transform({}, "Transform", 0.0f));
    auto* gui = new BehaviorGUI("GUI", {0.0f, 1.0f});
    first.AddComponent(gui);
    CameraAt(1.0f, 0.0f);

    Entity second("Second");
    second.AddComponent(new Transform({}, "Transform", 0.0f));
    gui->SetOwner(&second);
    CameraAt(2.0f, 0.0f);
    EXPECT_EQ(second.Get<Transform>(TransformType)->_translation, (Vector2D{2.0f, 1.0f}));
    EXPECT_EQ(first.Get<Transform>(TransformType)->_translation, (Vector2D{1.0f, 1.0f}));
    // The component still belongs to first, and second is destroyed before it, so the owner
    // pointer has to go back or it would dangle.
    gui->SetOwner(&first);
}

TEST_F(BehaviorGUITest, ClonesAreRegisteredWithNumberedNamesAndNoOffset)
{
    BehaviorSystem& behaviors = BehaviorSystem::Get();
    BehaviorGUI prototype("GUI", {5.0f, 5.0f});
    std::unique_ptr<Component> first(prototype.Clone());
    std::unique_ptr<Component> second(prototype.Clone());
    ASSERT_TRUE(first->GetName().starts_with("BehaviorGUI"));
    EXPECT_NE(first->GetName(), second->GetName());
    // The prototype's offset (5, 5) is not carried over to the clone.
    EXPECT_EQ(dynamic_cast<BehaviorGUI&>(*first)._basePosition, (Vector2D{}));
    EXPECT_TRUE(behaviors.IsActive(first->GetName()));
    EXPECT_TRUE(behaviors.IsActive(second->GetName()));
}

} // namespace
} // namespace Tovel
