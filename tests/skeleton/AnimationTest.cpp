#include "SkeletonFixtures.h"

#include "graphics/skeleton/Atlas.h"
#include "graphics/skeleton/Curve.h"
#include "graphics/skeleton/Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tovel::Skeletal {
namespace {

using Testing::ReadFixture;

TEST(CurveTest, LinearSteppedAndBezierSegments)
{
    CurveSegment linear;
    CurveSegment stepped{CurveSegment::Stepped};
    // Control points on the straight line: the bezier is the line itself.
    CurveSegment straight{CurveSegment::Bezier, 1.0f, 10.0f / 3, 2.0f, 20.0f / 3};
    // Symmetric ease-in-out from (0, 0) to (3, 10).
    CurveSegment ease{CurveSegment::Bezier, 1.5f, 0.0f, 1.5f, 10.0f};
    struct Case {
        const CurveSegment* segment;
        float time, expected;
    };
    const Case cases[] = {
        {&linear, 1.5f, 5.0f},   {&stepped, 2.9f, 0.0f}, {&stepped, 3.0f, 10.0f}, {&straight, 0.6f, 2.0f},
        {&straight, 2.4f, 8.0f}, {&ease, 1.5f, 5.0f},    {&ease, 0.0f, 0.0f},     {&ease, 3.0f, 10.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Interpolate(*c.segment, 0, 0, 3, 10, c.time), c.expected, 1e-3f) << c.time;
    // An ease starts slower than the line and catches up symmetrically.
    float early = Interpolate(ease, 0, 0, 3, 10, 0.5f);
    float late = Interpolate(ease, 0, 0, 3, 10, 2.5f);
    EXPECT_LT(early, 10.0f / 6);
    EXPECT_NEAR(early + late, 10.0f, 1e-3f);
}

TEST(CurveTest, KeyedCurveHoldsItsEnds)
{
    KeyedCurve curve{{1, 2}, {4, 8}, {CurveSegment{}, CurveSegment{}}};
    EXPECT_FLOAT_EQ(curve.ValueAt(0), 4);
    EXPECT_FLOAT_EQ(curve.ValueAt(1.25f), 5);
    EXPECT_FLOAT_EQ(curve.ValueAt(5), 8);
}

// Everything keyed in "ease", sampled from the posed skeleton.
struct Sample {
    float rotation, x, y, scaleX, scaleY, shearX, alpha;
    std::string eye;
    int firstSlot;
};

Sample PoseAt(const SkeletonData& data, float time)
{
    Skeleton skeleton(data);
    data.FindAnimation("ease")->Pose(skeleton, time, false);
    const Bone& body = *skeleton.FindBone("body");
    const Slot& eye = *skeleton.FindSlot("eye");
    return {body.rotation,
            body.x,
            body.y,
            body.scaleX,
            body.scaleY,
            body.shearX,
            skeleton.FindSlot("body")->color.a,
            eye.attachment ? eye.attachment->name : "",
            skeleton.drawOrder[0]->data->index};
}

class GenerationTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GenerationTest, BothFileGenerationsPoseAlike)
{
    auto data = ReadFixture(GetParam());
    ASSERT_TRUE(data);
    const Animation* ease = data->FindAnimation("ease");
    ASSERT_TRUE(ease);
    EXPECT_FLOAT_EQ(ease->duration, 2.0f);

    // At 1 s the rotation curve is halfway by symmetry; the translation is
    // stepped; scale and color are linear; shear holds its only key.
    Sample middle = PoseAt(*data, 1.0f);
    EXPECT_NEAR(middle.rotation, 90 + 40, 1e-3f);
    EXPECT_FLOAT_EQ(middle.x, 10 + 4);
    EXPECT_FLOAT_EQ(middle.y, 6);
    EXPECT_FLOAT_EQ(middle.scaleX, 1.5f);
    EXPECT_FLOAT_EQ(middle.scaleY, 0.75f);
    EXPECT_FLOAT_EQ(middle.shearX, 10);
    EXPECT_FLOAT_EQ(middle.alpha, 0.5f);
    EXPECT_EQ(middle.eye, "shut");
    EXPECT_EQ(middle.firstSlot, 1); // body moved behind goo and eye

    // Before their first keys, properties keep the setup pose.
    Sample early = PoseAt(*data, 0.25f);
    EXPECT_LT(early.rotation, 90 + 10); // the ease starts slowly
    EXPECT_FLOAT_EQ(early.x, 10);
    EXPECT_FLOAT_EQ(early.shearX, 0);
    EXPECT_EQ(early.eye, "eye");
    EXPECT_EQ(early.firstSlot, 0);

    EXPECT_EQ(PoseAt(*data, 1.75f).eye, ""); // a null key clears the slot
}

TEST_P(GenerationTest, DeformOffsetsMoveWeightedVertices)
{
    auto data = ReadFixture(GetParam());
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    data->FindAnimation("ease")->Pose(skeleton, 1.0f, false);
    skeleton.SetBonesToSetupPose(); // keep the deform, drop the bone keys
    skeleton.UpdateWorldTransform();
    Slot& slot = *skeleton.FindSlot("goo");
    ASSERT_EQ(slot.deform.size(), 8u);
    float world[6];
    static_cast<const MeshAttachment&>(*slot.attachment).ComputeWorldVertices(skeleton, slot, world);
    // Halfway: root influence moved (1, 1), tip influence (2, 2) in tip space.
    EXPECT_NEAR(world[2], 4.5f, 1e-4f);
    EXPECT_NEAR(world[3], 11.5f, 1e-4f);
}

TEST_P(GenerationTest, EventsCarryTheirValues)
{
    auto data = ReadFixture(GetParam());
    ASSERT_TRUE(data);
    const Animation& ease = *data->FindAnimation("ease");
    ASSERT_EQ(ease.events.size(), 2u);
    EXPECT_EQ(ease.events[0].data->name, "step");
    EXPECT_EQ(ease.events[0].intValue, 7);
    EXPECT_EQ(ease.events[0].stringValue, "squelch");
    EXPECT_EQ(ease.events[1].intValue, 9);
}

TEST_P(GenerationTest, ScaleReachesPositionsAndTheirCurves)
{
    auto data = ReadFixture(GetParam(), 0.5f);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    const Animation& lean = *data->FindAnimation("lean");
    // A symmetric ease is halfway at half time: setup 20 + 4, halved.
    lean.Pose(skeleton, 0.5f, false);
    EXPECT_NEAR(skeleton.FindBone("tip")->x, 12.0f, 1e-3f);
    lean.Pose(skeleton, 0.25f, false);
    EXPECT_GT(skeleton.FindBone("tip")->x, 10.0f);
    EXPECT_LT(skeleton.FindBone("tip")->x, 11.0f);
}

INSTANTIATE_TEST_SUITE_P(Files, GenerationTest, ::testing::Values(Testing::kSkeleton38, Testing::kSkeleton42),
                         [](const auto& info) { return info.index == 0 ? "Json38" : "Json42"; });

TEST(SkeletonJsonTest, InvalidFilesGiveNoDataAndSayWhy)
{
    struct Case {
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {"{\"bones\": [", "JSON error"},
        {"[]", "not an object"},
        {R"({"bones": []})", "no bones"},
        {R"({"bones": [{"name": "root"}, {"name": "a", "parent": "nobody"}]})", "parent bone"},
        {R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "nobody"}]})", "bone \"nobody\""},
        {R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
             "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh",
               "uvs": [0, 0, 1, 0, 1, 1], "vertices": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 5]}}}}]})",
         "triangle index"},
        {R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
             "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh",
               "uvs": [0, 0, 1, 0, 1, 1], "vertices": [1, 0, 0, 0, 1, 1, 9, 0, 0, 1], "triangles": [0, 1, 2]}}}}]})",
         "weighted"},
        {R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"root": {"rotate": [
             {"time": 1, "angle": 0}, {"time": 0.5, "angle": 1}]}}}}})",
         "out of time order"},
        {R"({"bones": [{"name": "root"}], "animations": {"a": {"events": [{"name": "nothing"}]}}})", "event"},
    };
    for (const Case& c : cases) {
        SkeletonJson reader(nullptr);
        EXPECT_FALSE(reader.ReadData(c.json)) << c.json;
        EXPECT_NE(reader.Error().find(c.reason), std::string::npos) << reader.Error();
    }
}

TEST(SkeletonJsonTest, UnreadableFileGivesNoData)
{
    SkeletonJson reader(nullptr);
    EXPECT_FALSE(reader.ReadFile("no/such/skeleton.json"));
    EXPECT_EQ(reader.Error(), "Unable to read skeleton file: no/such/skeleton.json");
}

TEST(SkeletonJsonTest, AnAttachmentGivenTwiceUnderOneKeyIsOneLineAndTheLaterWins)
{
    // A linked mesh and then a region under the same key of one slot: the
    // region is kept and the linked mesh is never resolved.
    const std::string path = TOVEL_TEST_DATA "/fuzz/skeleton_json/linked_mesh_replaced_by_its_duplicate.json";
    SkeletonJson reader(nullptr);
    testing::internal::CaptureStdout();
    const auto data = reader.ReadFile(path);
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(data) << reader.Error();
    EXPECT_EQ(output,
              "~MODERATE~ skeleton \"" + path +
                  "\": skin \"default\" gives slot \"a\" the attachment \"copy\" twice; the later one is used\n");
    const Attachment* kept = data->defaultSkin->Find(0, "copy");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->kind, AttachmentKind::Region);
}

TEST(SkeletonJsonTest, RegionsMissingFromTheAtlasAreNamedInOneLine)
{
    // An atlas cut short keeps one of three regions.
    const auto atlas = Atlas::Parse("p.png\nsize: 8,8\nbody\nbounds: 0,0,8,8\n", "", "cut.atlas");
    ASSERT_TRUE(atlas);
    const char* json = R"({"skeleton": {"spine": "4.2.0"}, "bones": [{"name": "root"}],
      "slots": [{"name": "a", "bone": "root", "attachment": "body"}, {"name": "b", "bone": "root", "attachment": "eye"}],
      "skins": [{"name": "default", "attachments": {
        "a": {"body": {"width": 8, "height": 8}, "mouth": {"width": 8, "height": 8}},
        "b": {"eye": {"width": 8, "height": 8}, "eye2": {"path": "eye", "width": 8, "height": 8}}}}]})";
    SkeletonJson reader(atlas.get());
    testing::internal::CaptureStdout();
    EXPECT_TRUE(reader.ReadData(json, "hero.json"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "~MODERATE~ skeleton \"hero.json\": 2 attachment regions are not in atlas \"cut.atlas\", left undrawn: "
              "mouth, eye\n");
}

TEST(SkeletonJsonTest, OlderSkinObjectsAndLinkedMeshes)
{
    const char* json = R"({"skeleton": {"spine": "3.6.53"},
      "bones": [{"name": "root"}],
      "slots": [{"name": "s", "bone": "root", "attachment": "copy"}],
      "skins": {"default": {"s": {
        "base": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "vertices": [0, 0, 2, 0, 2, 2], "triangles": [0, 1, 2]},
        "copy": {"type": "linkedmesh", "parent": "base"},
        "box": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 1, 0, 1, 1]}
      }}}})";
    auto data = ReadFixture(json);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    const Attachment* copy = skeleton.FindSlot("s")->attachment;
    ASSERT_TRUE(copy);
    const auto& mesh = static_cast<const MeshAttachment&>(*copy);
    EXPECT_EQ(mesh.triangles.size(), 3u);
    EXPECT_EQ(mesh.deformSource, data->defaultSkin->Find(0, "base"));
    EXPECT_EQ(data->defaultSkin->Find(0, "box")->kind, AttachmentKind::BoundingBox);
}

} // namespace
} // namespace Tovel::Skeletal
