#pragma once
#include "core/BaseSystem.h"
#include "entities/Vector2D.h"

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
// pause screen.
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

    int CurrentPage() const { return currentPage; }
    int PendingScene() const { return pendingScene; }
    const std::deque<int>& History() const { return history; }
    const Page& GetPage(int page) const { return pages[page]; }

    // The widget files of every page, without building the system.
    static void FillPages(std::array<Page, MenuPageCount>& pages);

private:
    void OnMenuChange(EventData data);
    void OnTrySceneChange(EventData data);
    void OnConfirmative(EventData data);
    Entity* ReadWidget(const std::string& file) const;
    void PlaceWidget(Entity& widget, bool inLevel) const;
    void ShowPauseBackground() const;

    std::array<Page, MenuPageCount> pages;
    int targetPage = NoPage;
    int currentPage = NoPage;

public:
    std::deque<int> history;
    int pendingScene = -1;
};

} // namespace Tovel
