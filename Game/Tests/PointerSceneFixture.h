#pragma once
// A scene for the pointer input controller's tests, on the input scene: the gesture kit's driver; the
// controller (its three gesture children: one-finger drag and 0.3 s press on the primary one, two-finger
// drag on the pan one, 0.15 s press on the short-press one; its two handler objects) made last and
// enabled; the shared pointer position, the cursor indicator, the joint mover and the secondary mode
// source, the selection controller with a hovered highlight, the game settings and the state
// broadcaster in the building state. Every controller event is recorded as a line. Touch scripts
// (desktop lines too) play in 0.02 s frames as the shell plays them, on a 1280 x 720 screen.
#include "Game/Decoration/CursorIndicator.h"
#include "Game/Input/PointerHandlers.h"
#include "Game/Input/PointerInputController.h"
#include "Game/LevelRuntime/JointMover.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Session/SelectionController.h"
#include "Game/Tests/InputSceneFixture.h"

namespace GameTests
{
class PointerSceneFixture : public InputSceneFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Builds the scene; the desktop switch as given (off: the device's default profile).
    void Build(bool desktop);
    // Plays the script until its end and frames more frames; returns the lines recorded.
    Lines Play(const char* script, int frames = 5);
    Lines Take();

    Ref<Brenvik::PointerInputController> m_Controller;
    Ref<Brenvik::TouchPointerHandler> m_TouchHandler;
    Ref<Brenvik::DevicePointerHandler> m_DeviceHandler;
    Ref<Brenvik::JointMover> m_Mover;
    Ref<Brenvik::SecondaryModeSource> m_SecondaryMode;
    Ref<Brenvik::CursorIndicator> m_Cursor;
    Ref<Brenvik::StateBroadcaster> m_States;
    Ref<Brenvik::Session::SelectionController> m_Selection;
    Lines m_Lines;
};
} // namespace GameTests
