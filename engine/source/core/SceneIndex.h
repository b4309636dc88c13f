#pragma once

namespace Tovel {

// The scene slots the scene manager fills, and the two request codes that are
// not slots. Every system that asks for or reacts to a scene uses these.
namespace SceneIndex {
inline constexpr int Credits = 3;
inline constexpr int Menu = 5;
inline constexpr int Level = 11;
inline constexpr int Intro = 13;
inline constexpr int SlotCount = 14; // slots 0 to 13; most of them stay empty

inline constexpr int Quit = -2;
inline constexpr int Reload = -3;
} // namespace SceneIndex

} // namespace Tovel
