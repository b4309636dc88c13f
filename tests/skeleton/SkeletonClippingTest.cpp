#include "SkeletonFixtures.h"

#include "graphics/SkeletonDrawable.h"
#include "graphics/skeleton/Attachments.h"
#include "graphics/skeleton/Skeleton.h"
#include "graphics/skeleton/SkeletonClipping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tovel::Skeletal {
namespace {

// A root bone, a "clip" slot whose polygon comes from the case, an "inside"
// slot up to which the clip runs, and an "after" slot it must not touch.
// Both drawn slots hold the same 2 x 2 square mesh centred on the origin.
std::string ClipSkeleton(const std::string& polygon, int vertexCount, const char* end = "inside")
{
    const std::string square = R"({"type": "mesh", "path": "cap", "uvs": [0, 1, 1, 1, 1, 0, 0, 0],
        "vertices": [-1, -1, 1, -1, 1, 1, -1, 1], "triangles": [0, 1, 2, 0, 2, 3], "hull": 4})";
    return R"({"skeleton": {"spine": "4.2.0"}, "bones": [{"name": "root"}],
      "slots": [{"name": "clip", "bone": "root", "attachment": "clip"},
                {"name": "inside", "bone": "root", "attachment": "square"},
                {"name": "after", "bone": "root", "attachment": "square"}],
      "skins": [{"name": "default", "attachments": {
        "clip": {"clip": {"type": "clipping", "end": ")" +
           std::string(end) + R"(", "vertexCount": )" + std::to_string(vertexCount) + R"(, "vertices": )" + polygon +
           R"(}},
        "inside": {"square": )" +
           square + R"(},
        "after": {"square": )" +
           square + R"(}}}]})";
}

float Area(const std::vector<ClippedVertex>& triangles)
{
    float area = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const ClippedVertex &a = triangles[i], &b = triangles[i + 1], &c = triangles[i + 2];
        area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    }
    return area;
}

struct ClipCase {
    const char* name;
    std::string polygon;
    int vertexCount;
    float area; // of the 2 x 2 square left inside the polygon
};

class ClipPolygonTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipPolygonTest, KeepsExactlyThePartInsideThePolygon)
{
    const ClipCase& c = GetParam();
    const auto data = Testing::ReadFixture(ClipSkeleton(c.polygon, c.vertexCount).c_str());
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    skeleton.UpdateWorldTransform();
    const auto& clip = static_cast<const ClippingAttachment&>(*skeleton.slots[0].attachment);
    const auto& square = static_cast<const MeshAttachment&>(*skeleton.slots[1].attachment);
    std::vector<float> positions(8);
    square.ComputeWorldVertices(skeleton, skeleton.slots[1], positions.data());
    const std::vector<float> uvs = {0, 1, 1, 1, 1, 0, 0, 0};

    SkeletonClipping clipper;
    clipper.Begin(skeleton, skeleton.slots[0], clip);
    std::vector<ClippedVertex> out;
    clipper.Clip(positions, uvs, square.triangles, out);
    EXPECT_NEAR(Area(out), c.area, 1e-4f);
    for (const ClippedVertex& v : out) {
        // Page coordinates follow the position across the square.
        EXPECT_NEAR(v.u, (v.x + 1) / 2, 1e-5f);
        EXPECT_NEAR(v.v, (1 - v.y) / 2, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Polygons, ClipPolygonTest,
                         ::testing::Values(ClipCase{"RightHalf", "[0, -2, 2, -2, 2, 2, 0, 2]", 4, 2.0f},
                                           ClipCase{"Clockwise", "[0, 2, 2, 2, 2, -2, 0, -2]", 4, 2.0f},
                                           ClipCase{"DiamondInside", "[0, -1, 1, 0, 0, 1, -1, 0]", 4, 2.0f},
                                           // An L covering three quarters: concave, so it is split into parts.
                                           ClipCase{"ConcaveL", "[-2, -2, 2, -2, 2, 0, 0, 0, 0, 2, -2, 2]", 6, 3.0f},
                                           ClipCase{"Outside", "[3, 3, 4, 3, 4, 4]", 3, 0.0f}),
                         [](const auto& info) { return info.param.name; });

TEST(ClipReading, PolygonsNeedThreeVerticesAndAKnownEndSlot)
{
    const std::string square = "[0, -2, 2, -2, 2, 2, 0, 2]";
    const struct {
        std::string json;
        bool valid;
    } cases[] = {
        {ClipSkeleton(square, 4), true},
        {ClipSkeleton("[0, 0, 1, 1]", 2), false},
        {ClipSkeleton(square, 4, "nowhere"), false},
        {ClipSkeleton(square, 5), false}, // more vertices named than given
    };
    for (const auto& c : cases) {
        SkeletonJson reader(nullptr);
        testing::internal::CaptureStdout();
        const bool read = reader.ReadData(c.json) != nullptr;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(read, c.valid) << c.json << reader.Error();
    }
}

} // namespace
} // namespace Tovel::Skeletal

namespace Tovel {
namespace {

// Through the drawable: the clip ends after its end slot, so the slot after
// it draws whole.
TEST(SkeletonDrawableClipping, ClipsFromItsSlotThroughItsEndSlotOnly)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tovel_clip_test";
    std::filesystem::create_directories(folder);
    const std::string json = (folder / "clip.json").string();
    std::ofstream(json) << Skeletal::ClipSkeleton("[0, -2, 2, -2, 2, 2, 0, 2]", 4);
    std::unique_ptr<SkeletonDrawable> drawable(
        MakeSkeletonDrawable("Assets/Art/Props/Mushroom/skeleton.atlas", json, 11, 1.0f));
    ASSERT_TRUE(drawable->GetSkeleton());
    drawable->Update(0);
    drawable->Prepare();
    const std::vector<SkeletonVertex>& vertices = SkeletonDrawable::BatchVertices();
    drawable->Draw();
    // The clipped square comes first (its right half), then the whole one.
    ASSERT_EQ(vertices.size() % 3, 0u);
    ASSERT_GT(vertices.size(), 6u);
    const size_t whole = vertices.size() - 6;
    std::vector<Skeletal::ClippedVertex> clipped;
    for (size_t i = 0; i < whole; ++i) {
        EXPECT_GE(vertices[i].x, -1e-5f) << i;
        clipped.push_back({vertices[i].x, vertices[i].y, vertices[i].u, vertices[i].v});
    }
    EXPECT_NEAR(Skeletal::Area(clipped), 2.0f, 1e-4f);
    float left = 0;
    for (size_t i = whole; i < vertices.size(); ++i)
        left = std::min(left, vertices[i].x);
    EXPECT_FLOAT_EQ(left, -1.0f);
    std::filesystem::remove_all(folder);
}

// A clip whose end slot is its own slot (an export puts a shine's clipping
// polygon on a slot before the shine and names that slot as the end) runs
// to the end of the draw order: both later squares are clipped.
TEST(SkeletonDrawableClipping, AClipEndingAtItsOwnSlotClipsEveryLaterSlot)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tovel_clip_own_test";
    std::filesystem::create_directories(folder);
    const std::string json = (folder / "clip.json").string();
    std::ofstream(json) << Skeletal::ClipSkeleton("[0, -2, 2, -2, 2, 2, 0, 2]", 4, "clip");
    std::unique_ptr<SkeletonDrawable> drawable(
        MakeSkeletonDrawable("Assets/Art/Props/Mushroom/skeleton.atlas", json, 11, 1.0f));
    ASSERT_TRUE(drawable->GetSkeleton());
    drawable->Update(0);
    drawable->Prepare();
    const std::vector<SkeletonVertex>& vertices = SkeletonDrawable::BatchVertices();
    std::vector<Skeletal::ClippedVertex> drawn;
    drawn.reserve(vertices.size());
    for (const SkeletonVertex& vertex : vertices)
        drawn.push_back({vertex.x, vertex.y, vertex.u, vertex.v});
    drawable->Draw();
    ASSERT_FALSE(drawn.empty());
    for (const Skeletal::ClippedVertex& vertex : drawn)
        EXPECT_GE(vertex.x, -1e-5f);
    EXPECT_NEAR(Skeletal::Area(drawn), 4.0f, 1e-4f); // the right half of each square
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Tovel
