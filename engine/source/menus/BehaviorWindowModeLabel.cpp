/*
 * Asks for the window mode on each update and hands the owner's banner a new image only when the
 * mode differs from the one last shown.
 */
#include "menus/BehaviorWindowModeLabel.h"

#include "entities/Entity.h"
#include "graphics/GraphicsSystem.h"
#include "menus/BehaviorBanner.h"

namespace Tovel {

namespace {
unsigned cloneCount = 0;
} // namespace

BehaviorWindowModeLabel::BehaviorWindowModeLabel(std::string name, std::string fullscreenImage,
                                                 std::string windowedImage)
    : Behavior(std::move(name)), fullscreen([] { return GraphicsSystem::Get().IsFullscreen(); }),
      _fullscreenImage(std::move(fullscreenImage)), _windowedImage(std::move(windowedImage))
{
}

Component* BehaviorWindowModeLabel::Clone() const
{
    // The clone takes over both images but reads the mode from the graphics system, even if this
    // behaviour was given another source.
    return BehaviorSystem::Get().Create<BehaviorWindowModeLabel>(
        "BehaviorWindowModeLabel" + std::to_string(cloneCount++), false, _fullscreenImage, _windowedImage);
}

void BehaviorWindowModeLabel::Update(EventData)
{
    const int mode = fullscreen() ? 1 : 0;
    auto* banner = _owner ? _owner->Get<BehaviorBanner>(BehaviorType, "BehaviorBanner") : nullptr;
    // With no banner, shown_ keeps its value, so a later update tries again.
    if (mode == shown_ || !banner)
        return;
    banner->SetState("", mode ? _fullscreenImage : _windowedImage);
    shown_ = mode;
}

} // namespace Tovel
