/*
 * Checks that the fullscreen button's picture follows the window mode, using widgets read from the
 * game's own files. The tests read a button through the fixture and search its components for the
 * mode label. Where a label is found, its mode query is replaced by a local flag, the menu is
 * stepped, and the picture path is read back out of the banner's text.
 */
#include "factory/EntityFactory.h"
#include "factory/WidgetReaders.h"
#include "menus/BehaviorBanner.h"
#include "menus/BehaviorButton.h"
#include "menus/BehaviorWindowModeLabel.h"
#include "menus/MenuFixture.h"

namespace Tovel::Testing {
namespace {

// Returns the first component that passes the dynamic_cast, or null, so a test can also assert
// that the label is absent.
BehaviorWindowModeLabel* LabelOf(const Entity& widget)
{
    for (const auto& [type, component] : widget.Components())
        if (auto* label = dynamic_cast<BehaviorWindowModeLabel*>(component.get()))
            return label;
    return nullptr;
}

class WindowModeLabel : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        EntityFactory::Get().SetDataFolder({}); // the game's own widget files
    }
};

// The options page's fullscreen button, from the game's own widget file.
TEST_F(WindowModeLabel, TheFullscreenButtonShowsTheModeInForce)
{
    Entity* button = ReadButton("UI/ButtonFullscreen.json");
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->Get<BehaviorButton>(BehaviorType), nullptr) << "the button's own behaviour comes first";
    BehaviorWindowModeLabel* label = LabelOf(*button);
    ASSERT_NE(label, nullptr);
    auto* banner = button->Get<BehaviorBanner>(BehaviorType, "BehaviorBanner");
    ASSERT_NE(banner, nullptr);

    bool fullscreen = false;
    // Captured by reference, so flipping the local flag changes the answer the label gets at the
    // next Step.
    label->fullscreen = [&fullscreen] { return fullscreen; };
    Step();
    EXPECT_TRUE(EndsWith(ImageOf(banner->Text()), "UI/Text/windowed.png")) << ImageOf(banner->Text());
    fullscreen = true; // F11, or the button itself
    Step();
    EXPECT_TRUE(EndsWith(ImageOf(banner->Text()), "UI/Text/fullscreen.png")) << ImageOf(banner->Text());
}

TEST_F(WindowModeLabel, AButtonWithOneLabelGetsNone)
{
    Entity* button = ReadButton("UI/ButtonBack.json");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(LabelOf(*button), nullptr);
}

} // namespace
} // namespace Tovel::Testing
