#pragma once
#include "input/KeyState.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Tovel {

// What a menu does with a key or pad button of its own.
enum class MenuCommand : int { Previous = 0, Next, Press, Back };
inline constexpr int MenuCommandCount = 4;

// The one table of the game's controls, read from "Bindings.json": the key
// and pad-button names with their codes, the keys and pad buttons of each
// action, and the fixed keys of the menus. The input code, the controls page
// and the art script that draws the key caps all read this file.
//
// Pad controls have codes of their own from PadCodeBase up, above the key
// table, so they travel through the same button events as keys.
// NOLINTNEXTLINE(bugprone-reserved-identifier): clang-tidy 14 names the implicit copy's array index
class BindingTable {
public:
    static constexpr int PadCodeBase = 400;
    static constexpr int PadControlCount = 19; // 15 gamepad buttons, then the left stick's four directions
    static constexpr size_t KeySlots = 2;      // keys an action may have; the controls page shows each

    struct Action {
        InputAction action;
        std::string name;      // "WalkLeft"
        std::vector<int> keys; // key codes, at most KeySlots
        std::vector<int> pad;  // pad codes
    };

    // Reads the file; a missing or broken file, or an entry naming an
    // unknown key or action, gets a trace line and leaves that part empty.
    [[nodiscard]] bool Load(const std::string& path);

    const std::vector<Action>& Actions() const { return actions_; }
    [[nodiscard]] const Action* Find(InputAction action) const;
    // The codes of a menu command, keys and pad buttons together.
    const std::vector<int>& MenuCodes(MenuCommand command) const { return menu_[static_cast<int>(command)]; }
    std::vector<MenuCommand> MenuCommandsOf(int code) const;

    int KeyCode(std::string_view name) const; // -1 when unknown
    std::string KeyName(int code) const;      // empty when unknown
    int PadCode(std::string_view name) const; // -1 when unknown
    std::string PadName(int code) const;
    static bool IsPadCode(int code) { return code >= PadCodeBase && code < PadCodeBase + PadControlCount; }
    // Reserved keys keep their fixed meanings (Escape cancels a rebinding,
    // the window keys, the chord modifiers) and cannot be chosen.
    bool IsReserved(int code) const;

    // Puts `code` into `slot` of the action's keys. A key bound anywhere
    // else is swapped: its old place gets the key this slot held, or goes
    // when the slot was empty. False when nothing changed, the key cannot be
    // chosen or the slot holds a reserved key.
    bool Rebind(InputAction action, size_t slot, int code);

    // Action name -> key names, the form the settings file keeps.
    std::map<std::string, std::vector<std::string>> KeyNames() const;
    // Takes the keys of every action the map names; unknown actions and key
    // names get a trace line and are skipped, and a key named twice stays
    // with the first action. Actions the map leaves out keep their keys.
    void SetKeyNames(const std::map<std::string, std::vector<std::string>>& names);

private:
    [[nodiscard]] Action* FindMutable(InputAction action);
    void RemoveKey(int code);

    std::map<std::string, int, std::less<>> keyCodes_;
    std::map<int, std::string> keyNames_;
    std::map<std::string, int, std::less<>> padCodes_;
    std::map<int, std::string> padNames_;
    std::vector<int> reserved_;
    std::vector<Action> actions_;
    std::vector<int> menu_[MenuCommandCount];
};

} // namespace Tovel
