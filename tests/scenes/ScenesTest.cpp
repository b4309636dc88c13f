/*
 * Runs the intro, menu, level and credits scenes against the real entity, particle, graphics and
 * behavior systems and checks what they load, ask for and give back. The tests play the scene
 * manager's part: they call Init, set nextScene and call Unload, and nextScene decides whether a
 * scene treats that as a reload of itself or as leaving. SceneTest records the scene, pause and
 * page requests as they are sent. The sounds a scene starts are queued, so a test has to dispatch
 * before it reads `played`. As the systems are singletons, drawables and effects are mostly
 * compared with a count taken earlier.
 */
#include "behaviors/Progress.h"
#include "entities/MetaManager.h"
#include "factory/EntityFactory.h"
#include "graphics/GraphicsSystem.h"
#include "input/KeyState.h"
#include "levels/Map.h"
#include "menus/MenuFixture.h"
#include "menus/MenuSystem.h"
#include "particles/ParticleComponent.h"
#include "particles/ParticleSystem.h"
#include "scenes/DE2Scene.h"
#include "scenes/IntroScene.h"
#include "scenes/MenuScene.h"
#include "scenes/ZizireScene.h"
#include "behaviors/BehaviorLevelStats.h"
#include "graphics/GlyphText.h"
#include "particles/CreditsUpdaters.h"
#include "physics/PhysicsManager.h"

#include <algorithm>
#include <cstring>

namespace Tovel::Testing {
namespace {

// Scenes with the systems they talk to listening: the entity manager and the
// particle system take the scene unload, and what the scene asks of the
// scene manager, the menu and the pause handlers is recorded.
class SceneTest : public MenuFixture {
protected:
    // The effect count is taken last, as a baseline: the particle system outlives a test, so a
    // scene's own effects are measured as a difference from it.
    void SetUp() override
    {
        MenuFixture::SetUp();
        Director& director = Director::Get();
        director.AddListener(onSceneUnload, &EntityManager::Get(), &EntityManager::Unload, "test");
        director.AddListener(onSceneUnload, &ParticleSystem::Get(), &ParticleSystem::OnSceneUnload, "test");
        director.AddListener(onSceneUnload, this, &SceneTest::OnSceneUnload, "test");
        director.AddListener(onSceneChange, this, &SceneTest::OnSceneChange, "test");
        director.AddListener(onInputSetPause, this, &SceneTest::OnSetPause, "test");
        director.AddListener(onMenuChange, this, &SceneTest::OnMenuChange, "test");
        effectsBefore = ActiveEffects();
    }
    void TearDown() override
    {
        // Called directly, not through the Director, to end the effects a test left running before
        // the fixture's systems are taken down.
        ParticleSystem::Get().OnSceneUnload(nullptr);
        MenuFixture::TearDown();
    }

    static size_t ActiveEffects()
    {
        const auto& components = ParticleSystem::Get().Components();
        // The list may hold null entries, so the pointer is tested before the component is asked.
        return std::count_if(components.begin(), components.end(),
                             [](const auto& component) { return component && component->IsActive(); });
    }
    static bool Drawn(const IDrawable* drawable)
    {
        const auto& drawn = GraphicsSystem::Get().Drawables();
        // By address: the set's own find goes by depth and may meet a neighbour.
        // NOLINTNEXTLINE(performance-inefficient-algorithm)
        return std::find(drawn.begin(), drawn.end(), drawable) != drawn.end();
    }
    static Entity* Live(const std::string& name) { return EntityManager::Get().Find(name); }

    void OnSceneUnload(EventData) { ++unloads; }
    // The payload is the sender's own variable, often a local one, so the value is copied at once
    // and the pointer is not kept. The two handlers below do the same.
    void OnSceneChange(EventData data) { sceneRequests.push_back(*static_cast<const int*>(data)); }
    void OnSetPause(EventData data) { pauses.push_back(*static_cast<const bool*>(data)); }
    void OnMenuChange(EventData data) { pages.push_back(*static_cast<const int*>(data)); }

    int unloads = 0;
    size_t effectsBefore = 0;
    std::vector<int> sceneRequests;
    std::vector<bool> pauses;
    std::vector<int> pages;
};

class IntroSceneTest : public SceneTest {
protected:
    // One entity shows all three logos in turn; only its image and scale change. It must exist, so
    // these two helpers are for use after Init and before the intro is left.
    std::string Logo() const { return ImageOf(Live("QuarnLogo")); }
    Vector2D LogoScale() const { return Live("QuarnLogo")->Get<Transform>(TransformType)->_scale; }
    static void PressKey()
    {
        // A local key state is enough, because Send runs the listeners before it returns.
        KeyState key{32, true};
        Director::Get().Send(onButtonPressed, &key);
    }

    IntroScene intro;
};

TEST_F(IntroSceneTest, ThreeLogosThenTheMenu)
{
    intro.Init();
    Director::Get().Dispatch();
    EXPECT_TRUE(EndsWith(Logo(), "Logos/Quarn_WHITE_1024px.png")) << Logo();
    EXPECT_FLOAT_EQ(LogoScale()._x, 2.07f);
    EXPECT_FLOAT_EQ(LogoScale()._y, 0.5f);
    EXPECT_EQ(played, (std::vector<std::string>{"Menu_QNLogo"}));

    // The first logo is still up at 2.7 seconds and gone at 2.9, which brackets its length without
    // testing the exact limit.
    intro.Update(2.7f);
    EXPECT_EQ(intro.Stage(), 0);
    intro.Update(0.2f);
    Director::Get().Dispatch();
    EXPECT_EQ(intro.Stage(), 1);
    EXPECT_TRUE(EndsWith(Logo(), "Logos/Logopresentation.png")) << Logo();
    EXPECT_EQ(LogoScale(), (Vector2D{2.0f, 2.0f}));
    EXPECT_EQ(stopped, (std::vector<std::string>{"Menu_QNLogo"}));
    EXPECT_EQ(played.back(), "Menu_TeamLogo");

    // From the change seen at 2.9 seconds, another 2.8 is enough to pass the second logo, and the
    // same again below passes the third.
    intro.Update(2.8f);
    Director::Get().Dispatch();
    EXPECT_EQ(intro.Stage(), 2);
    EXPECT_TRUE(EndsWith(Logo(), "Logos/FMOD Logo White - Black Background.png")) << Logo();
    EXPECT_EQ(LogoScale(), (Vector2D{1.8958334f, 0.5f}));
    EXPECT_EQ(stopped.back(), "Menu_TeamLogo");
    EXPECT_EQ(played.back(), "Menu_AudioLogo") << "no logo goes without a sound";
    EXPECT_TRUE(sceneRequests.empty());

    intro.Update(2.8f);
    // The request is seen without a dispatch, so it is sent directly and not queued like the
    // sounds. Scene 5 is the menu.
    EXPECT_EQ(sceneRequests, (std::vector<int>{5}));
    EXPECT_EQ(pauses, (std::vector<bool>{false}));
    // The last logo's sound is left to ring into the menu; a key press cuts it (below).
    EXPECT_EQ(stopped, (std::vector<std::string>{"Menu_QNLogo", "Menu_TeamLogo"}));
}

TEST_F(IntroSceneTest, ALongFrameStillShowsEachLogo)
{
    intro.Init();
    // Six seconds is longer than two logos together, yet one update moves on by a single stage.
    // The time is not lost: the next update moves on again although it adds none.
    intro.Update(6.0f);
    EXPECT_EQ(intro.Stage(), 1);
    intro.Update(0.0f);
    EXPECT_EQ(intro.Stage(), 2);
    EXPECT_TRUE(sceneRequests.empty());
}

TEST_F(IntroSceneTest, AnyKeySkipsAndStopsTheStagesSound)
{
    struct Case {
        float elapsed;
        std::vector<std::string> stops;
    };
    // The times fall in stages 0, 1 and 2. For example, 3.0 seconds is six updates of 0.5, which
    // passes the first logo's end but not the second's.
    const Case cases[] = {
        {0.5f, {"Menu_QNLogo"}},
        {3.0f, {"Menu_TeamLogo"}},
        {6.0f, {"Menu_AudioLogo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        IntroScene scene;
        scene.Init();
        for (float t = 0.0f; t < c.elapsed; t += 0.5f)
            scene.Update(0.5f);
        // Drops the sounds queued by the stages passed on the way, so `stopped` holds only what
        // the key press itself causes. That stop must arrive without a dispatch.
        Director::Get().ClearQueues();
        stopped.clear();
        sceneRequests.clear();
        pauses.clear();
        PressKey();
        EXPECT_EQ(stopped, c.stops);
        EXPECT_EQ(sceneRequests, (std::vector<int>{5}));
        EXPECT_EQ(pauses, (std::vector<bool>{false}));
        // Leaving makes the scene stop listening before it is destroyed at the end of the pass.
        // Otherwise the next case's key press would still be sent to it.
        scene.nextScene = 5;
        scene.Unload();
    }
}

TEST_F(IntroSceneTest, UnloadTakesTheLogoAndStopsListening)
{
    intro.Init();
    // 13 is the intro's own index, so this Unload is a reload. The single unload event counted
    // below therefore comes from the second one, which leaves for the menu.
    intro.nextScene = 13;
    intro.Unload(); // a reload of the intro keeps it
    EXPECT_NE(Live("QuarnLogo"), nullptr);

    intro.nextScene = 5;
    intro.Unload();
    EXPECT_EQ(Live("QuarnLogo"), nullptr);
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(intro.IsLoaded());
    PressKey();
    EXPECT_TRUE(sceneRequests.empty());
}

class MenuSceneTest : public SceneTest {
protected:
    MenuScene menu;
};

TEST_F(MenuSceneTest, LoadShowsTheSlimeTheTitleAndTheMainPage)
{
    menu.Init();
    Director::Get().Dispatch();
    ASSERT_NE(Live("SlimeLogo"), nullptr);
    const Transform& slime = *Live("SlimeLogo")->Get<Transform>(TransformType);
    EXPECT_EQ(slime._translation, (Vector2D{0.0f, -0.1f}));
    EXPECT_EQ(slime._scale, (Vector2D{0.35f, 0.35f}));
    // The component is cast across to the drawable interface because the drawn set is searched by
    // that address.
    EXPECT_TRUE(Drawn(dynamic_cast<IDrawable*>(Live("SlimeLogo")->GetComponent(DrawableType))));
    ASSERT_NE(menu.Title(), nullptr);
    EXPECT_TRUE(Drawn(menu.Title()));
    EXPECT_TRUE(EndsWith(ImageOf(menu.Title()->GetOwner()), "Logos/title_logo.png"));
    EXPECT_EQ(pages, (std::vector<int>{MainPage}));
    EXPECT_EQ(pauses, (std::vector<bool>{false}));
    EXPECT_EQ(played, (std::vector<std::string>{"MainMenu"}));
    EXPECT_EQ(ActiveEffects(), effectsBefore + 2); // leaves and sparkles
}

TEST_F(MenuSceneTest, ReloadKeepsTheSlimeAndDrawsTheTitleAgain)
{
    menu.Init();
    const Entity* slime = Live("SlimeLogo");
    // 5 is the menu's own index, so this is a reload: the title stops being drawn, but no unload
    // event goes out and the slime entity survives, which the pointer comparison below confirms.
    menu.nextScene = 5;
    menu.Unload();
    EXPECT_FALSE(Drawn(menu.Title()));
    EXPECT_EQ(unloads, 0);
    menu.Init();
    EXPECT_EQ(Live("SlimeLogo"), slime);
    EXPECT_TRUE(Drawn(menu.Title()));
    EXPECT_EQ(pages, (std::vector<int>{MainPage})); // the page stays
    // Nothing was dispatched until now, so the sounds of both Inits and of the Unload between them
    // arrive together.
    Director::Get().Dispatch();
    EXPECT_EQ(stopped, (std::vector<std::string>{"MainMenu"}));
    EXPECT_EQ(played, (std::vector<std::string>{"MainMenu", "MainMenu"}));
}

TEST_F(MenuSceneTest, LeavingReleasesTheSlimeAndTheTitle)
{
    const size_t drawnBefore = GraphicsSystem::Get().Drawables().size();
    menu.Init();
    // 11 is the level, so the menu is really left: it closes its page, sends the unload event that
    // empties the entity manager, and lets go of the title.
    menu.nextScene = 11;
    menu.Unload();
    EXPECT_EQ(pages, (std::vector<int>{MainPage, NoPage}));
    EXPECT_EQ(unloads, 1);
    EXPECT_TRUE(EntityManager::Get().Live().empty());
    EXPECT_EQ(GraphicsSystem::Get().Drawables().size(), drawnBefore);
    EXPECT_EQ(menu.Title(), nullptr);
    EXPECT_FALSE(menu.IsLoaded());
}

class LevelSceneTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The respawn values are globals that outlive the scene on purpose, so a test must not
        // start with those of an earlier one.
        RespawnPoint = {};
        RespawnNarration = 0;
    }
    void TearDown() override
    {
        ResetProgress();
        // The camera view is a global too. A fresh record keeps a position set here from leaking
        // into tests of other scenes.
        CameraView = CameraViewRecord{};
        SceneTest::TearDown();
    }
    DE2Scene level;
};

TEST_F(LevelSceneTest, LoadBuildsTheCameraAndBothMaps)
{
    // Cleared first, so that finding it set after Init shows the scene did it.
    EntityFactory::Get().SetLevelRunning(false);
    level.Init();
    ASSERT_NE(Live("Camera"), nullptr);
    EXPECT_TRUE(BehaviorSystem::Get().IsActive("zCamera Behavior"));
    EXPECT_TRUE(BehaviorSystem::Get().IsActive("zzCollectable Counter"));
    EXPECT_EQ(level._entities, (std::vector<Entity*>{Live("Camera")}));
    ASSERT_NE(level.Foreground(), nullptr);
    ASSERT_NE(level.Background(), nullptr);
    EXPECT_TRUE(EndsWith(level.Foreground()->Path(), "engine_puzzles_M3-PAX.json"));
    EXPECT_TRUE(EndsWith(level.Background()->Path(), "engine_puzzles_M3_dirt-PAX.json"));
    // The background map has the greater depth of the two, and the test holds that order fixed.
    EXPECT_GT(level.Background()->depth, level.Foreground()->depth);
    EXPECT_TRUE(EntityFactory::Get().LevelRunning());

    Recorder loads;
    // The listener is added after Init and still hears the load, because that event waits in the
    // queue until the dispatch.
    Director::Get().AddListener(onSceneLoad, &loads, &Recorder::OnA, "test");
    Director::Get().Dispatch();
    ASSERT_EQ(loads.data.size(), 1u);
    EXPECT_STREQ(static_cast<const char*>(loads.data[0]), "SceneDE2");
    EXPECT_EQ(std::count(played.begin(), played.end(), "Level01"), 1);
}

TEST_F(LevelSceneTest, ReloadKeepsTheProgressAndLeavingResetsIt)
{
    level.Init();
    RespawnPoint = {5.0f, 1.0f};
    RespawnNarration = 2;
    CameraView.x = 4.0f;
    // 11 is the level's own index, so this is a reload. It still sends the unload event and drops
    // the camera entity and both maps, but the respawn point and narration are kept and the scene
    // stays loaded.
    level.nextScene = 11;
    level.Unload();
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(Live("Camera"), nullptr);
    EXPECT_EQ(level.Foreground(), nullptr);
    EXPECT_EQ(RespawnPoint, (Vector2D{5.0f, 1.0f}));
    EXPECT_EQ(RespawnNarration, 2);
    EXPECT_EQ(CameraView.x, 0.0f);
    EXPECT_EQ(CameraView.z, 0.0f);
    EXPECT_TRUE(level.IsLoaded());

    level.Init();
    EXPECT_NE(level.Foreground(), nullptr);
    // Leaving for the menu takes the other path: the respawn values return to zero, the
    // checkpoints are emptied and the scene is no longer loaded.
    level.nextScene = 5;
    level.Unload();
    EXPECT_EQ(RespawnPoint, (Vector2D{0.0f, 0.0f}));
    EXPECT_EQ(RespawnNarration, 0);
    EXPECT_TRUE(Progress.checkpoints.empty());
    EXPECT_FALSE(level.IsLoaded());
    Director::Get().Dispatch();
    // Stops of other sounds are filtered out, so the check holds only the order of these two. The
    // same three stops appear once for each of the two visits.
    std::erase_if(stopped, [](const std::string& sound) { return sound != "Level01" && sound != "Credits"; });
    EXPECT_EQ(stopped, (std::vector<std::string>{"Level01", "Credits", "Level01", "Level01", "Credits", "Level01"}));
}

TEST_F(LevelSceneTest, TheSceneTypeIsRegisteredOnce)
{
    MetaManager& meta = MetaManager::Get();
    // The registry is a singleton, so it is set up for this test and shut down at its end. Two
    // full visits are made because a second Init is what could add a second "Scene" record.
    meta.Init(nullptr);
    for (int visit = 0; visit < 2; ++visit) {
        level.Init();
        level.nextScene = 5;
        level.Unload();
    }
    const auto& types = meta.Types();
    EXPECT_EQ(std::count_if(types.begin(), types.end(), [](const TypeRecord& type) { return type.name == "Scene"; }),
              1);
    ASSERT_NE(meta.FindType("Scene"), nullptr);
    EXPECT_EQ(meta.FindType("Scene")->members.at(0).name, "_entities");
    meta.Shutdown(nullptr);
}

class CreditsSceneTest : public SceneTest {
protected:
    ZizireScene credits;
};

TEST_F(CreditsSceneTest, EntersUnpausedAndRollsTheCredits)
{
    Recorder seen; // A: onInputPause, B: onCredits
    Director::Get().AddListener(onInputPause, &seen, &Recorder::OnA, "test");
    Director::Get().AddListener(onCredits, &seen, &Recorder::OnB, "test");
    ParticleSystem& particles = ParticleSystem::Get();
    // The qualified name calls the base class version. The pause has to be in place before Init,
    // because the scene is expected to answer it with one onInputPause.
    particles.BaseSystem::TogglePause(nullptr); // the game was paused
    // A leftover position, so that the zero expected after Init has to come from the scene.
    CameraView.x = 7.0f;
    credits.Init();
    // Pairs with the toggle before Init, as the pause state belongs to a singleton that later
    // tests use.
    particles.BaseSystem::TogglePause(nullptr);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"A"}));
    EXPECT_EQ(CameraView.x, 0.0f);
    EXPECT_EQ(CameraView.z, 10.0f);
    EXPECT_EQ(CameraView.extentY, 2.0f);
    // The pause event was seen before this dispatch and the credits event is seen only after it,
    // so the first is sent directly and the second is queued.
    Director::Get().Dispatch();
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(played, (std::vector<std::string>{"Credits"}));
}

TEST_F(CreditsSceneTest, ShowsTheLastFinishedRunsFiguresUntilUnloaded)
{
    // The last run's figures are kept outside any object, so one finished in an earlier test would
    // otherwise show up here.
    BehaviorLevelStats::ForgetLastRun();
    credits.Init();
    EXPECT_EQ(credits.Figures()[0], nullptr) << "no run finished: no figures";
    credits.nextScene = 5;
    credits.Unload();

    {
        // A level run that reaches the credits line.
        Entity* hero = EntityManager::Get().CreateEntity("Slime", false);
        // One unit past the line where the credits begin, so the single update below is enough to
        // finish the run.
        hero->AddComponent(PhysicsManager::Get().CreateTransform({ParticleSystem::CreditsUpdater::StartX + 1.0f, 0.0f},
                                                                 "Transform", 0.0f));
        // The stats must exist before the collected event is sent, or the leaf would not be
        // counted. They are gone again before the credits load, so the figures have to come from
        // the record of the last run.
        BehaviorLevelStats stats("zzzLevel Stats");
        Director::Get().Send(onCollected);
        // 75 seconds in one step, shown later as "Time 1:15".
        stats.Update(PackFrameTime(75.0f));
        ASSERT_TRUE(stats.Finished());
        EntityManager::Get().DestroyEntity("Slime");
    }
    // Counted after the hero is destroyed and before Init, so the difference of three below is the
    // figures alone.
    const size_t drawn = GraphicsSystem::Get().Drawables().size();
    credits.Init();
    ASSERT_NE(credits.Figures()[2], nullptr);
    EXPECT_EQ(credits.Figures()[0]->Text(), "Leaves 1");
    EXPECT_EQ(credits.Figures()[2]->Text(), "Time 1:15");
    EXPECT_EQ(GraphicsSystem::Get().Drawables().size(), drawn + 3);
    // In the view's left margin (the window's shape decides where that is; without a window the view is square).
    const auto [width, height] = GraphicsSystem::Get().FramebufferSize();
    // The view spans -1 to 1 in height, so its left edge is minus the aspect ratio: a 1600 by 800
    // window gives -2, and the figures must then start between -2 and -1.8.
    const float viewLeft = height > 0 ? -static_cast<float>(width) / static_cast<float>(height) : -1.0f;
    EXPECT_GT(credits.Figures()[0]->Anchor()._x, viewLeft);
    EXPECT_LT(credits.Figures()[0]->Anchor()._x, viewLeft + 0.2f);
    credits.nextScene = 5;
    credits.Unload();
    EXPECT_EQ(GraphicsSystem::Get().Drawables().size(), drawn);
    BehaviorLevelStats::ForgetLastRun();
}

TEST_F(CreditsSceneTest, UnloadStopsEveryEffectButLeavesTheEntities)
{
    Entity* kept = EntityManager::Get().CreateEntity("kept", false);
    // Starts an effect that does not belong to the credits. It has to be stopped as well, which is
    // why the count below is compared with zero and not with the baseline.
    ParticleSystem::Get().StartMenuLeaves();
    credits.Init();
    credits.nextScene = 5;
    credits.Unload();
    EXPECT_EQ(ActiveEffects(), 0u);
    EXPECT_EQ(Live("kept"), kept);
    // The effects are ended without the unload event. Sending it would also make the entity
    // manager unload, and the kept entity would be lost.
    EXPECT_EQ(unloads, 0);
    Director::Get().Dispatch();
    EXPECT_EQ(stopped, (std::vector<std::string>{"Credits"}));
}

} // namespace
} // namespace Tovel::Testing
