#include "graphics/GraphicsTestSupport.h"

#include "entities/Entity.h"
#include "entities/Transform.h"
#include "graphics/CameraView.h"
#include "graphics/GL.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/SkeletonDrawable.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Tovel {
namespace {

constexpr const char* SlimeAtlas = "Assets/Art/Characters/Slime_Animation/skeleton.atlas";
constexpr const char* SlimeJson = "Assets/Art/Characters/Slime_Animation/skeleton.json";
constexpr const char* MushroomAtlas = "Assets/Art/Props/Mushroom/skeleton.atlas";
constexpr const char* MushroomJson = "Assets/Art/Props/Mushroom/skeleton.json";
// The committed pictures sit beside this file.
const std::string ReferenceDir = TOVEL_TEST_SOURCE "/skeleton/reference/";

// Pixels read back from the frame, bottom row first, RGBA.
struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;

    const unsigned char* At(int x, int y) const { return &pixels[4 * (static_cast<size_t>(y) * width + x)]; }

    static Frame Read()
    {
        Frame frame;
        std::tie(frame.width, frame.height) = GraphicsSystem::Get().FramebufferSize();
        frame.pixels.resize(4 * static_cast<size_t>(frame.width) * frame.height);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
        return frame;
    }

    void Save(const std::string& path) const
    {
        FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32);
        for (int y = 0; y < height; ++y) {
            BYTE* row = FreeImage_GetScanLine(bitmap, y); // also bottom row first
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = At(x, y);
                row[4 * x + FI_RGBA_RED] = p[0];
                row[4 * x + FI_RGBA_GREEN] = p[1];
                row[4 * x + FI_RGBA_BLUE] = p[2];
                row[4 * x + FI_RGBA_ALPHA] = 255;
            }
        }
        FreeImage_Save(FIF_PNG, bitmap, path.c_str());
        FreeImage_Unload(bitmap);
    }

    static Frame Load(const std::string& path)
    {
        Frame frame;
        FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, path.c_str());
        if (!bitmap)
            return frame;
        FIBITMAP* rgba = FreeImage_ConvertTo32Bits(bitmap);
        frame.width = static_cast<int>(FreeImage_GetWidth(rgba));
        frame.height = static_cast<int>(FreeImage_GetHeight(rgba));
        frame.pixels.resize(4 * static_cast<size_t>(frame.width) * frame.height);
        for (int y = 0; y < frame.height; ++y) {
            const BYTE* row = FreeImage_GetScanLine(rgba, y);
            for (int x = 0; x < frame.width; ++x) {
                unsigned char* p = &frame.pixels[4 * (static_cast<size_t>(y) * frame.width + x)];
                p[0] = row[4 * x + FI_RGBA_RED];
                p[1] = row[4 * x + FI_RGBA_GREEN];
                p[2] = row[4 * x + FI_RGBA_BLUE];
                p[3] = 255;
            }
        }
        FreeImage_Unload(rgba);
        FreeImage_Unload(bitmap);
        return frame;
    }
};

// Mean absolute channel difference between a rectangle of `a` and one of
// `b`, optionally mirrored left to right.
double Difference(const Frame& a, int ax, const Frame& b, int bx, int y, int width, int height, bool mirrored)
{
    double total = 0;
    for (int row = y; row < y + height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned char* p = a.At(ax + column, row);
            const unsigned char* q = b.At(mirrored ? bx + width - 1 - column : bx + column, row);
            for (int c = 0; c < 3; ++c)
                total += std::abs(p[c] - q[c]);
        }
    return total / (3.0 * width * height);
}

// A pixel differs when a channel is off by more than rasterisation noise
// (edges antialiased one way or the other); a handful may.
constexpr int kChannelTolerance = 40;
constexpr long kDifferingPixelsAllowed = 30;

long DifferingPixels(const Frame& a, const Frame& b)
{
    long differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned char* p = a.At(x, y);
            const unsigned char* q = b.At(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - q[c]) > kChannelTolerance) {
                    ++differing;
                    break;
                }
        }
    return differing;
}

// One placed skeleton: an entity with a transform and the drawable.
struct Actor {
    Actor(const char* atlas, const char* json, float depth, Vector2D at, Vector2D scale, const char* animation)
        : entity("actor"), drawable(MakeSkeletonDrawable(atlas, json, depth, 0.004f))
    {
        auto* transform = new Transform(at, "Transform", 0.0f);
        transform->_scale = scale;
        entity.AddComponent(transform);
        entity.AddComponent(drawable);
        SetAnimation(drawable, animation, true);
    }
    Entity entity; // owns the drawable
    SkeletonDrawable* drawable;
};

// Drawn into the real window (opened once per process) over the night sky
// the game clears to, with the camera lifted to frame the ground line.
class SkeletonScreenshotTest : public Testing::GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        glClearColor(0.15f, 0.1f, 0.2f, 1.0f);
        CameraView.y = 0.4f;
    }

    // Compares with the committed reference, or writes it when asked to.
    void ExpectLooksLike(const Frame& frame, const std::string& name)
    {
        frame.Save(name); // beside the test program, for a look
        const std::string reference = ReferenceDir + name;
        if (std::getenv("TOVEL_UPDATE_REFERENCES")) {
            frame.Save(reference);
            return;
        }
        Frame expected = Frame::Load(reference);
        ASSERT_EQ(expected.width, frame.width) << reference;
        ASSERT_EQ(expected.height, frame.height) << reference;
        // Counted, not averaged: a missing eye is a few hundred pixels out of
        // nearly a million, far below any mean's noise, and must still fail.
        const long differing = DifferingPixels(frame, expected);
        EXPECT_LE(differing, kDifferingPixelsAllowed)
            << name << ": " << differing << " pixels differ; this render is " << std::filesystem::absolute(name);
    }
};

// World x, y to the pixel column and row (bottom row 0) of a 1280 x 720 frame.
int Column(float x)
{
    return static_cast<int>(std::lround(640 + (x - CameraView.x) * 360));
}
int Row(float y)
{
    return static_cast<int>(std::lround(360 + (y - CameraView.y) * 360));
}

TEST_F(SkeletonScreenshotTest, SlimesUprightMirroredAndFrozenWithMushrooms)
{
    ASSERT_EQ(GraphicsSystem::Get().FramebufferSize(), std::make_pair(1280, 720));
    Actor upright(SlimeAtlas, SlimeJson, 15, {-1.2f, -0.4f}, {0.5f, 0.5f}, "idle1");
    Actor mirrored(SlimeAtlas, SlimeJson, 15, {-0.4f, -0.4f}, {-0.5f, 0.5f}, "idle1");
    Actor frozen(SlimeAtlas, SlimeJson, 15, {0.4f, -0.4f}, {0.5f, 0.5f}, "midwalk");
    Actor shroom(MushroomAtlas, MushroomJson, 11, {1.05f, -0.55f}, {0.55f, 0.55f}, "idle_shroom");
    Actor leaning(MushroomAtlas, MushroomJson, 11, {1.6f, -0.55f}, {0.4f, 0.4f}, "idle_weird_shroom_left");

    GraphicsSystem::Get().RenderFrame(0.25f);
    frozen.drawable->GetState()->timeScale = 0;
    GraphicsSystem::Get().RenderFrame(0.25f);
    const Frame first = Frame::Read();
    GraphicsSystem::Get().RenderFrame(0.25f);
    const Frame second = Frame::Read();
    ExpectLooksLike(first, "skeletons.png");

    // Upright: cyan body in the middle, night sky above the head.
    const unsigned char* body = first.At(Column(-1.2f), Row(-0.25f));
    EXPECT_GT(body[2], 180);
    EXPECT_GT(body[1], 180);
    EXPECT_LT(body[0], body[2]);
    const unsigned char* sky = first.At(Column(-1.2f), Row(0.15f));
    EXPECT_LT(sky[2], 80);
    // The mushroom's cap is pink over its cream stem.
    const unsigned char* cap = first.At(Column(1.05f), Row(-0.55f + 0.75f * 0.55f));
    EXPECT_GT(cap[0], 180);
    EXPECT_LT(cap[1], cap[0]);

    // The mirrored slime is the upright one turned left to right.
    const int half = 110, bottom = Row(-0.5f), height = Row(0.1f) - bottom;
    EXPECT_LT(Difference(first, Column(-1.2f) - half, first, Column(-0.4f) - half, bottom, 2 * half, height, true),
              1.5);
    EXPECT_GT(Difference(first, Column(-1.2f) - half, first, Column(-0.4f) - half, bottom, 2 * half, height, false),
              3.0);
    // Frozen by time scale 0 while the others keep moving.
    EXPECT_EQ(Difference(first, Column(0.4f) - half, second, Column(0.4f) - half, bottom, 2 * half, height, false),
              0.0);
    EXPECT_GT(Difference(first, Column(-1.2f) - half, second, Column(-1.2f) - half, bottom, 2 * half, height, false),
              0.1);
}

TEST_F(SkeletonScreenshotTest, ASkeletonWhoseFilesFailedMarksItsPlaceWithTheDefaultTexture)
{
    // No skeleton file, and a skeleton whose atlas is missing (no attachment
    // has its image): each shows the default texture at its own pixel size
    // where it stands, so a hero built from them can still be seen.
    ASSERT_EQ(GraphicsSystem::Get().FramebufferSize(), std::make_pair(1280, 720));
    Actor noSkeleton(SlimeAtlas, "Assets/Art/Characters/Slime_Animation/missing.json", 15, {-0.8f, -0.2f}, {0.5f, 0.5f},
                     "idle1");
    Actor noAtlas("Assets/Art/Characters/Slime_Animation/missing.atlas", SlimeJson, 15, {0.8f, -0.2f}, {0.5f, 0.5f},
                  "idle1");
    GraphicsSystem::Get().RenderFrame(0.25f);
    const Frame frame = Frame::Read();
    const int half = Graphics().DefaultTexture().height / 2;
    for (const float x : {-0.8f, 0.8f}) {
        SCOPED_TRACE(x);
        int marked = 0;
        for (int dx = -half + 2; dx < half - 2; dx += 4)
            for (int dy = -half + 2; dy < half - 2; dy += 4) {
                const unsigned char* pixel = frame.At(Column(x) + dx, Row(-0.2f) + dy);
                marked += pixel[0] > 150 || pixel[1] > 150 || pixel[2] > 150; // brighter than the night sky
            }
        EXPECT_GT(marked, 50);
        // Nothing beyond the marker's own size.
        const unsigned char* beside = frame.At(Column(x) + half + 6, Row(-0.2f));
        EXPECT_LT(beside[0], 80);
        EXPECT_LT(beside[2], 80);
    }
}

TEST_F(SkeletonScreenshotTest, SkeletonColorTintsAndFadesWhatIsDrawn)
{
    Actor slime(SlimeAtlas, SlimeJson, 15, {0.0f, -0.4f}, {0.5f, 0.5f}, "idle1");
    slime.drawable->GetState()->timeScale = 0;
    GraphicsSystem::Get().RenderFrame(0.0f);
    const Frame opaque = Frame::Read();
    Skeletal::Color& color = slime.drawable->GetSkeleton()->color;
    color.a = 0.25f; // what the death animation's fade does to its slots
    GraphicsSystem::Get().RenderFrame(0.0f);
    const Frame faded = Frame::Read();
    color = {1.0f, 0.0f, 0.0f, 1.0f};
    GraphicsSystem::Get().RenderFrame(0.0f);
    const Frame red = Frame::Read();

    const int x = Column(0.0f), y = Row(-0.25f);
    const unsigned char* sky = opaque.At(x, Row(0.3f));
    const unsigned char* body = opaque.At(x, y);
    const unsigned char* ghost = faded.At(x, y);
    // A quarter of the body over three quarters of the sky.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(ghost[c], 0.25 * body[c] + 0.75 * sky[c], 6.0) << c;
    EXPECT_GT(red.At(x, y)[0], 150);
    EXPECT_LT(red.At(x, y)[1], 10);
    EXPECT_LT(red.At(x, y)[2], 10);
}

// The reference comparison must notice the smallest part going missing.
TEST_F(SkeletonScreenshotTest, ComparisonFailsWithoutAnEye)
{
    Actor slime(SlimeAtlas, SlimeJson, 15, {0.0f, -0.4f}, {0.35f, 0.35f}, "idle1");
    // In the setup pose, so no animation puts the eye back.
    slime.drawable->GetState()->ClearTracks();
    slime.drawable->GetSkeleton()->SetToSetupPose();
    GraphicsSystem::Get().RenderFrame(0.0f);
    const Frame whole = Frame::Read();
    ASSERT_TRUE(slime.drawable->GetSkeleton()->SetAttachment("eye_l", ""));
    GraphicsSystem::Get().RenderFrame(0.0f);
    const Frame oneEyed = Frame::Read();
    EXPECT_GT(DifferingPixels(whole, oneEyed), kDifferingPixelsAllowed);
}

TEST_F(SkeletonScreenshotTest, HeroCloseUpInEachPose)
{
    // Nine poses side by side, large, for a look at the drawing.
    const char* poses[] = {"idle1", "idle_confused", "startwalk", "midwalk", "endwalk",
                           "jump",  "midair",        "land",      "death"};
    std::vector<std::unique_ptr<Actor>> actors;
    actors.reserve(9);
    for (int i = 0; i < 9; ++i)
        actors.push_back(std::make_unique<Actor>(SlimeAtlas, SlimeJson, 15.0f + 0.01f * static_cast<float>(i),
                                                 Vector2D{-1.55f + 0.39f * i, (i % 2) ? -0.45f : 0.35f},
                                                 Vector2D{0.6f, 0.6f}, poses[i]));
    GraphicsSystem::Get().RenderFrame(0.0f);
    GraphicsSystem::Get().RenderFrame(0.15f);
    ExpectLooksLike(Frame::Read(), "slime_poses.png");
}

} // namespace
} // namespace Tovel

namespace Tovel {
namespace {

// Four frames of each animation, evenly spread over its length, two
// animations to a row: a sheet to look at, and a reference that fails when an
// animation changes.
void DrawContactSheet(const char* atlas, const char* json, const std::vector<std::string>& animations)
{
    constexpr float step = 1.0f; // one frame advances each actor to its own time
    std::vector<std::unique_ptr<Actor>> actors;
    for (size_t i = 0; i < 4 * animations.size(); ++i) {
        const std::string& animation = animations[i / 4];
        const int row = static_cast<int>(i / 8), column = static_cast<int>(i % 8);
        const float x = -1.6f + 0.42f * column + (column >= 4 ? 0.12f : 0.0f); // a gap between the two
        // Neighbours overlap; equal depths would stack them by address, which
        // changes from run to run, so each frame has its own.
        actors.push_back(std::make_unique<Actor>(atlas, json, 15.0f + 0.01f * static_cast<float>(i),
                                                 Vector2D{x, 1.02f - 0.385f * row}, Vector2D{0.35f, 0.35f},
                                                 animation.c_str()));
        const float duration = actors.back()->drawable->Assets().data->FindAnimation(animation)->duration;
        actors.back()->drawable->timeScale = duration * static_cast<float>(i % 4) / 4.0f / step;
    }
    GraphicsSystem::Get().RenderFrame(step);
}

TEST_F(SkeletonScreenshotTest, AnimationContactSheets)
{
    DrawContactSheet(SlimeAtlas, SlimeJson,
                     {"idle1", "idle_confused", "startwalk", "midwalk", "endwalk", "jump", "midair", "land", "death"});
    ExpectLooksLike(Frame::Read(), "slime_contact_sheet.png");
    DrawContactSheet(MushroomAtlas, MushroomJson,
                     {"idle_shroom", "bounce", "idle_weird_shroom", "idle_weird_shroom_left"});
    ExpectLooksLike(Frame::Read(), "mushroom_contact_sheet.png");
}

} // namespace
} // namespace Tovel
