#include "levels/LevelFixture.h"

#include "graphics/ImageFile.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

// The engine's picture of a map against the editor's own renderer
// (tmxrasterizer, from the tiled package): Tiled's example maps, copied from
// the installed package at run time, and our XML fixtures. Both pictures are
// averaged over each tile cell; a cell differs when a channel's mean does by
// more than a little (texture filtering and the tiles' overlap blur edges).
namespace Tovel::Testing {
namespace {

namespace fs = std::filesystem;

const fs::path Examples = "/usr/share/doc/tiled/examples";

bool HaveEditor()
{
    return std::system("command -v tmxrasterizer > /dev/null 2>&1 && command -v tiled > /dev/null 2>&1") == 0;
}

// Pixels as RGB rows from the top, the map's whole size.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// The editor's picture, laid over black as the engine's is. The renderer
// leaves template instances undrawn, so it draws a copy that the editor
// saved with its templates detached, beside the map for its relative paths.
Picture Reference(const fs::path& map, const fs::path& out, const std::string& hidden)
{
    const fs::path detached = map.parent_path() / (map.stem().string() + "-detached.tmx");
    const std::string export_ = "QT_QPA_PLATFORM=offscreen tiled --export-map tmx --detach-templates '" + map.string() +
                                "' '" + detached.string() + "' > /dev/null 2>&1";
    if (std::system(export_.c_str()) != 0)
        return {};
    std::string command = "QT_QPA_PLATFORM=offscreen tmxrasterizer --no-smoothing";
    std::istringstream layers(hidden);
    for (std::string layer; std::getline(layers, layer, ',');)
        command += " --hide-layer '" + layer + "'";
    command += " '" + detached.string() + "' '" + out.string() + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    fs::remove(detached);
    if (status != 0)
        return {};
    const ImageFile image = ImageFile::Load(out.string());
    if (!image)
        return {};
    Picture picture{static_cast<int>(image.Width()), static_cast<int>(image.Height()), {}};
    const auto rgba = image.TopDownRgba();
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    for (size_t i = 0; i < picture.rgb.size() / 3; ++i)
        for (size_t c = 0; c < 3; ++c)
            picture.rgb[3 * i + c] = static_cast<uint8_t>(rgba[4 * i + c] * rgba[4 * i + 3] / 255);
    return picture;
}

// TOVEL_TILED_PICTURES names a folder to keep both pictures of each map in.
void Keep(const Picture& picture, const std::string& name)
{
    const char* folder = std::getenv("TOVEL_TILED_PICTURES");
    if (!folder)
        return;
    std::vector<uint8_t> bgr(picture.rgb.size());
    for (size_t i = 0; i < bgr.size(); i += 3) {
        bgr[i] = picture.rgb[i + 2];
        bgr[i + 1] = picture.rgb[i + 1];
        bgr[i + 2] = picture.rgb[i];
    }
    FIBITMAP* bitmap =
        FreeImage_ConvertFromRawBits(bgr.data(), picture.width, picture.height, picture.width * 3, 24, 0, 0, 0, TRUE);
    FreeImage_Save(FIF_PNG, bitmap, (fs::path(folder) / (name + ".png")).c_str());
    FreeImage_Unload(bitmap);
}

// The part of the editor's picture the map covers: it grows the picture to
// hold offset layers, to the right and down.
Picture Cropped(const Picture& picture, int width, int height)
{
    if (picture.width < width || picture.height < height)
        return picture;
    Picture cropped{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        std::copy_n(picture.rgb.begin() + static_cast<long>(static_cast<size_t>(y) * picture.width * 3), width * 3,
                    cropped.rgb.begin() + static_cast<long>(static_cast<size_t>(y) * width * 3));
    return cropped;
}

struct Comparison {
    size_t cells = 0;
    size_t differing = 0;
};

// Cells of cellWidth x cellHeight whose mean color differs by more than `tolerance` in a channel.
Comparison CompareCells(const Picture& a, const Picture& b, int cellWidth, int cellHeight, int tolerance)
{
    Comparison result;
    for (int top = 0; top + cellHeight <= a.height; top += cellHeight)
        for (int left = 0; left + cellWidth <= a.width; left += cellWidth) {
            long sums[2][3] = {};
            for (int y = top; y < top + cellHeight; ++y)
                for (int x = left; x < left + cellWidth; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const size_t at = (static_cast<size_t>(y) * a.width + x) * 3 + c;
                        sums[0][c] += a.rgb[at];
                        sums[1][c] += b.rgb[at];
                    }
            const long area = static_cast<long>(cellWidth) * cellHeight;
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs = differs || std::abs(sums[0][c] - sums[1][c]) > tolerance * area;
            ++result.cells;
            result.differing += differs ? 1 : 0;
        }
    return result;
}

class TiledReferenceTest : public LevelScene {
protected:
    // The map drawn a window at a time, one framebuffer pixel per map pixel.
    Picture EnginePicture(const tld::Map& map)
    {
        const tld::Map::Frame frame = map.Bounds();
        Picture picture{frame.width * map.TileWidth(), frame.height * map.TileHeight(), {}};
        picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
        const float s = tld::Map::Scale;
        const auto [windowWidth, windowHeight] = GraphicsSystem::Get().FramebufferSize();
        const CameraViewRecord saved = CameraView;
        CameraView.extentX = CameraView.extentY = static_cast<float>(windowHeight) * s;
        for (int top = 0; top < picture.height; top += windowHeight)
            for (int left = 0; left < picture.width; left += windowWidth) {
                CameraView.x = (static_cast<float>(left) + windowWidth / 2.0f - picture.width / 2.0f) * s;
                CameraView.y = (picture.height / 2.0f - static_cast<float>(top) - windowHeight / 2.0f) * s;
                Render();
                for (int y = top; y < std::min(top + windowHeight, picture.height); ++y)
                    for (int x = left; x < std::min(left + windowWidth, picture.width); ++x) {
                        const size_t from =
                            (static_cast<size_t>(windowHeight - 1 - (y - top)) * width + (x - left)) * 4;
                        const size_t to = (static_cast<size_t>(y) * picture.width + x) * 3;
                        std::copy_n(pixels.begin() + static_cast<long>(from), 3,
                                    picture.rgb.begin() + static_cast<long>(to));
                    }
            }
        CameraView = saved;
        return picture;
    }
};

struct Case {
    const char* map; // under the examples copy, or a fixture name
    bool example;
    const char* hidden; // layers of shapes only, which the editor outlines and the game does not draw
};

// Our fixtures are copied too: the editor writes its detached copy beside them.
void CopyFixtures(const fs::path& to)
{
    fs::copy(LevelData(""), to, fs::copy_options::recursive);
}

TEST_F(TiledReferenceTest, MapsLookAsTheEditorDrawsThem)
{
    if (!HaveEditor() || !fs::exists(Examples))
        GTEST_SKIP() << "tmxrasterizer or Tiled's examples are missing (Debian package \"tiled\"); not compared";
    ScratchFolder scratch;
    const fs::path copy = fs::path(scratch.File("examples"));
    fs::copy(Examples, copy, fs::copy_options::recursive);
    // The package gzips its larger examples.
    ASSERT_EQ(std::system(("find '" + copy.string() + "' -name '*.gz' -exec gzip -df {} +").c_str()), 0);
    const fs::path fixtures = fs::path(scratch.File("fixtures"));
    CopyFixtures(fixtures);

    const Case cases[] = {
        {"desert.tmx", true, ""},
        {"sewers.tmx", true, ""},
        {"rpg/island.tmx", true, "Objects"},
        {"perspective_walls.tmx", true, ""},
        {"sticker-knight/map/sandbox.tmx", true, ""},
        {"sticker-knight/map/sandbox2.tmx", true, ""},
        {"looks.tmx", false, ""},
        {"sizes.tmx", false, ""},
        {"editor_xml.tmx", false, "objects"},
        {"infinite.tmx", false, ""},
        {"looks.json", false, ""},
        {"sizes.json", false, ""},
        {"turned_sizes.json", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        const fs::path path = (c.example ? copy : fixtures) / c.map;
        const Picture whole = Reference(path, scratch.File("reference.png"), c.hidden);
        ASSERT_GT(whole.width, 0) << "tmxrasterizer made no picture";
        maps.push_back(std::make_unique<tld::Map>(path.string(), 13.0f, Factory()));
        const tld::Map& map = *maps.back();
        const Picture engine = EnginePicture(map);
        const Picture reference = Cropped(whole, engine.width, engine.height);
        const std::string stem = path.stem().string();
        Keep(engine, stem + "-engine");
        Keep(reference, stem + "-tiled");
        ASSERT_EQ(engine.width, reference.width);
        ASSERT_EQ(engine.height, reference.height);
        const Comparison compared = CompareCells(engine, reference, map.TileWidth(), map.TileHeight(), 12);
        std::cout << c.map << ": " << compared.differing << " of " << compared.cells << " cells differ\n";
        EXPECT_EQ(compared.differing, 0u);
        Unload();
        ReleaseMaps();
    }
}

} // namespace
} // namespace Tovel::Testing
