/*
 * Helpers shared by scenes for sound, clear color, camera and window focus; sounds go through the
 * director's queue, while the color is sent straight away.
 */
#include "scenes/SceneCommon.h"

#include "graphics/CameraView.h"
#include "graphics/GL.h"
#include "graphics/GraphicsSystem.h"

#include <cmath>
#include <cstdint>

namespace Tovel::SceneCommon {

void PlaySound(const char* name)
{
    Director::Get().Queue(onStudioSysPlay, ConstData(name));
}

void StopSound(const char* name)
{
    Director::Get().Queue(onStudioSysStop, ConstData(name));
}

void SetClearColor(float red, float green, float blue, float alpha)
{
    // Red lands in the lowest byte and alpha in the highest: 0.87 becomes 222. Inputs must stay
    // within 0 to 1, or a channel spills into its neighbour.
    auto channel = [](float value, int shift) { return static_cast<uint32_t>(std::lround(value * 255.0f)) << shift; };
    uint32_t packed = channel(red, 0) | channel(green, 8) | channel(blue, 16) | channel(alpha, 24);
    Director::Get().Send(onBackgroundChanged, &packed);
}

void ResetCamera(float z)
{
    CameraView = CameraViewRecord{};
    CameraView.z = z;
}

void FocusWindow()
{
    if (GLFWwindow* window = GraphicsSystem::Get().Window()) {
        glfwShowWindow(window);
        glfwFocusWindow(window);
    }
}

} // namespace Tovel::SceneCommon
