#pragma once
#include "TestSupport.h"
#include "graphics/CameraView.h"
#include "graphics/GL.h"
#include "graphics/GraphicsSystem.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Tovel::Testing {

using Rgba = std::array<int, 4>;

// Cases that draw into the real game window and read the pixels back. The
// window is opened once per process and kept; each case starts with an empty
// draw set, the default camera and a black background.
class GraphicsTest : public DirectorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static GraphicsSystem& Graphics() { return GraphicsSystem::Get(); }

    // Draws one frame (without presenting) and keeps its pixels.
    void Render();
    // Render, returning the triangles its draws sent down the pipeline, on
    // screen or not: what a software rasteriser pays for.
    GLuint RenderCountingPrimitives();
    // Pixel of the last Render at window coordinates (origin bottom-left).
    Rgba PixelAt(int x, int y) const;
    // Window pixel of a world point under the default camera (2 units from
    // the bottom to the top of the window), computed independently of
    // ViewProjection. Valid after Render.
    std::array<int, 2> WorldToPixel(float x, float y) const;
    Rgba PixelAtWorld(float x, float y) const;

    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// A temporary folder for image files written by a case.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

enum class ImageLayout { Rgba32, Rgb24, Palette8, Grey8, Grey16, Rgba64 };

// Writes a width x height image of one color in the given layout and file
// format (a FreeImage format number; -1 picks it from the file name).
bool WriteSolidImage(const std::string& path, ImageLayout layout, Rgba color, int width = 8, int height = 8,
                     int format = -1);

// True when every channel of a is within tolerance of b.
bool Near(const Rgba& a, const Rgba& b, int tolerance = 3);

} // namespace Tovel::Testing

namespace std {
inline ostream& operator<<(ostream& out, const Tovel::Testing::Rgba& c)
{
    return out << "(" << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3] << ")";
}
} // namespace std
