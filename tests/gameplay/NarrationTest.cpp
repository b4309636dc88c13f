/*
 * Drives narration zones through the same events the game sends: a trigger contact starts the
 * narrator's next line, and a timeline marker picks the subtitle image for it. The fixture builds
 * those events by hand, and the tests read the result from the recorded sounds, the reported
 * indices and the Subtitle entity. The line index is shared by the zones, so the order of entering
 * decides what plays. A zone must exist before the subtitle can be read, and one must have been
 * entered before markers take effect. The image table needs no scene and calls the name lookup
 * directly.
 */
#include "gameplay/LevelStage.h"

#include "core/AssetPaths.h"
#include "graphics/ImageFile.h"
#include "graphics/Sprite.h"
#include "graphics/Texture.h"
#include "menus/BehaviorGUI.h"
#include "physics/Contact.h"

namespace Tovel {
namespace {

using Testing::LevelStage;

class NarrationTest : public LevelStage {
protected:
    void SetUp() override
    {
        LevelStage::SetUp();
        RecordGameEvents();
        Director::Get().AddListener(onNarration, this, &NarrationTest::OnNarration, "test");
        hero = Place("Slime", {0.0f, 0.0f});
    }
    static void Enter(Entity* zone, Entity* visitor)
    {
        // The contact names only the two entities and leaves both colliders null, so the zone has
        // to decide from the entities alone. It lives on the stack, which is enough because the
        // tests read the effects right after Send returns.
        Contact contact{{}, 0.0f, visitor, zone, {}, nullptr, nullptr};
        Director::Get().Send(PlayerhitTrigger, &contact);
    }
    static void Marker(const char* name) { Director::Get().Send(onFMODTimelineMarkerHit, const_cast<char*>(name)); }
    // Looked up by name on each call, because the entity comes and goes with the zones. It is null
    // before the first zone, so SubtitlePath may only be used once a zone exists.
    static Entity* Subtitle() { return EntityManager::Get().Find("Subtitle"); }
    static std::string SubtitlePath() { return Subtitle()->Get<Sprite>(DrawableType)->GetTextureRef()->texture->path; }
    static std::string ImagePath(const std::string& image)
    {
        return ResolveAssetPath(("UI/Subtitles/" + image + ".png").c_str());
    }
    void OnNarration(EventData index) { reported.push_back(*static_cast<const int*>(index)); }

    Entity* hero = nullptr;
    std::vector<int> reported;
};

TEST_F(NarrationTest, ZonesPlayTheLinesInOrderWhicheverIsEntered)
{
    // The zones are made in one order, stand in another and are entered in a third, so neither
    // creation nor position can pass for the order of entering.
    Entity* far = NarrationZone(30.0f);
    Entity* near = NarrationZone(10.0f);
    Entity* middle = NarrationZone(20.0f);
    for (Entity* zone : {near, far, middle})
        Enter(zone, hero);
    Enter(near, hero); // a zone plays once
    EXPECT_EQ(played, (std::vector<std::string>{"Narrator_OnceUpon", "Narrator_AsASlime", "Narrator_MushroomRoom"}));
    // Each new line stops the one before it, so three lines give two stops and the third is still
    // playing.
    EXPECT_EQ(stopped, (std::vector<std::string>{"Narrator_OnceUpon", "Narrator_AsASlime"}));
    EXPECT_EQ(reported, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(BehaviorNarration::LineIndex(), 3);
}

TEST_F(NarrationTest, OnlyTheHeroEntersAndOnlyItsOwnZone)
{
    Entity* zone = NarrationZone(10.0f);
    Entity* other = NarrationZone(20.0f);
    Enter(zone, Place("Rock0", {}));
    // The hero touches something here, but neither side of the contact is a zone, so both zones
    // must ignore it. The null contact sent after it must be ignored too.
    Contact elsewhere{{}, 0.0f, hero, Place("Wall", {}), {}, nullptr, nullptr};
    Director::Get().Send(PlayerhitTrigger, &elsewhere);
    Director::Get().Send(PlayerhitTrigger, nullptr);
    EXPECT_TRUE(played.empty());
    EXPECT_FALSE(BehaviorOf<BehaviorNarration>(zone).triggered);
    EXPECT_FALSE(BehaviorOf<BehaviorNarration>(other).triggered);
}

TEST_F(NarrationTest, TheThirteenthZoneStaysSilentAndArmed)
{
    std::vector<Entity*> zones;
    zones.reserve(13);
    for (int i = 0; i < 13; ++i)
        zones.push_back(NarrationZone(static_cast<float>(i)));
    for (Entity* zone : zones)
        Enter(zone, hero);
    // There are twelve lines, at indices 0 to 11. The thirteenth zone finds the index at 12, plays
    // nothing, stays untriggered and leaves the index where it is.
    ASSERT_EQ(played.size(), 12u);
    EXPECT_EQ(played.back(), "Narrator_RollCredits");
    EXPECT_FALSE(BehaviorOf<BehaviorNarration>(zones.back()).triggered);
    EXPECT_EQ(BehaviorNarration::LineIndex(), 12);
}

TEST_F(NarrationTest, TheFirstZoneMakesTheSubtitleBelowTheView)
{
    auto* prototype = new BehaviorNarration("Narr_Beh");
    EXPECT_EQ(Subtitle(), nullptr) << "the archetype's prototype makes none";
    delete prototype;

    NarrationZone(10.0f);
    NarrationZone(20.0f);
    ASSERT_NE(Subtitle(), nullptr);
    EXPECT_EQ(SubtitlePath(), ImagePath("zblank"));
    EXPECT_EQ(Subtitle()->Get<Sprite>(DrawableType)->depth, 1.0f);
    auto* gui = Subtitle()->Get<BehaviorGUI>(BehaviorType);
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->_basePosition, (Vector2D{0.0f, -3.0f}));
    EXPECT_TRUE(BehaviorSystem::Get().IsActive("GUI"));

    // The GUI behaviour keeps the subtitle at its base position relative to the view: (4, 1) + (0,
    // -3) = (4, -2). It follows when the moved event is sent.
    CameraView.x = 4.0f;
    CameraView.y = 1.0f;
    Director::Get().Send(onCameraViewMoved);
    EXPECT_EQ(Where(Subtitle()), (Vector2D{4.0f, -2.0f}));
}

TEST_F(NarrationTest, MarkersChooseTheSubtitleImageAndItsScale)
{
    Entity* zone = NarrationZone(10.0f);
    Enter(zone, hero); // line 0, "Narrator_OnceUpon"
    Marker("Sub2");
    EXPECT_EQ(SubtitlePath(), ImagePath("OnceUpon_2"));
    const ImageFile image = ImageFile::Load(ImagePath("OnceUpon_2"));
    ASSERT_GT(image.Width(), 0);
    const Vector2D scale = TransformOf(Subtitle())._scale;
    // The scale is the image's pixel size over 160, so a 72-pixel height gives 72 / 160 = 0.45.
    EXPECT_FLOAT_EQ(scale._x, image.Width() / 160.0f);
    EXPECT_FLOAT_EQ(scale._y, image.Height() / 160.0f);
    EXPECT_FLOAT_EQ(scale._y, 0.45f) << "a 72-pixel line is 0.45 units high";

    // Letter markers choose a death image whatever line is playing, and "Sub9" blanks the
    // subtitle.
    Marker("SubB");
    EXPECT_EQ(SubtitlePath(), ImagePath("Death01_1"));
    Marker("Sub9");
    EXPECT_EQ(SubtitlePath(), ImagePath("zblank"));
    Marker("SubZ"); // names no image: the subtitle stays as it is
    Marker("Sub");
    Marker("Death");
    EXPECT_EQ(SubtitlePath(), ImagePath("zblank"));
}

TEST_F(NarrationTest, AMissingSubtitleImageKeepsRoomForItsFallback)
{
    // "Sub7" of the first line names OnceUpon_7, which no file holds: the
    // subtitle takes the default texture's size instead of shrinking to
    // nothing, so its fallback is seen.
    Entity* zone = NarrationZone(10.0f);
    Enter(zone, hero);
    Marker("Sub7");
    ASSERT_EQ(SubtitlePath(), ImagePath("OnceUpon_7"));
    const Texture& fallback = GraphicsSystem::Get().DefaultTexture();
    ASSERT_GT(fallback.width, 0);
    const Vector2D scale = TransformOf(Subtitle())._scale;
    EXPECT_FLOAT_EQ(scale._x, fallback.width / 160.0f);
    EXPECT_FLOAT_EQ(scale._y, fallback.height / 160.0f);
}

TEST_F(NarrationTest, MarkersReachOnlyTriggeredZones)
{
    Entity* zone = NarrationZone(10.0f);
    // "SubB" would give an image at any line, so the blank that remains shows that the untriggered
    // zone ignored the marker, not that a line was lacking.
    Marker("SubB");
    EXPECT_EQ(SubtitlePath(), ImagePath("zblank"));
    Enter(zone, hero);
    Marker("SubB");
    EXPECT_EQ(SubtitlePath(), ImagePath("Death01_1"));
}

// One row of the lookup: a marker, the line index at that moment and the expected image name,
// empty when the marker names none. The index has already moved past the playing line, so index 1
// means the first line.
struct ImageCase {
    const char* marker;
    int lineIndex;
    const char* image;
};

class SubtitleImages : public ::testing::TestWithParam<ImageCase> {};

TEST_P(SubtitleImages, FollowTheMarkerAndTheCurrentLine)
{
    const ImageCase& c = GetParam();
    EXPECT_EQ(BehaviorNarration::SubtitleImage(c.marker, c.lineIndex), c.image);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubtitleImages,
                         ::testing::Values(ImageCase{"Sub1", 1, "OnceUpon_1"}, ImageCase{"Sub2", 3, "MushroomRoom_2"},
                                           ImageCase{"Sub3", 6, "ShinyLeaves_3"},
                                           ImageCase{"Sub1", 12, "RollCredits_1"}, ImageCase{"Sub1", 0, ""},
                                           ImageCase{"Sub1", 13, ""}, ImageCase{"Sub9", 0, "zblank"},
                                           ImageCase{"SubA", 0, "Death01_0"}, ImageCase{"SubC", 4, "Death01_2"},
                                           ImageCase{"SubD", 4, "Death02_0"}, ImageCase{"SubF", 4, "Death02_2"},
                                           ImageCase{"SubG", 4, "Death03_0"}, ImageCase{"SubI", 4, "Death03_2"},
                                           ImageCase{"SubJ", 4, ""}, ImageCase{"Sub-", 4, ""},
                                           ImageCase{"Sub", 4, ""}));

TEST_F(NarrationTest, TheNarratorFallsSilentAndTheSubtitleGoesWithTheZones)
{
    Entity* zone = NarrationZone(10.0f);
    NarrationZone(20.0f);
    Enter(zone, hero);
    // Destroying the triggered zone stops its line and removes the subtitle even though the second
    // zone still stands.
    EntityManager::Get().DestroyEntity(zone->_name);
    EXPECT_EQ(stopped, (std::vector<std::string>{"Narrator_OnceUpon"}));
    EXPECT_EQ(Subtitle(), nullptr);
    NarrationZone(30.0f);
    EXPECT_NE(Subtitle(), nullptr) << "a later zone makes a new one";
}

TEST_F(NarrationTest, UnloadingAZoneAndTheSubtitleNextToIt)
{
    // "Slime" sorts between "Narration0" and "Subtitle", so the hero has to go for the two to be
    // neighbours. Unloading the zone then also removes the very next entity, which a walk over the
    // entities must survive.
    EntityManager::Get().DestroyEntity(hero->_name);
    NarrationZone(0.0f); // "Narration0" comes just before "Subtitle"
    Director::Get().Send(onSceneUnload);
    EXPECT_EQ(Subtitle(), nullptr);
    EXPECT_TRUE(EntityManager::Get().Live().empty());
}

TEST_F(NarrationTest, CloneIsAFreshRegisteredZone)
{
    auto* prototype = BehaviorSystem::Get().Create<BehaviorNarration>("Narr_Beh", true);
    // The state is set on the prototype so that a clone copying it would show; a clone must start
    // untriggered and be registered under its own name.
    prototype->triggered = true;
    std::unique_ptr<Component> copy(prototype->Clone());
    EXPECT_TRUE(copy->GetName().starts_with("BehaviorNarration"));
    EXPECT_FALSE(dynamic_cast<BehaviorNarration&>(*copy).triggered);
    EXPECT_TRUE(BehaviorSystem::Get().IsActive(copy->GetName()));
    copy.reset();
    delete prototype;
}

} // namespace
} // namespace Tovel
