#pragma once
#include "core/BaseSystem.h"
#include "entities/Vector2D.h"
#include "graphics/IAnimated.h"
#include "graphics/IDrawable.h"
#include "graphics/QuadBatcher.h"
#include "graphics/Texture.h"
#include "graphics/WindowPlacement.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct GLFWwindow;
struct GLFWcursor;

namespace Tovel {

class SkeletonDrawable;
class Sprite;

// Owns the window, the GL context and the frame: every turn it advances the
// skeletons, draws the draw set from the back to the front and presents.
class GraphicsSystem : public BaseSystem {
public:
    struct VideoMode {
        int width = 0;
        int height = 0;
        int redBits = 8;
        int greenBits = 8;
        int blueBits = 8;
        int refreshRate = 60;
    };

    // Refresh rates the window asks for: never above 60, and 60 when the
    // monitor reports none.
    static int FullscreenRefresh(int monitorRate);

    static GraphicsSystem& Get();
    GraphicsSystem();

    void Init(EventData data) override;
    void Update(EventData data) override;
    void Shutdown(EventData data) override;

    // Clears, advances the skeletons by dt, draws the draw set and the debug
    // lines. Update first presents the frame drawn the turn before, then does
    // the close check and the event poll, draws this turn's frame and flushes
    // it, so the rasteriser works while the turn waits for its deadline.
    void RenderFrame(float dt);

    // Black drawn over the whole frame with this opacity (0 to 1), last:
    // the scene manager's fade around scene changes.
    void SetScreenCover(float opacity) { screenCover_ = opacity; }
    float ScreenCover() const { return screenCover_; }

    IDrawable* AddDrawable(IDrawable* drawable);
    IDrawable* RemoveDrawable(IDrawable* drawable);
    // For destructors: takes the drawable out even when its depth changed
    // since it was added, so the set never keeps a pointer to a dead object.
    void DropDrawable(IDrawable* drawable);
    const std::set<IDrawable*, DrawOrder>& Drawables() const { return drawables; }
    // Batched draws that merged quads have taken so far.
    size_t QuadDraws() const { return quads_.Draws(); }

    // Skeletons are advanced in creation order before anything is drawn.
    void AddSkeleton(IAnimated* skeleton);
    // Takes out the first entry, keeping the order of the rest.
    void RemoveSkeleton(IAnimated* skeleton);
    const std::vector<IAnimated*>& Skeletons() const { return skeletons; }
    // Defined with the skeleton drawable.
    SkeletonDrawable* CreateSkeletonDrawable(const std::string& atlasPath, const std::string& skeletonPath,
                                             const std::string& name, float depth, float scale);

    Texture* GetTexture(const std::string& path, int32_t colorKey = NoColorKey);
    TextureRef* CreateTextureRef(const std::string& path, Vector2D size, uint64_t word);
    const Texture& DefaultTexture() const { return defaultTexture_; }
    const std::vector<Texture*>& Textures() const { return textures; }

    Sprite* CreateSprite(const std::string& path, float depth, bool detached);

    // Every switch is kept in the settings. Leaving fullscreen gives the
    // window FitWindow places inside the primary monitor's work area.
    void SetFullscreen();
    void SetWindowed();
    // The same window, in the work area's top left corner.
    void SetWindowedAtCorner();
    void ToggleFullscreen();
    // Windowed at (x, y) with the given size, refresh 60.
    void PlaceWindowed(int x, int y, int width, int height);
    bool IsFullscreen() const { return fullscreen_; }
    // The primary monitor's work area, or its whole mode where the platform
    // reports none.
    ScreenRect WorkArea() const;
    // The last window the game had, once it had one.
    const std::optional<ScreenRect>& KeptWindow() const { return keptWindow_; }
    // The player moved or resized the window: kept once it has stood still a
    // moment (and at shutdown), so a drag is not a stream of file writes.
    void OnWindowMoved(int x, int y);
    void OnWindowResized(int width, int height);
    static constexpr int SettleTurns = 30;

    // While iconified or unmapped nothing is drawn: each turn only waits for
    // window events (a tenth of a second at most) and the level pauses as it
    // does on focus loss. Iconifying is reported by the window manager;
    // unmapping is asked of the window system a few times a second, and only
    // while the window has no focus (a window that is hidden loses it).
    void OnIconify(int iconified);
    bool IsHidden() const { return iconified_ || unmapped_; }
    static constexpr double HiddenWait = 0.1;
    static constexpr int VisibilityCheckTurns = 15;
    // How a hidden turn waits; tests give one that does not sleep.
    void SetHiddenWait(std::function<void(double)> wait) { hiddenWait_ = std::move(wait); }
    // Frames drawn since start-up.
    long FramesDrawn() const { return framesDrawn_; }

    void OnBackgroundChanged(EventData data);
    void OnCursorSet(EventData data);
    // The window's focus callback lands here.
    void OnFocusChange(int focused);

    // Where the focus handler learns the current scene index (the game-play
    // scene pauses on focus loss). Without a source no scene pauses.
    void SetSceneIndexSource(std::function<int()> source) { sceneIndex_ = std::move(source); }

    GLFWwindow* Window() const { return window_; }
    const VideoMode& DesktopMode() const { return desktopMode_; }
    // Kept from the window's size callback and read back after the window
    // itself changes it, so that draws never ask the X server.
    std::pair<int, int> FramebufferSize() const { return framebufferSize_; }
    void OnFramebufferSize(int width, int height);
    void MakeContextCurrent() const;

private:
    std::set<IDrawable*, DrawOrder> drawables;
    // The set's order as a flat list, rebuilt after the set changes: the
    // frame walks it and can look ahead. Entries removed during the walk
    // become null.
    std::vector<IDrawable*> drawList_;
    bool drawListStale_ = true;
    bool walking_ = false;
    const std::vector<IDrawable*>& DrawList();
    void Forget(IDrawable* drawable);
    std::vector<IAnimated*> skeletons;
    // Every reference handed out, kept until the process ends.
    std::vector<std::unique_ptr<TextureRef>> textureRefs;
    // The cache; Shutdown empties it, but the records behind it stay so that
    // nothing holding one ever points at freed memory.
    std::vector<Texture*> textures;
    std::vector<std::unique_ptr<Texture>> ownedTextures_;

    // Listened to from construction to Shutdown.
    static const ListenerEntry<GraphicsSystem> appearanceListeners_[];

    // The three stages of Init.
    void OpenWindow();
    void LoadGl();
    void SetDrawState();
    void ReadFramebufferSize();
    FrameMargins Frame() const;
    void KeepWindowPlace();
    void CheckVisibility();
    void SetUnmapped(bool unmapped);
    void ChangeHidden(bool iconified, bool unmapped);
    void PauseLevel() const;
    void DrawScreenCover();
    void ReportCapabilities() const;
    void SetIcon();
    [[noreturn]] void Fail(const char* what, const std::string& detail);

    GLFWwindow* window_ = nullptr;
    GLFWcursor* cursor_ = nullptr;
    VideoMode desktopMode_;
    std::pair<int, int> framebufferSize_{0, 0};
    QuadBatcher quads_;
    bool fullscreen_ = false;
    std::optional<ScreenRect> keptWindow_;
    int unsettledTurns_ = -1; // turns since the player last moved the window; -1: nothing to keep
    bool focused_ = true;
    bool iconified_ = false;
    bool unmapped_ = false;
    int turnsToVisibilityCheck_ = 0;
    long framesDrawn_ = 0;
    std::function<void(double)> hiddenWait_;
    // A frame is drawn and waits for the next turn's swap.
    bool framePending_ = false;
    float screenCover_ = 0.0f;
    Texture defaultTexture_;
    std::function<int()> sceneIndex_;
};

} // namespace Tovel
