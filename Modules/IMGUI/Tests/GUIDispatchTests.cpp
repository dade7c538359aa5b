// The GUI manager's dispatch over script behaviours: which queued events reach OnGUI and which leave
// the queue, the layout and event passes, GUI depth order for input and repaint, display masks, the
// safe walk, control ids across passes, Tab navigation across behaviours and exceptions in OnGUI.
#include "Modules/IMGUI/GUIManager.h"

#include "Generated/ScriptBindingRegistration.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/IMGUI/Tests/IMGUITestScripts.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace GUIDispatchTests
{
using IMGUITests::GUICallRecord;
using IMGUITests::GUIProbe;
using IMGUITests::Record;
using ScriptRuntime::Ref;
using testing::ElementsAre;

class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        IMGUITests::RegisterIMGUITestScripts();
        RegisterAllBindings();
        RegisterModule_IMGUI();
        InitializeModules();
    }
    void TearDown() override { CleanupModules(); }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

const char* TypeName(int32_t type)
{
    switch (static_cast<InputEventType>(type))
    {
    case InputEventType::MouseDown: return "MouseDown";
    case InputEventType::MouseUp: return "MouseUp";
    case InputEventType::MouseMove: return "MouseMove";
    case InputEventType::MouseDrag: return "MouseDrag";
    case InputEventType::KeyDown: return "KeyDown";
    case InputEventType::Repaint: return "Repaint";
    case InputEventType::Layout: return "Layout";
    case InputEventType::Used: return "Used";
    default: return "other";
    }
}

class GUIDispatchTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    GUIDispatchTest() : ScriptAPIFixture({"IMGUITests.dll"}) {}

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        ASSERT_NE(GetGUIManager(), nullptr);
        Record::s_Calls.clear();
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        GetGUIEventManager().Clear();
        ScriptAPIFixture::TearDown();
    }

    Ref<GUIProbe> Add(const char* label, int32_t depth = 0, bool layout = true)
    {
        GameObject& gameObject = MakeGameObject(label);
        Ref<GUIProbe> probe = WrapperOf<QuarnEngine::GameObject>(&gameObject)->AddComponent<GUIProbe>();
        EXPECT_FALSE(probe.IsNull());
        probe->m_Label = System::String::FromUtf8(label);
        probe->m_Depth = depth;
        Native(probe)->SetUseGUILayout(layout);
        return probe;
    }
    static ::MonoBehaviour* Native(const Ref<GUIProbe>& probe)
    {
        return static_cast<::MonoBehaviour*>(probe->GetCachedPtr());
    }
    static void Queue(InputEventType type, int32_t display = 0, uint16_t character = 0, int32_t modifiers = 0)
    {
        InputEvent event(display);
        event.type = type;
        event.character = character;
        event.modifiers = modifiers;
        GetGUIEventManager().QueueEvent(event);
    }
    // "label:type" per OnGUI call since the last read.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (const GUICallRecord& call : Record::s_Calls)
            calls.push_back(call.label + ":" + TypeName(call.type));
        Record::s_Calls.clear();
        return calls;
    }
    static std::vector<InputEventType> QueuedTypes()
    {
        std::vector<InputEventType> types;
        const GUIEventManager& queue = GetGUIEventManager();
        for (size_t i = 0; i < queue.GetEventCount(); ++i)
            types.push_back(queue.GetEventAt(i).type);
        return types;
    }
    static int32_t KeyboardControl() { return GetGUIManager()->GetKeyboardState(0).keyboardControl; }
};

TEST_F(GUIDispatchTest, QueuedEventsRunALayoutPassThenTheEventAndOnlyUsedOnesLeaveTheQueue)
{
    Ref<GUIProbe> probe = Add("A");
    probe->m_UseType = static_cast<int32_t>(InputEventType::KeyDown);
    Queue(InputEventType::MouseMove);
    Queue(InputEventType::MouseDown);
    Queue(InputEventType::KeyDown);
    GetGUIManager()->ProcessQueuedEvents();
    EXPECT_THAT(Calls(), ElementsAre("A:Layout", "A:MouseDown", "A:Layout", "A:KeyDown"))
        << "a mouse move is never dispatched";
    EXPECT_THAT(QueuedTypes(), ElementsAre(InputEventType::MouseMove, InputEventType::MouseDown));
    // The frame's clear step empties the rest.
    RegisterPlayerCallbacks();
    GetPlayerLoopStepTable().callbacks[kPostLateUpdateGUIClearEvents]();
    EXPECT_TRUE(QueuedTypes().empty());
}

TEST_F(GUIDispatchTest, TheModuleFillsThePreUpdateStepAndThePlayersRepaintHook)
{
    Add("A");
    Queue(InputEventType::MouseUp);
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    ASSERT_NE(table.callbacks[kPreUpdateIMGUISendQueuedEvents], nullptr);
    ASSERT_NE(table.hooks.guiRenderDisplay, nullptr);
    table.callbacks[kPreUpdateIMGUISendQueuedEvents]();
    table.hooks.guiRenderDisplay(0);
    EXPECT_THAT(Calls(), ElementsAre("A:Layout", "A:MouseUp", "A:Layout", "A:Repaint"));
}

TEST_F(GUIDispatchTest, ABehaviourWithoutLayoutThatUsesTheEventHidesItFromLaterOnesWithoutLayout)
{
    Ref<GUIProbe> first = Add("N1", 0, false);
    first->m_UseType = static_cast<int32_t>(InputEventType::MouseDown);
    Add("N2", 0, false);
    Add("L");
    Queue(InputEventType::MouseDown);
    GetGUIManager()->ProcessQueuedEvents();
    // L still runs its layout pass; its event pass is skipped because the event is used.
    EXPECT_THAT(Calls(), ElementsAre("N1:MouseDown", "L:Layout"));
    EXPECT_TRUE(QueuedTypes().empty());
}

TEST_F(GUIDispatchTest, InputReachesTheLowestDepthFirstAndRepaintDrawsTheHighestFirst)
{
    Ref<GUIProbe> deep = Add("D2", 2);
    Ref<GUIProbe> front = Add("D0", 0);
    Queue(InputEventType::MouseDown);
    GetGUIManager()->ProcessQueuedEvents();
    EXPECT_THAT(Calls(), ElementsAre("D2:Layout", "D0:Layout", "D0:MouseDown", "D2:MouseDown"));
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_THAT(Calls(), ElementsAre("D2:Layout", "D0:Layout", "D2:Repaint", "D0:Repaint"));
    // The walk stops at the first behaviour that uses the event.
    front->m_UseType = static_cast<int32_t>(InputEventType::MouseDown);
    GetGUIEventManager().Clear();
    Queue(InputEventType::MouseDown);
    GetGUIManager()->ProcessQueuedEvents();
    EXPECT_THAT(Calls(), ElementsAre("D2:Layout", "D0:Layout", "D0:MouseDown"));
}

TEST_F(GUIDispatchTest, ABehaviourIsOnlyCalledForTheDisplaysOfItsMask)
{
    Add("A"); // no GUITargetAttribute: display 0 only
    Queue(InputEventType::MouseDown, 1);
    GetGUIManager()->ProcessQueuedEvents();
    GetGUIManager()->RepaintDisplay(1);
    EXPECT_TRUE(Calls().empty());
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_THAT(Calls(), ElementsAre("A:Layout", "A:Repaint"));
}

TEST_F(GUIDispatchTest, ABehaviourEnabledDuringTheWalkWaitsForTheNextDispatch)
{
    Ref<GUIProbe> waiting = Add("B");
    Native(waiting)->SetEnabled(false);
    Ref<GUIProbe> enabler = Add("A", 0, false);
    enabler->m_EnableOnGUI = Ref<QuarnEngine::Behaviour>(waiting.Get());
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_THAT(Calls(), ElementsAre("A:Repaint"));
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_THAT(Calls(), ElementsAre("A:Repaint", "B:Layout", "B:Repaint"));
    // A disabled behaviour leaves the list.
    Native(enabler)->SetEnabled(false);
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_THAT(Calls(), ElementsAre("B:Layout", "B:Repaint"));
}

TEST_F(GUIDispatchTest, ControlIdsMatchBetweenTheLayoutAndTheEventPass)
{
    Ref<GUIProbe> probe = Add("A");
    probe->m_Controls = 3;
    probe->m_SkipMiddleInEvent = true;
    GetGUIManager()->RepaintDisplay(0);
    ASSERT_EQ(Record::s_Calls.size(), 2u);
    const std::vector<int32_t> layout = Record::s_Calls[0].ids;
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ(Record::s_Calls[1].ids, (std::vector<int32_t>{layout[0], layout[2]}))
        << "the control missing in the repaint leaves the last id alone";
    Record::s_Calls.clear();
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_EQ(Record::s_Calls[0].ids, layout) << "and the ids stay from event to event";
}

TEST_F(GUIDispatchTest, TabAndShiftTabWalkTheFocusableControlsAcrossBehaviours)
{
    Add("A");
    Add("B");
    Queue(InputEventType::MouseDown); // nobody uses it: the keyboard control is cleared
    GetGUIManager()->ProcessQueuedEvents();
    Record::s_Calls.clear();
    GetGUIManager()->RepaintDisplay(0);
    std::vector<int32_t> ids;
    for (const GUICallRecord& call : Record::s_Calls) // layout passes run front to back
        if (call.type == static_cast<int32_t>(InputEventType::Layout))
            ids.insert(ids.end(), call.ids.begin(), call.ids.end());
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(KeyboardControl(), 0);
    const auto press = [](int32_t modifiers) {
        GetGUIEventManager().Clear();
        Queue(InputEventType::KeyDown, 0, 9, modifiers);
        GetGUIManager()->ProcessQueuedEvents();
        return KeyboardControl();
    };
    EXPECT_EQ(press(0), ids[0]);
    EXPECT_EQ(press(0), ids[1]);
    EXPECT_EQ(press(0), ids[2]) << "into the next behaviour";
    EXPECT_EQ(press(0), ids[3]);
    EXPECT_EQ(press(0), ids[0]) << "wrapping";
    EXPECT_EQ(press(1), ids[3]) << "Shift+Tab wraps back";
    EXPECT_EQ(press(1), ids[2]);
}

TEST_F(GUIDispatchTest, TabWithoutFocusableControlsLeavesNoKeyboardControl)
{
    Ref<GUIProbe> probe = Add("A");
    probe->m_Controls = 0;
    GetGUIEventManager().Clear();
    Queue(InputEventType::KeyDown, 0, 9);
    GetGUIManager()->ProcessQueuedEvents();
    EXPECT_EQ(KeyboardControl(), 0);
}

TEST_F(GUIDispatchTest, AnExceptionInOnGUIIsLoggedWithTheBehaviourAndTheNextBehaviourRuns)
{
    Ref<GUIProbe> failing = Add("A");
    failing->m_Throw = true;
    Add("B");
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_THAT(Calls(), ElementsAre("A:Layout", "B:Layout", "B:Repaint", "A:Repaint"));
    int logged = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (entry.message.find("OnGUI failed") != core::string::npos)
        {
            ++logged;
            EXPECT_EQ(entry.instanceID, Native(failing)->GetInstanceID());
        }
    EXPECT_EQ(logged, 2) << "once per pass";
    EXPECT_EQ(GetGUIStateOfDisplay(0)->m_OnGUIDepth, 0) << "every pass left";
}
} // namespace GUIDispatchTests
