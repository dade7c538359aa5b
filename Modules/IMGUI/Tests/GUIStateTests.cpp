// The displays' GUI state: control ids (counting outside OnGUI, stable between passes, -1 while the
// event is used), the keyboard walk behind Tab and Shift+Tab, mouse capture with its script
// callbacks, and the event types script code and single controls read.
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GUIStateTests
{
// A display's state for one test, with the capture and changed callbacks recorded.
class GUIStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HaveGUIStates()) << "the binary's environment loads the GUI module";
        // The record is static, so the entries of the previous test are still in it.
        s_Callbacks.clear();
        // Saved before the recording callbacks replace them, since TearDown has to put the
        // module's own back.
        m_ModuleCallbacks = GetGUIStateCallbacks();
        GUIStateCallbacks callbacks;
        // The lambdas capture nothing and can only write to something static, which is why the
        // record is a static member.
        callbacks.takeCapture = [] { s_Callbacks.push_back("take"); };
        callbacks.removeCapture = [] { s_Callbacks.push_back("remove"); };
        callbacks.markGUIChanged = [] { s_Callbacks.push_back("changed"); };
        SetGUIStateCallbacks(callbacks);
        m_State = GetGUIStateOfDisplay(6); // a display the dispatch tests leave alone
        ASSERT_NE(m_State, nullptr);
        // Makes display 6 the one GetGUIState and the clip bindings work on. TearDown pops it, so
        // a test that pushes another display must pop that one itself.
        PushGUIDisplay(6);
    }
    void TearDown() override
    {
        PopGUIDisplay();
        // The display's state outlives the test, so what the tests change is put back field by
        // field.
        m_State->m_KeyboardControl = 0;
        m_State->m_Enabled = 1;
        // Replaced as a whole because some tests finish with a clip level still pushed.
        m_State->m_CanvasGUIState.m_GUIClipState = GUIClipState();
        // Mouse capture lives in the state shared by all displays, so resetting the display's own
        // fields would miss it. The direct write also runs no capture callback.
        GetGUISharedState().m_HotControl = 0;
        SetGUIStateCallbacks(m_ModuleCallbacks); // the module's, which later tests' capture setters run
    }
    // The mouse at (5, 5) inside or outside the one clip level of a pass.
    void PutMouseInClip(bool inside)
    {
        // The point (5, 5) lies in the clip from 0 to 10 and misses the one from 50 to 60. The
        // position is set anew on each call because pushing a clip moves the event's mouse
        // position into the clip's own space.
        GUIClipState& clip = m_State->m_CanvasGUIState.m_GUIClipState;
        InputEvent& event = m_State->GetCurrentEvent();
        event.mousePosition = Vector2f(5.0f, 5.0f);
        clip.BeginClipPass(event);
        clip.Push(event, inside ? Rectf(0, 0, 10, 10) : Rectf(50, 50, 10, 10), Vector2f(), Vector2f(), false);
        ASSERT_EQ(clip.IsMouseInside(), inside);
    }
    // One OnGUI pass of the list for an event of the type: the ids of the hints, in order.
    std::vector<int32_t> Pass(ControlIDList& list, InputEventType type, const std::vector<int32_t>& hints,
                              GUIFocusType focus = GUIFocusType::Keyboard)
    {
        // The type must be set before any id is asked for, as it decides the outcome: during a
        // used event each id is -1. The caller's list carries the ids from one pass to the next,
        // so passes that belong together must share one list.
        m_State->GetCurrentEvent().type = type;
        m_State->EnterOnGUI(&list);
        std::vector<int32_t> ids;
        for (int32_t hint : hints)
            ids.push_back(m_State->GetControlID(hint, focus));
        m_State->LeaveOnGUI();
        return ids;
    }

    static inline std::vector<std::string> s_Callbacks;
    GUIState* m_State = nullptr;
    GUIStateCallbacks m_ModuleCallbacks;
};

TEST_F(GUIStateTest, TheStateOfTheDisplayOnTopOfTheStackIsTheCurrentOne)
{
    EXPECT_EQ(&GetGUIState(), m_State);
    EXPECT_EQ(GetCurrentGUIDisplayIndex(), 6);
    PushGUIDisplay(5);
    EXPECT_EQ(GetGUIState().m_DisplayIndex, 5);
    PopGUIDisplay();
    EXPECT_EQ(GetGUIState().m_DisplayIndex, 6);
    // The count itself is one past the last display, and gives null instead of a state.
    EXPECT_EQ(GetGUIStateOfDisplay(kGUIDisplayCount), nullptr);
    EXPECT_EQ(m_State->GetCurrentEvent().displayIndex, 6) << "each state starts with an event of its own display";
}

TEST_F(GUIStateTest, ControlIdsCountUpOutsideOnGUIAndRecordNothing)
{
    // With no list entered there is nowhere to record a control, so the ids come from a plain
    // counter.
    ASSERT_EQ(m_State->m_ControlIDs, nullptr);
    // The others are checked relative to this id, because the counter need not start at a known
    // value. Hint 1 asked for twice gives two different ids, so hints are not matched here, and a
    // passive control uses up a number as well.
    const int32_t first = m_State->GetControlID(1, GUIFocusType::Keyboard);
    EXPECT_EQ(m_State->GetControlID(1, GUIFocusType::Keyboard), first + 1);
    EXPECT_EQ(m_State->GetControlID(2, GUIFocusType::Passive), first + 2);
}

TEST_F(GUIStateTest, ControlIdsStayFromPassToPassAndAMissingControlLeavesLaterOnesAlone)
{
    ControlIDList list;
    // This pass fills the list, and its ids are the yardstick for the passes below.
    const std::vector<int32_t> layout = Pass(list, InputEventType::Layout, {4, 5, 6});
    EXPECT_EQ(Pass(list, InputEventType::MouseDown, {4, 5, 6}), layout);
    // The middle control is not drawn in this pass: the last keeps its id.
    EXPECT_EQ(Pass(list, InputEventType::Repaint, {4, 6}), (std::vector<int32_t>{layout[0], layout[2]}));
    // Control 5 gets its old id back, so leaving it out of one pass did not remove its entry.
    EXPECT_EQ(Pass(list, InputEventType::Layout, {4, 5, 6}), layout);
    // During a used event no id is handed out.
    EXPECT_EQ(Pass(list, InputEventType::Used, {4, 5}), (std::vector<int32_t>{-1, -1}));
}

TEST_F(GUIStateTest, ARectIsKeptOnlyOutsideLayoutForControlsThatTakeFocus)
{
    ControlIDList list;
    m_State->GetCurrentEvent().type = InputEventType::Layout;
    m_State->EnterOnGUI(&list);
    m_State->GetControlID(1, GUIFocusType::Keyboard, Rectf(1, 2, 3, 4), true);
    m_State->LeaveOnGUI();
    // The rect passed in starts at x = 1, but during layout it is dropped and the entry keeps -1,
    // the mark for no rect.
    EXPECT_EQ(list.entries[0].rect.x, -1.0f);
    m_State->GetCurrentEvent().type = InputEventType::Repaint;
    m_State->EnterOnGUI(&list);
    // Hint 1 matches the entry from the layout pass, which now receives its rect. Hint 2 is new in
    // this pass and is added behind it as entry 1.
    m_State->GetControlID(1, GUIFocusType::Keyboard, Rectf(1, 2, 3, 4), true);
    m_State->GetControlID(2, GUIFocusType::Passive, Rectf(5, 6, 7, 8), true);
    m_State->LeaveOnGUI();
    EXPECT_EQ(list.entries[0].rect.width, 3.0f);
    EXPECT_EQ(list.entries[1].rect.x, -1.0f) << "a passive control keeps no rect";
}

TEST_F(GUIStateTest, EnteringOnGUIResetsThePassStateAndLeavingDropsTheTooltips)
{
    ControlIDList list;
    // These are set to values other than the ones entering must give, so a field that was not
    // reset would show.
    m_State->m_Enabled = 0;
    m_State->m_Changed = 1;
    m_State->m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    // The depth is compared with this value and not with a fixed number, so the test does not
    // assume where it starts.
    const int32_t depth = m_State->m_OnGUIDepth;
    m_State->EnterOnGUI(&list);
    EXPECT_EQ(m_State->m_Enabled, 1);
    EXPECT_EQ(m_State->m_Changed, 0);
    EXPECT_EQ(m_State->m_Depth, 1);
    EXPECT_EQ(m_State->m_Color.r, 1.0f);
    EXPECT_EQ(m_State->m_OnGUIDepth, depth + 1);
    const char16_t tip[] = u"tip";
    // The length 3 leaves out the terminator, yet the tooltip is read back as a terminated string.
    m_State->SetMouseTooltip(tip, 3);
    // Has to be read before leaving, because LeaveOnGUI drops it and the getter then gives null.
    EXPECT_EQ(std::u16string(m_State->GetMouseTooltip()), u"tip");
    m_State->LeaveOnGUI();
    EXPECT_EQ(m_State->GetMouseTooltip(), nullptr);
    EXPECT_EQ(m_State->m_ControlIDs, nullptr);
    EXPECT_EQ(m_State->m_OnGUIDepth, depth);
}

TEST_F(GUIStateTest, TheKeyboardWalkFindsTheNeighboursOfTheFocusedControl)
{
    ControlIDList list;
    // This pass only finds out the ids, since the focus can't be put on the middle control before
    // its id is known.
    const std::vector<int32_t> ids = Pass(list, InputEventType::Layout, {1, 2, 3});
    m_State->m_KeyboardControl = ids[1];
    // The neighbours are collected while the ids are handed out in a pass that starts with the
    // focus set. With three controls and the middle one focused, first equals previous and last
    // equals next.
    Pass(list, InputEventType::KeyDown, {1, 2, 3});
    EXPECT_TRUE(list.hasKeyboardControl);
    EXPECT_EQ(list.first, ids[0]);
    EXPECT_EQ(list.previous, ids[0]);
    EXPECT_EQ(list.next, ids[2]);
    EXPECT_EQ(list.last, ids[2]);
    // A disabled GUI takes no part in the walk.
    ControlIDList off;
    m_State->GetCurrentEvent().type = InputEventType::KeyDown;
    m_State->EnterOnGUI(&off);
    // Must follow EnterOnGUI, which sets m_Enabled back to 1.
    m_State->m_Enabled = 0;
    m_State->GetControlID(1, GUIFocusType::Keyboard);
    m_State->LeaveOnGUI();
    // The control asked for an id and still left no trace in the walk: -1 means that no control
    // was found.
    EXPECT_EQ(off.first, -1);
}

TEST_F(GUIStateTest, TabAndShiftTabWalkTheListsCyclically)
{
    ControlIDList a, b, empty;
    // The next and previous values set here are replaced by each case below. A value of -1 means
    // the focused control has no neighbour on that side within its own list.
    a.first = 10, a.last = 11, a.previous = -1, a.next = 11;
    b.first = 20, b.last = 21;
    struct Case
    {
        const char* what;
        bool focusInA;
        int32_t aNext;
        int32_t aPrevious;
        bool forward;
        int32_t expected;
    };
    // With the focus at the end of a, going forward passes over the empty list and lands on 20,
    // the first of b. Going backward from the start of a wraps round to 21, the last of b.
    const Case cases[] = {
        {"no focus, forward: the first list's first", false, -1, -1, true, 10},
        {"no focus, backward: the last list's last", false, -1, -1, false, 21},
        {"focus with a successor", true, 11, -1, true, 11},
        {"focus at a list's end: the next list's first", true, -1, -1, true, 20},
        {"focus with a predecessor", true, -1, 10, false, 10},
        {"focus at a list's start: the previous list's last, wrapping", true, -1, -1, false, 21},
    };
    for (const Case& c : cases)
    {
        // Only a ever holds the focus; b stays without it, so it is entered only from outside.
        a.hasKeyboardControl = c.focusInA;
        a.next = c.aNext;
        a.previous = c.aPrevious;
        ControlIDList* lists[] = {&a, &empty, &b};
        EXPECT_EQ(NextKeyboardControl(lists, 3, c.forward), c.expected) << c.what;
    }
    ControlIDList* none[] = {&empty, &empty};
    // With nothing to focus the walk ends and gives 0, which means no control, and not the -1 used
    // inside the lists.
    EXPECT_EQ(NextKeyboardControl(none, 2, true), 0) << "no focusable control anywhere";
    EXPECT_EQ(NextKeyboardControl(none, 2, false), 0);
    m_State->SetKeyboardControl(-1);
    EXPECT_EQ(m_State->m_KeyboardControl, 0) << "-1 stores 0";
}

TEST_F(GUIStateTest, HotControlAlwaysRunsTheCaptureCallbackAndChangedOnlyOnAChange)
{
    // Setting 7 a second time changes nothing and still runs the take callback, while 0 runs the
    // remove callback.
    m_State->SetHotControl(7);
    m_State->SetHotControl(7);
    m_State->SetHotControl(0);
    EXPECT_EQ(m_State->GetHotControl(), 0);
    // Starts from 0 so that the first true is a real change. The three SetChanged calls leave two
    // entries, as the repeated true adds none.
    m_State->m_Changed = 0;
    m_State->SetChanged(true);
    m_State->SetChanged(true);
    m_State->SetChanged(false);
    EXPECT_EQ(s_Callbacks, (std::vector<std::string>{"take", "take", "remove", "changed", "changed"}));
    EXPECT_EQ(GetGUIStateOfDisplay(0)->GetHotControl(), 0) << "capture is shared by the displays";
}

TEST_F(GUIStateTest, ADisabledGUIReadsInputAsIgnoredButTheRawTypeStays)
{
    m_State->m_Enabled = 0;
    struct Case
    {
        InputEventType raw;
        InputEventType filtered;
    };
    // Input events read as ignored, while repaint and layout pass through so that a disabled GUI
    // is still measured and drawn. A used event stays used.
    const Case cases[] = {{InputEventType::KeyDown, InputEventType::Ignore},
                          {InputEventType::MouseDown, InputEventType::Ignore},
                          {InputEventType::Repaint, InputEventType::Repaint},
                          {InputEventType::Layout, InputEventType::Layout},
                          {InputEventType::Used, InputEventType::Used}};
    for (const Case& c : cases)
    {
        m_State->GetCurrentEvent().type = c.raw;
        EXPECT_EQ(m_State->FilteredEventType(), c.filtered) << static_cast<int>(c.raw);
        // The filter only returns a type. Writing it into the event would take the input from
        // controls that are enabled.
        EXPECT_EQ(m_State->GetCurrentEvent().type, c.raw);
    }
}

TEST_F(GUIStateTest, UnderCaptureADragOutsideTheClipReachesOnlyTheHotControl)
{
    // Three ids play three parts below: 40 has the mouse, 41 has the keyboard, and 42 has neither.
    GetGUISharedState().m_HotControl = 40;
    PutMouseInClip(false);
    m_State->m_KeyboardControl = 41;
    struct Case
    {
        InputEventType type;
        int32_t control;
        InputEventType expected;
    };
    // The drag reaches 40 and is ignored for 41, whose keyboard focus gives it no claim to the
    // mouse. Key events go by keyboard focus instead, so 41 sees the key and 42 does not. Repaint
    // reaches even 42.
    const Case cases[] = {
        {InputEventType::MouseDrag, 40, InputEventType::MouseDrag},
        {InputEventType::MouseDrag, 41, InputEventType::Ignore},
        {InputEventType::MouseUp, 42, InputEventType::Ignore},
        {InputEventType::KeyDown, 41, InputEventType::KeyDown}, // the keyboard control keeps its keys
        {InputEventType::KeyDown, 42, InputEventType::Ignore},
        {InputEventType::Repaint, 42, InputEventType::Repaint},
    };
    for (const Case& c : cases)
    {
        m_State->GetCurrentEvent().type = c.type;
        EXPECT_EQ(m_State->GetTypeForControl(c.control), c.expected)
            << static_cast<int>(c.type) << " for " << c.control;
    }
    // Control 40 still holds the capture here, so it was the clip, and not the capture alone, that
    // withheld the drag from 41.
    PutMouseInClip(true);
    m_State->GetCurrentEvent().type = InputEventType::MouseDrag;
    EXPECT_EQ(m_State->GetTypeForControl(41), InputEventType::MouseDrag) << "inside the clip every control sees it";
    // Without capture a mouse-down outside the clip reads ignored for all.
    GetGUISharedState().m_HotControl = 0;
    PutMouseInClip(false);
    m_State->GetCurrentEvent().type = InputEventType::MouseDown;
    EXPECT_EQ(m_State->GetTypeForControl(41), InputEventType::Ignore);
}
TEST_F(GUIStateTest, TheGUIClipNativesWorkOnTheCurrentStatesClipStack)
{
    GUIClipState& clip = m_State->m_CanvasGUIState.m_GUIClipState;
    InputEvent& event = m_State->GetCurrentEvent();
    event.type = InputEventType::MouseMove;
    event.mousePosition = Vector2f(110.0f, 60.0f);
    clip.BeginClipPass(event);
    const Rectf rect(100.0f, 50.0f, 200.0f, 100.0f);
    const Vector2f none(0.0f, 0.0f);
    // The bindings take no state argument and work on the display SetUp pushed. The push moves the
    // mouse into the clip's space: (110, 60) less the corner (100, 50) gives (10, 10).
    GUIClipBindings::Internal_Push_Injected(&rect, &none, &none, false);
    EXPECT_EQ(clip.GetDepth(), 1u);
    EXPECT_EQ(event.mousePosition, Vector2f(10.0f, 10.0f));
    Rectf visible;
    GUIClipBindings::get_visibleRect_Injected(&visible);
    // The visible rect is in the clip's own space too, so it starts at the origin and keeps the
    // size of 200 by 100.
    EXPECT_EQ(visible, Rectf(0.0f, 0.0f, 200.0f, 100.0f));

    Matrix4x4f scale;
    scale.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
    GUIClipBindings::SetMatrix_Injected(&scale);
    Matrix4x4f read;
    GUIClipBindings::GetMatrix_Injected(&read);
    EXPECT_TRUE(CompareApproximately(read, scale, 0.0f));
    Matrix4x4f flat;
    // A z scale of 0 makes the matrix singular, so it has no inverse and is refused.
    flat.SetScale(Vector3f(2.0f, 2.0f, 0.0f));
    LogCapture log;
    GUIClipBindings::SetMatrix_Injected(&flat);
    // The text is matched letter for letter, so it has to change together with the logged message.
    EXPECT_TRUE(log.HasEntryContaining("Ignoring invalid matrix assinged to GUI.matrix"));
    GUIClipBindings::GetMatrix_Injected(&read);
    EXPECT_TRUE(CompareApproximately(read, scale, 0.0f)) << "the refused matrix is not taken";

    GUIClipBindings::Internal_Pop();
    EXPECT_EQ(clip.GetDepth(), 0u);
    log.Clear();
    // The stack is already empty. The extra pop must log the error and must not take the depth
    // below zero.
    GUIClipBindings::Internal_Pop();
    EXPECT_TRUE(log.HasEntryContaining("Invalid GUIClip stack popping"));
    clip.EndClipPass(event);
}
} // namespace GUIStateTests
