// The editor's interaction state (its mode with the frame of the last change, the idle flag, the settled
// test, the context menu) and the base of the editor's tools: every watched source's change cancels the
// tool's operation, nothing does once the tool is gone, and the pointer comes from the mouse or the pad
// cursor by input mode.
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/InputModeController.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/WatchedChangeSource.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Tests/LevelEditorTestScripts.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/Tests/TypedEnumChecks.h"
#include "Game/Validation/LevelValidator.h"
#include "Runtime/Input/InputManager.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Time.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace GameTests
{
using Brenvik::EditorInteractionState;
using Brenvik::EditorMode;
using Brenvik::InputDevice;
using Brenvik::InputModeController;
using QuarnEngine::Vector2;

// The pointer mode and the input mode are their enums in the fields, the accessors and the interface: a
// bare number neither converts to them nor compares with them, and the stored numbers stay.
static_assert(std::is_same_v<decltype(std::declval<Brenvik::IEditorModeState&>().get_Mode()), EditorMode>);
static_assert(std::is_same_v<decltype(EditorInteractionState::mode), EditorMode>);
// SetMode must refuse an int32_t at compile time: an implicit conversion would let a caller store
// a number that names no mode.
static_assert(!std::is_invocable_v<decltype(&EditorInteractionState::SetMode), EditorInteractionState&, int32_t>);
static_assert(std::is_same_v<decltype(std::declval<InputModeController&>().get_Mode()), InputDevice>);
static_assert(std::is_same_v<decltype(InputModeController::Mode), InputDevice>);
static_assert(!std::is_invocable_v<decltype(&InputModeController::SetMode), InputModeController&, int32_t>);
static_assert(TypedEnum<EditorMode> && TypedEnum<InputDevice>);
// Messages in the tests below speak of modes by number, 0 for Idle and 4 for Moving. Reordering
// the enum stops the build here instead of silently shifting what the numbers mean.
static_assert(static_cast<int32_t>(EditorMode::Idle) == 0 && static_cast<int32_t>(EditorMode::Placing) == 2 &&
              static_cast<int32_t>(EditorMode::Connecting) == 3 && static_cast<int32_t>(EditorMode::Moving) == 4 &&
              static_cast<int32_t>(EditorMode::ContextMenu) == 5);
// The pointer test casts 3 to this enum because it is none of the numbers held here.
static_assert(static_cast<int32_t>(InputDevice::Touch) == 0 && static_cast<int32_t>(InputDevice::MouseKeyboard) == 1 &&
              static_cast<int32_t>(InputDevice::Gamepad) == 2);

namespace
{
// The references stay empty until a test calls MakeState, or MakeTool, which calls MakeState
// itself.
class EditorInteractionTest : public SimulationSceneFixture
{
public:
    void MakeState()
    {
        m_Broadcaster = MakeLevelState(0, false, true);
        m_State = Make("Editor State")->AddComponent<EditorInteractionState>();
        // The listener goes in before the three frames run, so a notification during start-up
        // would count too. None is expected: the first test reads exactly 1 after its first mode
        // change.
        m_State->AddChangeListener(
            Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Notified; }));
        for (int32_t frame = 0; frame < 3; ++frame)
            RunFrame();
    }
    // The tool comes last, once all eight things it looks for exist: seven components on one
    // object and the editor state from MakeState. It sits on an object of its own, so a test can
    // destroy the tool and still raise changes from the sources.
    void MakeTool()
    {
        MakeState();
        Ref<QuarnEngine::GameObject> tools = Make("Editor Tools");
        m_Registry = tools->AddComponent<Brenvik::EditorObjectRegistry>();
        m_Editor = tools->AddComponent<Brenvik::LevelEditor>();
        m_Validator = tools->AddComponent<Brenvik::LevelValidator>();
        m_Source = tools->AddComponent<Brenvik::WatchedChangeSource>();
        m_InputMode = tools->AddComponent<Brenvik::InputModeController>();
        m_Cursor = tools->AddComponent<FixedPadCursor>();
        m_Undo = tools->AddComponent<Brenvik::UndoHistory>();
        m_Tool = Make("Tool")->AddComponent<CountingEditorTool>();
        for (int32_t frame = 0; frame < 3; ++frame)
            RunFrame();
        // Cancels raised while the scene starts up are dropped, so that a test counts only what it
        // causes itself.
        m_Tool->cancels = 0;
    }
    static int32_t Frame() { return QuarnEngine::Time::get_frameCount(); }

    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
    Ref<EditorInteractionState> m_State;
    Ref<Brenvik::EditorObjectRegistry> m_Registry;
    Ref<Brenvik::LevelEditor> m_Editor;
    Ref<Brenvik::LevelValidator> m_Validator;
    Ref<Brenvik::WatchedChangeSource> m_Source;
    Ref<Brenvik::InputModeController> m_InputMode;
    Ref<FixedPadCursor> m_Cursor;
    Ref<Brenvik::UndoHistory> m_Undo;
    Ref<CountingEditorTool> m_Tool;
    // Counted from MakeState on and never reset, so a test compares either the running total or
    // the difference from a value it noted earlier.
    int32_t m_Notified = 0;
};
} // namespace

// With the change back to Idle in frame N, the state is unsettled in N and N + 1 and settled in N
// + 2. The frame of the last change starts at -1, and a state that never changed already counts as
// settled.
TEST_F(EditorInteractionTest, TheSameModeKeepsItsFrameAndNotifiesNothingAndANewOneIsSettledTwoFramesLater)
{
    MakeState();
    EXPECT_EQ(m_State->modeChangedFrame, -1);
    EXPECT_TRUE(m_State->IsIdleSettled());
    m_State->SetMode(EditorMode::Moving);
    const int32_t changed = Frame();
    EXPECT_EQ(m_State->modeChangedFrame, changed);
    EXPECT_EQ(m_Notified, 1);
    // A frame passes before the same mode is set again. Without it, a rewritten change frame would
    // equal the old one and the check below could not tell them apart.
    RunFrame();
    m_State->SetMode(EditorMode::Moving);
    EXPECT_EQ(m_State->modeChangedFrame, changed) << "the same value keeps the frame";
    EXPECT_EQ(m_Notified, 1) << "and notifies nothing";
    m_State->SetMode(EditorMode::Idle);
    EXPECT_FALSE(m_State->IsIdleSettled()) << "the frame of the change";
    RunFrame();
    EXPECT_FALSE(m_State->IsIdleSettled()) << "the next frame";
    RunFrame();
    EXPECT_TRUE(m_State->IsIdleSettled()) << "the frame after";
    // Two frames are enough for Idle, so the refusal after them shows that elapsed frames alone do
    // not settle the state.
    m_State->SetMode(EditorMode::Placing);
    RunFrame();
    RunFrame();
    EXPECT_FALSE(m_State->IsIdleSettled()) << "settled only in mode 0";
}

TEST_F(EditorInteractionTest, TheContextMenuOpensAtItsPointAndOnlyAnOpenMenuCloses)
{
    MakeState();
    m_State->OpenContextMenu(Vector2{120.0f, 80.0f});
    EXPECT_EQ(m_State->get_Mode(), EditorMode::ContextMenu);
    // The two-dimensional point is stored as a Vector3 with z at 0.
    EXPECT_EQ(m_State->contextMenuPosition, (QuarnEngine::Vector3{120.0f, 80.0f, 0.0f}));
    m_State->CloseContextMenu();
    EXPECT_EQ(m_State->get_Mode(), EditorMode::Idle);
    m_State->SetMode(EditorMode::Moving);
    m_State->CloseContextMenu();
    EXPECT_EQ(m_State->get_Mode(), EditorMode::Moving) << "a move is no menu";
    m_State->SetIdle(false);
    m_State->SetIdle(false);
    EXPECT_FALSE(m_State->get_Idle());
    // The calls that change nothing add nothing: closing during a move and clearing the idle flag
    // a second time. That leaves 1 for opening, 2 for closing, 3 for Moving and 4 for the first
    // SetIdle(false).
    EXPECT_EQ(m_Notified, 4) << "open, close, mode 4, idle cleared once";
}

TEST_F(EditorInteractionTest, ALevelStateChangeClosesAnOpenMenuAndTellsTheStatesListeners)
{
    MakeState();
    m_Broadcaster->ChangeState(Brenvik::LevelState::kStopped, true);
    RunFrame();
    m_State->OpenContextMenu(Vector2{1.0f, 2.0f});
    // Noted after the menu opened, so that neither the opening nor the earlier state change counts
    // towards the two notifications expected below.
    const int32_t before = m_Notified;
    m_Broadcaster->ChangeState(Brenvik::LevelState::kAltBuilding, true);
    RunFrame();
    EXPECT_EQ(m_State->get_Mode(), EditorMode::Idle);
    EXPECT_TRUE(m_State->IsBuildState());
    // A lower bound, because a further notification during the frame would do no harm. A single
    // one would mean that either the close or the state change went unannounced.
    EXPECT_GE(m_Notified - before, 2) << "the close, then the state's own notification";
}

TEST_F(EditorInteractionTest, EveryWatchedSourceCancelsTheToolsOperationOnceUntilTheToolIsGone)
{
    MakeTool();
    // The order matters for reading a failure, which prints only the index: 0 is the registry, 4
    // the input mode and 7 the editor state. Checking this first separates a reference that was
    // not found from a change that was not heard.
    const bool found[] = {bool(m_Tool->registry),     bool(m_Tool->levelEditor), bool(m_Tool->validator),
                          bool(m_Tool->changeSource), bool(m_Tool->inputMode),   bool(m_Tool->cursor),
                          bool(m_Tool->undoHistory),  bool(m_Tool->editorState)};
    for (int32_t i = 0; i < 8; ++i)
        ASSERT_TRUE(found[i]) << "reference " << i << " of eight is found";
    struct Case
    {
        const char* what;
        std::function<void(EditorInteractionTest&)> change;
    };
    // The changes run in this order on one scene, and each starts from what the previous ones left
    // behind. They take the fixture as a parameter and capture nothing.
    const Case cases[] = {
        {"a snapshot", [](EditorInteractionTest& t) { t.m_Registry->SnapshotStarting->Invoke(); }},
        {"the editor's mode",
         [](EditorInteractionTest& t)
         {
             // Flips to the other mode, so that the value really changes whichever one the editor
             // is in.
             t.m_Editor->set_Mode(t.m_Editor->get_Mode() == Brenvik::EditorToolMode::Objects
                                      ? Brenvik::EditorToolMode::Paths
                                      : Brenvik::EditorToolMode::Objects);
         }},
        {"a validation run", [](EditorInteractionTest& t) { t.m_Validator->BeginValidation(); }},
        {"the watched source", [](EditorInteractionTest& t) { t.m_Source->ReportChange(); }},
        {"an undo step", [](EditorInteractionTest& t) { t.m_Undo->Push(ScriptRuntime::New<Brenvik::UndoRecord>()); }},
        {"the input mode",
         [](EditorInteractionTest& t)
         {
             // Touch and Gamepad both go to MouseKeyboard, and MouseKeyboard goes to Touch, so the
             // new mode differs from the current one in each case.
             t.m_InputMode->SetMode(t.m_InputMode->get_Mode() == Brenvik::InputDevice::MouseKeyboard
                                        ? Brenvik::InputDevice::Touch
                                        : Brenvik::InputDevice::MouseKeyboard);
         }},
        {"the level state",
         [](EditorInteractionTest& t) { t.m_Broadcaster->ChangeState(Brenvik::LevelState::kStopped, true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared for each case, or a cancel from an earlier source would let a silent one pass.
        // One change may cancel more than once, hence the lower bound.
        m_Tool->cancels = 0;
        c.change(*this);
        EXPECT_GE(m_Tool->cancels, 1);
    }
    // Destroyed at once and not at the end of the frame: both changes below must be raised when
    // the tool is already gone.
    QuarnEngine::Object::DestroyImmediate(m_Tool->get_gameObject());
    m_Source->ReportChange();
    m_Undo->Push(ScriptRuntime::New<Brenvik::UndoRecord>());
    SUCCEED() << "a destroyed tool hears nothing (ASan catches a call into it)";
}

TEST_F(EditorInteractionTest, ThePointerIsTheMouseForTouchAndMouseThePadCursorInModeTwoAndOtherwiseAnError)
{
    MakeTool();
    // Mouse and pad cursor are set to clearly different points, so that the result tells which of
    // them was read.
    GetInputManager().SetMousePosition(Vector2f(30.0f, 40.0f));
    m_Cursor->position = Vector2{300.0f, 200.0f};
    struct Case
    {
        Brenvik::InputDevice mode;
        Vector2 expected;
    };
    using Brenvik::InputDevice;
    for (const Case& c : {Case{InputDevice::Touch, {30.0f, 40.0f}}, Case{InputDevice::MouseKeyboard, {30.0f, 40.0f}},
                          Case{InputDevice::Gamepad, {300.0f, 200.0f}}})
    {
        // Written to the field directly, past SetMode, because only the pointer lookup is under
        // test. The lookup reads the mode at each call, so one tool serves all the cases.
        m_InputMode->Mode = c.mode;
        EXPECT_EQ(m_Tool->GetPointerPosition(), c.expected) << "mode " << static_cast<int32_t>(c.mode);
    }
    // A mode outside the three must throw and not fall back to the mouse, which would hide a wrong
    // input mode.
    m_InputMode->Mode = static_cast<InputDevice>(3);
    EXPECT_THROW(m_Tool->GetPointerPosition(), ScriptRuntime::ManagedException);
}
} // namespace GameTests
