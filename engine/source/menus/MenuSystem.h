#pragma once
#include "core/BaseSystem.h"
#include "entities/Vector2D.h"
#include "menus/BindingButtons.h"
#include "menus/MenuFocus.h"

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace Tovel {

class Entity;

enum MenuPage : int {
    MainPage = 0,
    OptionsPage,
    PausePage,
    ConfirmPage,
    ControlsPage,
    MenuCreditsPage,
    CreditsPage,
    NoPage,       // nothing shown
    PreviousPage, // a request only: back to the page on top of the history
};

inline constexpr int MenuPageCount = 7;

// Shows and hides the menu pages, keeps the history behind the back buttons
// and the scene change waiting for confirmation; in the level it is also the
// pause screen. Keys and pad buttons move the focus between a page's buttons,
// press the focused one and go back a page.
class MenuSystem : public BaseSystem {
public:
    struct Page {
        std::vector<std::string> files;
        std::vector<Entity*> entities; // built widgets while shown; may hold nulls
    };

    // In the level the camera shows four times the menu scene's area.
    static constexpr Vector2D UiScale{4.0f, 4.0f};

    static MenuSystem& Get();
    MenuSystem();

    void Init(EventData data) override;
    void Update(EventData data) override;
    void Shutdown(EventData data) override;
    bool TogglePause(EventData data) override;

    void ChangePage(int requested);
    void ShowPage(int page);
    void HidePage(int page);

    int CurrentPage() const { return currentPage_; }
    int PendingScene() const { return pendingScene; }
    const std::deque<int>& History() const { return history; }
    const Page& GetPage(int page) const { return pages_[page]; }
    MenuFocus& Focus() { return focus_; }
    BindingButtons& Bindings() { return bindings_; }

    // The fixed widget files of every page, without building the system (the
    // controls page adds its key buttons from the binding table at Init).
    static void FillPages(std::array<Page, MenuPageCount>& pages);

private:
    void OnMenuChange(EventData data);
    void OnTrySceneChange(EventData data);
    void OnConfirmative(EventData data);
    // The confirmation page shows every one of its widgets.
    bool ConfirmationShown() const;
    // In the level a question pauses the game as the pause menu does, with
    // the question instead of the pause page.
    void AskOverPausedLevel();
    [[nodiscard]] Entity* ReadWidget(const std::string& file) const;
    void PlaceWidget(Entity& widget, bool inLevel) const;
    void ShowPauseBackground() const;
    // onButtonPressed / onButtonHeld: the menu keys of the binding table.
    void OnMenuKey(EventData data);
    void OnMenuKeyRepeat(EventData data);
    void OnMenuKeyRelease(EventData data);
    void RunMenuKey(int code, bool repeat);
    void Back(bool fromPad);

    std::array<Page, MenuPageCount> pages_;
    int targetPage_ = NoPage;
    int currentPage_ = NoPage;
    MenuFocus focus_;
    int shiftsHeld_ = 0; // for Shift+Tab
    BindingButtons bindings_;
    bool pausingForQuestion_ = false;

public:
    std::deque<int> history;
    int pendingScene = -1;
};

} // namespace Tovel
