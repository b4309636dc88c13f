#pragma once

namespace Tovel {

// Last known state of one key or mouse button; its address is the data of
// the generic button events. Keys use GLFW key codes (32 and up), mouse
// buttons their numbers 0-7.
struct KeyState {
    int code = 0;
    bool pressed = false;
};

// The game actions of the binding table.
enum InputAction : int {
    Jump = 0,
    WalkLeft = 1,
    Duck = 2,
    WalkRight = 3,
    Spell = 4,
    Pause = 5,
};

} // namespace Tovel
