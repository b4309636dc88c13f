/*
 * Gives the graphics tests a shared window, a way to read back rendered pixels, scratch folders
 * and small single-colour image files. SetUp opens the window if none is up and resets camera,
 * debug lines and clear colour. Render then draws a frame and copies it into memory, and the pixel
 * lookups read that copy, so they show the last Render and nothing later. WorldToPixel assumes the
 * default camera that SetUp restores.
 */
#include "graphics/GraphicsTestSupport.h"

#include "graphics/DebugLines.h"

#include <FreeImage.h>

#include <cmath>
#include <cstdlib>
#include <random>

namespace Tovel::Testing {

namespace {
// Closes the window once all cases have run, so the driver's threads are gone
// before the leak checker looks at the process.
struct CloseWindowAtExit : ::testing::Environment {
    void TearDown() override
    {
        // There is nothing to close if no graphics case ran or if a case has already shut the
        // system down.
        if (GraphicsSystem::Get().Window())
            GraphicsSystem::Get().Shutdown(nullptr);
    }
};
// The initialiser registers the environment before main runs. GoogleTest takes ownership of the
// object, so it is not deleted here; the pointer exists only to make the call happen.
[[maybe_unused]] ::testing::Environment* const closeWindowAtExit =
    ::testing::AddGlobalTestEnvironment(new CloseWindowAtExit);
} // namespace

void GraphicsTest::SetUp()
{
    DirectorTest::SetUp();
    GraphicsSystem& graphics = Graphics();
    if (!graphics.Window())
        graphics.Init(nullptr);
    // Every case takes out what it put in; a leftover would be a dangling pointer.
    ASSERT_TRUE(graphics.Drawables().empty());
    CameraView = CameraViewRecord{};
    DebugLines().clear();
    // GL calls act on the current context, so this has to come before the clear colour is set.
    graphics.MakeContextCurrent();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void GraphicsTest::TearDown()
{
    CameraView = CameraViewRecord{};
    DirectorTest::TearDown();
}

void GraphicsTest::Render()
{
    GraphicsSystem& graphics = Graphics();
    // The size is read for each frame because a case may have switched between fullscreen and a
    // window.
    std::tie(width, height) = graphics.FramebufferSize();
    glViewport(0, 0, width, height);
    // Errors left from earlier calls are drained first, so the check after the frame speaks for
    // this frame alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    graphics.RenderFrame(0.0f);
    // Every draw path must be valid in a core context.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glFinish();
    pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    // Rows are packed without gaps, width * 4 bytes each, as the index in PixelAt expects. GL
    // delivers the bottom row first, so y counts upwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

// The query encloses the whole frame, so the count covers everything drawn in it. Asking for the
// result waits until the GPU has it.
GLuint GraphicsTest::RenderCountingPrimitives()
{
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    Render();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint primitives = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);
    return primitives;
}

Rgba GraphicsTest::PixelAt(int x, int y) const
{
    // Outside the frame all channels are -1, a value no real pixel can have.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {-1, -1, -1, -1};
    const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::array<int, 2> GraphicsTest::WorldToPixel(float x, float y) const
{
    // The default view is 2 units high and centred on the origin. At 1600 x 800 a unit is 400
    // pixels, so (0.5, -0.25) lands on (1000, 300). Rounding down, not towards zero, keeps points
    // just left of or below the frame out of pixel 0.
    const float pixelsPerUnit = static_cast<float>(height) / 2.0f;
    return {static_cast<int>(std::floor(static_cast<float>(width) / 2.0f + x * pixelsPerUnit)),
            static_cast<int>(std::floor(static_cast<float>(height) / 2.0f + y * pixelsPerUnit))};
}

Rgba GraphicsTest::PixelAtWorld(float x, float y) const
{
    const auto [px, py] = WorldToPixel(x, y);
    return PixelAt(px, py);
}

ScratchFolder::ScratchFolder()
{
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("tovel-graphics-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder()
{
    // With an error code the removal reports failure without throwing, which a destructor must not
    // do.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

namespace {

// The caller owns the returned bitmap and has to unload it. The grey layouts use only the red
// channel of the colour.
FIBITMAP* MakeBitmap(ImageLayout layout, Rgba c, int w, int h)
{
    switch (layout) {
    case ImageLayout::Rgba32:
    case ImageLayout::Rgb24: {
        const int bpp = layout == ImageLayout::Rgba32 ? 32 : 24;
        FIBITMAP* bitmap = FreeImage_Allocate(w, h, bpp);
        // RGBQUAD lists blue first, so red and blue trade places here.
        RGBQUAD color{static_cast<BYTE>(c[2]), static_cast<BYTE>(c[1]), static_cast<BYTE>(c[0]),
                      static_cast<BYTE>(c[3])};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                FreeImage_SetPixelColor(bitmap, x, y, &color);
        return bitmap;
    }
    case ImageLayout::Palette8:
    case ImageLayout::Grey8: {
        FIBITMAP* bitmap = FreeImage_Allocate(w, h, 8);
        RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        // Entry i is grey level i, so for Grey8 the pixel index is also its brightness.
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        BYTE index = static_cast<BYTE>(c[0]);
        if (layout == ImageLayout::Palette8) {
            // A colored entry that is not part of a grey ramp.
            palette[7] = {static_cast<BYTE>(c[2]), static_cast<BYTE>(c[1]), static_cast<BYTE>(c[0]), 0};
            index = 7;
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                FreeImage_SetPixelIndex(bitmap, x, y, &index);
        return bitmap;
    }
    case ImageLayout::Grey16: {
        FIBITMAP* bitmap = FreeImage_AllocateT(FIT_UINT16, w, h, 16);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(bitmap, y));
            // Multiplying by 257 spreads 8 bits over the full 16: 255 becomes 65535 and 128
            // becomes 32896.
            for (int x = 0; x < w; ++x)
                row[x] = static_cast<uint16_t>(c[0] * 257);
        }
        return bitmap;
    }
    case ImageLayout::Rgba64: {
        FIBITMAP* bitmap = FreeImage_AllocateT(FIT_RGBA16, w, h, 64);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(bitmap, y));
            // Unlike RGBQUAD, this 16-bit pixel type starts with red, so the channels keep their
            // order.
            for (int x = 0; x < w; ++x)
                row[x] = {static_cast<WORD>(c[0] * 257), static_cast<WORD>(c[1] * 257), static_cast<WORD>(c[2] * 257),
                          static_cast<WORD>(c[3] * 257)};
        }
        return bitmap;
    }
    }
    return nullptr;
}

} // namespace

bool WriteSolidImage(const std::string& path, ImageLayout layout, Rgba color, int width, int height, int format)
{
    FIBITMAP* bitmap = MakeBitmap(layout, color, width, height);
    if (!bitmap)
        return false;
    // A negative format is derived from the file name; an explicit one allows content that does
    // not match the extension.
    const FREE_IMAGE_FORMAT fif =
        format < 0 ? FreeImage_GetFIFFromFilename(path.c_str()) : static_cast<FREE_IMAGE_FORMAT>(format);
    const bool saved = FreeImage_Save(fif, bitmap, path.c_str(), fif == FIF_JPEG ? JPEG_QUALITYSUPERB : 0) == TRUE;
    FreeImage_Unload(bitmap);
    return saved;
}

bool Near(const Rgba& a, const Rgba& b, int tolerance)
{
    // The tolerance is inclusive and applies to each channel separately, alpha too.
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

} // namespace Tovel::Testing
