#pragma once
// The level scene's controls: a screen-space overlay canvas "Buttons" along the bottom right of the
// screen with the game's level buttons, each a tinted image with its label, in three panels that follow
// the level state: while building (2 or 9) start, undo and pause, while the run goes on (1) pause and
// back to building, while paused (4) resume and back to building. Start is the play mode's section button
// (the first play mode, over the scene's section selection "Section Selection", which this makes too). The
// event system with its standalone input module turns the run driver's taps into clicks; without the
// canvas's graphic ray caster (a test's option) no tap reaches a button. Main thread.
#include "ScriptAPI/Core/Transform.h"

namespace SampleLevelControls
{
// The controls' paths, as a build script's tap names them.
constexpr const char* kStartPath = "Level Scene/Buttons/While Building/Start";
constexpr const char* kUndoPath = "Level Scene/Buttons/While Building/Undo";
constexpr const char* kBuildingPausePath = "Level Scene/Buttons/While Building/Pause";
constexpr const char* kPausePath = "Level Scene/Buttons/While Running/Pause";
constexpr const char* kRunningBuildPath = "Level Scene/Buttons/While Running/Build";
constexpr const char* kResumePath = "Level Scene/Buttons/While Paused/Resume";
constexpr const char* kPausedBuildPath = "Level Scene/Buttons/While Paused/Build";
// The buttons' colour (red, green, blue, alpha), their size and the centres of the three places of a
// panel's row, in pixels of the 1280 x 720 screen from its centre.
constexpr float kButtonColor[4] = {0.15f, 0.3f, 0.6f, 1.0f};
constexpr float kButtonWidth = 140.0f;
constexpr float kButtonHeight = 56.0f;
constexpr float kRightX = 540.0f;
constexpr float kLeftX = 380.0f;
constexpr float kFarLeftX = 220.0f;
constexpr float kRowY = -310.0f;

// The canvas, its panels and buttons, the section selection and the event system, below the parent.
void MakeLevelControls(const ScriptRuntime::Ref<QuarnEngine::Transform>& parent, bool withRaycaster);
} // namespace SampleLevelControls
