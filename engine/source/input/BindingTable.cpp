/*
 * Turns a JSON bindings file into lists of integer codes per action and per menu command, then
 * answers lookups and edits on them. Load first fills the name-to-code tables, because the
 * reserved, action and menu lists are resolved through them. Rebind, RemoveKey and SetKeyNames
 * afterwards change only the actions' keys, keeping each key with one action at most. KeyNames and
 * SetKeyNames carry those keys out and back in by name, not by number.
 */
#include "input/BindingTable.h"

#include "core/Trace.h"
#include "core/JsonFields.h"

#include <algorithm>
#include <optional>

namespace Tovel {

namespace {

constexpr std::pair<std::string_view, InputAction> ActionNames[] = {
    {"Jump", Jump},           {"WalkLeft", WalkLeft}, {"Duck", Duck},
    {"WalkRight", WalkRight}, {"Spell", Spell},       {"Pause", Pause},
};
// The position is the command's value: MenuCommandsOf casts the index straight to MenuCommand, so
// this order must match that enum.
constexpr std::string_view MenuCommandNames[MenuCommandCount] = {"Previous", "Next", "Press", "Back"};

std::optional<InputAction> ActionByName(std::string_view name)
{
    for (const auto& [text, action] : ActionNames)
        if (text == name)
            return action;
    return std::nullopt;
}

int MenuCommandByName(std::string_view name)
{
    for (int i = 0; i < MenuCommandCount; ++i)
        if (MenuCommandNames[i] == name)
            return i;
    return -1;
}

// Adds base to each integer so keys and pad buttons can share one list: a pad entry of 3 is stored
// as PadCodeBase + 3. If two names have the same number, both resolve to it, but the later one
// becomes the name given back for that code.
void ReadNameTable(const rapidjson::Value* object, int base, std::map<std::string, int, std::less<>>& codes,
                   std::map<int, std::string>& names)
{
    if (!object)
        return;
    for (const auto& member : object->GetObject()) {
        if (!member.value.IsInt())
            continue;
        const std::string name = member.name.GetString();
        codes[name] = base + member.value.GetInt();
        names[base + member.value.GetInt()] = name;
    }
}

// Resolves the names listed under key, in file order. The lookup must return a negative number for
// an unknown name, which is noted and left out; a repeated name is dropped silently.
template <class Lookup>
std::vector<int> ReadCodes(JsonFields& fields, const rapidjson::Value& entry, const char* key, Lookup lookup)
{
    std::vector<int> codes;
    const rapidjson::Value* list = fields.Array(entry, key);
    if (!list)
        return codes;
    for (const auto& item : list->GetArray()) {
        const std::string name = item.IsString() ? item.GetString() : "";
        const int code = lookup(name);
        if (code < 0)
            fields.Note(std::string("unknown ") + key + " name '" + name + "'");
        else if (std::ranges::find(codes, code) == codes.end())
            codes.push_back(code);
    }
    return codes;
}

} // namespace

// Starts from a fresh table, so a failed parse returns false with no earlier bindings left. Bad
// entries past that point are skipped and the load still succeeds.
bool BindingTable::Load(const std::string& path)
{
    *this = BindingTable{};
    JsonFields fields(path);
    rapidjson::Document document;
    if (!fields.Parse(document))
        return false;
    ReadNameTable(fields.Object(document, "keys"), 0, keyCodes_, keyNames_);
    ReadNameTable(fields.Object(document, "pad"), PadCodeBase, padCodes_, padNames_);
    const auto key = [this](const std::string& name) { return KeyCode(name); };
    const auto pad = [this](const std::string& name) { return PadCode(name); };

    if (const rapidjson::Value* list = fields.Array(document, "reserved"))
        for (const auto& item : list->GetArray())
            if (item.IsString() && KeyCode(item.GetString()) >= 0)
                reserved_.push_back(KeyCode(item.GetString()));

    if (const rapidjson::Value* list = fields.Array(document, "actions"))
        for (const auto& entry : list->GetArray()) {
            if (!entry.IsObject())
                continue;
            const std::string name = fields.String(entry, "action", "");
            const std::optional<InputAction> action = ActionByName(name);
            // The first entry for an action wins; later ones are noted and ignored, so Find has a
            // single match.
            if (!action || Find(*action)) {
                fields.Note("unknown or repeated action '" + name + "'");
                continue;
            }
            // The label is the controls page art's.
            Action read{*action, name, ReadCodes(fields, entry, "keys", key), ReadCodes(fields, entry, "pad", pad)};
            // A key belongs to one action: the first to name it keeps it.
            std::erase_if(read.keys, [this](int code) {
                return std::ranges::any_of(actions_,
                                           [code](const Action& a) { return std::ranges::count(a.keys, code); });
            });
            // Trimming comes after the keys of earlier actions are gone, so those do not use up
            // slots. Keys cut here stay free for actions further down the list.
            if (read.keys.size() > KeySlots) {
                fields.Note("action '" + name + "' names more keys than the controls page shows");
                read.keys.resize(KeySlots);
            }
            actions_.push_back(std::move(read));
        }

    if (const rapidjson::Value* list = fields.Array(document, "menu"))
        for (const auto& entry : list->GetArray()) {
            if (!entry.IsObject())
                continue;
            const std::string name = fields.String(entry, "command", "");
            const int command = MenuCommandByName(name);
            if (command < 0) {
                fields.Note("unknown menu command '" + name + "'");
                continue;
            }
            // Keys and pad buttons end up in one list per command. A repeated command replaces the
            // earlier list instead of adding to it.
            std::vector<int>& codes = menu_[command];
            codes = ReadCodes(fields, entry, "keys", key);
            const std::vector<int> padCodes = ReadCodes(fields, entry, "pad", pad);
            codes.insert(codes.end(), padCodes.begin(), padCodes.end());
        }
    return true;
}

// The pointer leads into actions_, so it must not be kept across a Load.
const BindingTable::Action* BindingTable::Find(InputAction action) const
{
    auto found = std::ranges::find(actions_, action, &Action::action);
    return found == actions_.end() ? nullptr : &*found;
}

BindingTable::Action* BindingTable::FindMutable(InputAction action)
{
    return const_cast<Action*>(Find(action));
}

// One code may serve several commands, unlike an action's key, so all matches are returned in enum
// order.
std::vector<MenuCommand> BindingTable::MenuCommandsOf(int code) const
{
    std::vector<MenuCommand> commands;
    for (int i = 0; i < MenuCommandCount; ++i)
        if (std::ranges::count(menu_[i], code))
            commands.push_back(static_cast<MenuCommand>(i));
    return commands;
}

// Returns -1 for an unknown name; ReadCodes and SetKeyNames rely on that being negative.
int BindingTable::KeyCode(std::string_view name) const
{
    auto found = keyCodes_.find(name);
    return found == keyCodes_.end() ? -1 : found->second;
}

std::string BindingTable::KeyName(int code) const
{
    auto found = keyNames_.find(code);
    return found == keyNames_.end() ? std::string{} : found->second;
}

int BindingTable::PadCode(std::string_view name) const
{
    auto found = padCodes_.find(name);
    return found == padCodes_.end() ? -1 : found->second;
}

std::string BindingTable::PadName(int code) const
{
    auto found = padNames_.find(code);
    return found == padNames_.end() ? std::string{} : found->second;
}

bool BindingTable::IsReserved(int code) const
{
    return std::ranges::count(reserved_, code) > 0;
}

// Returns true only if the bindings were updated. A code without a name in the keys table is
// refused, as KeyNames could not express it.
bool BindingTable::Rebind(InputAction action, size_t slot, int code)
{
    Action* target = FindMutable(action);
    if (!target || slot >= KeySlots || IsReserved(code) || KeyName(code).empty())
        return false;
    if (slot >= target->keys.size())
        slot = target->keys.size(); // an empty slot fills the first free place
    // Stays empty when the slot is being filled rather than replaced, which decides below between
    // a swap and a plain move.
    const std::optional<int> previous =
        slot < target->keys.size() ? std::optional<int>(target->keys[slot]) : std::nullopt;
    // A reserved key keeps its place: Escape always pauses.
    if (previous == code || (previous && IsReserved(*previous)))
        return false;

    // The old holder receives the key being replaced: with Jump on 10 and Duck on 20, putting 20
    // on Jump leaves Duck with 10. The holder may be the target itself, so 10, 20 with slot 0 set
    // to 20 becomes 20, 10. With nothing to give in return, the holder just loses the key. One
    // holder at most exists, hence the break.
    for (Action& other : actions_) {
        auto held = std::ranges::find(other.keys, code);
        if (held == other.keys.end())
            continue;
        if (previous)
            *held = *previous;
        else
            other.keys.erase(held);
        break;
    }
    // Appending avoids the slot index, which may be out of date if the erase above shortened this
    // same list.
    if (previous)
        target->keys[slot] = code;
    else
        target->keys.push_back(code);
    return true;
}

void BindingTable::RemoveKey(int code)
{
    for (Action& action : actions_)
        std::erase(action.keys, code);
}

std::map<std::string, std::vector<std::string>> BindingTable::KeyNames() const
{
    std::map<std::string, std::vector<std::string>> names;
    for (const Action& action : actions_) {
        std::vector<std::string>& keys = names[action.name];
        for (int code : action.keys)
            keys.push_back(KeyName(code));
    }
    return names;
}

// Works in two passes: names are resolved first, then the named actions are emptied and refilled.
// An action listed with no usable keys ends up with none, while one left out keeps its keys except
// those claimed here.
void BindingTable::SetKeyNames(const std::map<std::string, std::vector<std::string>>& names)
{
    std::vector<std::pair<Action*, std::vector<int>>> taken;
    for (const auto& [name, keys] : names) {
        const std::optional<InputAction> action = ActionByName(name);
        Action* target = action ? FindMutable(*action) : nullptr;
        if (!target) {
            Trace::Print(Trace::MODERATE, "Input: the bindings name no action '%s'; skipped", name.c_str());
            continue;
        }
        std::vector<int> codes;
        for (const std::string& key : keys) {
            const int code = KeyCode(key);
            if (code < 0)
                Trace::Print(Trace::MODERATE, "Input: the bindings name no key '%s'; skipped", key.c_str());
            else if (codes.size() < KeySlots && std::ranges::find(codes, code) == codes.end())
                codes.push_back(code);
        }
        taken.emplace_back(target, std::move(codes));
    }
    for (auto& [target, codes] : taken)
        target->keys.clear();
    // Codes already handed out stay with their first taker. The map iterates in name order, so a
    // key listed under both Duck and Jump goes to Duck.
    std::vector<int> assigned;
    for (auto& [target, codes] : taken)
        for (int code : codes) {
            if (std::ranges::count(assigned, code))
                continue;
            // The map's word wins over an action it left out.
            RemoveKey(code);
            target->keys.push_back(code);
            assigned.push_back(code);
        }
}

} // namespace Tovel
