/*
 * Builds menu widgets from their files and checks the resulting entities, along with the places
 * they register: the factory's table of volume buttons, the drawables, the behaviours and the
 * collision manager. The readers here take just a path, yet a volume button still lands in the
 * table that Factory() exposes, so the fixture empties that table around each test. Tests that
 * depend on the current volume use a second fixture, which also starts the studio system and shuts
 * it down before the scene goes.
 */
#include "levels/LevelFixture.h"

#include "audio/StudioSystem.h"
#include "core/EventId.h"
#include "factory/WidgetReaders.h"
#include "graphics/Sprite.h"
#include "menus/BehaviorBanner.h"
#include "menus/BehaviorButton.h"
#include "menus/BehaviorIcon.h"
#include "menus/BehaviorMouse.h"

#include <gmock/gmock.h>

namespace Tovel::Testing {
namespace {

using ::testing::HasSubstr;

class WidgetReaderTest : public LevelScene {
protected:
    // The scene comes up first, then the table is emptied, so a test can rely on null slots.
    void SetUp() override
    {
        LevelScene::SetUp();
        Factory().ClearVolumeButtons();
    }
    void TearDown() override
    {
        // The slots are plain pointers to button behaviours, so they are cleared before the scene
        // is torn down and do not outlive what they point to.
        Factory().ClearVolumeButtons();
        LevelScene::TearDown();
    }
    static Transform& Place(const Entity* entity) { return *entity->Get<Transform>(TransformType); }
};

// The studio system with the game's banks, for the volume groups.
class VolumeButtonTest : public WidgetReaderTest {
protected:
    void SetUp() override
    {
        WidgetReaderTest::SetUp();
        // Swallows whatever Init prints; the captured text is dropped on purpose.
        testing::internal::CaptureStdout();
        StudioSystem::Get().Init(nullptr);
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the studio system stops while the scene still exists.
        StudioSystem::Get().Shutdown(nullptr);
        WidgetReaderTest::TearDown();
    }
};

TEST_F(VolumeButtonTest, ButtonOfTheCurrentVolumeStartsNormalAndFillsItsSlot)
{
    // The volume has to be set before the read, because the reader picks the button's starting
    // state from it.
    StudioSystem::Get().VolumeSetVCAMed(0); // music
    Entity* button = ReadButton("UI/Music_Med_Button.json");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->_name, "Music_Med_Button");
    auto* clicks = button->Get<BehaviorButton>(BehaviorType);
    ASSERT_NE(clicks, nullptr);
    EXPECT_EQ(clicks->_state, "normal");
    // The table must hold the very behaviour that sits on the entity, so this compares pointers,
    // at row 0, slot 2.
    EXPECT_EQ(Factory().Buttons()[0][2], clicks);
    EXPECT_EQ(clicks->_event._primary, onButtonAudioSwitch);
    EXPECT_EQ(clicks->_event._secondary, onMenuChange);
    EXPECT_EQ(clicks->_data._primary, 2);
    EXPECT_EQ(clicks->_data._secondary, 1);
    EXPECT_TRUE(clicks->_is_instant);
    EXPECT_FALSE(clicks->_pressedReset);
    EXPECT_EQ(clicks->_clicked_sfx, "Menu_SelectMove");
    auto* banner = button->Get<BehaviorBanner>(BehaviorType, "BehaviorBanner");
    ASSERT_NE(banner, nullptr);
    // The position is kept twice, as the banner's base and in the transform, and the two have to
    // agree at the start.
    EXPECT_EQ(banner->_basePosition, (Vector2D{1.0f, 2.0f}));
    EXPECT_EQ(Place(button)._translation, (Vector2D{1.0f, 2.0f}));
    EXPECT_EQ(Place(button)._scale, (Vector2D{3.0f, 0.5f}));
}

TEST_F(VolumeButtonTest, ButtonOfAnotherVolumeStartsDisabled)
{
    // Same file as in the test above; the volume alone differs, and that is enough to turn
    // "normal" into "disabled".
    StudioSystem::Get().VolumeSetVCAHi(0);
    Entity* button = ReadButton("UI/Music_Med_Button.json");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Get<BehaviorButton>(BehaviorType)->_state, "disabled");
}

TEST_F(WidgetReaderTest, PlainButtonHasNoVolumeGroupAndAMisspeltEventReachesNobody)
{
    Entity* button = ReadButton("UI/Play_Button.json");
    ASSERT_NE(button, nullptr);
    auto* clicks = button->Get<BehaviorButton>(BehaviorType);
    EXPECT_EQ(clicks->_state, "normal");
    // An unknown event name becomes EventIdCount, which is distinct from the -1 found in the
    // secondary event.
    EXPECT_EQ(clicks->_event._primary, EventIdCount);
    EXPECT_EQ(clicks->_event._secondary, -1);
    EXPECT_EQ(clicks->_data._primary, 11);
    EXPECT_EQ(clicks->_data._secondary, -1) << "1.5 is not an int";
    EXPECT_FALSE(clicks->_is_instant) << "only the literal true";
    EXPECT_EQ(clicks->_clicked_sfx, "Menu_SelectOptions");
    EXPECT_EQ(Place(button)._scale, (Vector2D{1.0f, 1.0f}));
    // A plain button must leave the whole table null. This relies on SetUp having emptied it, or a
    // volume button from an earlier test could show up.
    for (const auto& row : Factory().Buttons())
        for (const BehaviorButton* slot : row)
            EXPECT_EQ(slot, nullptr);
}

TEST_F(WidgetReaderTest, TextBoxShowsItsText)
{
    Entity* box = ReadTextBox("UI/Title_TextBox.json");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->_name, "Title");
    auto* banner = box->Get<BehaviorBanner>(BehaviorType);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->_basePosition, (Vector2D{-1.0f, 3.0f}));
    EXPECT_EQ(Place(box)._translation, (Vector2D{-1.0f, 3.0f}));
    EXPECT_EQ(Place(box)._scale, (Vector2D{2.0f, 1.0f}));
    ASSERT_NE(banner->Text(), nullptr);
    // The image is not on the box itself: the banner owns up to a separate text entity through
    // Text(), and the sprite is looked up there.
    const auto* text = banner->Text()->Get<Sprite>(DrawableType);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextureRef()->texture->path, "Assets/Art/UI/Text/title.png");
}

TEST_F(WidgetReaderTest, IconIsAnEntityOfItsOwnThatDriftsWhenItHasAVelocity)
{
    Entity* leaf = ReadIcon("UI/Leaf_Icon.json");
    ASSERT_NE(leaf, nullptr);
    // The icon's entity is named after its image file, and the manager finds it under that name.
    EXPECT_EQ(leaf->_name, "leaf_gold_collectable.png");
    EXPECT_EQ(EntityManager::Get().Find(leaf->_name), leaf);
    EXPECT_EQ(Place(leaf).GetName(), "defaultTransformName");
    EXPECT_EQ(Place(leaf)._translation, (Vector2D{1.0f, 1.0f}));
    EXPECT_EQ(Place(leaf)._scale, (Vector2D{0.5f, 1.0f}));
    auto* sprite = leaf->Get<Sprite>(DrawableType);
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->depth, 3.0f);
    EXPECT_EQ(sprite->GetTextureRef()->texture->path, "Assets/Art/VFX/leaf_gold_collectable.png");
    EXPECT_TRUE(GraphicsSystem::Get().Drawables().contains(sprite));
    auto* drift = leaf->Get<BehaviorIcon>(BehaviorType, "Icon");
    ASSERT_NE(drift, nullptr);
    EXPECT_EQ(drift->_drift, (Vector2D{0.5f, 0.0f})) << "outside the level the velocity is as written";
    EXPECT_FLOAT_EQ(drift->_lifetime, 1000.0f);
    EXPECT_TRUE(BehaviorSystem::Get().IsActive("Icon"));

    // Without a velocity the icon gets no behaviour at all, instead of one with zero drift.
    Entity* still = ReadIcon("UI/Still_Icon.json");
    ASSERT_NE(still, nullptr);
    EXPECT_FALSE(still->HasComponent(BehaviorType));
}

TEST_F(WidgetReaderTest, ImagesOutsideTheAssetFoldersAreRefused)
{
    // Counted first to show that the refused image leaves no entity behind, besides the null
    // result.
    const int before = EntityManager::Get().Count();
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadIcon("UI/Escaping_Icon.json"), nullptr);
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_THAT(trace, HasSubstr("outside the asset folders; ignored"));
    EXPECT_EQ(EntityManager::Get().Count(), before);
}

TEST_F(WidgetReaderTest, SlidersYieldNothing)
{
    const int before = EntityManager::Get().Count();
    // The reader lookup does map slider files to this function, but it returns null and creates no
    // entity, so callers have to accept null from a reader that was found.
    EXPECT_EQ(ReadSlider("UI/Volume_Slider.json"), nullptr);
    EXPECT_EQ(EntityManager::Get().Count(), before);
}

TEST_F(WidgetReaderTest, MouseCursorEntity)
{
    // No file is involved: name, transform, behaviour and collider are all set up by the factory
    // call.
    Entity* mouse = Factory().CreateMouse();
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->_name, "Mouse");
    EXPECT_EQ(EntityManager::Get().Find("Mouse"), mouse);
    EXPECT_NE(mouse->Get<BehaviorMouse>(BehaviorType, "MouseBehavior"), nullptr);
    EXPECT_TRUE(BehaviorSystem::Get().IsActive("MouseBehavior"));
    EXPECT_EQ(Place(mouse).GetName(), "MouseTransform");
    EXPECT_EQ(Place(mouse)._translation, (Vector2D{0.0f, 0.0f}));
    auto* circle = mouse->Get<CircleCol>(ColliderType, "Default Circle Collider");
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->_radius, 0.01f);
    // The collision manager has to refer to this same circle, whose radius of 0.01 makes the
    // cursor nearly a point.
    EXPECT_EQ(CollisionManager::Get().MouseCollider(), circle);
}

} // namespace
} // namespace Tovel::Testing
