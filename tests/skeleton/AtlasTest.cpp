#include "graphics/skeleton/Atlas.h"
#include "graphics/skeleton/RuntimeHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tovel::Skeletal {
namespace {

// The same two pages in both layouts: "head" trimmed, "arm" packed turned.
const char* kOlderLayout = R"(
hero.png
size: 256,128
format: RGBA8888
filter: Linear,Linear
repeat: none
head
  rotate: false
  xy: 2, 4
  size: 60, 40
  orig: 64, 48
  offset: 1, 3
  index: -1
arm
  rotate: true
  xy: 100, 10
  size: 30, 80
  orig: 30, 80
  offset: 0, 0
  index: -1

extra.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
dot
  rotate: false
  xy: 0, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
)";

const char* kNewerLayout = R"(hero.png
size:256,128
filter:Linear,Linear
pma:true
head
bounds:2,4,60,40
offsets:1,3,64,48
arm
bounds:100,10,30,80
rotate:90

extra.png
size:64,64
dot
bounds:0,0,16,16
)";

class AtlasTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        saved_ = Hooks();
        Hooks().createTexture = [this](AtlasPage& page, const std::string& path) {
            requested_.push_back(path);
            page.rendererObject = &requested_;
        };
    }
    void TearDown() override { Hooks() = saved_; }

    RuntimeHooks saved_;
    std::vector<std::string> requested_;
};

TEST_P(AtlasTest, ReadsPagesAndRegionsOfEitherLayout)
{
    auto atlas = Atlas::Parse(GetParam(), "Assets/Art");
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->Pages().size(), 2u);
    EXPECT_EQ(requested_, (std::vector<std::string>{"Assets/Art/hero.png", "Assets/Art/extra.png"}));
    EXPECT_EQ(atlas->Pages()[0]->width, 256);
    EXPECT_EQ(atlas->Pages()[0]->rendererObject, &requested_);

    const AtlasRegion* head = atlas->FindRegion("head");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->page, atlas->Pages()[0].get());
    EXPECT_EQ(head->width, 60);
    EXPECT_EQ(head->height, 40);
    EXPECT_EQ(head->originalWidth, 64);
    EXPECT_EQ(head->originalHeight, 48);
    EXPECT_EQ(head->offsetX, 1);
    EXPECT_EQ(head->offsetY, 3);
    EXPECT_EQ(head->degrees, 0);
    EXPECT_FLOAT_EQ(head->u, 2 / 256.0f);
    EXPECT_FLOAT_EQ(head->v, 4 / 128.0f);
    EXPECT_FLOAT_EQ(head->u2, 62 / 256.0f);
    EXPECT_FLOAT_EQ(head->v2, 44 / 128.0f);

    // A turned region occupies height x width pixels on the page.
    const AtlasRegion* arm = atlas->FindRegion("arm");
    ASSERT_TRUE(arm);
    EXPECT_EQ(arm->degrees, 90);
    EXPECT_EQ(arm->originalWidth, 30);
    EXPECT_FLOAT_EQ(arm->u2, 180 / 256.0f);
    EXPECT_FLOAT_EQ(arm->v2, 40 / 128.0f);

    const AtlasRegion* dot = atlas->FindRegion("dot");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->page, atlas->Pages()[1].get());
    EXPECT_FLOAT_EQ(dot->u2, 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Layouts, AtlasTest, ::testing::Values(kOlderLayout, kNewerLayout),
                         [](const auto& info) { return info.index == 0 ? "Older" : "Newer"; });

TEST(AtlasRegionTest, TurnedRegionPutsTheImageTopAlongTheLeftEdge)
{
    AtlasRegion region;
    region.degrees = 90;
    region.u = 0.5f, region.v = 0.0f, region.u2 = 1.0f, region.v2 = 0.25f;
    struct Case {
        float localU, localV, pageU, pageV;
    };
    // Image corners (top-left origin) to page corners.
    const Case cases[] = {
        {0, 0, 0.5f, 0.25f}, // top-left -> bottom-left of the packed rectangle
        {1, 0, 0.5f, 0.0f},  // top-right -> top-left
        {1, 1, 1.0f, 0.0f},  // bottom-right -> top-right
        {0, 1, 1.0f, 0.25f}, // bottom-left -> bottom-right
    };
    for (const Case& c : cases) {
        float u = 0, v = 0;
        region.PageUV(c.localU, c.localV, u, v);
        EXPECT_FLOAT_EQ(u, c.pageU) << c.localU << "," << c.localV;
        EXPECT_FLOAT_EQ(v, c.pageV) << c.localU << "," << c.localV;
    }
}

TEST(AtlasFailureTest, MalformedAtlasesGiveNoAtlas)
{
    const char* broken[] = {
        "  xy: 1, 2\npage.png\n",                     // a key before any page name
        "page.png\nsize: 64,64\nr\n  xy: one, 2\n",   // not a number
        "page.png\nsize: 64,64\nr\n  bounds: 1, 2\n", // too few values
    };
    for (const char* text : broken)
        EXPECT_FALSE(Atlas::Parse(text, "")) << text;
}

TEST(AtlasFailureTest, UnreadableFileGivesNoAtlas)
{
    EXPECT_FALSE(Atlas::Load("no/such/dir/missing.atlas"));
}

TEST(AtlasFailureTest, ABrokenFileIsNamedAndQuotedOnlyInAShortPrintableExcerpt)
{
    char pattern[] = "/tmp/tovel-atlas-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    std::string garbage;
    for (int i = 0; i < 600; ++i)
        garbage += static_cast<char>((i * 37 + 11) % 256 == '\n' ? 'x' : (i * 37 + 11) % 256);
    struct Case {
        const char* name;
        std::string text;
        const char* problem;
    } cases[] = {
        {"garbage.atlas", garbage, "line 1 \""},
        {"cut.atlas", "skeleton.png\nsize: 64,64\nbody\n  bounds: 0, 0, 3", "bad value for \"bounds\""},
        {"empty.atlas", "", "is empty"},
        {"escaping.atlas", "../../../../etc/passwd\nsize: 8,8\n", "lies outside the asset folders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / c.name).string();
        std::ofstream(path, std::ios::binary) << c.text;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Atlas::Load(path));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        EXPECT_NE(output.find("atlas \"" + path + "\""), std::string::npos) << output;
        EXPECT_NE(output.find(c.problem), std::string::npos) << output;
        EXPECT_LT(output.size(), path.size() + 160) << output;
        std::string line = output.substr(0, output.size() - 1);
        if (const size_t cut = line.find("\u2026"); cut != std::string::npos)
            line.erase(cut, std::string("\u2026").size());
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char byte) { return byte >= 0x20 && byte < 0x7f; }))
            << line;
    }
    std::filesystem::remove_all(folder);
}

TEST(AtlasFailureTest, PageWithoutSizeLeavesCoordinatesAtZero)
{
    auto atlas = Atlas::Parse("page.png\nr\nbounds: 1, 2, 3, 4\n", "");
    ASSERT_TRUE(atlas);
    const AtlasRegion* region = atlas->FindRegion("r");
    ASSERT_TRUE(region);
    EXPECT_EQ(region->u2, 0.0f);
    EXPECT_EQ(region->v2, 0.0f);
}

TEST(AtlasPathTest, DirectoryStopsAtTheLastSeparatorOfEitherKind)
{
    EXPECT_EQ(DirectoryOf("Assets/Art/Slime/skeleton.atlas"), "Assets/Art/Slime");
    EXPECT_EQ(DirectoryOf("Assets\\Art/Slime\\skeleton.atlas"), "Assets\\Art/Slime");
    EXPECT_EQ(DirectoryOf("skeleton.atlas"), "");
}

} // namespace
} // namespace Tovel::Skeletal
