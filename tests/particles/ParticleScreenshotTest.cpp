// Draws rain, the hero's sparkles and a firework burst into the real window
// and checks that each shows where its particles are. The frame is also
// written to "particles_screenshot.png" beside the test binary for a look.
#include "graphics/GraphicsTestSupport.h"
#include "particles/ParticleComponent.h"
#include "ParticleTestSupport.h"

#include <FreeImage.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace Tovel {
namespace {

using Testing::EntityAt;
using Testing::Rgba;

constexpr float CentreX = 0.0f, CentreY = 1.0f, Extent = 4.0f;
constexpr float PixelsPerUnit = 720.0f / Extent;
const Rgba Sky{38, 26, 51, 255};

class ParticleScreenshotTest : public Testing::GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        ParticleSystem::ResetRandom();
        system = std::make_unique<ParticleSystem>();
        glClearColor(0.15f, 0.1f, 0.2f, 1.0f);
        CameraView.x = CentreX;
        CameraView.y = CentreY;
        CameraView.extentX = CameraView.extentY = Extent;
    }
    void TearDown() override
    {
        system.reset();
        GraphicsTest::TearDown();
    }
    void Frames(int count)
    {
        for (int f = 0; f < count; ++f)
            system->Update(PackFrameTime(ParticleSystem::Step));
    }
    Rgba At(float x, float y) const
    {
        return PixelAt(static_cast<int>(std::floor(640.0f + (x - CentreX) * PixelsPerUnit)),
                       static_cast<int>(std::floor(360.0f + (y - CentreY) * PixelsPerUnit)));
    }
    static bool InView(const Float4& p, float margin = 0.1f)
    {
        return std::abs(p.x - CentreX) < 1280.0f / 2 / PixelsPerUnit - margin &&
               std::abs(p.y - CentreY) < Extent / 2 - margin;
    }
    // How many living particles of the effect sit in view and show there:
    // their centre pixel is brighter than the sky by at least `rise` in `channel`.
    std::pair<int, int> Shown(const ParticleData& block, int channel, int rise, float minimumAlpha) const
    {
        int inView = 0, shown = 0;
        for (uint32_t i = 0; i < block.aliveCount; ++i) {
            if (!InView(block.position[i]) || block.color[i].w < minimumAlpha)
                continue;
            ++inView;
            shown += At(block.position[i].x, block.position[i].y)[channel] >= Sky[channel] + rise;
        }
        return {inView, shown};
    }
    void Save(const char* path) const
    {
        FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32);
        for (int y = 0; y < height; ++y) {
            BYTE* row = FreeImage_GetScanLine(bitmap, y);
            for (int x = 0; x < width; ++x) {
                const Rgba c = PixelAt(x, y);
                row[x * 4 + FI_RGBA_RED] = static_cast<BYTE>(c[0]);
                row[x * 4 + FI_RGBA_GREEN] = static_cast<BYTE>(c[1]);
                row[x * 4 + FI_RGBA_BLUE] = static_cast<BYTE>(c[2]);
                row[x * 4 + FI_RGBA_ALPHA] = 255;
            }
        }
        FreeImage_Save(FIF_PNG, bitmap, path, 0);
        FreeImage_Unload(bitmap);
    }

    std::unique_ptr<ParticleSystem> system;
};

TEST_F(ParticleScreenshotTest, RainSparklesAndABurstShowWhereTheirParticlesAre)
{
    auto hero = EntityAt(-5.0f, 0.0f);
    system->StartRain(hero.get());
    system->StartHeroSparkles(hero.get());
    // Rain needs about five seconds to fall from its line into view.
    Frames(380);
    system->StartFireworkBurst(1.5f, 1.5f);
    Frames(20);
    ASSERT_EQ(system->Components().size(), 3u);
    const ParticleData& rain = system->Components()[0]->Particles();
    const ParticleData& sparkles = system->Components()[1]->Particles();
    const ParticleData& burst = system->Components()[2]->Particles();

    Render();
    Save("particles_screenshot.png");

    // Faint blue drops (alpha 0.2), white sparkles, bright burst stars.
    const auto [rainInView, rainShown] = Shown(rain, 2, 12, 0.0f);
    const auto [sparklesInView, sparklesShown] = Shown(sparkles, 1, 40, 0.4f);
    const auto [burstInView, burstShown] = Shown(burst, 2, 40, 0.0f);
    EXPECT_GE(rainInView, 3);
    EXPECT_GE(rainShown, rainInView * 3 / 4);
    EXPECT_GE(sparklesInView, 3);
    EXPECT_GE(sparklesShown, sparklesInView * 3 / 4);
    EXPECT_EQ(burstInView, 19);
    EXPECT_GE(burstShown, 17);
    // Away from everything the sky is untouched.
    EXPECT_TRUE(Testing::Near(PixelAt(2, 2), Sky, 4)) << PixelAt(2, 2);
}

TEST_F(ParticleScreenshotTest, StoppedEffectsDrawNothing)
{
    auto hero = EntityAt(0.0f, 1.0f);
    system->StartFireworkBurst(0.0f, 1.0f);
    Frames(10);
    Director::Get().Send(onSceneUnload);
    Render();
    for (float x : {-0.5f, 0.0f, 0.5f})
        for (float y : {0.5f, 1.0f, 1.5f})
            EXPECT_TRUE(Testing::Near(At(x, y), Sky, 4)) << At(x, y);
}

// An effect whose particles all lie off screen sends nothing to draw; once
// the camera reaches it, every particle is drawn.
TEST_F(ParticleScreenshotTest, AnEffectOffScreenIsNotDrawnUntilTheCameraComesBy)
{
    system->StartFireworkBurst(40.0f, 1.0f);
    Frames(10);
    ASSERT_GT(system->Components()[0]->Particles().aliveCount, 0u);
    EXPECT_EQ(RenderCountingPrimitives(), 0u);
    CameraView.x = 40.0f;
    EXPECT_EQ(RenderCountingPrimitives(), 2 * system->Components()[0]->Particles().aliveCount);
}

// The roll starts over the dark cave and ends on the light credits scene: the
// text must read over both, so each frame is saved as a reference to look at
// and the light text and its dark outline are counted over each sky.
TEST_F(ParticleScreenshotTest, CreditsReadOverTheCaveAndTheCreditsScene)
{
    system->StartMenuCreditsRoll();
    ASSERT_EQ(system->Components().size(), 1u);
    const ParticleData& roll = system->Components()[0]->Particles();
    for (int f = 0; f < 20000 && !(roll.aliveCount == 1 && roll.position[0].y > CentreY); ++f)
        Frames(1);
    ASSERT_EQ(roll.aliveCount, 1u);

    struct Backdrop {
        const char* reference;
        float r, g, b;
    };
    for (const Backdrop& sky : {Backdrop{"credits_over_level.png", 0.15f, 0.1f, 0.2f},
                                Backdrop{"credits_over_scene.png", 0.87f, 1.0f, 1.0f}}) {
        SCOPED_TRACE(sky.reference);
        glClearColor(sky.r, sky.g, sky.b, 1.0f);
        Render();
        Save(sky.reference); // beside the test program, for a look
        if (std::getenv("TOVEL_UPDATE_REFERENCES"))
            Save((std::string(TOVEL_TEST_SOURCE "/particles/reference/") + sky.reference).c_str());
        int light = 0, dark = 0;
        for (int y = 0; y < height; y += 2)
            for (int x = 0; x < width; x += 2) {
                const Rgba c = PixelAt(x, y);
                const int luma = (2 * c[0] + 7 * c[1] + c[2]) / 10;
                light += luma > 225 && c[2] > 200 && c[2] < 240; // the warm cream, not the cyan sky
                dark += luma < 45;
            }
        EXPECT_GT(light, 1500);
        EXPECT_GT(dark, 1500);
    }
}

} // namespace
} // namespace Tovel
