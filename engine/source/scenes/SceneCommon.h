#pragma once
#include "core/Director.h"

namespace Tovel::SceneCommon {

// Sound requests carry the event name; queued ones must outlive the turn, so
// they take literals only.
void PlaySound(const char* name);
void StopSound(const char* name);

// Clear color through the graphics system's background event, which also
// works before a window exists.
void SetClearColor(float red, float green, float blue, float alpha);

// The shared camera at the origin with the given z: extents 2 by 2, depth range 30.
void ResetCamera(float z);

// Gives the game window the input focus and shows it (nothing without one).
void FocusWindow();

} // namespace Tovel::SceneCommon
