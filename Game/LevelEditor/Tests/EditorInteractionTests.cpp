// The editor's interaction state (its mode with the frame of the last change, the idle flag, the settled
// test, the context menu) and the base of the editor's tools: every watched source's change cancels the
// tool's operation, nothing does once the tool is gone, and the pointer comes from the mouse or the pad
// cursor by input mode.
#include "Game/App/WatchedChangeSource.h"
#include "Game/Input/EditorInputGate.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/Bridge/UndoHistory.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Session/InputModeController.h"
#include "Game/Tests/LevelEditorTestScripts.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/Validation/LevelValidator.h"
#include "Runtime/Input/InputManager.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Time.h"

#include <functional>

namespace GameTests
{
using Brenvik::EditorInteractionState;
using QuarnEngine::Vector2;
namespace EditorModes = Brenvik::EditorModes;

namespace
{
class EditorInteractionTest : public SimulationSceneFixture
{
public:
    void MakeState()
    {
        m_Broadcaster = MakeLevelState(0, false, true);
        m_State = Make("Editor State")->AddComponent<EditorInteractionState>();
        m_State->AddChangeListener(
            Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Notified; }));
        for (int32_t frame = 0; frame < 3; ++frame)
            RunFrame();
    }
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
    int32_t m_Notified = 0;
};
} // namespace

TEST_F(EditorInteractionTest, TheSameModeKeepsItsFrameAndNotifiesNothingAndANewOneIsSettledTwoFramesLater)
{
    MakeState();
    EXPECT_EQ(m_State->modeChangedFrame, -1);
    EXPECT_TRUE(m_State->IsIdleSettled());
    m_State->SetMode(EditorModes::kMoving);
    const int32_t changed = Frame();
    EXPECT_EQ(m_State->modeChangedFrame, changed);
    EXPECT_EQ(m_Notified, 1);
    RunFrame();
    m_State->SetMode(EditorModes::kMoving);
    EXPECT_EQ(m_State->modeChangedFrame, changed) << "the same value keeps the frame";
    EXPECT_EQ(m_Notified, 1) << "and notifies nothing";
    m_State->SetMode(EditorModes::kIdle);
    EXPECT_FALSE(m_State->IsIdleSettled()) << "the frame of the change";
    RunFrame();
    EXPECT_FALSE(m_State->IsIdleSettled()) << "the next frame";
    RunFrame();
    EXPECT_TRUE(m_State->IsIdleSettled()) << "the frame after";
    m_State->SetMode(EditorModes::kPlacing);
    RunFrame();
    RunFrame();
    EXPECT_FALSE(m_State->IsIdleSettled()) << "settled only in mode 0";
}

TEST_F(EditorInteractionTest, TheContextMenuOpensAtItsPointAndOnlyAnOpenMenuCloses)
{
    MakeState();
    m_State->OpenContextMenu(Vector2{120.0f, 80.0f});
    EXPECT_EQ(m_State->get_Mode(), EditorModes::kContextMenu);
    EXPECT_EQ(m_State->contextMenuPosition, (QuarnEngine::Vector3{120.0f, 80.0f, 0.0f}));
    m_State->CloseContextMenu();
    EXPECT_EQ(m_State->get_Mode(), EditorModes::kIdle);
    m_State->SetMode(EditorModes::kMoving);
    m_State->CloseContextMenu();
    EXPECT_EQ(m_State->get_Mode(), EditorModes::kMoving) << "a move is no menu";
    m_State->SetIdle(false);
    m_State->SetIdle(false);
    EXPECT_FALSE(m_State->get_Idle());
    EXPECT_EQ(m_Notified, 4) << "open, close, mode 4, idle cleared once";
}

TEST_F(EditorInteractionTest, ALevelStateChangeClosesAnOpenMenuAndTellsTheStatesListeners)
{
    MakeState();
    m_Broadcaster->ChangeState(8, true);
    RunFrame();
    m_State->OpenContextMenu(Vector2{1.0f, 2.0f});
    const int32_t before = m_Notified;
    m_Broadcaster->ChangeState(9, true);
    RunFrame();
    EXPECT_EQ(m_State->get_Mode(), EditorModes::kIdle);
    EXPECT_TRUE(m_State->IsBuildState());
    EXPECT_GE(m_Notified - before, 2) << "the close, then the state's own notification";
}

TEST_F(EditorInteractionTest, EveryWatchedSourceCancelsTheToolsOperationOnceUntilTheToolIsGone)
{
    MakeTool();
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
    const Case cases[] = {
        {"a snapshot", [](EditorInteractionTest& t) { t.m_Registry->SnapshotStarting->Invoke(); }},
        {"the editor's mode",
         [](EditorInteractionTest& t)
         {
             t.m_Editor->set_Mode(t.m_Editor->get_Mode() == Brenvik::EditorToolMode::Objects
                                      ? Brenvik::EditorToolMode::Paths
                                      : Brenvik::EditorToolMode::Objects);
         }},
        {"a validation run", [](EditorInteractionTest& t) { t.m_Validator->BeginValidation(); }},
        {"the watched source", [](EditorInteractionTest& t) { t.m_Source->ReportChange(); }},
        {"an undo step", [](EditorInteractionTest& t) { t.m_Undo->Push(ScriptRuntime::New<Brenvik::UndoRecord>()); }},
        {"the input mode",
         [](EditorInteractionTest& t) { t.m_InputMode->SetMode(t.m_InputMode->get_Mode() == 1 ? 0 : 1); }},
        {"the level state", [](EditorInteractionTest& t) { t.m_Broadcaster->ChangeState(8, true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Tool->cancels = 0;
        c.change(*this);
        EXPECT_GE(m_Tool->cancels, 1);
    }
    QuarnEngine::Object::DestroyImmediate(m_Tool->get_gameObject());
    m_Source->ReportChange();
    m_Undo->Push(ScriptRuntime::New<Brenvik::UndoRecord>());
    SUCCEED() << "a destroyed tool hears nothing (ASan catches a call into it)";
}

TEST_F(EditorInteractionTest, ThePointerIsTheMouseForTouchAndMouseThePadCursorInModeTwoAndOtherwiseAnError)
{
    MakeTool();
    GetInputManager().SetMousePosition(Vector2f(30.0f, 40.0f));
    m_Cursor->position = Vector2{300.0f, 200.0f};
    struct Case
    {
        int32_t mode;
        Vector2 expected;
    };
    for (const Case& c : {Case{0, {30.0f, 40.0f}}, Case{1, {30.0f, 40.0f}}, Case{2, {300.0f, 200.0f}}})
    {
        m_InputMode->Mode = c.mode;
        EXPECT_EQ(m_Tool->GetPointerPosition(), c.expected) << "mode " << c.mode;
    }
    m_InputMode->Mode = 3;
    EXPECT_THROW(m_Tool->GetPointerPosition(), ScriptRuntime::ManagedException);
}
} // namespace GameTests
