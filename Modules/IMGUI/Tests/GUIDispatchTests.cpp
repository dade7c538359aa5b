// The GUI manager's dispatch over script behaviours: which queued events reach OnGUI and which leave
// the queue, the layout and event passes, GUI depth order for input and repaint, display masks, the
// safe walk, control ids across passes, Tab navigation across behaviours and exceptions in OnGUI; and
// the GUI's script classes over it (Event, GUIUtility, GUIContent, the pass entry points).
#include "Modules/IMGUI/GUIManager.h"

#include "Generated/ScriptBindingRegistration.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/IMGUI/NativeGUIContent.h"
#include "Modules/IMGUI/Tests/GUIDispatchFixture.h"
#include "Modules/IMGUI/Tests/IMGUITestScripts.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/GUITextureQueue.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIClip.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/IMGUI/IMGUIModuleScripts.h"
#include "ScriptAPI/InputLegacy/InputLegacyModuleScripts.h"
#include "ScriptAPI/InputLegacy/SendMouseEvents.h"
#include "ScriptAPI/TextRendering/TextRenderingModuleScripts.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/UIKit/TouchScript.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <string>
#include <vector>

namespace GUIDispatchTests
{
using IMGUITests::GUICallRecord;
using IMGUITests::GUIProbe;
using IMGUITests::Record;
using ScriptRuntime::Ref;
using testing::ElementsAre;

// Brings the engine up once for the whole test program, in dependency order: object model, script
// runtime, script classes, bindings, then the modules. The IMGUI module has to be registered
// before InitializeModules, so that it is among the modules started.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterTextRenderingModuleScripts();
        QuarnEngine::RegisterIMGUIModuleScripts();
        IMGUITests::RegisterIMGUITestScripts();
        QuarnEngine::RegisterInputLegacyModuleScripts();
        RegisterAllBindings();
        RegisterModule_IMGUI();
        InitializeModules();
    }
    void TearDown() override { CleanupModules(); }
};
// The initialiser runs before main, so the environment is in place when the tests start.
// googletest takes ownership of the object and deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// Each dispatched event costs two calls, a layout pass and then the event itself. Of the three
// queued events the probe uses just the key press, so that one alone is removed.
TEST_F(GUIDispatchTest, QueuedEventsRunALayoutPassThenTheEventAndOnlyUsedOnesLeaveTheQueue)
{
    Ref<GUIProbe> probe = Add("A");
    // The probe uses the event when its type is the one given here.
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
    // Run through the step table, the way the player loop reaches it. RegisterPlayerCallbacks has
    // to fill the slot first.
    GetPlayerLoopStepTable().callbacks[kPostLateUpdateGUIClearEvents]();
    EXPECT_TRUE(QueuedTypes().empty());
}

// The test never calls the manager directly: the same passes must come out of the callbacks stored
// in the table, which shows that they are connected to the dispatch and the repaint.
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

// Behaviours without layout run ahead of those with it. N1 uses the press, so N2 isn't called at
// all, while L has its layout pass and loses only the event pass.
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

// Both layouts come before the first event pass. After them the same two probes are walked in
// opposite orders: depth 0 first for input, so the front one can take a click, and depth 0 last
// for a repaint, so it is drawn over the other.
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
    // The press that nobody used is still queued and would be dispatched again beside the new one.
    GetGUIEventManager().Clear();
    Queue(InputEventType::MouseDown);
    GetGUIManager()->ProcessQueuedEvents();
    EXPECT_THAT(Calls(), ElementsAre("D2:Layout", "D0:Layout", "D0:MouseDown"));
}

// The press and the first repaint are for display 1, which the default mask leaves out; the
// repaint of display 0 shows that the probe itself does run.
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

// A runs without layout and enables B from inside its OnGUI. The walk under way doesn't pick B up,
// so an OnGUI call may change the set of behaviours without upsetting the loop that is calling it.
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

// Ids are matched by control, not by count: with layout ids a, b, c and the middle control left
// out of the repaint, the repaint must see a and c, not a and b. Otherwise state kept by id, such
// as the hot control, would pass to a neighbour.
TEST_F(GUIDispatchTest, ControlIdsMatchBetweenTheLayoutAndTheEventPass)
{
    Ref<GUIProbe> probe = Add("A");
    probe->m_Controls = 3;
    probe->m_SkipMiddleInEvent = true;
    GetGUIManager()->RepaintDisplay(0);
    ASSERT_EQ(Record::s_Calls.size(), 2u);
    // A copy, because the record is cleared before the second repaint is compared with it.
    const std::vector<int32_t> layout = Record::s_Calls[0].ids;
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ(Record::s_Calls[1].ids, (std::vector<int32_t>{layout[0], layout[2]}))
        << "the control missing in the repaint leaves the last id alone";
    Record::s_Calls.clear();
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_EQ(Record::s_Calls[0].ids, layout) << "and the ids stay from event to event";
}

// Two focusable controls in each of two behaviours make one ring of four. Tab steps from 0,
// meaning none, to the first id and after the fourth back to the first; with Shift it goes the
// other way.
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
    // Sends one key down with character 9, Tab, and modifiers 1 for Shift. The queue is emptied
    // first so that no earlier press is dispatched again.
    const auto press = [](int32_t modifiers)
    {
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

// A throws in its layout and again in its repaint. Each time the exception ends that call alone: B
// runs both passes, and A still gets its repaint after a failed layout. At equal depth the repaint
// walks the behaviours in the reverse of the layout order.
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
    // The counter has to come down on the exception path too; left above 0, the GUI would look as
    // if it were still inside OnGUI.
    EXPECT_EQ(GetGUIStateOfDisplay(0)->m_OnGUIDepth, 0) << "every pass left";
}

// Invokes both global callbacks by hand to play through a script reload. In between, dispatch and
// repaint are called as usual and must run no OnGUI, and the press stays queued.
TEST_F(GUIDispatchTest, NoOnGUIRunsFromTheScriptDomainsUnloadUntilItsScriptsAreLoadedAgain)
{
    Add("A");
    GetGlobalCallbacks().beforeDomainUnload.Invoke();
    EXPECT_TRUE(GetGUISharedState().m_ScriptsReloading);
    Queue(InputEventType::MouseDown);
    GetGUIManager()->ProcessQueuedEvents();
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_THAT(QueuedTypes(), ElementsAre(InputEventType::MouseDown)) << "nobody used it";
    GetGlobalCallbacks().didInitializeScripting.Invoke();
    EXPECT_FALSE(GetGUISharedState().m_ScriptsReloading);
    // The layout and repaint are the only calls although the press is still queued: RepaintDisplay
    // doesn't dispatch the queue.
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_THAT(Calls(), ElementsAre("A:Layout", "A:Repaint"));
}

// The GUI's use of the mouse lasts from the input event that used it to the next repaint; while it
// lasts every dispatched event tells the script mouse-event dispatch.
TEST_F(GUIDispatchTest, EveryDispatchWhileTheGUIHoldsTheMouseTellsTheScriptMouseEvents)
{
    Ref<GUIProbe> probe = Add("A");
    probe->m_UseType = static_cast<int32_t>(InputEventType::MouseDown);
    struct Case
    {
        InputEventType type;
        int32_t reports;
        const char* why;
    };
    // The rows run in order on one manager and each starts from the state the one before left: the
    // key press reports 1 only because the press above it was used, and the release reports 0 only
    // because a repaint came in between.
    const Case cases[] = {
        {InputEventType::MouseDown, 1, "a used mouse press"},
        {InputEventType::KeyDown, 1, "the mouse is still the GUI's"},
        {InputEventType::Repaint, 0, "a repaint lets the mouse go"},
        {InputEventType::MouseUp, 0, "a release nobody used"},
        {InputEventType::MouseMove, 0, "never dispatched"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Cleared for each row, so that a true value can only come from this row's dispatch.
        QuarnEngine::SendMouseEvents::mouseUsed = false;
        if (c.type == InputEventType::Repaint)
            GetGUIManager()->RepaintDisplay(0);
        else
        {
            Queue(c.type);
            GetGUIManager()->ProcessQueuedEvents();
        }
        EXPECT_EQ(QuarnEngine::SendMouseEvents::mouseUsed, c.reports != 0);
        EXPECT_EQ(GetGUIManager()->GetMouseUsed(), c.reports != 0);
    }
}
} // namespace GUIDispatchTests

// The GUI's script classes over the module: the pass entry points, Event, GUIUtility, GUIContent.
namespace GUIDispatchTests
{
using QuarnEngine::Event;
using QuarnEngine::EventModifiers;
using QuarnEngine::EventType;
using QuarnEngine::GUIContent;
using QuarnEngine::GUIUtility;
using QuarnEngine::KeyCode;

Ref<Event> NewEvent(EventType type)
{
    Ref<Event> event = ScriptRuntime::New<Event>(0);
    event->set_type(type);
    return event;
}

int CountEntriesContaining(const LogCapture& log, const char* text)
{
    int count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        count += entry.message.find(text) != core::string::npos ? 1 : 0;
    return count;
}

// One script object serves both dispatches, and what it reads follows the native event. So
// current, fetched after the mouse press, answers Repaint after the repaint without being fetched
// again.
TEST_F(GUIDispatchTest, TheMasterEventIsCurrentDuringEveryPassAndReadsTheDispatchedEvent)
{
    Add("A");
    Queue(InputEventType::MouseDown);
    GetGUIManager()->ProcessQueuedEvents();
    Ref<Event> current = Event::get_current();
    ASSERT_FALSE(current.IsNull());
    EXPECT_EQ(current->get_rawType(), EventType::MouseDown) << "the last pass's event";
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_EQ(Event::get_current().Get(), current.Get()) << "one master event for every dispatch";
    EXPECT_EQ(current->get_type(), EventType::Repaint);
}

// The exit exception is a way to leave OnGUI early rather than a failure, so it must not be
// logged. The second round hides it inside two other exceptions, which the check has to unwrap.
TEST_F(GUIDispatchTest, AnExitPassExceptionEndsThePassUnloggedEvenWrappedTwice)
{
    for (int32_t wrappers : {0, 2})
    {
        m_Log.Clear();
        Ref<GUIProbe> probe = Add("A");
        probe->m_Exit = true;
        probe->m_ExitWrappers = wrappers;
        GetGUIManager()->RepaintDisplay(0);
        EXPECT_EQ(CountEntriesContaining(m_Log, "ExitPass"), 0) << wrappers;
        EXPECT_EQ(GetGUIStateOfDisplay(0)->m_OnGUIDepth, 0);
        Native(probe)->SetEnabled(false);
    }
    // An exception of another type and a null reference are both no exit, so a real failure still
    // reaches the log.
    Ref<System::Exception> other = ScriptRuntime::New<System::InvalidOperationException>();
    EXPECT_FALSE(GUIUtility::IsExitPassException(other));
    EXPECT_FALSE(GUIUtility::IsExitPassException(Ref<System::Exception>()));
}

// The mask has one bit per display. Displays 1 and 3 give (1 << 1) | (1 << 3) = 2 + 8 = 10, so
// repaints of 0 and 2 call nothing.
TEST_F(GUIDispatchTest, GUITargetAttributeSetsTheDisplaysABehaviourRunsFor)
{
    GameObject& gameObject = MakeGameObject("D");
    WrapperOf<QuarnEngine::GameObject>(&gameObject)->AddComponent<IMGUITests::GUIOnDisplays>();
    GetGUIManager()->RepaintDisplay(0);
    GetGUIManager()->RepaintDisplay(2);
    EXPECT_TRUE(Calls().empty());
    GetGUIManager()->RepaintDisplay(1);
    GetGUIManager()->RepaintDisplay(3);
    EXPECT_THAT(Calls(), ElementsAre("displays:Layout", "displays:Repaint", "displays:Layout", "displays:Repaint"));
    const Ref<System::Type> type = ScriptRuntime::TypeOf<IMGUITests::GUIOnDisplays>();
    EXPECT_EQ(QuarnEngine::GUITargetAttribute::GetGUITargetAttrValue(type, System::String::FromUtf8("OnGUI")), 10);
    // -1 stands for "no attribute found", for a missing method as well as for one without the
    // attribute.
    EXPECT_EQ(QuarnEngine::GUITargetAttribute::GetGUITargetAttrValue(type, System::String::FromUtf8("Missing")), -1);
    EXPECT_EQ(QuarnEngine::GUITargetAttribute::GetGUITargetAttrValue(ScriptRuntime::TypeOf<GUIProbe>(),
                                                                     System::String::FromUtf8("OnGUI")),
              -1)
        << "a method without the attribute";
}

TEST_F(GUIDispatchTest, UseMarksTheEventUsedAndWarnsForARepaint)
{
    Ref<Event> repaint = NewEvent(EventType::Repaint);
    repaint->Use();
    EXPECT_EQ(repaint->get_rawType(), EventType::Used);
    EXPECT_EQ(CountEntriesContaining(m_Log, "Repaint"), 1);
    Ref<Event> click = NewEvent(EventType::MouseDown);
    click->Use();
    EXPECT_EQ(click->get_rawType(), EventType::Used);
    EXPECT_EQ(CountEntriesContaining(m_Log, "MouseDown"), 0);
}

// The key pair differs first in bit 32 alone, then in bit 2, with Escape and Shift the same
// throughout. The first difference is masked out and the second counts.
TEST_F(GUIDispatchTest, EventsCompareByTypeModifiersAndKeyOrPosition)
{
    EXPECT_FALSE(NewEvent(EventType::Repaint)->Equals(NewEvent(EventType::Repaint).Get())) << "repaints never equal";
    Ref<Event> key = NewEvent(EventType::KeyDown);
    key->set_keyCode(KeyCode::Escape);
    key->set_modifiers(EventModifiers::Shift);
    Ref<Event> capsLocked = NewEvent(EventType::KeyDown);
    capsLocked->set_keyCode(KeyCode::Escape);
    capsLocked->set_modifiers(static_cast<EventModifiers>(1 | 32));
    EXPECT_TRUE(key->Equals(capsLocked.Get())) << "bit 32 is ignored";
    capsLocked->set_modifiers(static_cast<EventModifiers>(1 | 2));
    EXPECT_FALSE(key->Equals(capsLocked.Get()));
    EXPECT_TRUE(key->Equals(key.Get()));
    EXPECT_FALSE(key->Equals(nullptr));
    // Escape has key code 27: 27 * 37 = 999, and or-ing in the modifier 1 leaves 999, whose lowest
    // bit is already set.
    EXPECT_EQ(key->GetHashCode(), (27 * 37) | 1);
    // A System::String is an object of another class, so Equals has to check the class before
    // reading it as an event.
    EXPECT_FALSE(key->Equals(System::String::FromUtf8("KeyDown").Get())) << "another class";
    EXPECT_EQ(NewEvent(EventType::Layout)->ToString()->ToUtf8(), "Layout");
}

// PopEvent copies the queue's next event into the object it is given and removes it from the
// queue. The return value tells whether that happened, so on an empty queue a caller's event keeps
// its old type, here KeyUp.
TEST_F(GUIDispatchTest, PopEventOnAnEmptyQueueLeavesTheEventAlone)
{
    Ref<Event> event = NewEvent(EventType::KeyUp);
    EXPECT_FALSE(Event::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), EventType::KeyUp);
    Queue(InputEventType::MouseDrag);
    EXPECT_TRUE(Event::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), EventType::MouseDrag);
    EXPECT_TRUE(QueuedTypes().empty());
}

// Marks before the key name add modifier bits: # is 1, ^ is 2, and % with & together make 12. The
// keys [3] and f5 bring 64 of their own, so "^f5" ends at 2 + 64 = 66. Keys such as f5 and escape
// have character 0; under # the letter loses its character too, while return keeps 10.
TEST_F(GUIDispatchTest, KeyDescriptionsGiveKeyDownEventsWithTheirCharacterKeyAndModifiers)
{
    struct Case
    {
        const char* text;
        char16_t character;
        int32_t keyCode;
        int32_t modifiers;
    };
    const Case cases[] = {
        {"#a", 0, 'a', 1},      {"a", u'a', 'a', 0},    {"[3]", u'3', 259, 64},     {"^f5", 0, 286, 2 | 64},
        {"#return", 10, 13, 1}, {"space", u' ', 32, 0}, {"%&escape", 0, 27, 8 | 4}, {"leftshift", 0, 304, 0},
    };
    for (const Case& c : cases)
    {
        Ref<Event> event = Event::FromKeyDescription(System::String::FromUtf8(c.text));
        EXPECT_EQ(event->get_rawType(), EventType::KeyDown) << c.text;
        EXPECT_EQ(event->get_character(), c.character) << c.text;
        EXPECT_EQ(static_cast<int32_t>(event->get_keyCode()), c.keyCode) << c.text;
        EXPECT_EQ(static_cast<int32_t>(event->get_modifiers()), c.modifiers) << c.text;
    }
    Event::FromKeyDescription(System::String::FromUtf8("nosuchkey"));
    EXPECT_EQ(CountEntriesContaining(m_Log, "nosuchkey"), 1) << "an unknown name is logged with the text";
}

// get_type filters through the GUI state, get_rawType reads the event itself. The same object
// answers Ignore and then KeyDown as the flag goes from 0 to 1, so the filter writes nothing to
// the event.
TEST_F(GUIDispatchTest, ADisabledGUIHidesAKeyDownFromTypeButNotFromRawType)
{
    Ref<Event> key = NewEvent(EventType::KeyDown);
    GUIState& state = *GetGUIStateOfDisplay(0);
    state.m_Enabled = 0;
    EXPECT_EQ(key->get_type(), EventType::Ignore);
    EXPECT_EQ(key->get_rawType(), EventType::KeyDown);
    EXPECT_FALSE(key->get_isKeyEvent());
    state.m_Enabled = 1;
    EXPECT_EQ(key->get_type(), EventType::KeyDown);
    EXPECT_TRUE(key->get_isKeyEvent());
}

// These calls are made outside OnGUI, where control ids simply count up, the depth is 0 and
// RequireInsideOnGUI throws.
TEST_F(GUIDispatchTest, GUIUtilityReachesControlIdsCaptureAndKeyboardFocus)
{
    const int32_t first = GUIUtility::GetControlID(0, QuarnEngine::FocusType::Passive);
    EXPECT_EQ(GUIUtility::GetControlID(QuarnEngine::FocusType::Keyboard, QuarnEngine::Rect{0, 0, 1, 1}), first + 1)
        << "outside OnGUI ids count up";
    EXPECT_EQ(GUIUtility::get_guiDepth(), 0);
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { GUIUtility::RequireInsideOnGUI(); }).className, "ArgumentException");
    int captures = 0;
    // The lambda holds a reference to the local captures, so the hook has to be removed before the
    // test returns.
    GUIUtility::takeCapture = System::Action<>::FromLambda([&] { ++captures; });
    GUIUtility::set_hotControl(5);
    EXPECT_EQ(GUIUtility::get_hotControl(), 5);
    EXPECT_EQ(captures, 1);
    GUIUtility::set_hotControl(0);
    GUIUtility::takeCapture = Ref<System::Action<>>();
    // A negative id isn't kept: it reads back as 0, no control.
    GUIUtility::set_keyboardControl(-1);
    EXPECT_EQ(GUIUtility::get_keyboardControl(), 0);
    GUIUtility::set_systemCopyBuffer(System::String::FromUtf8("copied"));
    EXPECT_EQ(GUIUtility::get_systemCopyBuffer()->ToUtf8(), "copied");
    // A null reference is taken as empty text, so the next read returns a string rather than null.
    GUIUtility::set_systemCopyBuffer(Ref<System::String>());
    EXPECT_EQ(GUIUtility::get_systemCopyBuffer()->ToUtf8(), "");
    EXPECT_FALSE(GUIUtility::ProcessEvent(1, nullptr)) << "no hook";
    EXPECT_FALSE(GUIUtility::EndContainerGUIFromException(Ref<System::Exception>()));
}

// TempText hands out one shared object, so a second call replaces the text of the first, and both
// references read "two". A caller can't hold on to it beyond the pass, because EndGUI wipes it.
TEST_F(GUIDispatchTest, TheSharedTextContentIsOneObjectClearedAtTheEndOfEveryPass)
{
    Ref<GUIContent> first = GUIContent::TempText(System::String::FromUtf8("one"));
    Ref<GUIContent> second = GUIContent::TempText(System::String::FromUtf8("two"));
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(second->get_text()->ToUtf8(), "two");
    Add("A");
    GetGUIManager()->RepaintDisplay(0); // EndGUI clears it
    // The text becomes null but the tooltip becomes the empty string.
    EXPECT_TRUE(second->get_text().IsNull());
    EXPECT_EQ(second->get_tooltip()->ToUtf8(), "");
    Ref<GUIContent> source = ScriptRuntime::New<GUIContent>(System::String::FromUtf8("label"));
    Ref<GUIContent> copy = ScriptRuntime::New<GUIContent>(source);
    copy->set_text(System::String::FromUtf8("changed"));
    EXPECT_EQ(source->get_text()->ToUtf8(), "label");
    EXPECT_EQ(GUIContent::get_emptyContent().Get(), GUIContent::get_emptyContent().Get());
}

// Feeds touches in at the platform's end and checks what OnGUI sees at the other. The third column
// runs 0, 1, 1, 3 and comes out as press, drag, drag, release.
TEST_F(GUIDispatchTest, ATouchScriptReachesOnGUIAsMouseEventsInOrder)
{
    StartInput(true); // the old input manager off: touches go to the GUI queue
    // 400 by 300 view points on 800 by 600 pixels give a factor of 2, so the touch at (100, 40)
    // arrives at (200, 80).
    SetTouchScreenGeometry(400.0f, 300.0f, 800.0f, 600.0f);
    const std::string script = "0.00 1 0 100 40\n"
                               "0.10 1 1 120 50\n"
                               "0.20 1 1 140 60\n"
                               "0.30 1 3 140 60\n";
    TouchScriptPlayer player;
    ASSERT_TRUE(player.LoadText(script.data(), script.size(), "drag.touches"));
    TouchScriptDeliveries deliver;
    deliver.touches = &QuarnTouchesBegan;
    EXPECT_EQ(player.DeliverUntil(1.0, deliver), 4u);
    Add("A");
    GetGUIManager()->ProcessQueuedEvents();
    // Input mode and geometry are global, so they are put back for the tests that follow.
    StartInput(false);
    SetTouchScreenGeometry(1.0f, 1.0f, 1.0f, 1.0f);
    ResetInputState();
    std::vector<std::string> seen;
    for (const GUICallRecord& call : Record::s_Calls)
        if (call.type != static_cast<int32_t>(InputEventType::Layout))
        {
            char line[64];
            std::snprintf(line, sizeof(line), "%s %.0f,%.0f", TypeName(call.type), call.x, call.y);
            seen.push_back(line);
        }
    // Two screen pixels a view point, y from the top.
    EXPECT_THAT(seen, ElementsAre("MouseDown 200,80", "MouseDrag 240,100", "MouseDrag 280,120", "MouseUp 280,120"));
}

// A click takes a full round. ClickOnce only notes the button's name; the repaint that draws a
// button of that name queues a press and a release; the next dispatch brings them to OnGUI, and
// the button reports the click on the release.
TEST_F(GUIDispatchTest, TheRecordedButtonDrawsOnTheRepaintAndItsClickArrivesAsQueuedEvents)
{
    GfxDevice* previous = GetUncheckedGfxDevice();
    GfxDevice* device = CreateNullGfxDevice(kGfxRendererNull);
    SetGfxDevice(device);
    Ref<GUIProbe> probe = Add("A");
    probe->m_Button = System::String::FromUtf8("Go");
    QuarnEngine::GUIRecording::SetRecording(true);
    QuarnEngine::GUIRecording::Clear();
    QuarnEngine::GUIRecording::ClickOnce("Go");
    Queue(InputEventType::KeyDown);
    GetGUIManager()->ProcessQueuedEvents();
    EXPECT_TRUE(QuarnEngine::GUIRecording::Calls().empty()) << "layout and input passes draw nothing";
    // The key press is unused and still queued; without this it would show up in the list of types
    // below and in a later dispatch.
    GetGUIEventManager().Clear();
    GetGUIManager()->RepaintDisplay(0);
    ASSERT_EQ(QuarnEngine::GUIRecording::Calls().size(), 1u);
    EXPECT_THAT(QueuedTypes(), ElementsAre(InputEventType::MouseDown, InputEventType::MouseUp));
    GetGUIManager()->ProcessQueuedEvents();
    std::vector<std::string> clicks;
    for (const GUICallRecord& call : Record::s_Calls)
        clicks.push_back(std::string(TypeName(call.type)) + (call.clicked ? " clicked" : ""));
    EXPECT_THAT(clicks, ElementsAre("Layout", "KeyDown", "Layout", "Repaint", "Layout", "MouseDown", "Layout",
                                    "MouseUp clicked"));
    EXPECT_TRUE(QueuedTypes().empty()) << "the button used the press and the release";
    QuarnEngine::GUIRecording::SetRecording(false);
    QuarnEngine::GUIRecording::Clear();
    QuarnEngine::GUIRecording::ClearInput();
    // The previous device goes back first, so the global pointer never refers to the deleted one.
    SetGfxDevice(previous);
    QUARN_DELETE(device, kMemGfxDevice);
}
// A script content's native form: its text, tooltip and texture copied into one of four reused
// records; a null content reads as empty and warns every time.
TEST_F(GUIDispatchTest, NativeContentCopiesTheScriptContentIntoARingOfFourRecords)
{
    ::Texture2D* texture = Object::Produce<::Texture2D>();
    texture->Reset();
    Keep(texture);
    const Ref<QuarnEngine::Texture> image = WrapperOf<QuarnEngine::Texture>(texture);
    ASSERT_FALSE(image.IsNull());
    // The setters take null strings, which the conversion must turn into empty text.
    Ref<GUIContent> withNulls = ScriptRuntime::New<GUIContent>();
    withNulls->set_text(Ref<System::String>());
    withNulls->set_tooltip(Ref<System::String>());
    struct Case
    {
        const char* name;
        Ref<GUIContent> content;
        std::u16string text;
        std::u16string tooltip;
        int32_t image;
    };
    // One row more than the ring has records, so the last conversion lands on the first record. In
    // the first row the two UTF-8 bytes of the accented letter become one UTF-16 unit, and the
    // text has length 6.
    const Case cases[] = {
        {"all three", ScriptRuntime::New<GUIContent>(System::String::FromUtf8("Play \xc3\xa9"), image,
                                                     System::String::FromUtf8("Starts")),
         u"Play \u00e9", u"Starts", texture->GetInstanceID()},
        {"text only", ScriptRuntime::New<GUIContent>(System::String::FromUtf8("Quit")), u"Quit", u"", 0},
        {"null strings", withNulls, u"", u"", 0},
        {"empty", GUIContent::get_none(), u"", u"", 0},
        {"fifth", ScriptRuntime::New<GUIContent>(System::String::FromUtf8("Fifth")), u"Fifth", u"", 0},
    };
    std::vector<NativeGUIContent*> records;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NativeGUIContent& record = TempNativeContent(c.content.Get());
        // Keeps addresses, not contents: by the end of the loop the first one holds the fifth
        // row's text.
        records.push_back(&record);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(record.text.GetText()),
                                 static_cast<size_t>(record.text.GetLength())),
                  c.text);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(record.tooltip.GetText()),
                                 static_cast<size_t>(record.tooltip.GetLength())),
                  c.tooltip);
        EXPECT_EQ(record.image, c.image);
        EXPECT_TRUE(record.text.GetLength() == 0 || record.text.OwnsText()) << "a copy, not the script string";
    }
    // Four records are valid at once; the fifth conversion overwrote the first's.
    EXPECT_NE(records[0], records[1]);
    EXPECT_NE(records[1], records[2]);
    EXPECT_NE(records[2], records[3]);
    EXPECT_EQ(records[4], records[0]);
    EXPECT_EQ(records[1]->text.GetLength(), 4) << "the second still holds its text";
    EXPECT_EQ(CountEntriesContaining(m_Log, "GUIContent is null"), 0);

    // Record 1 still holds "Quit", so empty text after the call shows that a null content
    // overwrites what was there. Two rounds show that the warning isn't limited to the first time.
    for (int attempt = 1; attempt <= 2; ++attempt)
    {
        NativeGUIContent& record = *records[1];
        ConvertGUIContent(nullptr, record);
        EXPECT_EQ(record.text.GetLength(), 0);
        EXPECT_EQ(record.tooltip.GetLength(), 0);
        EXPECT_EQ(record.image, 0);
        EXPECT_EQ(CountEntriesContaining(m_Log, "GUIContent is null. Use GUIContent.none."), attempt);
    }
}

// The GUI class's pass state is the current native GUI state: tint colours, depth, the enabled flag, the
// mouse capture, the GUI matrix; GUIClip pushes and pops its clip stack.
TEST_F(GUIDispatchTest, TheGUIClassAndGUIClipReadAndSetTheCurrentGUIState)
{
    using QuarnEngine::GUI;
    using QuarnEngine::GUIClip;
    GUIState& state = GetGUIState();
    GUI::set_color(QuarnEngine::Color{0.5f, 0.25f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(state.m_Color.r, 0.5f);
    EXPECT_FLOAT_EQ(GUI::get_color().g, 0.25f);
    GUI::set_contentColor(QuarnEngine::Color{0.0f, 1.0f, 0.0f, 0.5f});
    EXPECT_FLOAT_EQ(state.m_ContentColor.a, 0.5f);
    // Both tints go back to white, because the state lives on after the test.
    GUI::set_color(QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
    GUI::set_contentColor(QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
    GUI::set_depth(3);
    EXPECT_EQ(GUI::get_depth(), 3);
    GUI::set_depth(0);
    GUI::set_enabled(false);
    EXPECT_EQ(state.m_Enabled, 0);
    GUI::set_enabled(true);
    EXPECT_EQ(state.m_Enabled, 1);

    // Grabbing the mouse makes 12 the hot control, and releasing sets that to 0, so both classes
    // work on one id.
    GUI::GrabMouseControl(12);
    EXPECT_TRUE(GUI::HasMouseControl(12));
    EXPECT_FALSE(GUI::HasMouseControl(13));
    EXPECT_EQ(GUIUtility::get_hotControl(), 12);
    GUI::ReleaseMouseControl();
    EXPECT_FALSE(GUI::HasMouseControl(12));
    EXPECT_EQ(GUIUtility::get_hotControl(), 0);

    QuarnEngine::Matrix4x4 moved = QuarnEngine::Matrix4x4::get_identity();
    moved.m03 = 10.0f;
    GUI::set_userMatrix(moved);
    EXPECT_FLOAT_EQ(GUI::get_userMatrix().m03, 10.0f);
    EXPECT_FLOAT_EQ(GUIClip::GetMatrix().m11, 1.0f);
    GUI::set_userMatrix(QuarnEngine::Matrix4x4::get_identity());
    EXPECT_FLOAT_EQ(GUI::get_userMatrix().m03, 0.0f);

    GUIClip::PushClip(QuarnEngine::Rect{10.0f, 20.0f, 30.0f, 40.0f}, QuarnEngine::Vector2{0.0f, 0.0f},
                      QuarnEngine::Vector2{0.0f, 0.0f}, false);
    EXPECT_FLOAT_EQ(GUIClip::get_visibleRect().m_Width, 30.0f);
    EXPECT_FLOAT_EQ(GUIClip::get_visibleRect().m_Height, 40.0f);
    GUIClip::PopClip();
    state.m_CanvasGUIState.m_GUIClipState.ClearStack();
}

// The control state store behind GUIUtility.GetControlState: one object per id, of the type last asked for.
TEST_F(GUIDispatchTest, AControlKeepsItsStateObjectUntilItsIdAsksForAnotherType)
{
    using IMGUITests::ScrollAreaState;
    using IMGUITests::TextInputState;
    const Ref<System::Type> text = ScriptRuntime::TypeOf<TextInputState>();
    const Ref<System::Type> scroll = ScriptRuntime::TypeOf<ScrollAreaState>();
    Ref<System::Object> first = GUIUtility::GetControlState(text, 41);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first->GetClass(), ScriptRuntime::ClassOf<TextInputState>());
    EXPECT_EQ(ScriptRuntime::Cast<TextInputState>(first)->m_Cursor, -1) << "made by its parameterless constructor";
    EXPECT_EQ(GUIUtility::GetControlState(text, 41).Get(), first.Get()) << "the same id and type";
    EXPECT_NE(GUIUtility::GetControlState(text, 42).Get(), first.Get()) << "another id";
    // Asking id 41 for another type throws its old state away, so the cursor a control had is lost
    // even when it asks for the first type again: the fresh object starts at -1.
    Ref<System::Object> replaced = GUIUtility::GetControlState(scroll, 41);
    EXPECT_EQ(replaced->GetClass(), ScriptRuntime::ClassOf<ScrollAreaState>());
    EXPECT_EQ(GUIUtility::GetControlState(scroll, 41).Get(), replaced.Get());
    Ref<System::Object> fresh = GUIUtility::GetControlState(text, 41);
    EXPECT_NE(fresh.Get(), first.Get()) << "the first state was replaced";
    EXPECT_EQ(ScriptRuntime::Cast<TextInputState>(fresh)->m_Cursor, -1);
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { GUIUtility::GetControlState(Ref<System::Type>(), 41); }).className,
              "ArgumentNullException");
}

} // namespace GUIDispatchTests
