#pragma once
#include "input/KeyState.h"

#include <optional>
#include <string>
#include <vector>

namespace Tovel {

class Entity;

// The key buttons of the controls page: one per key slot of each action,
// named "ButtonBind" + action name + slot number from 1 ("ButtonBindJump2").
// Each shows the key in force as a key-cap image; pressing one waits for the
// next key, which takes the slot (Escape or the pad's back button cancels).
class BindingButtons {
public:
    // Wires the key buttons among the page's widgets to the binding table.
    void Attach(const std::vector<Entity*>& widgets);
    // Forgets the buttons and stops waiting for a key.
    void Detach();

    // The button waiting for a key, if any.
    std::optional<std::string> Waiting() const;
    // The image a key button shows for a key name (empty: a free slot).
    static std::string KeyImage(const std::string& keyName);
    static constexpr const char* WaitingImage = "UI/Keys/press_key.png";

private:
    struct KeyButton {
        std::string entity;
        InputAction action;
        size_t slot;
    };
    void Begin(size_t index);
    void Take(int code);
    void ShowKeys() const;
    void ShowImage(const KeyButton& button, const std::string& image) const;

    std::vector<KeyButton> buttons_;
    std::optional<size_t> waiting_;
};

} // namespace Tovel
