#pragma once
// A scene for the pointer input controller's tests, on the input scene: the gesture kit's driver; the
// controller (its three gesture children: one-finger drag and 0.3 s press on the primary one, two-finger
// drag on the pan one, 0.15 s press on the short-press one; its two handler objects) made last and
// enabled; the shared pointer position, the joint mover and the secondary mode
// source, the selection controller with a hovered highlight, the game settings and the state
// broadcaster in the building state. Every controller event is recorded as a line. Touch scripts
// (desktop lines too) play in 0.02 s frames as the shell plays them, on a 1280 x 720 screen.
#include "Game/Input/Editing/SecondaryModeSource.h"
#include "Game/Input/JointMover.h"
#include "Game/Input/PointerHandlers/DevicePointerHandler.h"
#include "Game/Input/PointerHandlers/TouchPointerHandler.h"
#include "Game/Input/PointerInputController.h"
#include "Game/Input/VirtualPointer.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Tests/InputSceneFixture.h"

#include <functional>
#include <initializer_list>

namespace GameTests
{
// One script of a table: what the test sets before playing it, and the lines of these kinds it gives.
struct PointerScriptCase
{
    const char* name;
    const char* script;
    std::function<void(class PointerSceneFixture&)> before;
    std::initializer_list<const char*> kinds;
    Lines expected;
};

class PointerSceneFixture : public InputSceneFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Builds the scene; the desktop switch as given (off: the device's default profile).
    void Build(bool desktop);
    // The controller with its gesture children and handler objects on an inactive object of the scene;
    // the caller activates it.
    static Ref<Brenvik::PointerInputController> MakeController(SimulationSceneFixture& scene);
    // Plays the script into the shell's deliveries in 0.02 s frames until its end, then frames more.
    static void PlayFrames(SimulationSceneFixture& scene, const char* script, int frames,
                           const std::function<void(int)>& eachFrame = {});
    // Plays the script until its end and frames more frames; returns the lines recorded. eachFrame, when
    // given, runs after every frame with the frame's number (0 first).
    Lines Play(const char* script, int frames = 5, const std::function<void(int)>& eachFrame = {});
    Lines Take();
    // The lines whose first word is one of these.
    static Lines Only(const Lines& lines, std::initializer_list<const char*> kinds);
    // Each case in a fresh scene (the desktop switch as given).
    void PlayCases(bool desktop, const PointerScriptCase* cases, size_t count);
    // A screen of this size for the test (the headless host has none by default).
    void UseScreen(uint32_t width, uint32_t height);

    Ref<Brenvik::PointerInputController> m_Controller;
    Ref<Brenvik::TouchPointerHandler> m_TouchHandler;
    Ref<Brenvik::DevicePointerHandler> m_DeviceHandler;
    Ref<Brenvik::JointMover> m_Mover;
    Ref<Brenvik::SecondaryModeSource> m_SecondaryMode;
    Ref<Brenvik::StateBroadcaster> m_States;
    Ref<Brenvik::Session::SelectionManager> m_Selection;
    Lines m_Lines;
    bool m_MadeScreen = false;
};
} // namespace GameTests
