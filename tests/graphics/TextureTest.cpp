/*
 * Checks how image files become textures, from the pixel layouts that load to the cache and the
 * images used for the window. The tests write small pictures into a scratch folder, then load them
 * directly or through the graphics system, and compare sizes, records or rendered pixels. The
 * cache outlives a single load: a path keeps its first result, even a failed one, so a file has to
 * be written before its path is first asked for.
 */
#include "graphics/GraphicsTestSupport.h"
#include "graphics/ImageFile.h"
#include "graphics/Sprite.h"
#include "graphics/Texture.h"

#include <FreeImage.h>

#include <memory>

namespace Tovel::Testing {
namespace {

class TextureTest : public GraphicsTest {
protected:
    ScratchFolder folder;
};

// One picture to write and the color it should show. The two differ for the grey layouts, where
// the red channel of color is the grey level: {128, 0, 0} shows as {128, 128, 128}.
struct LayoutCase {
    const char* name;
    ImageLayout layout;
    int format; // -1: by file name
    Rgba color;
    Rgba shown;
};

// Joins the window fixture with the parameter, so each layout runs as a test with its own folder.
class TextureLayoutTest : public TextureTest, public ::testing::WithParamInterface<LayoutCase> {};

// Every readable layout shows its picture, not an empty texture.
TEST_P(TextureLayoutTest, ImageShowsItsColor)
{
    const LayoutCase& c = GetParam();
    const std::string path = folder.File(c.name);
    // Written 8 x 4, not square, so that a swapped width and height would be noticed.
    ASSERT_TRUE(WriteSolidImage(path, c.layout, c.color, 8, 4, c.format));

    const LoadedTexture loaded = LoadTexture(path, GL_RGB);
    EXPECT_NE(loaded.name, 0u);
    EXPECT_EQ(loaded.width, 8);
    EXPECT_EQ(loaded.height, 4);
    // A texture loaded directly is not held by the cache, so the test deletes it itself.
    glDeleteTextures(1, &loaded.name);

    std::unique_ptr<Sprite> sprite(Graphics().CreateSprite(path, 0.0f, false));
    Render();
    // The sprite has no owner and so fills a unit square at the origin. A tolerance of 6 leaves
    // room for JPEG, which does not keep colors exactly.
    EXPECT_PRED3(Near, PixelAtWorld(0.0f, 0.0f), c.shown, 6);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TextureLayoutTest,
    ::testing::Values(LayoutCase{"rgba32.png", ImageLayout::Rgba32, -1, {200, 40, 90, 255}, {200, 40, 90, 255}},
                      LayoutCase{"rgb24.png", ImageLayout::Rgb24, -1, {20, 180, 60, 255}, {20, 180, 60, 255}},
                      LayoutCase{"palette8.png", ImageLayout::Palette8, -1, {230, 120, 10, 255}, {230, 120, 10, 255}},
                      LayoutCase{"grey8.png", ImageLayout::Grey8, -1, {128, 0, 0, 255}, {128, 128, 128, 255}},
                      LayoutCase{"grey16.png", ImageLayout::Grey16, -1, {64, 0, 0, 255}, {64, 64, 64, 255}},
                      LayoutCase{"rgba64.png", ImageLayout::Rgba64, -1, {10, 200, 250, 255}, {10, 200, 250, 255}},
                      LayoutCase{"photo.jpg", ImageLayout::Rgb24, -1, {90, 90, 200, 255}, {90, 90, 200, 255}},
                      // A JPEG behind a .png name loads by its content.
                      LayoutCase{
                          "disguised.png", ImageLayout::Rgb24, FIF_JPEG, {200, 200, 40, 255}, {200, 200, 40, 255}}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test names may not contain a dot, so the extension goes: "rgba32.png" becomes "rgba32".
        // The part before the dot must therefore be unique among the cases.
        return name.substr(0, name.find('.'));
    });

TEST_F(TextureTest, TranslucentPixelsBlendOverTheBackground)
{
    const std::string path = folder.File("half.png");
    ASSERT_TRUE(WriteSolidImage(path, ImageLayout::Rgba32, {255, 255, 255, 128}));
    std::unique_ptr<Sprite> sprite(Graphics().CreateSprite(path, 0.0f, false));
    Render();
    // Alpha blends like color: 0.5 x 0.5 + 1 x 0.5 stays in the framebuffer.
    EXPECT_PRED3(Near, PixelAtWorld(0.0f, 0.0f), (Rgba{128, 128, 128, 191}), 3);
}

// The path string itself is the key, and a failed load is remembered like a good one.
TEST_F(TextureTest, CacheKeysOnTheExactPathAndKeepsFailures)
{
    const std::string path = folder.File("tile.png");
    ASSERT_TRUE(WriteSolidImage(path, ImageLayout::Rgba32, {1, 2, 3, 255}, 64, 32));
    Texture* first = Graphics().GetTexture(path);
    EXPECT_EQ(Graphics().GetTexture(path), first);
    EXPECT_EQ(first->path, path);
    EXPECT_EQ(first->width, 64);
    EXPECT_EQ(first->height, 32);

    std::string backslashed = path;
    // Changes only the last separator; the path is not normalised, so this spelling gets a record
    // of its own.
    backslashed.replace(backslashed.rfind('/'), 1, "\\");
    EXPECT_NE(Graphics().GetTexture(backslashed), first);

    Texture* missing = Graphics().GetTexture(folder.File("missing.png"));
    // A failure still yields a record, with name 0 and no size, rather than a null pointer.
    EXPECT_EQ(missing->name, 0u);
    EXPECT_EQ(missing->width, 0);
    EXPECT_EQ(missing->height, 0);
    // Written afterwards, the file is still not tried again.
    ASSERT_TRUE(WriteSolidImage(folder.File("missing.png"), ImageLayout::Rgba32, {1, 2, 3, 255}));
    EXPECT_EQ(Graphics().GetTexture(folder.File("missing.png")), missing);
    EXPECT_EQ(missing->name, 0u);
}

// A size of zero asks for the image's own 64 x 32 pixels, while 2 x 1 is kept as given. Both
// records refer to the same cached texture.
TEST_F(TextureTest, TextureRefTakesThePixelSizeOnlyWhenAskedForNone)
{
    const std::string path = folder.File("wide.png");
    ASSERT_TRUE(WriteSolidImage(path, ImageLayout::Rgba32, {1, 2, 3, 255}, 64, 32));
    TextureRef* natural = Graphics().CreateTextureRef(path, {0.0f, 0.0f}, 0);
    TextureRef* sized = Graphics().CreateTextureRef(path, {2.0f, 1.0f}, 7);
    EXPECT_NE(natural, sized);
    EXPECT_EQ(natural->texture, sized->texture);
    EXPECT_EQ(natural->size, (Vector2D{64.0f, 32.0f}));
    EXPECT_EQ(sized->size, (Vector2D{2.0f, 1.0f}));
    EXPECT_EQ(sized->word, 7u);
    EXPECT_EQ(sized->countX, 1);
    EXPECT_EQ(sized->countY, 1);
    // Asking again gives the same records rather than new ones for good.
    EXPECT_EQ(Graphics().CreateTextureRef(path, {0.0f, 0.0f}, 0), natural);
    EXPECT_EQ(Graphics().CreateTextureRef(path, {2.0f, 1.0f}, 7), sized);
}

TEST_F(TextureTest, UnreadableFilesFailWithoutATexture)
{
    const std::string garbage = folder.File("garbage.png");
    std::FILE* file = std::fopen(garbage.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not an image at all", file);
    std::fclose(file);
    // Three ways to fail: content that is no image, a file that does not exist, and a missing file
    // whose name has no extension to go by.
    for (const std::string& path : {garbage, folder.File("absent.png"), folder.File("noextension")}) {
        const LoadedTexture loaded = LoadTexture(path, GL_RGB);
        EXPECT_EQ(loaded.name, 0u) << path;
    }
}

TEST_F(TextureTest, DefaultTextureComesFromTheDataFolder)
{
    const Texture& fallback = Graphics().DefaultTexture();
    EXPECT_NE(fallback.name, 0u);
    // The path is relative, so the tests depend on running where the Assets folder is found.
    EXPECT_EQ(fallback.path, "Assets/Art/default.png");
    EXPECT_GT(fallback.width, 0);
}

// Icons and cursors get top-down RGBA rows from any layout.
TEST_F(TextureTest, WindowImagesAreTopDownRgba)
{
    const std::string path = folder.File("icon.png");
    // Eight bits per pixel, so each pixel is an index into the palette and the loader has to
    // convert it.
    FIBITMAP* bitmap = FreeImage_Allocate(2, 2, 8);
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    // RGBQUAD lists blue first, then green, red and a reserved byte, so the third value is the red
    // one.
    palette[0] = {0, 0, 255, 0}; // red
    palette[1] = {255, 0, 0, 0}; // blue
    BYTE red = 0, blue = 1;
    // FreeImage rows run bottom-up: row 1 is the top.
    FreeImage_SetPixelIndex(bitmap, 0, 1, &red);
    FreeImage_SetPixelIndex(bitmap, 1, 1, &red);
    FreeImage_SetPixelIndex(bitmap, 0, 0, &blue);
    FreeImage_SetPixelIndex(bitmap, 1, 0, &blue);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0));
    FreeImage_Unload(bitmap);

    const ImageFile image = ImageFile::Load(path);
    ASSERT_TRUE(image);
    // Tells that the picture was not in the needed layout and had to be changed on loading.
    EXPECT_TRUE(image.Converted());
    const auto rgba = image.TopDownRgba();
    ASSERT_NE(rgba, nullptr);
    // Two pixels of four bytes per row. The red row was written as row 1, the upper one, and so
    // must come first here; without the flip blue would lead.
    const unsigned char top[] = {255, 0, 0, 255, 255, 0, 0, 255};
    const unsigned char bottom[] = {0, 0, 255, 255, 0, 0, 255, 255};
    EXPECT_EQ(std::memcmp(rgba.get(), top, 8), 0);
    EXPECT_EQ(std::memcmp(rgba.get() + 8, bottom, 8), 0);
}

} // namespace
} // namespace Tovel::Testing
