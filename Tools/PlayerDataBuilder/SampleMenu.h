#pragma once
// The sample's menu scene "Main" (file "level1"), the scene the boot scene's loader loads: the level
// selection over the sample catalogue, one group (kSampleGroupKey) holding the sample level, built by
// the level list builder when the scene's start sequence runs (no start delay), each level item with its
// toggle (with a check mark below it, shown while on), its start button (loading the level scene "Level") with a raw image and its shadow behind it,
// and its label (number and title, the title from the scene's text table), side by side in rect
// transforms, the toggle and the start button on images of their own that they tint; the level list is
// the scene's screen-space overlay canvas, with its graphic ray caster; the main camera; the scene
// loader; the event system with its standalone input module; and the run driver, which plays the build
// script's clicks as taps. Everything is made below an inactive holder, so nothing wakes before it is written; the holder
// belongs to the objects given. Needs the script runtime with the game's modules. Main thread.
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"

#include <vector>

class GameObject;

constexpr const char* kSampleGroupKey = "Crossings";
// The level item's toggle and start button, as a build script's click names them.
constexpr const char* kSampleLevelToggle = "Level List/Headers/Crossings/Levels/sample/Toggle";
constexpr const char* kSampleLevelStart = "Level List/Headers/Crossings/Levels/sample/Start";
// The raw image behind the start button, its colour (red, green, blue, alpha) and its shadow's offset.
constexpr const char* kSampleLevelStartBackdrop = "Level List/Headers/Crossings/Levels/sample/Start Backdrop";
constexpr float kStartBackdropColor[4] = {0.95f, 0.6f, 0.15f, 1.0f};
constexpr float kStartBackdropShadowX = 4.0f;
// The colours of the images the toggle and the start button tint, which the run driver's taps hit.
constexpr float kToggleColor[4] = {0.45f, 0.45f, 0.55f, 1.0f};
constexpr float kStartColor[4] = {0.15f, 0.3f, 0.6f, 1.0f};
// The toggle's check mark, a bar below it shown while the toggle is on: its colour, size and offset
// from the toggle's centre.
constexpr float kCheckmarkColor[4] = {0.3f, 0.75f, 0.35f, 1.0f};
constexpr float kCheckmarkWidth = 40.0f;
constexpr float kCheckmarkHeight = 6.0f;
constexpr float kCheckmarkY = -26.0f;
constexpr float kStartBackdropShadowY = -4.0f;

// The scene's roots, in the order made.
std::vector<GameObject*> MakeSampleMenu(MadeObjects& objects);
