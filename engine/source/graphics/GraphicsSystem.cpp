/*
 * Owns the window, the GL context and the shared lists of textures, drawables and skeletons, and
 * draws one frame per turn. Init opens the window, loads the GL functions and sets the draw state,
 * in that order; Shutdown undoes this. Each Update presents the frame drawn the turn before, takes
 * in window events, and then draws the next frame unless the window is hidden. Window callbacks
 * only record state or send messages through the Director, while Settings keeps the window's place
 * and mode between runs.
 */
#include "graphics/GraphicsSystem.h"

#include "core/AssetPaths.h"
#include "core/SceneIndex.h"
#include "core/Settings.h"
#include "core/Trace.h"
#include "graphics/DebugLines.h"
#include "graphics/CameraView.h"
#include "graphics/DrawObjects.h"
#include "graphics/GL.h"
#include "graphics/ImageFile.h"
#include "graphics/InstanceBatch.h"
#include "graphics/Matrix.h"
#include "graphics/Sprite.h"

#include <FreeImage.h>
#include <cassert>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Tovel {

namespace {

constexpr const char* DefaultTexturePath = "Assets/Art/default.png";

// The system whose window the GLFW callbacks belong to.
GraphicsSystem* windowOwner = nullptr;
// GLFW calls report failure only as null or false; the reason arrives through the callback and
// waits here for Fail to print it.
std::string lastGlfwError;
// The pause request waits in the queue; it must still ask for a pause even if
// the focus came back before delivery.
bool pauseWanted = true;
constexpr const char* quitSound = "Menu_SelectQuit1";

void RememberGlfwError(int, const char* description)
{
    lastGlfwError = description ? description : "";
}

void IgnoreGlfwError(int, const char*)
{
}

// The GL driver's libraries stay loaded until exit even after GLFW lets go of
// them, so that the allocations they keep for the process can still be named
// (and told apart from ours) by the leak checker.
void KeepLoadedLibraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program is listed with an empty name and is skipped. RTLD_NOLOAD loads
            // nothing new, it only lets RTLD_NODELETE be set on a library already present.
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero lets the walk go on to the next library.
            return 0;
        },
        nullptr);
}

void OnWindowFramebufferSize(GLFWwindow*, int width, int height)
{
    // Null before the window exists and after Shutdown, so events outside that span are dropped,
    // here and in the callbacks below.
    if (windowOwner)
        windowOwner->OnFramebufferSize(width, height);
}

void OnWindowFocus(GLFWwindow*, int focused)
{
    if (windowOwner)
        windowOwner->OnFocusChange(focused);
}

void OnWindowPos(GLFWwindow*, int x, int y)
{
    if (windowOwner)
        windowOwner->OnWindowMoved(x, y);
}

void OnWindowSize(GLFWwindow*, int width, int height)
{
    if (windowOwner)
        windowOwner->OnWindowResized(width, height);
}

void OnWindowIconify(GLFWwindow*, int iconified)
{
    if (windowOwner)
        windowOwner->OnIconify(iconified);
}

// Window icon and cursor images, in the layout GLFW copies from.
struct WindowImage {
    // Owns the bytes that image points to, so a WindowImage must live until GLFW has copied them.
    // Null marks an image that could not be read.
    std::unique_ptr<unsigned char[]> pixels;
    GLFWimage image{};

    explicit WindowImage(const char* name)
    {
        const ImageFile file = ImageFile::Load(ResolveAssetPath(name));
        pixels = file.TopDownRgba();
        image = {static_cast<int>(file.Width()), static_cast<int>(file.Height()), pixels.get()};
    }
    explicit operator bool() const { return pixels != nullptr; }
};

} // namespace

// Caps the rate at 60 and takes 60 for an unknown one: 144 gives 60, 50 stays 50, 0 gives 60.
int GraphicsSystem::FullscreenRefresh(int monitorRate)
{
    return monitorRate <= 0 ? 60 : std::min(monitorRate, 60);
}

GraphicsSystem& GraphicsSystem::Get()
{
    static GraphicsSystem system;
    return system;
}

// One table serves both the constructor and Shutdown, so what is registered is also what is
// removed.
const ListenerEntry<GraphicsSystem> GraphicsSystem::appearanceListeners_[] = {
    {onBackgroundChanged, &GraphicsSystem::OnBackgroundChanged},
    {onCursorSet, &GraphicsSystem::OnCursorSet},
};

// Only registers for messages; no window or GL call happens before Init. The wait is held as a
// callable, which Update uses while the window is hidden.
GraphicsSystem::GraphicsSystem()
    : BaseSystem("Graphics System"), hiddenWait_([](double seconds) { glfwWaitEventsTimeout(seconds); })
{
    constexpr const char* registrant = "Tovel::GraphicsSystem::GraphicsSystem";
    RegisterLifecycle(this, registrant);
    Director::Get().AddListeners(this, appearanceListeners_, registrant);
}

// Does not return: the process exits with status 1. Callers rely on that and use the window or
// video mode right after their check.
void GraphicsSystem::Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "Mirewick: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    if (window_)
        glfwDestroyWindow(window_);
    window_ = nullptr;
    glfwTerminate();
    std::exit(1);
}

// LoadGl needs the context that OpenWindow makes current, and SetDrawState needs the functions
// that LoadGl loads.
void GraphicsSystem::Init(EventData)
{
    OpenWindow();
    LoadGl();
    SetDrawState();
}

void GraphicsSystem::OpenWindow()
{
    // Set before glfwInit, which GLFW allows, so that a failure to start is explained too.
    glfwSetErrorCallback(&RememberGlfwError);
    if (glfwInit() != GLFW_TRUE)
        Fail("cannot start the window system (is a display available?)", lastGlfwError);

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    // Draw order alone decides what covers what: no depth buffer to keep.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!mode)
        Fail("no monitor found", lastGlfwError);
    // Taken before the window can change the monitor's mode; Shutdown returns to it and WorkArea
    // falls back on it.
    desktopMode_ = {mode->width, mode->height, mode->redBits, mode->greenBits, mode->blueBits, mode->refreshRate};
    glfwWindowHint(GLFW_FOCUSED, GLFW_TRUE);
    // The first start is fullscreen; after that the window opens as it was left.
    const Settings::Values& kept = Settings::Get().Current();
    keptWindow_ = kept.window;
    glfwWindowHint(GLFW_MAXIMIZED, kept.fullscreen ? GLFW_TRUE : GLFW_FALSE);
    // A window is placed before it is shown, so it never flashes elsewhere.
    glfwWindowHint(GLFW_VISIBLE, kept.fullscreen ? GLFW_TRUE : GLFW_FALSE);
    // There is no window to measure yet, so this fit knows nothing of the frame; SetWindowed fits
    // again with the real margins.
    const ScreenRect first = FitWindow(WorkArea(), keptWindow_);
    window_ = kept.fullscreen ? glfwCreateWindow(desktopMode_.width, desktopMode_.height, "Mirewick", nullptr, nullptr)
                              : glfwCreateWindow(first.width, first.height, "Mirewick", nullptr, nullptr);
    // Hints stay set for later windows, so they are put back to their defaults.
    glfwDefaultWindowHints();
    if (!window_)
        Fail("cannot open an OpenGL 3.3 core window", lastGlfwError);
    windowOwner = this;
    glfwSetFramebufferSizeCallback(window_, &OnWindowFramebufferSize);
    if (kept.fullscreen) {
        SetFullscreen();
    } else {
        SetWindowed();
        glfwShowWindow(window_);
    }
    // Registered only after the first placement, so calls made during it are not recorded as the
    // player moving or resizing the window.
    glfwSetWindowPosCallback(window_, &OnWindowPos);
    glfwSetWindowSizeCallback(window_, &OnWindowSize);
    glfwSetWindowIconifyCallback(window_, &OnWindowIconify);
    glfwMakeContextCurrent(window_);
    glfwSetInputMode(window_, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

void GraphicsSystem::LoadGl()
{
    // Makes GLEW fetch entry points even for extensions it does not find listed, which can happen
    // in a core context.
    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    if (glew != GLEW_OK)
        Fail("cannot load the OpenGL functions", reinterpret_cast<const char*>(glewGetErrorString(glew)));
    if (!GLEW_VERSION_2_0)
        Fail("OpenGL 2.0 or newer is not available", {});
    // Loading the entry points may leave a harmless error behind.
    while (glGetError() != GL_NO_ERROR) {
    }

    // The context exists by now, so the driver's libraries are among those loaded.
    KeepLoadedLibraries();
    ReportCapabilities();
    // From here on GLFW errors are dropped; the last one mattered only to the Fail calls above.
    glfwSetErrorCallback(&IgnoreGlfwError);
}

void GraphicsSystem::SetDrawState()
{
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // A pixel of alpha 0.25 adds a quarter of its own color and keeps three quarters of what is
    // behind it, so things must be drawn from back to front.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparency comes from blending alone: a core context has no alpha test.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    if (GLEW_KHR_debug)
        glEnable(GL_DEBUG_OUTPUT);

    FreeImage_Initialise(FALSE);
    SetIcon();
    // Without its shaders the game can show nothing at all, not even an error.
    if (const std::string problem = CreateDrawObjects(); !problem.empty())
        Fail("cannot draw", problem);
    // TextureOrDefault hands this out for a null texture or one whose name is 0.
    const LoadedTexture fallback = LoadTexture(DefaultTexturePath, 0);
    defaultTexture_ = {fallback.name, DefaultTexturePath, fallback.width, fallback.height};
    glClearColor(0.15f, 0.1f, 0.2f, 1.0f);
    // Registered this late so that no focus message goes out before the draw objects exist.
    glfwSetWindowFocusCallback(window_, &OnWindowFocus);
    // The viewport is in framebuffer pixels, which can differ from the window's size in screen
    // coordinates.
    ReadFramebufferSize();
    glViewport(0, 0, framebufferSize_.first, framebufferSize_.second);
}

void GraphicsSystem::OnFramebufferSize(int width, int height)
{
    framebufferSize_ = {width, height};
    glViewport(0, 0, width, height);
}

// After the window changes its own size; the callback that follows in the
// next event poll sets the viewport.
void GraphicsSystem::ReadFramebufferSize()
{
    glfwGetFramebufferSize(window_, &framebufferSize_.first, &framebufferSize_.second);
}

// Writes the driver's strings and limits to the debug trace. A string the driver does not give
// prints as "?", and a number whose name it rejects keeps its starting 0.
void GraphicsSystem::ReportCapabilities() const
{
    struct Capability {
        const char* name;
        GLenum id;
    };
    static constexpr Capability strings[] = {
        {"GL_VENDOR", GL_VENDOR},
        {"GL_RENDERER", GL_RENDERER},
        {"GL_VERSION", GL_VERSION},
        {"GL_SHADING_LANGUAGE_VERSION", GL_SHADING_LANGUAGE_VERSION},
    };
    static constexpr Capability integers[] = {
        {"GL_MAJOR_VERSION", GL_MAJOR_VERSION},
        {"GL_MINOR_VERSION", GL_MINOR_VERSION},
        {"GL_MAX_ELEMENTS_VERTICES", GL_MAX_ELEMENTS_VERTICES},
        {"GL_MAX_ELEMENTS_INDICES", GL_MAX_ELEMENTS_INDICES},
        {"GL_MAX_GEOMETRY_OUTPUT_VERTICES", GL_MAX_GEOMETRY_OUTPUT_VERTICES},
        {"GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS", GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS},
        {"GL_MAX_CUBE_MAP_TEXTURE_SIZE", GL_MAX_CUBE_MAP_TEXTURE_SIZE},
        {"GL_MAX_DRAW_BUFFERS", GL_MAX_DRAW_BUFFERS},
        {"GL_MAX_FRAGMENT_UNIFORM_COMPONENTS", GL_MAX_FRAGMENT_UNIFORM_COMPONENTS},
        {"GL_MAX_TEXTURE_IMAGE_UNITS", GL_MAX_TEXTURE_IMAGE_UNITS},
        {"GL_MAX_TEXTURE_SIZE", GL_MAX_TEXTURE_SIZE},
        {"GL_MAX_VARYING_FLOATS", GL_MAX_VARYING_FLOATS},
        {"GL_MAX_VERTEX_ATTRIBS", GL_MAX_VERTEX_ATTRIBS},
        {"GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS", GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS},
        {"GL_MAX_VERTEX_UNIFORM_COMPONENTS", GL_MAX_VERTEX_UNIFORM_COMPONENTS},
    };
    for (const Capability& capability : strings) {
        const GLubyte* value = glGetString(capability.id);
        Trace::Print(Trace::DEBUG, "%s: %s", capability.name, value ? reinterpret_cast<const char*>(value) : "?");
    }
    for (const Capability& capability : integers) {
        GLint value = 0;
        glGetIntegerv(capability.id, &value);
        Trace::Print(Trace::DEBUG, "%s: %d", capability.name, value);
    }
    // This query writes two values, width and height, so it cannot share the loop above.
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    Trace::Print(Trace::DEBUG, "GL_MAX_VIEWPORT_DIMS: %d x %d", viewport[0], viewport[1]);
    GLboolean stereo = GL_FALSE;
    glGetBooleanv(GL_STEREO, &stereo);
    Trace::Print(Trace::DEBUG, "GL_STEREO: %s", stereo ? "yes" : "no");
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    Trace::Print(Trace::DEBUG, "extensions: %d", extensions);
    // Some of these names are gone from core contexts; their errors mean nothing.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void GraphicsSystem::SetIcon()
{
    const WindowImage icon("Characters/Slime/slime.png");
    if (icon)
        glfwSetWindowIcon(window_, 1, &icon.image);
}

// One turn: present, handle closing, take in events, save a settled window place, draw. Without a
// window it does nothing.
void GraphicsSystem::Update(EventData data)
{
    if (!window_)
        return;
    // The frame drawn last turn was rasterised while the turn waited for its
    // deadline; presenting it first keeps the swaps on the beat.
    if (framePending_)
        glfwSwapBuffers(window_);
    framePending_ = false;
    if (glfwWindowShouldClose(window_)) {
        // Closing goes through the quit question like the menu's quit button.
        Director::Get().Send(onTrySceneChange, ConstData(&SceneIndex::Quit));
        Director::Get().Queue(onStudioSysPlay, ConstData(quitSound));
        // Clears GLFW's close flag; otherwise the question would be asked again every turn.
        glfwSetWindowShouldClose(window_, GLFW_FALSE);
    }
    if (IsHidden()) {
        // With nothing to draw, the turn sleeps until an event arrives or HiddenWait seconds have
        // passed, instead of spinning.
        hiddenWait_(HiddenWait);
        // An unmapped window is noticed only by asking, so its return is asked for after each
        // wait.
        if (unmapped_)
            SetUnmapped(!glfwGetWindowAttrib(window_, GLFW_VISIBLE));
    } else {
        glfwPollEvents();
        CheckVisibility();
    }
    KeepWindowPlace();
    // Checked again because the events just handled may have hidden or shown the window.
    if (IsHidden())
        return;
    RenderFrame(UnpackFrameTime(data));
    // Hands the commands to the driver now, so the drawing can proceed while the turn waits; the
    // swap comes at the start of the next Update.
    glFlush();
    framePending_ = true;
    ++framesDrawn_;
}

// Asking the window system is a round trip, so it is only done while the
// window has no focus, and then only every few turns.
void GraphicsSystem::CheckVisibility()
{
    // The counter does not run while the window has focus; OnFocusChange restarts it, so the first
    // question comes VisibilityCheckTurns turns after the focus is lost.
    if (focused_ || --turnsToVisibilityCheck_ > 0)
        return;
    turnsToVisibilityCheck_ = VisibilityCheckTurns;
    SetUnmapped(!glfwGetWindowAttrib(window_, GLFW_VISIBLE));
}

void GraphicsSystem::SetUnmapped(bool unmapped)
{
    ChangeHidden(iconified_, unmapped);
}

void GraphicsSystem::OnIconify(int iconified)
{
    ChangeHidden(iconified != 0, unmapped_);
}

// Iconified and unmapped are tracked apart, and each caller passes the other one's current value.
// Only a change of the combined result is traced, and only becoming hidden pauses the level.
void GraphicsSystem::ChangeHidden(bool iconified, bool unmapped)
{
    const bool wasHidden = IsHidden();
    iconified_ = iconified;
    unmapped_ = unmapped;
    if (wasHidden == IsHidden())
        return;
    Trace::Print(Trace::MODERATE, "Graphics System: window %s", IsHidden() ? "hidden; drawing stops" : "shown");
    if (IsHidden())
        PauseLevel();
}

// Asks for a pause only in the level scene, and does nothing while no scene lookup is set. The
// queue gets the address of a variable that lives for the whole run, since delivery comes later.
void GraphicsSystem::PauseLevel() const
{
    if (sceneIndex_ && sceneIndex_() == SceneIndex::Level)
        Director::Get().Queue(onInputSetPause, &pauseWanted);
}

// Positions reported in fullscreen or while iconified are not a place to come back to, so the kept
// one stays. Zero restarts the count in KeepWindowPlace.
void GraphicsSystem::OnWindowMoved(int x, int y)
{
    if (fullscreen_ || !keptWindow_ || iconified_)
        return;
    keptWindow_->x = x;
    keptWindow_->y = y;
    unsettledTurns_ = 0;
}

void GraphicsSystem::OnWindowResized(int width, int height)
{
    if (fullscreen_ || !keptWindow_ || iconified_ || width <= 0 || height <= 0)
        return;
    keptWindow_->width = width;
    keptWindow_->height = height;
    unsettledTurns_ = 0;
}

// A count of -1 means there is nothing to save. Dragging resets it to 0 with each event, so the
// settings are written once, when SettleTurns turns have passed without a change, not on every
// step of the drag.
void GraphicsSystem::KeepWindowPlace()
{
    if (unsettledTurns_ < 0 || ++unsettledTurns_ < SettleTurns)
        return;
    unsettledTurns_ = -1;
    if (keptWindow_)
        Settings::Get().SetWindow(*keptWindow_);
}

void GraphicsSystem::RenderFrame(float dt)
{
    glClear(GL_COLOR_BUFFER_BIT);
    // Skeletons advance before anything is drawn, so the whole frame shows the same moment.
    for (IAnimated* skeleton : skeletons)
        skeleton->Update(dt);
    // Runs of quads that share a texture become one batched draw; anything
    // else ends the run first, so the order on screen stays the set's order.
    const Matrix4& viewProjection = ViewProjection();
    const std::vector<IDrawable*>& list = DrawList();
    const size_t count = list.size();
    // Drawables lie scattered over the heap; fetching ahead hides the misses.
    constexpr size_t objectAhead = 16;
    // The object itself is fetched 16 entries ahead, so that it is likely at hand when its
    // Prefetch is called 8 entries ahead.
    constexpr size_t dataAhead = 8;
    QuadInstance quad;
    // While set, Forget blanks entries in the list being walked. The list is not rebuilt before
    // the next frame, so count and the indices stay valid even if a draw adds or removes
    // drawables.
    walking_ = true;
    for (size_t i = 0; i < count; ++i) {
        if (i + objectAhead < count)
            __builtin_prefetch(list[i + objectAhead]);
        if (i + dataAhead < count && list[i + dataAhead])
            list[i + dataAhead]->Prefetch();
        IDrawable* drawable = list[i];
        if (!drawable)
            continue;
        drawable->Prepare();
        if (drawable->AsQuad(viewProjection, quad)) {
            quads_.Add(quad);
            continue;
        }
        // Quads collected so far lie behind this drawable and must reach the screen first. With
        // quads A and B, then a text, then quad C, the order is a batch of A and B, the text, and
        // C in a new batch.
        quads_.Flush();
        drawable->Draw();
    }
    walking_ = false;
    // Ends the last run, which no other drawable has flushed; debug lines and the cover then go
    // over the whole scene.
    quads_.Flush();
    DrawDebugLines();
    DrawScreenCover();
}

void GraphicsSystem::DrawScreenCover()
{
    if (screenCover_ <= 0.0f)
        return;
    // The unit quad doubled fills clip space; the default texture is opaque.
    static constexpr float wholeScreen[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Blending darkens the picture by the cover's amount: 0.25 leaves three quarters of its
    // brightness, and 1 or more leaves black.
    const float black[4] = {0.0f, 0.0f, 0.0f, std::min(screenCover_, 1.0f)};
    static const Matrix4 identity = IdentityMatrix();
    DrawInstanceBatch({wholeScreen, black, nullptr, 1}, identity);
}

// A flat copy of the ordered set, rebuilt only after a drawable came or went, so that most frames
// walk a plain array.
const std::vector<IDrawable*>& GraphicsSystem::DrawList()
{
    if (drawListStale_) {
        drawList_.assign(drawables.begin(), drawables.end());
        drawListStale_ = false;
    }
    return drawList_;
}

// The walk in progress must not reach a drawable that has gone.
void GraphicsSystem::Forget(IDrawable* drawable)
{
    drawListStale_ = true;
    if (walking_)
        std::replace(drawList_.begin(), drawList_.end(), drawable, static_cast<IDrawable*>(nullptr));
}

void GraphicsSystem::Shutdown(EventData)
{
    FreeImage_DeInitialise();
    // A move or resize still waiting to settle is saved now, as no later turn will do it.
    if (unsettledTurns_ >= 0 && keptWindow_)
        Settings::Get().SetWindow(*keptWindow_);
    unsettledTurns_ = -1;
    if (window_) {
        // GL objects must go while the context still exists, so before the window is destroyed.
        DeleteDrawObjects();
        // Only fullscreen changed the monitor's mode; a window just closes.
        if (GLFWmonitor* monitor = fullscreen_ ? glfwGetPrimaryMonitor() : nullptr)
            glfwSetWindowMonitor(window_, monitor, 0, 0, desktopMode_.width, desktopMode_.height,
                                 desktopMode_.refreshRate > 0 ? desktopMode_.refreshRate : 60);
        glGetError();
        glfwDestroyWindow(window_);
        window_ = nullptr;
        // glfwTerminate destroys remaining cursors, so the pointer is only forgotten.
        cursor_ = nullptr;
        windowOwner = nullptr;
        glfwTerminate();
    }
    // Empties the lookup list only; the Texture objects belong to ownedTextures_.
    textures.clear();
    drawables.clear();
    drawList_.clear();
    drawListStale_ = true;
    framebufferSize_ = {0, 0};
    RemoveStartListeners(this);
    Director::Get().RemoveListeners(this, appearanceListeners_);
}

// Keeps the bare pointer, so the drawable must be removed before it is destroyed. Returns null and
// changes nothing when the set already holds an equivalent entry.
IDrawable* GraphicsSystem::AddDrawable(IDrawable* drawable)
{
    if (!drawables.insert(drawable).second)
        return nullptr;
    drawListStale_ = true; // drawn from the next frame on
    return drawable;
}

IDrawable* GraphicsSystem::RemoveDrawable(IDrawable* drawable)
{
    // Only ever the drawable itself: erasing by key could take neighbours
    // along when a depth was changed in place and the order no longer holds.
    auto found = drawables.find(drawable);
    if (found == drawables.end() || *found != drawable)
        return nullptr;
    drawables.erase(found);
    Forget(drawable);
    return drawable;
}

// For drawables about to go, whose pointer must not stay behind. When the lookup by order misses,
// because the depth changed while in the set, a search by address through the whole set finds it.
void GraphicsSystem::DropDrawable(IDrawable* drawable)
{
    if (RemoveDrawable(drawable))
        return;
    auto found = std::find(drawables.begin(), drawables.end(), drawable);
    if (found != drawables.end()) {
        drawables.erase(found);
        Forget(drawable);
    }
}

// Skeletons are updated in the order added. One added twice is updated twice a frame, and
// RemoveSkeleton takes out one entry per call.
void GraphicsSystem::AddSkeleton(IAnimated* skeleton)
{
    assert(skeleton && "GraphicsSystem::AddSkeleton: a null skeleton");
    if (!skeleton)
        return;
    skeletons.push_back(skeleton);
}

void GraphicsSystem::RemoveSkeleton(IAnimated* skeleton)
{
    auto found = std::find(skeletons.begin(), skeletons.end(), skeleton);
    if (found != skeletons.end())
        skeletons.erase(found);
}

// Does not return null: a failed load gives an entry too. The color key is part of the identity,
// so one file asked for with two keys becomes two textures. Each Texture is allocated on its own,
// so pointers to it stay valid as the lists grow.
Texture* GraphicsSystem::GetTexture(const std::string& path, int32_t colorKey)
{
    for (Texture* texture : textures)
        if (texture->path == path && texture->colorKey == colorKey)
            return texture;
    const LoadedTexture loaded = LoadTexture(path, GL_RGB, colorKey);
    // A failed load is kept too, so the file is never tried again.
    ownedTextures_.push_back(
        std::make_unique<Texture>(Texture{loaded.name, path, loaded.width, loaded.height, colorKey}));
    textures.push_back(ownedTextures_.back().get());
    return textures.back();
}

TextureRef* GraphicsSystem::CreateTextureRef(const std::string& path, Vector2D size, uint64_t word)
{
    Texture* texture = GetTexture(path);
    // A zero size means the picture's own, and is replaced before the search, so asking for 0 x 0
    // and for 64 x 64 on a 64 x 64 picture gives the same reference.
    if (size == Vector2D{0.0f, 0.0f})
        size = {static_cast<float>(texture->width), static_cast<float>(texture->height)};
    // Nobody changes a reference once made, and they are kept for the whole
    // run: equal ones are shared, or every sprite built would add one for good.
    for (const auto& ref : textureRefs)
        if (ref->texture == texture && ref->size == size && ref->word == word)
            return ref.get();
    textureRefs.push_back(std::make_unique<TextureRef>(TextureRef{texture, word, size, 1, 1}));
    return textureRefs.back().get();
}

// The sprite is made with new and not kept as owned here. A detached one is taken out of the draw
// set at once, and appears only if it is added later.
Sprite* GraphicsSystem::CreateSprite(const std::string& path, float depth, bool detached)
{
    auto* sprite = new Sprite(path, depth);
    if (detached)
        RemoveDrawable(sprite);
    return sprite;
}

// Takes over the primary monitor at its current resolution, so only the refresh rate may change.
// Without a window or a monitor, the mode and the settings stay as they are.
void GraphicsSystem::SetFullscreen()
{
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!window_ || !mode)
        return;
    glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, FullscreenRefresh(mode->refreshRate));
    fullscreen_ = true;
    ReadFramebufferSize();
    Trace::Print(Trace::MODERATE, "Graphics System: fullscreen %d x %d", mode->width, mode->height);
    Settings::Get().SetFullscreen(true);
}

// The part of the primary monitor left free by panels. If that comes back empty it falls back to
// the whole monitor, and then to the mode noted at startup.
ScreenRect GraphicsSystem::WorkArea() const
{
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor)
        return {0, 0, desktopMode_.width, desktopMode_.height};
    ScreenRect area;
    glfwGetMonitorWorkarea(monitor, &area.x, &area.y, &area.width, &area.height);
    if (area.width <= 0 || area.height <= 0) {
        glfwGetMonitorPos(monitor, &area.x, &area.y);
        const GLFWvidmode* mode = glfwGetVideoMode(monitor);
        area.width = mode ? mode->width : desktopMode_.width;
        area.height = mode ? mode->height : desktopMode_.height;
    }
    return area;
}

// Measured only for a window on the desktop; otherwise the margins keep their default values.
FrameMargins GraphicsSystem::Frame() const
{
    FrameMargins frame;
    if (window_ && !fullscreen_)
        glfwGetWindowFrameSize(window_, &frame.left, &frame.top, &frame.right, &frame.bottom);
    return frame;
}

void GraphicsSystem::SetWindowed()
{
    const ScreenRect placed = FitWindow(WorkArea(), keptWindow_, Frame());
    PlaceWindowed(placed.x, placed.y, placed.width, placed.height);
}

void GraphicsSystem::SetWindowedAtCorner()
{
    const FrameMargins frame = Frame();
    const ScreenRect area = WorkArea();
    ScreenRect placed = FitWindow(area, keptWindow_, frame);
    // GLFW places the content area, not the frame. With the work area at 0, 0 and a frame 2 wide
    // on the left and 30 high on top, the content goes to 2, 30 and the frame's corner meets the
    // area's.
    placed.x = area.x + frame.left;
    placed.y = area.y + frame.top;
    PlaceWindowed(placed.x, placed.y, placed.width, placed.height);
}

void GraphicsSystem::PlaceWindowed(int x, int y, int width, int height)
{
    if (!window_)
        return;
    // A null monitor makes it an ordinary window, and GLFW then ignores the refresh rate.
    glfwSetWindowMonitor(window_, nullptr, x, y, width, height, 60);
    fullscreen_ = false;
    keptWindow_ = ScreenRect{x, y, width, height};
    // This place is saved below at once, so any pending save is dropped.
    unsettledTurns_ = -1;
    ReadFramebufferSize();
    Trace::Print(Trace::MODERATE, "Graphics System: windowed at %d, %d, %d x %d", x, y, width, height);
    Settings& settings = Settings::Get();
    settings.SetFullscreen(false);
    settings.SetWindow(*keptWindow_);
}

void GraphicsSystem::ToggleFullscreen()
{
    if (fullscreen_)
        SetWindowed();
    else
        SetFullscreen();
}

void GraphicsSystem::OnBackgroundChanged(EventData data)
{
    if (!data)
        return;
    const uint32_t packed = *static_cast<const uint32_t*>(data);
    // Red is the lowest byte and alpha the highest: 0xFF336699 gives red 0.6, green 0.4, blue 0.2
    // and alpha 1.
    auto channel = [packed](int shift) { return static_cast<float>((packed >> shift) & 0xFFu) / 255.0f; };
    glClearColor(channel(0), channel(8), channel(16), channel(24));
}

// The message carries a bool: false hides the cursor over the window, true shows it with the leaf
// picture.
void GraphicsSystem::OnCursorSet(EventData data)
{
    if (!data || !window_)
        return;
    if (!*static_cast<const bool*>(data)) {
        glfwSetInputMode(window_, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
        return;
    }
    // Made once: every menu visit shows the same leaf.
    if (!cursor_) {
        const WindowImage image("VFX/leaf_cursor_32w.png");
        // The hot spot 0, 0 is the picture's top left corner. If the picture cannot be read,
        // cursor_ stays null, which GLFW takes as the standard arrow, and the next call tries
        // again.
        if (image)
            cursor_ = glfwCreateCursor(&image.image, 0, 0);
    }
    glfwSetCursor(window_, cursor_);
    glfwSetInputMode(window_, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

void GraphicsSystem::OnFocusChange(int focused)
{
    focused_ = focused != 0;
    turnsToVisibilityCheck_ = VisibilityCheckTurns;
    int state = focused;
    // The address of a local goes out here, which Send can take but Queue could not, as queued
    // messages are delivered later.
    Director::Get().Send(onWindowFocusChange, &state);
    if (!focused)
        PauseLevel();
}

void GraphicsSystem::MakeContextCurrent() const
{
    if (window_)
        glfwMakeContextCurrent(window_);
}

} // namespace Tovel
