/*
 * Tests the parts a menu page is made of: buttons, the banners that draw them, the mapping from
 * cursor to world, and drifting icons. ButtonTest feeds hover contacts and key events by hand and
 * calls Step for a turn. A button notes mouse input as it arrives, judges it in a later update,
 * plays sounds and queues its events, which reach the raised list on Dispatch. The banner tests
 * check the scale, place and images of the banner's child entities, and the icon test replaces the
 * Stopwatch clock so that time moves as the test says.
 */
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Matrix.h"
#include "graphics/Sprite.h"
#include "graphics/Texture.h"
#include "input/KeyState.h"
#include "menus/BehaviorBanner.h"
#include "menus/BehaviorButton.h"
#include "menus/BehaviorIcon.h"
#include "menus/BehaviorMouse.h"
#include "menus/MenuFixture.h"
#include "physics/Contact.h"
#include "physics/PhysicsManager.h"

#include <cmath>

namespace Tovel::Testing {
namespace {

class ButtonTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        Director& director = Director::Get();
        director.AddListener(onMenuChange, this, &ButtonTest::OnPrimary, "test");
        director.AddListener(onButtonAudioSwitch, this, &ButtonTest::OnSecondary, "test");

        widget = EntityManager::Get().CreateEntity("Play", false);
        button = BehaviorSystem::Get().Create<BehaviorButton>("BehaviorButton");
        banner = BehaviorSystem::Get().Create<BehaviorBanner>("BehaviorBanner", false, "Transform", false,
                                                              Vector2D{1.0f, 1.0f}, Vector2D{1.0f, 1.0f},
                                                              Vector2D{0.0f, 0.0f});
        widget->AddComponent(button);
        widget->AddComponent(banner);
        widget->AddComponent(PhysicsManager::Get().CreateTransform(0.0f, 0.0f, "Transform"));
        // The event and data lists run in parallel: entry 0 sends onMenuChange with 1, entry 1
        // sends onButtonAudioSwitch with 12.
        button->_event = {onMenuChange, onButtonAudioSwitch};
        button->_data = {1, 12};
        mouse = EntityManager::Get().CreateEntity("Mouse", false);
    }

    // Plays the part of the collision pass for one turn. The button forgets the hover after the
    // update, so a cursor that rests on it needs a call before each Step, and a Step without one
    // means the cursor has left.
    void Hover() const
    {
        Contact contact;
        contact.entityA = mouse;
        contact.entityB = widget;
        Director::Get().Send(MouseonButton, &contact);
    }
    // The event is delivered before Send returns, so the local key may go out of scope afterwards.
    // Code 0 is the one that clicks; code 1 is ignored by the button.
    static void Mouse(int code, bool pressed)
    {
        KeyState key{code, pressed};
        Director::Get().Send(pressed ? onButtonPressed : onButtonReleased, &key);
    }
    std::string Look() const { return ImageOf(banner->Border()); }

    void OnPrimary(EventData data) { raised.push_back(*static_cast<const int*>(data)); }
    // The offset of 100 tells the second event from the first, so a full click reads {1, 112}: 1
    // from onMenuChange and 100 + 12 from onButtonAudioSwitch.
    void OnSecondary(EventData data) { raised.push_back(100 + *static_cast<const int*>(data)); }

    Entity* widget = nullptr;
    Entity* mouse = nullptr;
    BehaviorButton* button = nullptr;
    BehaviorBanner* banner = nullptr;
    std::vector<int> raised;
};

TEST_F(ButtonTest, HoverPlaysOneSoundAndShowsTheHoverLook)
{
    for (int frame = 0; frame < 3; ++frame) {
        Hover();
        Step();
    }
    EXPECT_EQ(played, (std::vector<std::string>{"Menu_SelectMove"}));
    EXPECT_TRUE(EndsWith(Look(), "UI/Buttons/hover_border.png")) << Look();
    EXPECT_TRUE(EndsWith(ImageOf(banner->BannerChild()), "UI/Buttons/hover_banner.png"));

    Step(); // the cursor left
    EXPECT_TRUE(EndsWith(Look(), "UI/Buttons/normal_border.png")) << Look();
}

// A turn as the engine makes it: the hover measured by the last collision
// pass arrives (or not), the mouse events of the turn come in, then the
// buttons update. A click is judged in the update after it came in.
TEST_F(ButtonTest, ClickRaisesBothEventsOnRelease)
{
    Hover();
    Step();
    Hover();
    Mouse(0, true);
    Step();
    EXPECT_EQ(played, (std::vector<std::string>{"Menu_SelectMove"}));
    Hover();
    Step(); // the press is judged
    EXPECT_EQ(played, (std::vector<std::string>{"Menu_SelectMove", "Menu_SelectOptions"}));
    EXPECT_TRUE(EndsWith(Look(), "UI/Buttons/clicked_border.png")) << Look();
    EXPECT_EQ(Director::Get().PendingCount(), 0u);

    Hover();
    Mouse(0, false);
    Step();
    EXPECT_EQ(Director::Get().PendingCount(), 0u);
    Hover();
    Step(); // the release is judged
    EXPECT_EQ(Director::Get().PendingCount(), 2u);
    EXPECT_TRUE(EndsWith(Look(), "UI/Buttons/hover_border.png")) << Look();
    Director::Get().Dispatch();
    EXPECT_EQ(raised, (std::vector<int>{1, 112}));
}

TEST_F(ButtonTest, InstantButtonRaisesWhenThePressIsJudged)
{
    button->_is_instant = true;
    Hover();
    Mouse(0, true);
    Step();
    Hover();
    Step();
    // An instant button queues both events with the press, and the release further down must add
    // none, or a click would count twice.
    EXPECT_EQ(Director::Get().PendingCount(), 2u);
    Director::Get().Dispatch();
    EXPECT_EQ(raised, (std::vector<int>{1, 112}));

    Hover();
    Mouse(0, false);
    Step();
    Hover();
    Step();
    EXPECT_EQ(Director::Get().PendingCount(), 0u);
}

TEST_F(ButtonTest, APressAndItsReleaseInOneTurnStillClick)
{
    for (bool instant : {false, true}) {
        SCOPED_TRACE(instant ? "instant" : "on release");
        button->_is_instant = instant;
        raised.clear();
        Hover();
        Step();
        Hover();
        // Both events come in before one update, so a button that remembered only the latest key
        // state would see no press at all.
        Mouse(0, true);
        Mouse(0, false);
        Step();
        Hover();
        Step();
        Director::Get().Dispatch();
        EXPECT_EQ(raised, (std::vector<int>{1, 112}));
    }
}

TEST_F(ButtonTest, AClickGoesToTheButtonUnderTheCursorAtThePress)
{
    // The cursor rested on this button, then jumped to another one and
    // clicked there within one turn: the hover still known here is stale.
    Hover();
    Step();
    Hover();
    Mouse(0, true);
    Mouse(0, false);
    // Brings the click in while the old hover still holds, but does not judge it. The next Step
    // does, and by then there is no hover.
    Step();
    Step(); // the collision pass after the jump found the cursor elsewhere
    Director::Get().Dispatch();
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(played, (std::vector<std::string>{"Menu_SelectMove"}));
}

TEST_F(ButtonTest, RightButtonDoesNothing)
{
    Hover();
    Mouse(1, true);
    Step();
    Hover();
    Mouse(1, false);
    Step();
    Hover();
    Step();
    EXPECT_EQ(played, (std::vector<std::string>{"Menu_SelectMove"}));
    EXPECT_EQ(Director::Get().PendingCount(), 0u);
}

TEST_F(ButtonTest, PressElsewhereThenReleaseOverTheButtonCounts)
{
    // The press is held while the cursor is away. When the hover arrives, the button counts as
    // pressed in that same update, hence the two sounds, and the later release over it queues the
    // events.
    Mouse(0, true);
    Step();
    Step();
    EXPECT_TRUE(played.empty());
    Hover();
    Step();
    EXPECT_EQ(played, (std::vector<std::string>{"Menu_SelectMove", "Menu_SelectOptions"}));
    Hover();
    Mouse(0, false);
    Step();
    Hover();
    Step();
    EXPECT_EQ(Director::Get().PendingCount(), 2u);
}

TEST_F(ButtonTest, ReleaseOffTheButtonRaisesNothing)
{
    Hover();
    Mouse(0, true);
    Step();
    Hover();
    Step();
    Step(); // moved away
    // The press was judged over the button, but a click also needs the cursor there at the
    // release, so sliding off first cancels it.
    Mouse(0, false);
    Step();
    Step();
    EXPECT_EQ(Director::Get().PendingCount(), 0u);
}

TEST_F(ButtonTest, InactiveButtonIgnoresTheCursor)
{
    BehaviorSystem::Get()["BehaviorButton"].active = false;
    Hover();
    EXPECT_FALSE(button->_hovered);
}

TEST_F(ButtonTest, EventDataOutlivesTheButton)
{
    Hover();
    Mouse(0, true);
    Step();
    Hover();
    Mouse(0, false);
    Step();
    Hover();
    Step();
    // The first event of a real page change destroys the button before the
    // second is delivered.
    EntityManager::Get().DestroyEntity("Play");
    // The queue has to own copies of 1 and 12: the _data list they came from went with the button,
    // and pointers into it would dangle here.
    Director::Get().Dispatch();
    EXPECT_EQ(raised, (std::vector<int>{1, 112}));
}

TEST_F(ButtonTest, FocusShowsTheHoverLookAndAKeyPressClicks)
{
    button->SetFocused(true, false);
    Step();
    EXPECT_EQ(played, (std::vector<std::string>{"Menu_SelectMove"}));
    EXPECT_TRUE(EndsWith(Look(), "UI/Buttons/hover_border.png")) << Look();
    Step(); // no cursor needed: the focus keeps the look
    EXPECT_TRUE(EndsWith(Look(), "UI/Buttons/hover_border.png")) << Look();

    // A key press needs neither a release nor a Step: the sound plays and both events are queued
    // within the call.
    button->PressByKey();
    EXPECT_EQ(played, (std::vector<std::string>{"Menu_SelectMove", "Menu_SelectOptions"}));
    Director::Get().Dispatch();
    EXPECT_EQ(raised, (std::vector<int>{1, 112}));

    // A page's first focus is quiet.
    played.clear();
    // Focus is dropped for a turn first, so that what follows is a new focus, which would play the
    // move sound without the quiet flag.
    button->SetFocused(false, false);
    Step();
    button->SetFocused(true, true);
    Step();
    EXPECT_TRUE(played.empty());
}

class BannerTest : public MenuFixture {};

TEST_F(BannerTest, ChildScalesFollowTheImageSizes)
{
    ScratchFolder folder;
    const std::string image = folder.File("frame.png");
    ASSERT_TRUE(WriteSolidImage(image, ImageLayout::Rgba32, {255, 255, 255, 255}, 100, 40));
    BehaviorBanner banner("banner", "Transform", false, {1.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
    banner.Border()->Get<Sprite>(DrawableType)->SetImage(image);
    banner.BannerChild()->Get<Sprite>(DrawableType)->SetImage(image);

    // The banner is inset by two pixels of its image, turned into scale: 2 - 2 / 100 = 1.98 and 1
    // - 2 / 40 = 0.95. The text is inset once more from the banner, giving 1.96 and 0.9.
    banner.Resize({2.0f, 1.0f});
    const Vector2D bannerScale = banner.BannerChild()->Get<Transform>(TransformType)->_scale;
    EXPECT_FLOAT_EQ(bannerScale._x, 1.98f);
    EXPECT_FLOAT_EQ(bannerScale._y, 0.95f);
    const Vector2D textScale = banner.Text()->Get<Transform>(TransformType)->_scale;
    EXPECT_FLOAT_EQ(textScale._x, (100.0f * 1.98f - 2.0f) / 100.0f);
    EXPECT_FLOAT_EQ(textScale._y, (40.0f * 0.95f - 2.0f) / 40.0f);
    EXPECT_EQ(banner.Border()->Get<Transform>(TransformType)->_scale, (Vector2D{2.0f, 1.0f}));
}

TEST_F(BannerTest, AMissingImageTakesTheSizeOfTheOther)
{
    // Without a banner image the banner and its text still fit the border,
    // instead of keeping the scale of 1 that covered the menu.
    ScratchFolder folder;
    const std::string image = folder.File("frame.png");
    ASSERT_TRUE(WriteSolidImage(image, ImageLayout::Rgba32, {255, 255, 255, 255}, 100, 40));
    for (bool bannerMissing : {true, false}) {
        SCOPED_TRACE(bannerMissing ? "banner image missing" : "border image missing");
        BehaviorBanner banner("banner", "Transform", false, {1.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
        banner.Border()->Get<Sprite>(DrawableType)->SetImage(bannerMissing ? image : folder.File("gone.png"));
        banner.BannerChild()->Get<Sprite>(DrawableType)->SetImage(bannerMissing ? folder.File("gone.png") : image);
        // The missing side borrows 100 by 40 from the image that loaded, so either round gives the
        // same result: 0.5 - 2 / 100 = 0.48 and 0.2 - 2 / 40 = 0.15.
        banner.Resize({0.5f, 0.2f});
        const Vector2D bannerScale = banner.BannerChild()->Get<Transform>(TransformType)->_scale;
        EXPECT_FLOAT_EQ(bannerScale._x, 0.48f);
        EXPECT_FLOAT_EQ(bannerScale._y, 0.15f);
        const Vector2D textScale = banner.Text()->Get<Transform>(TransformType)->_scale;
        EXPECT_LT(textScale._x, 0.5f);
        EXPECT_LT(textScale._y, 0.2f);
    }
}

TEST_F(BannerTest, FollowsItsWidgetAndPlacesTheSparkleAtTheCorner)
{
    Entity* widget = EntityManager::Get().CreateEntity("Box", false);
    auto* banner = new BehaviorBanner("banner", "Transform", false, {1.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
    widget->AddComponent(banner);
    auto* transform = PhysicsManager::Get().CreateTransform(0.0f, 0.0f, "Transform");
    widget->AddComponent(transform);
    transform->SetScale({0.8f, 0.2f});
    transform->SetTranslation({0.5f, 0.25f});
    for (Entity* child : {banner->Border(), banner->BannerChild(), banner->Text()})
        EXPECT_EQ(child->Get<Transform>(TransformType)->_translation, (Vector2D{0.5f, 0.25f}));
    const Vector2D sparkle = banner->Sparkle()->Get<Transform>(TransformType)->_translation;
    // From the centre, half the widget's size reaches its top-right corner, and 0.6 * 0.04 = 0.024
    // pulls the sparkle back inside: 0.5 + 0.4 - 0.024 = 0.876, and 0.326 for y.
    EXPECT_FLOAT_EQ(sparkle._x, 0.5f + 0.4f - 0.6f * 0.04f);
    EXPECT_FLOAT_EQ(sparkle._y, 0.25f + 0.1f - 0.6f * 0.04f);
}

TEST_F(BannerTest, TextStateShowsTheTextFrameAndABlankSparkle)
{
    BehaviorBanner banner("banner", "Transform", false, {1.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
    banner.SetState("text", "UI/Text/are_you_sure.png");
    EXPECT_TRUE(EndsWith(ImageOf(banner.Border()), "UI/Buttons/text_border.png"));
    EXPECT_TRUE(EndsWith(ImageOf(banner.BannerChild()), "UI/Buttons/text_banner.png"));
    EXPECT_TRUE(EndsWith(ImageOf(banner.Sparkle()), "UI/Text/blank.png"));
    EXPECT_TRUE(EndsWith(ImageOf(banner.Text()), "UI/Text/are_you_sure.png"));
}

TEST_F(BannerTest, ChildrenGoWithTheBanner)
{
    Entity* widget = EntityManager::Get().CreateEntity("Box", false);
    widget->AddComponent(new BehaviorBanner("banner", "Transform", false, {1, 1}, {1, 1}, {0, 0}));
    // The widget and the banner's four children: border, banner, text and sparkle.
    EXPECT_EQ(EntityManager::Get().Live().size(), 5u);
    EntityManager::Get().DestroyEntity("Box");
    EXPECT_TRUE(EntityManager::Get().Live().empty());
}

TEST(MouseTest, CursorPixelsMapOntoTheCameraView)
{
    // CameraView is global, so the test starts from a default record and puts one back at the end
    // for the tests that follow.
    CameraView = CameraViewRecord{};
    CameraView.x = 3.0f;
    CameraView.y = -1.0f;
    const int viewport[4] = {0, 0, 800, 600};
    const Vector2D centre = BehaviorMouse::WorldPosition(400.0, 300.0, viewport);
    EXPECT_NEAR(centre._x, 3.0f, 1e-4f);
    EXPECT_NEAR(centre._y, -1.0f, 1e-4f);

    // Back through the view-projection, the window's top-right corner is NDC (1, 1).
    const Vector2D corner = BehaviorMouse::WorldPosition(800.0, 0.0, viewport);
    // The result is homogeneous, hence the division by w below. Window pixels count down from the
    // top, so pixel row 0 has to come out as +1 in y.
    const auto ndc = Transform4(ViewProjection(CameraView, 800, 600), corner._x, corner._y, 0.0f, 1.0f);
    EXPECT_NEAR(ndc[0] / ndc[3], 1.0f, 1e-4f);
    EXPECT_NEAR(ndc[1] / ndc[3], 1.0f, 1e-4f);
    EXPECT_GT(corner._x, 3.0f);
    EXPECT_GT(corner._y, -1.0f);
    CameraView = CameraViewRecord{};
}

// Lives outside the fixture because the clock lambda captures nothing and so cannot reach a
// member.
int64_t iconNowNs = 0;

class IconTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        iconNowNs = 0;
        Stopwatch::SetClock([] { return iconNowNs; });
    }
    void TearDown() override
    {
        Stopwatch::SetClock(nullptr);
        MenuFixture::TearDown();
    }
};

TEST_F(IconTest, DriftsForItsLifetimeThenStops)
{
    Entity* icon = EntityManager::Get().CreateEntity("credits_text.png", false);
    icon->AddComponent(PhysicsManager::Get().CreateTransform(0.0f, 1.0f, "defaultTransformName"));
    auto* behavior = BehaviorSystem::Get().Create<BehaviorIcon>("Icon", false, Vector2D{0.0f, 0.3f}, 2000.0f);
    icon->AddComponent(behavior);
    const Transform& transform = *icon->Get<Transform>(TransformType);
    constexpr int64_t frameNs = 16'666'667;
    int frames = 0;
    // Steps run at frames 0 to 119, the last at about 1.983 s. 120 * 16'666'667 is 2'000'000'040,
    // slightly over the limit, so the loop ends after 120 steps, none of them past the lifetime.
    for (; iconNowNs <= 2'000'000'000; iconNowNs += frameNs, ++frames)
        Step();
    EXPECT_EQ(frames, 120); // two seconds at 60 turns a second
    // One step moves the icon by its drift times 0.1667, so 120 of them add about 6.0 to the
    // starting 1.0.
    EXPECT_NEAR(transform._translation._y, 1.0f + frames * 0.3f * 0.1667f, 1e-3f);
    EXPECT_TRUE(behavior->stopwatch.IsRunning());

    const float stoppedAt = transform._translation._y;
    iconNowNs = 2'001'000'000; // just past the lifetime
    for (int frame = 0; frame < 3; ++frame, iconNowNs += frameNs)
        Step();
    // Exact equality is meant: the first step past the lifetime must stop the icon before moving
    // it.
    EXPECT_EQ(transform._translation._y, stoppedAt);
    EXPECT_EQ(behavior->_drift, (Vector2D{0.0f, 0.0f}));
    EXPECT_FALSE(behavior->stopwatch.IsRunning());
}

} // namespace
} // namespace Tovel::Testing
