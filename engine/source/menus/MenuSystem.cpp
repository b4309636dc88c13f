/*
 * Runs the menu as one page at a time, built from widget files when shown and destroyed when
 * hidden. Page requests arrive as events and end in ChangePage, which hides the old page, shows
 * the new one and keeps the history for going back. Scene changes wait in pendingScene until
 * confirmed, and in the level TogglePause opens and closes pages along with the pause. Menu keys
 * pass through RunMenuKey to the focus or to Back. Init must run before pages are shown, as it
 * fills their file lists.
 */
#include "menus/MenuSystem.h"

#include "core/SceneIndex.h"
#include "core/Trace.h"
#include "entities/EntityManager.h"
#include "factory/EntityFactory.h"
#include "factory/WidgetReaders.h"
#include "graphics/CameraView.h"
#include "input/InputSystem.h"
#include "menus/BehaviorBanner.h"
#include "scenes/SceneManager.h"

#include <GLFW/glfw3.h>
#include <cassert>

#include <algorithm>

namespace Tovel {

namespace {
constexpr const char* PauseBackgroundFile = "UI/IconPauseBG.json";
constexpr const char* PauseBackgroundName = "pause_background.png"; // the icon is named after its image
constexpr float PauseBackgroundScale = 50.0f;

// Events carry a pointer to their value, so the request needs an object with an address. Its
// static lifetime keeps that address good until a queued event is handled.
const int BackRequest = PreviousPage;
// Buttons whose centres are closer than this in height share a row (menu units).
constexpr float RowTolerance = 0.05f;

const bool CursorShown = true;
const bool CursorHidden = false;
const bool Paused = true;
const bool Running = false;

bool InLevel()
{
    return SceneManager::Get().Current() == SceneIndex::Level;
}

Vector2D Scaled(Vector2D value, Vector2D by)
{
    return {value._x * by._x, value._y * by._y};
}

void ScaleBy(Transform& transform, Vector2D by)
{
    transform.SetScale(Scaled(transform._scale, by));
}

Vector2D CameraPosition()
{
    return {CameraView.x, CameraView.y};
}
} // namespace

MenuSystem& MenuSystem::Get()
{
    static MenuSystem system;
    return system;
}

MenuSystem::MenuSystem() : BaseSystem("Menu System")
{
    RegisterLifecycle(this, "Tovel::MenuSystem::MenuSystem");
}

// Assigns each list rather than adding to it, so a second Init does not double the key buttons
// appended afterwards.
void MenuSystem::FillPages(std::array<Page, MenuPageCount>& pages)
{
    pages[MainPage].files = {"UI/ButtonPlay.json", "UI/ButtonOptions.json", "UI/ButtonQuit.json"};
    pages[OptionsPage].files = {"UI/ButtonFullscreen.json",   "UI/ButtonControls.json",     "UI/ButtonCredits.json",
                                "UI/ButtonBack.json",         "UI/TextBoxMusic.json",       "UI/ButtonLowMusic.json",
                                "UI/ButtonMedMusic.json",     "UI/ButtonHiMusic.json",      "UI/ButtonMuteMusic.json",
                                "UI/TextBoxSFX.json",         "UI/ButtonLowSFX.json",       "UI/ButtonMedSFX.json",
                                "UI/ButtonHiSFX.json",        "UI/ButtonMuteSFX.json",      "UI/TextBoxNarration.json",
                                "UI/ButtonLowNarration.json", "UI/ButtonMedNarration.json", "UI/ButtonHiNarration.json",
                                "UI/ButtonMuteNarration.json"};
    pages[PausePage].files = {"UI/ButtonResume.json", "UI/ButtonOptions.json", "UI/ButtonMainMenu.json",
                              "UI/ButtonQuit.json", "UI/TextBoxPaused.json"};
    pages[ConfirmPage].files = {"UI/ButtonYes.json", "UI/ButtonNo.json", "UI/TextBoxAreYouSure.json"};
    pages[ControlsPage].files = {"UI/ButtonBackControls.json", "UI/IconControls.json"};
    pages[MenuCreditsPage].files = {"UI/ButtonMMCredits.json"};
    pages[CreditsPage].files = {"UI/ButtonBackCredits.json", "UI/IconCreditsBG.json", "UI/IconCreditsText.json"};
}

void MenuSystem::Init(EventData data)
{
    Director& director = Director::Get();
    director.Queue(onMenuSysInitialize, data);
    FillPages(pages_);
    // A key button per key slot of each action the binding table holds; added
    // here, not in FillPages, which must not reach the input system before it starts.
    for (const BindingTable::Action& action : InputSystem::Get().Manager().Table().Actions())
        for (size_t slot = 1; slot <= BindingTable::KeySlots; ++slot)
            pages_[ControlsPage].files.push_back("UI/ButtonBind" + action.name + std::to_string(slot) + ".json");
    const char* registrant = "Tovel::MenuSystem::Init";
    director.AddListener(onMenuChange, this, &MenuSystem::OnMenuChange, registrant);
    director.AddListener(onTrySceneChange, this, &MenuSystem::OnTrySceneChange, registrant);
    director.AddListener(onConfirmative, this, &MenuSystem::OnConfirmative, registrant);
    director.AddListener(onButtonPressed, this, &MenuSystem::OnMenuKey, registrant);
    director.AddListener(onButtonHeld, this, &MenuSystem::OnMenuKeyRepeat, registrant);
    director.AddListener(onButtonReleased, this, &MenuSystem::OnMenuKeyRelease, registrant);
    // Space on Resume must not also make the hero jump once the game runs on.
    InputSystem::Get().Manager().links.menuShown = [this] { return currentPage_ != NoPage; };
}

void MenuSystem::Update(EventData)
{
}

void MenuSystem::Shutdown(EventData data)
{
    Director& director = Director::Get();
    director.Queue(onMenuSysTerminate, data);
    // Destroys the page's widgets and, on the controls page, cancels a key capture still waiting.
    if (currentPage_ != NoPage)
        HidePage(currentPage_);
    director.RemoveListener(onMenuChange, this, &MenuSystem::OnMenuChange);
    director.RemoveListener(onTrySceneChange, this, &MenuSystem::OnTrySceneChange);
    director.RemoveListener(onConfirmative, this, &MenuSystem::OnConfirmative);
    director.RemoveListener(onButtonPressed, this, &MenuSystem::OnMenuKey);
    director.RemoveListener(onButtonHeld, this, &MenuSystem::OnMenuKeyRepeat);
    director.RemoveListener(onButtonReleased, this, &MenuSystem::OnMenuKeyRelease);
    // The callback set in Init captures this object, so it is taken back together with the
    // listeners.
    InputSystem::Get().Manager().links.menuShown = nullptr;
    RemoveStartListeners(this);
}

// The data points to an int holding a MenuPage value, PreviousPage included; ChangePage ignores
// values out of range.
void MenuSystem::OnMenuChange(EventData data)
{
    if (!data)
        return;
    ChangePage(*static_cast<const int*>(data));
    // Declining a question asked over the running level: back to playing.
    if (InLevel() && paused_ && currentPage_ == NoPage)
        Director::Get().Send(onInputSetPause, ConstData(&Running));
}

void MenuSystem::OnTrySceneChange(EventData data)
{
    if (!data)
        return;
    const int requested = *static_cast<const int*>(data);
    // Asked to quit again while the question stands (the close button once
    // more): that is the answer.
    if (currentPage_ == ConfirmPage && requested == SceneIndex::Quit && pendingScene == SceneIndex::Quit) {
        Trace::Print(Trace::MODERATE, "Menu System: asked to quit again; quitting");
        OnConfirmative(nullptr);
        return;
    }
    // Stored before any page opens, because OnConfirmative reads it, and it may be called further
    // down in this same method.
    pendingScene = requested;
    // In a level that is already paused, the question opens on top of the current page, so
    // declining it leads back there. In a running level the pause has to come first.
    if (InLevel() && !paused_)
        AskOverPausedLevel();
    else
        ChangePage(ConfirmPage);
    // A question nobody can answer must not stand in the way.
    if (!ConfirmationShown()) {
        Trace::Print(Trace::MODERATE, "Menu System: the confirmation page cannot be shown; going ahead at once");
        OnConfirmative(nullptr);
    }
}

// Works through the pause event: while the flag is set, TogglePause opens the confirmation page
// instead of the pause page. The flag must cover just this one Send, or a later ordinary pause
// would open the question as well.
void MenuSystem::AskOverPausedLevel()
{
    pausingForQuestion_ = true;
    Director::Get().Send(onInputSetPause, ConstData(&Paused));
    pausingForQuestion_ = false;
    // Without the pause listeners (a partial set of systems) ask all the same.
    if (currentPage_ != ConfirmPage)
        ChangePage(ConfirmPage);
}

void MenuSystem::OnConfirmative(EventData)
{
    // -1 means that no scene change is waiting, so a stray confirmation does nothing.
    if (pendingScene == -1)
        return;
    // Listeners receive the address of pendingScene itself, so it is reset only after the Send.
    Director::Get().Send(onSceneChange, &pendingScene);
    pendingScene = -1;
    // Going to NoPage also empties the history, so the next scene's menu cannot step back into
    // this one.
    ChangePage(NoPage);
}

// A null among the entities stands for a widget, or the mouse cursor, that could not be built. A
// single one is enough to count the page as not shown, since the missing piece might be the button
// that answers.
bool MenuSystem::ConfirmationShown() const
{
    const std::vector<Entity*>& shown = pages_[ConfirmPage].entities;
    return currentPage_ == ConfirmPage && !shown.empty() &&
           std::ranges::none_of(shown, [](const Entity* widget) { return widget == nullptr; });
}

// Forward moves push the page being left, and PreviousPage pops it again. Opening MainPage from
// nothing makes the history [NoPage]; going on to OptionsPage makes it [NoPage, MainPage];
// PreviousPage then shows MainPage and leaves [NoPage]. A request for the current page changes
// nothing, not even the history.
void MenuSystem::ChangePage(int requested)
{
    if (requested == currentPage_)
        return;
    if (requested < 0 || requested > PreviousPage)
        return;
    targetPage_ = requested;
    if (requested == PreviousPage) {
        // With nothing to go back to, the current page stays up.
        if (history.empty())
            return;
        targetPage_ = history.back();
        history.pop_back();
    }
    // Hiding has to come first: HidePage clears the shared focus and turns the cursor off, which
    // would undo what ShowPage sets up for the new page.
    if (currentPage_ != NoPage)
        HidePage(currentPage_);
    if (targetPage_ != NoPage)
        ShowPage(targetPage_);
    if (requested == PreviousPage) {
        // Still the page being left: going back from the credits page stops
        // the credits music and brings the scene's back.
        EntityFactory::Get().OnCreditsReset(nullptr);
    } else {
        history.push_back(currentPage_);
        if (requested == NoPage)
            history.clear();
    }
    // Updated last, so code called from the steps above still sees the page being left in
    // currentPage_.
    currentPage_ = targetPage_;
    Trace::Status(Trace::MODERATE, "Menu System: page %d shown", currentPage_);
}

namespace {
bool IsShift(int code)
{
    return code == GLFW_KEY_LEFT_SHIFT || code == GLFW_KEY_RIGHT_SHIFT;
}
} // namespace

void MenuSystem::OnMenuKey(EventData data)
{
    const auto* key = static_cast<const KeyState*>(data);
    if (!key || !key->pressed)
        return;
    if (IsShift(key->code))
        shiftsHeld_ = std::min(shiftsHeld_ + 1, 2);
    RunMenuKey(key->code, false);
}

void MenuSystem::OnMenuKeyRelease(EventData data)
{
    const auto* key = static_cast<const KeyState*>(data);
    if (key && IsShift(key->code))
        shiftsHeld_ = std::max(shiftsHeld_ - 1, 0);
}

void MenuSystem::OnMenuKeyRepeat(EventData data)
{
    if (const auto* key = static_cast<const KeyState*>(data))
        RunMenuKey(key->code, true);
}

// Shared by first presses and repeats. Holding a key may run the focus through the buttons, but
// pressing and going back need a fresh press; otherwise one long press could trigger a button
// again and again or leave several pages.
void MenuSystem::RunMenuKey(int code, bool repeat)
{
    if (currentPage_ == NoPage)
        return;
    const std::vector<MenuCommand> commands = InputSystem::Get().Manager().Table().MenuCommandsOf(code);
    if (commands.empty())
        return;
    const bool shift = shiftsHeld_ > 0;
    // A key with several menu commands runs just the first.
    switch (commands.front()) {
    case MenuCommand::Previous: focus_.Move(-1); break;
    // Shift+Tab goes the other way.
    case MenuCommand::Next: focus_.Move(shift && code == GLFW_KEY_TAB ? -1 : 1); break;
    case MenuCommand::Press:
        if (!repeat)
            focus_.PressFocused();
        break;
    case MenuCommand::Back:
        if (!repeat)
            Back(BindingTable::IsPadCode(code));
        break;
    }
}

// Outside the level both keyboard and pad step back through the history. In the level the
// keyboard's back key does nothing here, and the pad's resumes from the pause page or steps back
// from the others.
void MenuSystem::Back(bool fromPad)
{
    if (InLevel()) {
        // Escape is the level's pause key and resumes from any page; the
        // pad's back button steps back, and from the pause page resumes.
        if (!fromPad)
            return;
        if (currentPage_ == PausePage) {
            Director::Get().Send(onInputPause);
            return;
        }
    }
    // The first page of a scene stays: going back from it would close the menu.
    if (history.empty() || history.back() == NoPage)
        return;
    Director::Get().Send(onStudioSysPlay, ConstData("Menu_SelectOptions"));
    Director::Get().Queue(onMenuChange, ConstData(&BackRequest));
}

// Returns null when no reader handles the file; ShowPage keeps that null in the page's list.
Entity* MenuSystem::ReadWidget(const std::string& file) const
{
    EntityFactory::Get();
    const WidgetReader read = EntityFactory::WidgetReaderFor(file);
    return read ? read(file) : nullptr;
}

// A widget's own translation is its offset from the camera. In the level, offset and size grow by
// UiScale: an offset of (0.5, -0.2) becomes (2, -0.8), and with the camera at (10, 3) the widget
// lands at (12, 2.2). A widget without a transform is left as it is.
void MenuSystem::PlaceWidget(Entity& widget, bool inLevel) const
{
    auto* transform = widget.Get<Transform>(TransformType);
    if (!transform)
        return;
    Vector2D offset = transform->_translation;
    if (inLevel) {
        offset = Scaled(offset, UiScale);
        // The banner keeps a margin, a base position and a sparkle entity of its own, which
        // scaling the widget's transform does not change, so each is adjusted here. The base
        // position is the scaled offset without the camera's position.
        if (auto* banner = widget.Get<BehaviorBanner>(BehaviorType, "BehaviorBanner")) {
            if (Entity* sparkle = banner->Sparkle())
                if (auto* sparkleTransform = sparkle->Get<Transform>(TransformType))
                    ScaleBy(*sparkleTransform, UiScale);
            banner->_margin = Scaled(banner->_margin, UiScale);
            banner->_basePosition = offset;
        }
        ScaleBy(*transform, UiScale);
    }
    transform->SetTranslation(CameraPosition() + offset);
}

// Appends to the page's entity list, so a page already shown must be hidden first, as ChangePage
// does. The order inside matters too: widgets are built and placed before the focus sorts them by
// position and before the key buttons are attached.
void MenuSystem::ShowPage(int page)
{
    assert(page >= 0 && page < MenuPageCount && "MenuSystem::ShowPage: no such page");
    if (page < 0 || page >= MenuPageCount)
        return;
    EntityFactory& factory = EntityFactory::Get();
    // Done before the widgets are read, so that volume buttons registered while reading are not
    // cleared again.
    factory.ClearVolumeButtons();
    const bool inLevel = InLevel();
    Page& shown = pages_[page];

    Entity* cursor = factory.CreateMouse();
    if (cursor && inLevel)
        if (auto* transform = cursor->Get<Transform>(TransformType))
            ScaleBy(*transform, UiScale);
    // The cursor joins the list even when null, so HidePage destroys it with the page and
    // ConfirmationShown notices if it is missing.
    shown.entities.push_back(cursor);
    Director::Get().Send(onCursorSet, ConstData(&CursorShown));

    for (const std::string& file : shown.files) {
        Entity* widget = ReadWidget(file);
        if (widget)
            PlaceWidget(*widget, inLevel);
        shown.entities.push_back(widget);
    }
    // The level's credits page opens by itself while the player still plays:
    // a jump must not press its button, so nothing is focused until the player moves there.
    const bool opensByItself = inLevel && page == MenuCreditsPage;
    // Positions in the level are already scaled, so the tolerance must grow with them: 0.05 * 4 =
    // 0.2.
    focus_.Show(shown.entities, RowTolerance * (inLevel ? UiScale._y : 1.0f),
                opensByItself ? MenuFocus::Start::None : MenuFocus::Start::First);
    if (page == ControlsPage)
        bindings_.Attach(shown.entities);
}

// Lets go of the focus and the key buttons before destroying the widgets they refer to. It leaves
// currentPage_ and the history alone; those belong to ChangePage.
void MenuSystem::HidePage(int page)
{
    assert(page >= 0 && page < MenuPageCount && "MenuSystem::HidePage: no such page");
    if (page < 0 || page >= MenuPageCount)
        return;
    Page& hidden = pages_[page];
    focus_.Clear();
    if (page == ControlsPage)
        bindings_.Detach();
    EntityManager& entities = EntityManager::Get();
    for (Entity* entity : hidden.entities) {
        // Only a widget still filed under its name is ours to destroy: a
        // scene unload may have taken it and its pointer is then stale.
        if (!entity)
            continue;
        // The stored pointer is only compared with the live entities here and not followed, since
        // it may be stale. The name is read through the match found in the list.
        const Entity* filed = nullptr;
        for (const auto& [name, live] : entities.Live())
            if (live.get() == entity) {
                filed = live.get();
                break;
            }
        if (filed && filed->IsUsable())
            entities.DestroyEntity(filed->_name);
    }
    hidden.entities.clear();
    Director::Get().Send(onCursorSet, ConstData(&CursorHidden));
}

// The background belongs to no page's entity list, so HidePage does not remove it and it stays
// while the player moves between pages. TogglePause destroys it by name on resuming.
void MenuSystem::ShowPauseBackground() const
{
    EntityFactory::Get();
    Entity* background = ReadIcon(PauseBackgroundFile);
    if (!background)
        return;
    if (auto* transform = background->Get<Transform>(TransformType)) {
        transform->SetTranslation(CameraPosition());
        // The icon's own scale is multiplied by 4 * 50 = 200 on each axis.
        ScaleBy(*transform, UiScale * PauseBackgroundScale);
    }
}

// In the level, opens or closes the pages according to paused_ as it stands before the base class
// handles the event. Outside the level only the base class acts.
bool MenuSystem::TogglePause(EventData data)
{
    if (InLevel()) {
        if (!paused_) {
            Trace::Status(Trace::MODERATE, "Menu System: paused");
            // The flag is set only while AskOverPausedLevel sends its pause event.
            ChangePage(pausingForQuestion_ ? ConfirmPage : PausePage);
            ShowPauseBackground();
        } else {
            // Back through every page opened from the pause page; the history
            // always ends at NoPage, but an empty one must not spin.
            while (currentPage_ != NoPage && currentPage_ != MenuCreditsPage) {
                if (history.empty()) {
                    ChangePage(NoPage);
                    break;
                }
                // Calls ChangePage directly rather than sending onMenuChange, whose handler would
                // send another pause event on reaching NoPage while paused_ is still set.
                ChangePage(PreviousPage);
            }
            EntityManager::Get().DestroyEntity(PauseBackgroundName);
            Trace::Status(Trace::MODERATE, "Menu System: resumed");
        }
    }
    return BaseSystem::TogglePause(data);
}

} // namespace Tovel
