/*
 * Checks the arithmetic that turns bone and attachment data into world coordinates, and the lookup
 * of attachments through skins. Most tests parse a skeleton, call UpdateWorldTransform and compare
 * the result with numbers worked out by hand. That call must follow changes to position or pose
 * and come before vertices are computed, because attachments are placed through their bones' world
 * values.
 */
#include "SkeletonFixtures.h"

#include "graphics/skeleton/Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tovel::Skeletal {
namespace {

using Testing::ReadFixture;

// A bone-space point (lx, ly) lands at (a * lx + b * ly + x, c * lx + d * ly + y). So (a, c) is
// the bone's x axis in the world and (b, d) its y axis.
struct WorldFrame {
    float a, b, c, d, x, y;
};

void ExpectFrame(const Bone& bone, const WorldFrame& expected)
{
    // Leaves room for rounding, as the cosine of a quarter turn need not come out as exactly 0.
    const float tolerance = 1e-4f;
    EXPECT_NEAR(bone.a, expected.a, tolerance) << bone.data->name;
    EXPECT_NEAR(bone.b, expected.b, tolerance) << bone.data->name;
    EXPECT_NEAR(bone.c, expected.c, tolerance) << bone.data->name;
    EXPECT_NEAR(bone.d, expected.d, tolerance) << bone.data->name;
    EXPECT_NEAR(bone.worldX, expected.x, tolerance) << bone.data->name;
    EXPECT_NEAR(bone.worldY, expected.y, tolerance) << bone.data->name;
}

TEST(BoneTransformTest, SetupPoseOfTheFixture)
{
    auto data = ReadFixture(Testing::kSkeleton38);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    skeleton.UpdateWorldTransform();
    ExpectFrame(skeleton.bones[0], {1, 0, 0, 1, 0, 0});
    ExpectFrame(skeleton.bones[1], {0, -1, 1, 0, 10, 0});
    // body's x axis points up, so tip is at (10, 0) + 20 * (0, 1) = (10, 20).
    ExpectFrame(skeleton.bones[2], {0, -1, 1, 0, 10, 20});
}

TEST(BoneTransformTest, SkeletonPositionAndNegativeRootScaleMirror)
{
    auto data = ReadFixture(Testing::kSkeleton38);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    skeleton.x = 100;
    skeleton.y = 50;
    skeleton.RootBone().scaleX = -1;
    skeleton.UpdateWorldTransform();
    // The flipped root puts body at 100 - 10 = 90. Its x axis still points up, so tip stands at 50
    // + 20 = 70, while its y axis now points right instead of left.
    ExpectFrame(skeleton.bones[1], {0, 1, 1, 0, 90, 50});
    ExpectFrame(skeleton.bones[2], {0, 1, 1, 0, 90, 70});
}

TEST(BoneTransformTest, YDownFlipsTheVerticalAxis)
{
    auto data = ReadFixture(Testing::kSkeleton38);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    // This flag is static and affects every bone, so it is reset straight after the update, before
    // it can reach another test.
    Bone::yDown = true;
    skeleton.UpdateWorldTransform();
    Bone::yDown = false;
    ExpectFrame(skeleton.bones[2], {0, -1, -1, 0, 10, -20});
}

// A parent turned 90 degrees and scaled 2, and one child per inherit mode.
TEST(BoneTransformTest, InheritModes)
{
    const char* json = R"({"skeleton": {"spine": "3.8.99"}, "bones": [
        {"name": "root", "rotation": 90, "scaleX": 2, "scaleY": 2},
        {"name": "normal", "parent": "root", "x": 1},
        {"name": "translation", "parent": "root", "x": 1, "transform": "onlyTranslation"},
        {"name": "noRotation", "parent": "root", "x": 1, "transform": "noRotationOrReflection"},
        {"name": "noScale", "parent": "root", "x": 1, "inherit": "noScale"},
        {"name": "sheared", "parent": "root", "shearX": 90}
    ]})";
    auto data = ReadFixture(json);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    skeleton.UpdateWorldTransform();
    // The four children at x 1 share an origin whatever their mode, since it goes through the
    // parent's full matrix: (1, 0) becomes (0, 2). Only the axes differ: normal keeps turn and
    // scale, translation neither, noRotation the scale and noScale the turn.
    ExpectFrame(skeleton.bones[1], {0, -2, 2, 0, 0, 2});
    ExpectFrame(skeleton.bones[2], {1, 0, 0, 1, 0, 2});
    ExpectFrame(skeleton.bones[3], {2, 0, 0, 2, 0, 2});
    ExpectFrame(skeleton.bones[4], {0, -1, 1, 0, 0, 2});
    // Shearing x by 90 turns the x axis onto the y axis.
    ExpectFrame(skeleton.bones[5], {-2, -2, 0, 0, 0, 0});
}

TEST(AttachmentGeometryTest, RegionCornersFollowTheBone)
{
    auto data = ReadFixture(Testing::kSkeleton38);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    skeleton.UpdateWorldTransform();
    Slot& slot = *skeleton.FindSlot("body");
    ASSERT_TRUE(slot.attachment);
    ASSERT_EQ(slot.attachment->kind, AttachmentKind::Region);
    float corners[8];
    // In bone space the box spans -5 to 15 by -5 to 5. The bone sends (lx, ly) to (10 - ly, lx),
    // so the bottom-left corner (-5, -5) lands at (15, -5).
    static_cast<const RegionAttachment*>(slot.attachment)->ComputeWorldVertices(*slot.bone, corners);
    // 20 x 10 centred 5 along the bone: bottom-left, top-left, top-right, bottom-right.
    const float expected[8] = {15, -5, 5, -5, 5, 15, 15, 15};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(corners[i], expected[i], 1e-4f) << i;
}

TEST(AttachmentGeometryTest, TrimmedRegionKeepsItsPlaceInTheOriginalRectangle)
{
    AtlasPage page{"p.png", 100, 100};
    AtlasRegion region;
    region.page = &page;
    region.width = 6, region.height = 4, region.originalWidth = 10, region.originalHeight = 8;
    region.offsetX = 1, region.offsetY = 2;
    // The 6 x 4 part lies in the corner of a 100 x 100 page, so it ends at 6 / 100 and 4 / 100.
    region.u2 = 0.06f, region.v2 = 0.04f;
    RegionAttachment attachment("r");
    attachment.width = 20, attachment.height = 16; // twice the original size
    attachment.region = &region;
    // Offsets and uvs are derived here, so size and region must be set first.
    attachment.UpdateGeometry();
    // Original spans -10..10 x -8..8; the packed part starts 1 px (2 units)
    // right and 2 px (4 units) up, and is 12 x 8 units.
    const float expected[8] = {-8, -4, -8, 4, 4, 4, 4, -4};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(attachment.offsets[i], expected[i], 1e-5f) << i;
    // Bottom-left corner of the image is at (u, v2) of the page.
    EXPECT_FLOAT_EQ(attachment.uvs[0], 0.0f);
    EXPECT_FLOAT_EQ(attachment.uvs[1], 0.04f);
}

TEST(AttachmentGeometryTest, WeightedMeshBlendsItsBones)
{
    auto data = ReadFixture(Testing::kSkeleton38);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    skeleton.UpdateWorldTransform();
    Slot& slot = *skeleton.FindSlot("goo");
    ASSERT_TRUE(slot.attachment);
    const auto& mesh = static_cast<const MeshAttachment&>(*slot.attachment);
    ASSERT_TRUE(mesh.Weighted());
    // Two floats for each of three vertices, however many bones weigh on them; the output array
    // must hold this many.
    ASSERT_EQ(mesh.worldVerticesLength, 6);
    float world[6];
    // The middle vertex is half root's origin and half tip's: 0.5 * (0, 0) + 0.5 * (10, 20) = (5,
    // 10). The last is 4 along tip, which points up, giving (10, 24).
    mesh.ComputeWorldVertices(skeleton, slot, world);
    const float expected[6] = {0, 0, 5, 10, 10, 24};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(world[i], expected[i], 1e-4f) << i;
}

TEST(AttachmentGeometryTest, ScaleMultipliesPositionsAndMeshVertices)
{
    auto data = ReadFixture(Testing::kSkeleton38, 0.5f);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    skeleton.UpdateWorldTransform();
    EXPECT_NEAR(skeleton.bones[2].worldY, 10.0f, 1e-5f);
    Slot& slot = *skeleton.FindSlot("goo");
    float world[6];
    static_cast<const MeshAttachment&>(*slot.attachment).ComputeWorldVertices(skeleton, slot, world);
    // Both the bone positions and the offset along tip are halved: tip at (5, 10) plus 2 upwards
    // is (5, 12).
    EXPECT_NEAR(world[4], 5.0f, 1e-5f);
    EXPECT_NEAR(world[5], 12.0f, 1e-5f);
}

TEST(SkinTest, NamedSkinFallsBackToTheDefaultSkin)
{
    auto data = ReadFixture(Testing::kSkeleton38);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    // Kept before SetSkin, which replaces the attachment in the slot.
    const Attachment* defaultEye = skeleton.FindSlot("eye")->attachment;
    ASSERT_TRUE(skeleton.SetSkin("big"));
    const Attachment* bigEye = skeleton.FindSlot("eye")->attachment;
    ASSERT_TRUE(bigEye);
    EXPECT_NE(bigEye, defaultEye);
    EXPECT_FLOAT_EQ(static_cast<const RegionAttachment*>(bigEye)->width, 8);
    // "shut" exists only in the default skin.
    EXPECT_TRUE(skeleton.SetAttachment("eye", "shut"));
    // Neither skin has a wink, and there is no skin called missing; both calls report that by
    // returning false.
    EXPECT_FALSE(skeleton.SetAttachment("eye", "wink"));
    EXPECT_FALSE(skeleton.SetSkin("missing"));
}

} // namespace
} // namespace Tovel::Skeletal
