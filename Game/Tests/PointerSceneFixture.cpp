/*
 * Plays scripted touches against a complete pointer controller and turns its events into text
 * lines that a test can compare. SetUp fixes the touch geometry, Build makes the scene and
 * subscribes a recorder to the controller, and Play feeds the script frame by frame and hands back
 * what m_Lines gathered. Build must come after SetUp and before Play. The recorders write through
 * a pointer to m_Lines, so the fixture has to outlive the controller's events. TearDown undoes the
 * static state too, which would otherwise reach the next test.
 */
#include "Game/Tests/PointerSceneFixture.h"

#include "Game/Input/PointerNames.h"
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/PlatformInput/ScriptedInputDelivery.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "StandIns/GestureKit/FingerEvents.h"
#include "StandIns/GestureKit/GestureDriver.h"
#include "StandIns/UIKit/TouchScript.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace GameTests
{
using namespace Brenvik;
using GestureKit::DragRecognizer;
using GestureKit::PressRecognizer;

namespace
{
// Rounds to thousandths so that small float errors don't upset the comparison: 1.23456 becomes
// 1235 thousandths and prints as "1.235". The stream drops trailing zeros, so 1280.0 prints as
// "1280".
std::string Number(float value)
{
    std::ostringstream out;
    out << std::round(value * 1000.0f) / 1000.0f;
    return out.str();
}

std::string Point(Vector2 v)
{
    return Number(v.x) + "," + Number(v.y);
}
} // namespace

void PointerSceneFixture::SetUp()
{
    InputSceneFixture::SetUp();
    SetTouchScreenGeometry(1280.0f, 720.0f, 1280.0f, 720.0f);
}

void PointerSceneFixture::TearDown()
{
    // The fixture lets go of its references before the base class destroys the objects behind
    // them.
    m_Controller = nullptr;
    m_TouchHandler = nullptr;
    m_DeviceHandler = nullptr;
    m_Mover = nullptr;
    m_SecondaryMode = nullptr;
    m_States = nullptr;
    m_Selection = nullptr;
    InputSceneFixture::TearDown();
    // Only a screen that UseScreen made is destroyed; one that was already there stays. Clearing
    // the flag keeps a second TearDown, as PlayCases causes, from destroying it twice.
    if (m_MadeScreen)
    {
        ResetScreenState();
        DestroyScreenManager();
        m_MadeScreen = false;
    }
    // These are static, so recognizers and subscribers of this scene would still be there for the
    // next one.
    GestureKit::GestureRecognizer::recognizers = nullptr;
    GestureKit::FingerEvents::FingerDown = nullptr;
    GestureKit::FingerEvents::FingerUp = nullptr;
    GestureKit::FingerEvents::PinchMove = nullptr;
    SetTouchScreenGeometry(1.0f, 1.0f, 1.0f, 1.0f);
}

void PointerSceneFixture::Build(bool desktop)
{
    SetDesktop(desktop);
    m_Mode->SetMode(desktop ? Brenvik::InputDevice::MouseKeyboard : Brenvik::InputDevice::Touch);
    Make("gestures")->AddComponent<GestureKit::GestureDriver>();
    Make("pointer position")->AddComponent<VirtualPointer>();
    m_Mover = Make("joint mover")->AddComponent<JointMover>();
    m_SecondaryMode = Make("secondary mode")->AddComponent<SecondaryModeSource>();
    // The level state first: the selection reads it from its initialisation on.
    m_States = MakeLevelState(0);
    m_Selection = Make("selection")->AddComponent<Session::SelectionManager>();
    m_Selection->hovered = Make("hovered")->AddComponent<HoverHighlight>();
    m_States->ChangeState(LevelState::kBuilding, true);

    // Made after the parts above, and still inactive when it is returned, so that the recorders
    // below are in place before it wakes.
    m_Controller = MakeController(*this);
    Ref<QuarnEngine::GameObject> pointer = m_Controller->get_gameObject();
    m_TouchHandler = pointer->GetComponent<TouchPointerHandler>();
    m_DeviceHandler = pointer->GetComponent<DevicePointerHandler>();

    PointerInputController* c = m_Controller.Get();
    Lines* lines = &m_Lines;
    c->add_PointerPressed(PointerHandler::FromLambda(
        [lines](int32_t b, Vector2 p) { lines->push_back("pressed " + std::to_string(b) + " " + Point(p)); }));
    c->add_PointerReleased(PointerHandler::FromLambda(
        [lines](int32_t b, Vector2 p) { lines->push_back("released " + std::to_string(b) + " " + Point(p)); }));
    c->add_Tapped(TapHandler::FromLambda([lines](int32_t b, Vector2 from, Vector2 to) {
        lines->push_back("tapped " + std::to_string(b) + " " + Point(from) + " " + Point(to));
    }));
    c->add_DoubleTapped(TapHandler::FromLambda([lines](int32_t b, Vector2 from, Vector2 to) {
        lines->push_back("double " + std::to_string(b) + " " + Point(from) + " " + Point(to));
    }));
    // The first vector of a drag isn't recorded; the line holds the second as the position and the
    // third as the movement.
    c->add_Dragged(DragHandler::FromLambda(
        [lines](Vector2, Vector2 p, Vector2 d) { lines->push_back("dragged " + Point(p) + " by " + Point(d)); }));
    c->add_Panned(PanHandler::FromLambda(
        [lines](Vector2 p, Vector2 d) { lines->push_back("panned " + Point(p) + " by " + Point(d)); }));
    c->add_Zoomed(ZoomHandler::FromLambda([lines](float z) { lines->push_back("zoomed " + Number(z)); }));
    c->add_GestureRecognized(GestureHandler::FromLambda([lines](int32_t b, System::String* name, Vector2 p) {
        lines->push_back("gesture " + std::to_string(b) + " " + name->ToUtf8() + " " + Point(p));
    }));
    pointer->SetActive(true);
    // One frame lets the new components start. What they recorded or logged meanwhile is then
    // dropped, so a test sees only what it causes itself.
    RunFrame();
    m_Lines.clear();
    m_Log.Clear();
}

Ref<PointerInputController> PointerSceneFixture::MakeController(SimulationSceneFixture& scene)
{
    Ref<QuarnEngine::GameObject> pointer = scene.Make("pointer");
    // While the parent is inactive, components added to it or its children don't wake, so the
    // finger counts, hold times and handler references are all set before any of them is used.
    pointer->SetActive(false);
    Ref<QuarnEngine::GameObject> primary = scene.Make(PointerNames::kPrimaryGesture, pointer);
    primary->AddComponent<DragRecognizer>()->fingersRequired = 1;
    primary->AddComponent<PressRecognizer>()->holdTime = 0.3f;
    scene.Make(PointerNames::kPanGesture, pointer)->AddComponent<DragRecognizer>()->fingersRequired = 2;
    scene.Make(PointerNames::kShortPressGesture, pointer)->AddComponent<PressRecognizer>()->holdTime = 0.15f;
    Ref<TouchPointerHandler> touch = pointer->AddComponent<TouchPointerHandler>();
    Ref<DevicePointerHandler> device = pointer->AddComponent<DevicePointerHandler>();
    Ref<PointerInputController> controller = pointer->AddComponent<PointerInputController>();
    controller->touchHandler = touch;
    controller->pointerHandler = device;
    controller->pointerSpeedCurve = QuarnEngine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 2.0f);
    controller->panSpeedCurve = QuarnEngine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 2.0f);
    return controller;
}

Lines PointerSceneFixture::Play(const char* script, int frames, const std::function<void(int)>& eachFrame)
{
    // Taking the lines empties the list, so a second Play returns only its own. Lines recorded
    // since the last Take but before this call are included.
    PlayFrames(*this, script, frames, eachFrame);
    return Take();
}

void PointerSceneFixture::PlayFrames(SimulationSceneFixture& scene, const char* script, int frames,
                                     const std::function<void(int)>& eachFrame)
{
    TouchScriptPlayer player;
    EXPECT_TRUE(player.LoadText(script, std::strlen(script), "pointer.touches"));
    double last = 0.0;
    // Finds the latest time in the script by reading the number at the start of each line. The
    // lines needn't be in order, and one that doesn't start with a number counts as 0.
    for (const char* line = script; *line != '\0';)
    {
        last = std::max(last, std::atof(line));
        const char* end = std::strchr(line, '\n');
        line = end != nullptr ? end + 1 : line + std::strlen(line);
    }
    // Enough frames to reach the last event, one more because frame 0 is at time 0, then the extra
    // ones. With a last time of 0.05 and 5 extra frames: 2.5 rounds up to 3, plus 1 plus 5 gives 9
    // frames, and frame 3, at 0.06 s, delivers the event.
    const int count = static_cast<int>(std::ceil(last / 0.02)) + 1 + frames;
    for (int frame = 0; frame < count; ++frame)
    {
        // The small margin keeps an event stamped exactly at a frame's time in that frame despite
        // rounding. Touches are delivered and processed before the scene's frame runs, so the
        // controller sees them in the same frame.
        player.DeliverUntil(frame * 0.02 + 1e-6, GetScriptedInputDeliveries());
        ProcessTouchesForFrame();
        scene.RunFrame();
        if (eachFrame)
            eachFrame(frame);
    }
}

void PointerSceneFixture::UseScreen(uint32_t width, uint32_t height)
{
    // An existing screen is reused and only resized, and the flag stays as it was, so TearDown
    // leaves that screen alone.
    if (GetScreenManagerPtr() == nullptr)
    {
        CreateScreenManager();
        m_MadeScreen = true;
    }
    ReportResizeView(width, height, 3);
    SetCurrentResolution(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

Lines PointerSceneFixture::Only(const Lines& lines, std::initializer_list<const char*> kinds)
{
    Lines kept;
    // The lines keep their order. The space added to the kind makes it match a whole first word:
    // "pan" doesn't match "panned 1,2 by 3,4". A kind listed twice would keep its lines twice.
    for (const std::string& line : lines)
        for (const char* kind : kinds)
            if (line.rfind(std::string(kind) + " ", 0) == 0)
                kept.push_back(line);
    return kept;
}

void PointerSceneFixture::PlayCases(bool desktop, const PointerScriptCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const PointerScriptCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp, so even the first case starts by tearing a
        // scene down. The last case's scene is left for the framework's own TearDown.
        TearDown();
        PointerSceneFixture::SetUp();
        Build(desktop);
        // Runs on the finished scene, so a case can change anything Build made before its script
        // plays.
        if (c.before)
            c.before(*this);
        const Lines all = Play(c.script);
        // Only the chosen kinds are compared, but a failure prints every recorded line to show
        // what else happened.
        EXPECT_EQ(Only(all, c.kinds), c.expected) << ::testing::PrintToString(all);
    }
}

Lines PointerSceneFixture::Take()
{
    Lines taken;
    taken.swap(m_Lines);
    return taken;
}
} // namespace GameTests
