// The pointer input controller with the desktop switch on: mouse lines of touch scripts through the
// input-state layer (holds, release remapping, scroll), the pad's sticks and the keyboard's axes (the
// stick build-up at the screen edge, pan lengths), the pad's quick Secondary, the state buttons by level
// state; handler selection by device, and the kit's events only while the controller is the active
// receiver.
#include "Game/Input/PointerNames.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Tests/PointerSceneFixture.h"

#include "Libraries/AudioToolkit/Input/KeyboardEventHub.h"

#include <functional>
#include <iterator>

using Brenvik::LevelState;

namespace GameTests
{
using QuarnEngine::Vector2;
using Brenvik::InputAction;
using Brenvik::InputDevice;
using Brenvik::InputPhase;
using Brenvik::VirtualPointer;

namespace
{
// Drives the controller in two ways: scripted mouse lines go through PlayCases, and other tests
// call the controller's stick, axis, action and button methods directly. Each test starts from a
// controller built with the desktop switch on, then compares the recorded event lines, or what a
// handler added in the test collected, with expected text. Pointer position and keyboard state are
// reached through static calls, so they are shared rather than owned by one controller, and tests
// that depend on them set them first. RunFrame comes before most direct calls because step lengths
// and tap times depend on the time that has passed.
class PointerDesktopTest : public PointerSceneFixture
{
public:
    // The base set-up has to run first, since Build adds the controller to the scene that it
    // prepares.
    void SetUp() override
    {
        PointerSceneFixture::SetUp();
        Build(true);
    }
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
};
} // namespace

TEST_F(PointerDesktopTest, MouseLinesGiveTheirEventsInOrderWhenPlayedThroughTheInputLayer)
{
    // An empty function, for the cases that need no change to the fixture before their script is
    // played.
    const std::function<void(PointerSceneFixture&)> nothing;
    // A line holds the time, the device, the point and four numbers: the first two act as buttons
    // 0 and 1, the last is the wheel. Here button 0 is down from 0.02 s to 0.08 s, short enough
    // for a tap.
    const char* click = "0.00 mouse 100 100 0 0 0 0\n0.02 mouse 100 100 1 0 0 0\n0.08 mouse 100 100 0 0 0 0\n";
    // A case gives its label, script, preparation, the kinds of event to compare and the lines
    // expected of those kinds. A kind that is listed but has no expected line must therefore stay
    // silent, as both holds do once the mouse has moved 60 pixels. In the scroll case a wheel
    // value of 2 reads as zoomed -3, and the return to 0 as a negative zero.
    const PointerScriptCase cases[] = {
        {"holds once each", "0.00 mouse 100 100 0 0 0 0\n0.02 mouse 100 100 1 0 0 0\n0.70 mouse 100 100 0 0 0 0\n",
         nothing, {"gesture"}, {"gesture 4 ShortPressGesture 100,100", "gesture 4 PrimaryGesture 100,100"}},
        {"moving past the tolerance cancels both holds",
         "0.00 mouse 100 100 0 0 0 0\n0.02 mouse 100 100 1 0 0 0\n0.06 mouse 160 100 1 0 0 0\n0.70 mouse 160 100 0 0 0 0\n",
         nothing, {"gesture"}, {}},
        {"click", click, nothing, {"pressed", "released", "tapped"},
         {"pressed 0 100,100", "released 0 100,100", "tapped 0 100,100 100,100"}},
        {"secondary mode gives 4", click, [](PointerSceneFixture& f) { f.m_SecondaryMode->secondaryMode = true; },
         {"released"}, {"released 4 100,100"}},
        {"the modifier gives 2", click, [](PointerSceneFixture& f) { f.m_Controller->modifierHeld = true; },
         {"released"}, {"released 2 100,100"}},
        {"the modifier while a joint moves gives 99", click,
         [](PointerSceneFixture& f) {
             // Both conditions matter: the modifier alone turns the click into button 2, and with
             // a moving joint over a drop target it becomes 99.
             f.m_Controller->modifierHeld = true;
             f.m_Mover->moving = f.m_Mover->dropTarget = true;
         },
         {"released", "tapped"}, {"released 99 100,100", "tapped 99 100,100 100,100"}},
        {"99 without a drop target raises nothing", click,
         [](PointerSceneFixture& f) {
             // The drop target stays unset, which is the one difference from the case before, and
             // neither the release nor a tap is raised.
             f.m_Controller->modifierHeld = true;
             f.m_Mover->moving = true;
         },
         {"released", "tapped", "double"}, {}},
        {"another button's tap is no double tap",
         "0.00 mouse 100 100 0 0 0 0\n0.02 mouse 100 100 1 0 0 0\n0.06 mouse 100 100 0 0 0 0\n"
         "0.10 mouse 100 100 0 1 0 0\n0.14 mouse 100 100 0 0 0 0\n",
         nothing, {"released", "tapped", "double"},
         {"released 0 100,100", "tapped 0 100,100 100,100", "released 1 100,100", "tapped 1 100,100 100,100"}},
        // The layer reports the wheel's return to rest too, which zooms by nothing.
        {"scroll zooms", "0.00 mouse 100 100 0 0 0 2\n0.02 mouse 100 100 0 0 0 0\n", nothing, {"zoomed"},
         {"zoomed -3", "zoomed -0"}},
    };
    PlayCases(true, cases, std::size(cases));
}

TEST_F(PointerDesktopTest, TheLeftStickStopsAndRestartsItsBuildUpWhenAtTheScreenEdge)
{
    UseScreen(1280, 720);
    m_Mode->SetMode(Brenvik::InputDevice::Gamepad); // recentres the pointer, so the edge point comes after
    // Four pixels short of the right edge, so the first frames still move and build up speed
    // before the pointer is held at 1280.
    VirtualPointer::get_Instance()->SetPoint(1276.0f, 360.0f);
    float lastX = 0.0f;
    int framesAtEdge = 0;
    for (int frame = 0; frame < 30; ++frame)
    {
        RunFrame();
        m_Controller->HandleLeftStick(0, Vector2{1.0f, 0.0f});
        const float x = Brenvik::PointerInputController::get_SharedPointerPosition().x;
        // The frame that first arrives at 1280 still counts as movement, so the held time is
        // expected to be zero from the second frame at the edge onwards.
        if (x == 1280.0f && lastX == 1280.0f)
        {
            ++framesAtEdge;
            EXPECT_EQ(m_Controller->pointerHeldTime, 0.0f) << "frame " << frame;
        }
        else
            EXPECT_GT(m_Controller->pointerHeldTime, 0.0f) << "frame " << frame;
        lastX = x;
    }
    // Makes sure that the edge branch above really ran; if the pointer never reached 1280, the
    // loop would pass without testing the stop.
    EXPECT_GT(framesAtEdge, 10);
    RunFrame();
    // Moving away from the edge must start with the short first step of about 0.816 pixels, to
    // about 1279.18. Speed left over from the push to the right would make this step longer.
    m_Controller->HandleLeftStick(0, Vector2{-1.0f, 0.0f});
    // From rest: one frame's step, speed curve at 0.02 s (1.02), 1.2 pixels at 60 frames a second on a
    // 1920 pixel reference, on this 1280 pixel screen.
    EXPECT_NEAR(Brenvik::PointerInputController::get_SharedPointerPosition().x, 1280.0f - 1.2f * 1.02f * 1280.0f / 1920.0f, 1e-3f);
}

TEST_F(PointerDesktopTest, KeysPanAtLengthOneAndMoreThanThePadWhenTheMouseAndKeyboardAreTheDevice)
{
    Lines pans;
    // Keeps the length of the second vector, the pan's movement, so the two devices can be
    // compared whatever the direction.
    m_Controller->add_Panned(Brenvik::PanHandler::FromLambda([&pans](Vector2, Vector2 d) {
        pans.push_back(std::to_string(d.get_magnitude()));
    }));
    Ref<System::Collections::Generic::List<OstrevanAudio::AxisEntry>> axes =
        ScriptRuntime::New<System::Collections::Generic::List<OstrevanAudio::AxisEntry>>();
    axes->Add(OstrevanAudio::AxisEntry{Text(Brenvik::PointerNames::kHorizontalAxis), 1.0f});
    axes->Add(OstrevanAudio::AxisEntry{Text(Brenvik::PointerNames::kVerticalAxis), 1.0f});
    OstrevanAudio::KeyboardAndMouseInputState state{};
    state.Keyboard.Ctor(axes, ScriptRuntime::New<System::Collections::Generic::List<System::String>>());
    // The hub now reports both axes as held. HandleAxis below names just the horizontal one, yet
    // the expected pan is the diagonal of the two.
    OstrevanAudio::KeyboardEventHub::SetState(state);

    RunFrame();
    m_Controller->HandleAxis(Text(Brenvik::PointerNames::kHorizontalAxis), 1.0f);
    // A centred stick ends the build-up and adds no pan, as the count of two below confirms.
    // Without this the second pan would start faster than the first and the comparison would fail.
    m_Controller->HandleRightStick(0, Vector2{}); // back to rest
    RunFrame();
    // About 0.7071 on both axes has length 1, the same as the keys' diagonal after it is
    // shortened, so the factor for the keys is the one difference left.
    m_Controller->HandleRightStick(0, Vector2{0.70710678f, 0.70710678f});
    // An assertion that ends the test, because the lines below read both entries by index.
    ASSERT_EQ(pans.size(), 2u);
    const float step = 1.2f * 1.02f; // one frame at the curve's value after 0.02 s
    // The step is 1.2 * 1.02 = 1.224, so the keys give about 1.591. With the raw diagonal of
    // length 1.414 it would be about 2.250.
    EXPECT_NEAR(std::stof(pans[0]), step * 1.3f, 1e-4f) << "the diagonal at length 1, times 1.3 for the keys";
    EXPECT_NEAR(std::stof(pans[1]), step, 1e-4f);
}

TEST_F(PointerDesktopTest, AQuickSecondaryGivesADoubleTapAtThePressWhenReleasedWithinTheTapTime)
{
    VirtualPointer::get_Instance()->SetPoint(300.0f, 200.0f);
    m_Controller->OnAction(0, InputAction::Secondary, InputPhase::Pressed);
    // One frame between press and release is well inside the tap time. The double tap carries the
    // same point twice, as both of its taps are at the pointer.
    RunFrame();
    m_Controller->OnAction(0, InputAction::Secondary, InputPhase::Released);
    EXPECT_EQ(Take(), Lines{"double 0 300,200 300,200"});
    // Take has emptied the record, so the second check sees just what this slow press raises.
    // Twenty frames are about 0.4 s at 0.02 s each, which is past the tap time.
    m_Controller->OnAction(0, InputAction::Secondary, InputPhase::Pressed);
    for (int frame = 0; frame < 20; ++frame)
        RunFrame();
    m_Controller->OnAction(0, InputAction::Secondary, InputPhase::Released);
    EXPECT_EQ(Take(), Lines{}) << "too slow";
}

TEST_F(PointerDesktopTest, StateButtonsRaiseTheirActionsWhenReleasedInTheLevelStates)
{
    Lines actions;
    // Writes the index and the action's number, so Secondary from index 1 reads as 1:9. The phase
    // is left out, since the checks around press and release already tell when the action came.
    m_Controller->add_ActionTriggered(Brenvik::ActionHandler::FromLambda([&actions](int32_t index, InputAction a, InputPhase) {
        actions.push_back(std::to_string(index) + ":" + std::to_string(static_cast<int32_t>(a)));
    }));
    const char* buttons[] = {Brenvik::PointerNames::kStateButtonA, Brenvik::PointerNames::kStateButtonB,
                             Brenvik::PointerNames::kStateButtonC};
    // Per state: the actions of A, B and C ("-" none); Secondary 9, Submit 8, Action5 5.
    const struct
    {
        Brenvik::LevelState state;
        const char* a;
        const char* b;
        const char* c;
    } cases[] = {{LevelState::kSimulation, "1:9", "1:8", "1:9"}, {LevelState::kBuilding, "1:5", "-", "-"},
                 {LevelState::kSecondary, "1:9", "-", "-"},      {LevelState::kPaused, "1:8", "1:8", "1:9"},
                 {LevelState::kFinished, "1:8", "1:8", "-"},     {LevelState::kStopped, "1:9", "-", "-"},
                 {LevelState::kAltBuilding, "1:5", "-", "-"},    {LevelState::kOverlayOne, "-", "-", "-"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        m_States->ChangeState(c.state, true);
        const char* expected[] = {c.a, c.b, c.c};
        for (int i = 0; i < 3; ++i)
        {
            // Drops what the previous button raised; otherwise the check after the press would
            // fail on an old entry.
            actions.clear();
            m_Controller->OnButton(Text(buttons[i]), InputPhase::Pressed);
            EXPECT_EQ(actions, Lines{}) << "only on release";
            m_Controller->OnButton(Text(buttons[i]), InputPhase::Released);
            // A dash in the table stands for an empty list, so a button without an action in this
            // state must raise nothing on release either.
            EXPECT_EQ(actions, std::string(expected[i]) == "-" ? Lines{} : Lines{expected[i]}) << buttons[i];
        }
    }
}

TEST_F(PointerDesktopTest, HandlerSelectionFollowsTheDeviceWhenTheModeChanges)
{
    EXPECT_EQ(m_Controller->currentHandler.GetObject(), ScriptRuntime::ObjectOf(m_DeviceHandler.Get()));
    EXPECT_EQ(m_Controller->GetHandlerDescription()->ToString()->ToUtf8(), "mouse and pad pointer");
    int notified = 0;
    m_Controller->add_HandlerNotified(System::Action<>::FromLambda([&notified] { ++notified; }));
    m_Mode->SetMode(Brenvik::InputDevice::Touch);
    EXPECT_EQ(m_Controller->currentHandler.GetObject(), ScriptRuntime::ObjectOf(m_TouchHandler.Get()));
    EXPECT_TRUE(m_TouchHandler->IsEngaged());
    EXPECT_FALSE(m_DeviceHandler->IsEngaged());
    // The touch handler is now the attached one, so its notification is passed on and counted
    // once.
    m_TouchHandler->Notify();
    EXPECT_EQ(notified, 1);
    // Set by hand to show that the device change itself drops a held modifier, which would
    // otherwise alter the button of the next click.
    m_Controller->modifierHeld = true;
    m_Mode->SetMode(Brenvik::InputDevice::Gamepad);
    EXPECT_EQ(m_Controller->currentHandler.GetObject(), ScriptRuntime::ObjectOf(m_DeviceHandler.Get()));
    EXPECT_FALSE(m_Controller->modifierHeld);
    m_TouchHandler->Notify();
    EXPECT_EQ(notified, 1) << "the old handler no longer passes notifications on";
}

TEST_F(PointerDesktopTest, AControllerWithoutHandlerSettingsTakesTheTwoOnItsObjectTouchFirst)
{
    Ref<Brenvik::PointerInputController> bare = MakeController(*this);
    // Both settings are cleared before the object is activated, so the controller has to find the
    // handlers among its object's components.
    bare->touchHandler = nullptr;
    bare->pointerHandler = nullptr;
    Ref<QuarnEngine::GameObject> object = bare->get_gameObject();
    object->SetActive(true);
    RunFrame();
    Ref<System::Object> touch = ScriptRuntime::ObjectOf(object->GetComponent<Brenvik::TouchPointerHandler>().Get());
    Ref<System::Object> device = ScriptRuntime::ObjectOf(object->GetComponent<Brenvik::DevicePointerHandler>().Get());
    EXPECT_EQ(bare->touchHandler.GetObject(), touch);
    EXPECT_EQ(bare->pointerHandler.GetObject(), device);
    EXPECT_EQ(bare->currentHandler.GetObject(), device) << "the desktop's handler is attached";
}

TEST_F(PointerDesktopTest, DeviceChangesNoLongerReachTheControllerOnceItIsDestroyedHoweverOftenItWasActivated)
{
    // Each round switches the controller off and on. If a round left an extra subscription to
    // device changes behind, one of them could outlive the controller.
    for (int i = 0; i < 3; ++i)
    {
        m_Controller->set_enabled(false);
        m_Controller->set_enabled(true);
    }
    // Shows that device changes still arrive after the rounds, and detaches the device handler, so
    // that a later attachment would be visible.
    m_Mode->SetMode(Brenvik::InputDevice::Touch);
    EXPECT_EQ(m_Controller->currentHandler.GetObject(), ScriptRuntime::ObjectOf(m_TouchHandler.Get()));
    QuarnEngine::Object::DestroyImmediate(m_Controller);
    // On a live controller this change would select the device handler, so its empty attachment
    // shows that nobody acted on the change.
    m_Mode->SetMode(Brenvik::InputDevice::MouseKeyboard);
    EXPECT_TRUE(m_DeviceHandler->attached.IsNull()) << "no handler is attached to a destroyed controller";
}

TEST_F(PointerDesktopTest, TheKitsEventsReachTheControllerOnlyWhenItIsTheActiveReceiver)
{
    // The fixture was built for the desktop, so both the switch and the device are changed before
    // touches can come through the kit.
    SetDesktop(false);
    m_Mode->SetMode(Brenvik::InputDevice::Touch);
    const char* tap = "0.00 1 0 100 360\n0.06 1 3 100 360\n";
    Ref<RecordingReceiver> other = MakeReceiver("other receiver");
    other->set_enabled(true);
    // Enabling the other receiver made it the active one, so the controller hears nothing of a tap
    // that it would otherwise report.
    EXPECT_EQ(Only(Play(tap), {"pressed", "released", "tapped"}), Lines{});
    // Disabling the other receiver hands the events back to the controller, without the controller
    // being enabled again.
    other->set_enabled(false);
    EXPECT_EQ(Only(Play(tap), {"pressed", "released"}), (Lines{"pressed 0 100,360", "released 0 100,360"}));
}
} // namespace GameTests
