// The GUI's controls over real events queued through the GUI event queue and dispatched by the GUI
// manager: the button's event sequences (mouse and keyboard, a disabled GUI), the checkbox and the hold
// button, which ids labels and boxes reserve, the label's tooltip; and the recording test aid, which
// records the drawn controls and answers a click or an edit with real events at a control's centre.
#include "ScriptAPI/IMGUI/GUI.h"

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/Tests/GUIControlFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIClip.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GUIDispatchTests
{
namespace
{
using QuarnEngine::EventType;
using QuarnEngine::FocusType;
using QuarnEngine::GUI;
using QuarnEngine::GUICallKind;
using QuarnEngine::GUIContent;
using QuarnEngine::GUIStyle;
using QuarnEngine::GUIUtility;
using QuarnEngine::Rect;
namespace GUIRecording = QuarnEngine::GUIRecording;

// The modifier and key codes are integers because that is how the tests hand them to Key; keypad
// enter has no constant and is cast from KeyCode in its own case.
constexpr int32_t kShift = 1;
constexpr int32_t kSpace = 32;
constexpr int32_t kReturn = 13;
// Spans x 0 to 100 and y 0 to 20. The top left corner counts as inside and the right edge as
// outside, so a press at (0, 0) hits it while a release at (100, 10) misses.
const Rect kControl{0.0f, 0.0f, 100.0f, 20.0f};

Ref<System::String> T(const char* text)
{
    return System::String::FromUtf8(text);
}

// Button: true on the mouse-up inside after a press inside, on an activation key with keyboard focus.
TEST_F(GUIControlTest, AButtonAnswersItsEventSequences)
{
    // One row is one sequence of inputs with the steps it must give. A step stands for an input
    // event, so expected has as many entries as inputs; the layout passes are not among them.
    struct Case
    {
        const char* name;
        std::vector<Input> inputs;
        bool focused;
        bool enabled;
        // The id is only known once the body has run, so the table writes -1 and the comparison
        // puts the real id in its place.
        std::vector<Step> expected; // type, result, used, changed, hot (-1: the button's id)
    };
    // In the first row the press is used and makes the button hot but answers false; the release
    // at (90, 19) answers true, marks the GUI changed and sets hot back to 0. In the second row
    // the release at x 150 is still used, because the button holds the mouse, yet it answers false
    // and changes nothing.
    const Case cases[] = {
        {"press and release inside",
         {Press(10, 10), Release(90, 19)},
         false,
         true,
         {{EventType::MouseDown, false, true, false, -1}, {EventType::MouseUp, true, true, true, 0}}},
        {"press inside, release outside",
         {Press(10, 10), Drag(150, 10), Release(150, 10)},
         false,
         true,
         {{EventType::MouseDown, false, true, false, -1},
          {EventType::MouseDrag, false, true, false, -1},
          {EventType::MouseUp, false, true, false, 0}}},
        {"a release on the right edge is outside",
         {Press(0, 0), Release(100, 10)},
         false,
         true,
         {{EventType::MouseDown, false, true, false, -1}, {EventType::MouseUp, false, true, false, 0}}},
        {"a release without the press", {Release(10, 10)}, false, true, {{EventType::MouseUp, false, false, false, 0}}},
        {"space", {Key(kSpace)}, true, true, {{EventType::KeyDown, true, true, true, 0}}},
        {"return", {Key(kReturn)}, true, true, {{EventType::KeyDown, true, true, true, 0}}},
        {"keypad enter", {Key(static_cast<int32_t>(QuarnEngine::KeyCode::KeypadEnter))}, true, true, {{EventType::KeyDown, true, true, true, 0}}},
        {"shift and space", {Key(kSpace, kShift)}, true, true, {{EventType::KeyDown, false, false, false, 0}}},
        {"space without keyboard focus", {Key(kSpace)}, false, true, {{EventType::KeyDown, false, false, false, 0}}},
        {"a disabled GUI",
         {Press(10, 10), Release(10, 10)},
         false,
         false,
         {{EventType::MouseDown, false, false, false, 0}, {EventType::MouseUp, false, false, false, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t buttonId = 0;
        const std::vector<Step> steps = Run(
            [&] {
                // The enabled flag and the keyboard focus are set on each pass before the button
                // is called, so the layout pass and the event pass of an input see the same
                // settings.
                GUI::set_enabled(c.enabled);
                // The id is reserved here instead of inside GUI::Button, so that the focus can be
                // given to it before the button looks at a key, and so that the hot column can be
                // checked against it.
                buttonId = GUIUtility::GetControlID(GUI::buttonHint, FocusType::Passive, kControl);
                GUIUtility::set_keyboardControl(c.focused ? buttonId : 0);
                return GUI::ButtonWithId(kControl, buttonId, GUIContent::TempText(T("Go")), Style());
            },
            c.inputs);
        // The loop indexes the expected steps with the index of the real ones, so the two sizes
        // must agree before it starts.
        ASSERT_EQ(steps.size(), c.expected.size());
        for (size_t i = 0; i < steps.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(steps[i].type, c.expected[i].type);
            EXPECT_EQ(steps[i].result, c.expected[i].result);
            EXPECT_EQ(steps[i].used, c.expected[i].used);
            EXPECT_EQ(steps[i].changed, c.expected[i].changed);
            EXPECT_EQ(steps[i].hot, c.expected[i].hot == -1 ? buttonId : c.expected[i].hot);
        }
        // Empties the queue, so that nothing a row may have left there runs ahead of the next
        // row's inputs.
        GetGUIEventManager().Clear();
    }
}

// The activation keys a focused control compares against are the codes the key events carry: the
// keypad's enter is not return.
TEST_F(GUIControlTest, TheActivationKeysAreTheCodesOfTheirKeyEvents)
{
    struct Case
    {
        const char* key;
        QuarnEngine::KeyCode code;
    };
    // The brackets in the name pick the keypad, so "[enter]" has to give KeypadEnter and not
    // Return.
    const Case cases[] = {
        {"space", QuarnEngine::KeyCode::Space},
        {"return", QuarnEngine::KeyCode::Return},
        {"[enter]", QuarnEngine::KeyCode::KeypadEnter},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(QuarnEngine::Event::KeyboardEvent(T(c.key))->get_keyCode(), c.code);
    }
}

TEST_F(GUIControlTest, OutsideAPassEveryControlRaisesAndTheButtonHasReservedItsIdFirst)
{
    // Runs a call and keeps only the class name of the exception it raised. This test neither
    // processes events nor repaints, so each call here happens outside a pass.
    const auto raised = [](const std::function<void()>& call) { return ScriptAPIFixtures::RaisedBy(call).className; };
    EXPECT_EQ(raised([] { GUI::Button(kControl, T("Go")); }), "ArgumentException");
    EXPECT_EQ(raised([] { GUI::Label(kControl, T("Title")); }), "ArgumentException");
    EXPECT_EQ(raised([] { GUI::DrawBox(kControl, T("Box")); }), "ArgumentException");
    EXPECT_EQ(raised([] { GUI::Checkbox(kControl, true, T("On")); }), "ArgumentException");
    EXPECT_EQ(raised([] { GUI::HoldButton(kControl, GUIContent::get_none(), Style(), FocusType::Passive); }),
              "ArgumentException");
    // Read after the calls above, since the button among them has already moved the counter; the
    // comparisons below then measure only the two calls that follow.
    const uint32_t before = GetGUIState().m_SharedState->m_NextControlID;
    ScriptAPIFixtures::RaisedBy([] { GUI::Button(kControl, T("Go")); });
    EXPECT_EQ(GetGUIState().m_SharedState->m_NextControlID, before + 1) << "the button's id came before the check";
    ScriptAPIFixtures::RaisedBy([] { GUI::Checkbox(kControl, true, T("On")); });
    // If the counter stood at 7 before, the button leaves it at 8 although it raises, and the
    // checkbox, raising before it reserves an id, leaves it at 8 too.
    EXPECT_EQ(GetGUIState().m_SharedState->m_NextControlID, before + 1) << "the checkbox checks first";
}

TEST_F(GUIControlTest, ACheckboxClickedWhileOnTurnsOffOnTheMouseUpAndEveryOtherEventReturnsItsValue)
{
    // The value passed in is true on each pass and the answer is not kept. That is why the repaint
    // after the release returns true again although the release itself returned false.
    const auto checkbox = [] { return GUI::Checkbox(kControl, true, T("Sound"), Style()); };
    const std::vector<Step> steps =
        Run(checkbox, {Key(kSpace), Drag(10, 10), Press(10, 10), Drag(20, 10), Release(10, 10)}, true);
    // Five inputs and the repaint that the last argument of Run asks for.
    ASSERT_EQ(steps.size(), 6u);
    const bool results[] = {true, true, true, true, false, true};
    const EventType types[] = {EventType::KeyDown, EventType::MouseDrag, EventType::MouseDown,
                               EventType::MouseDrag, EventType::MouseUp,   EventType::Repaint};
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].type, types[i]);
        EXPECT_EQ(steps[i].result, results[i]);
    }
    // The drag at index 1 comes before the press, so the checkbox does not hold the mouse and
    // leaves the event alone; the one at index 3 comes after it. Only the release flips the value,
    // so the press must not report a change.
    EXPECT_FALSE(steps[1].used) << "a drag without the mouse";
    EXPECT_TRUE(steps[3].used) << "a drag while held";
    EXPECT_TRUE(steps[4].changed);
    EXPECT_FALSE(steps[2].changed);
}

TEST_F(GUIControlTest, AHoldButtonIsTrueOnEachRepaintWhileHeldInsideAndFalseWhileHeldOutside)
{
    // The hot control outlives a Run, so the five runs below form one sequence: press, repaint
    // while held, drag out, release, and a second release. Their order matters.
    const auto hold = [] { return GUI::HoldButton(kControl, GUIContent::get_none(), Style(), FocusType::Passive); };
    std::vector<Step> steps = Run(hold, {Press(10, 10)}, true);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_FALSE(steps[0].result) << "the press itself";
    EXPECT_TRUE(steps[0].used);
    EXPECT_TRUE(steps[1].result) << "a repaint while held inside";
    // No input this time, only a repaint. The answer is still true because the button is held from
    // the run before.
    steps = Run(hold, {}, true);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(steps[0].result) << "and the next";
    // Step 0 is the drag and step 1 the repaint. At x 150 the mouse is past the right edge at 100,
    // so the repaint answers false, but the button stays hot: leaving the rectangle does not end
    // the hold.
    steps = Run(hold, {Drag(150, 10)}, true);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_FALSE(steps[1].result) << "held outside";
    EXPECT_NE(steps[1].hot, 0);
    GetGUIEventManager().Clear();
    // No repaint is asked for, so the release is the only step. Having been dragged outside does
    // not count against it: the release's own position decides the answer.
    steps = Run(hold, {Release(10, 10)});
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(steps[0].result) << "released inside";
    EXPECT_EQ(steps[0].hot, 0);
    EXPECT_FALSE(steps[0].changed) << "a hold button changes nothing";
    GetGUIEventManager().Clear();
    // The same release at the same place answers false now, because the button is no longer hot.
    steps = Run(hold, {Release(10, 10)});
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_FALSE(steps[0].result) << "a release it does not hold";
}

// The ids of the controls after a box, a label or nothing, on each event type: a box takes one id on
// every event type, a label none.
TEST_F(GUIControlTest, ABoxReservesItsIdOnEveryEventTypeAndALabelReservesNone)
{
    struct Seen
    {
        EventType type;
        int32_t before;
        int32_t after;
    };
    for (const bool box : {true, false})
    {
        SCOPED_TRACE(box ? "box" : "label");
        std::vector<Seen> seen;
        // The body runs on layout passes too, so this list has entries that the steps returned by
        // Run leave out.
        IMGUITests::GUIControlBody() = [&] {
            const EventType type = QuarnEngine::Event::get_current()->get_rawType();
            // The ids taken before and after the control frame it, so an id it reserves itself
            // widens the gap between them.
            const int32_t before = GUIUtility::GetControlID(box ? 11 : 13, FocusType::Passive);
            if (box)
                GUI::DrawBox(kControl, T("Box"));
            else
                GUI::Label(kControl, T("Label"));
            const int32_t after = GUIUtility::GetControlID(box ? 12 : 14, FocusType::Passive);
            seen.push_back(Seen{type, before, after});
        };
        for (const InputEventType type : {InputEventType::MouseDown, InputEventType::KeyDown})
        {
            InputEvent event(0);
            event.type = type;
            GetGUIEventManager().QueueEvent(event);
        }
        GetGUIManager()->ProcessQueuedEvents();
        GetGUIManager()->RepaintDisplay(0);
        IMGUITests::GUIControlBody() = nullptr;
        GetGUIEventManager().Clear();
        // A mouse press, a key press and a repaint, each with a layout pass ahead of it.
        ASSERT_EQ(seen.size(), 6u);
        for (const Seen& pass : seen)
        {
            // Ids are handed out in call order. A control that reserved one on some event types
            // only would shift the ids of the controls after it, and a hot or focused control
            // would no longer recognise its own id.
            EXPECT_EQ(pass.before, seen[0].before);
            EXPECT_EQ(pass.after, seen[0].after) << "the same id on every event type";
        }
        // With n as the first id, a box takes n + 1 and the next control gets n + 2, a gap of 2; a
        // label takes nothing, so the next control gets n + 1.
        EXPECT_EQ(seen[0].after - seen[0].before, box ? 2 : 1);
    }
}

TEST_F(GUIControlTest, ALabelsTooltipIsRegisteredOnRepaintWithTheMouseInsideItsRectAndTheVisibleRect)
{
    // The mouse has to be in both rectangles. The label reaches from x 40 to 140 but the clip ends
    // at 120, so a mouse at x 120 is over the label and still gets no tooltip. At y 20 it is
    // already below the label, while the corner (40, 0) counts as inside.
    struct Case
    {
        const char* name;
        float x;
        float y;
        const char* tooltip;
        bool registered;
    };
    // The label at (40, 0) 100 x 20 inside a clip of 0..120 x 0..50.
    const Case cases[] = {
        {"inside both", 60.0f, 10.0f, "Tip", true},   {"an empty tooltip", 60.0f, 10.0f, "", false},
        {"left of the label", 39.0f, 10.0f, "Tip", false}, {"past the clip's right edge", 120.0f, 10.0f, "Tip", false},
        {"on the label's bottom edge", 60.0f, 20.0f, "Tip", false}, {"on its top left corner", 40.0f, 0.0f, "Tip", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<EventType, std::u16string>> seen;
        IMGUITests::GUIControlBody() = [&] {
            QuarnEngine::GUIClip::PushClip(Rect{0.0f, 0.0f, 120.0f, 50.0f}, QuarnEngine::Vector2{0.0f, 0.0f},
                                           QuarnEngine::Vector2{0.0f, 0.0f}, false);
            const EventType type = QuarnEngine::Event::get_current()->get_rawType();
            Ref<GUIContent> content = ScriptRuntime::New<GUIContent>(T("Label"), Ref<QuarnEngine::Texture>(), T(c.tooltip));
            GUI::Label(Rect{40.0f, 0.0f, 100.0f, 20.0f}, content, Style());
            // Read in the same pass, right after the label. A null pointer is stored as an empty
            // string, so a label that registers nothing and one with an empty tooltip compare
            // alike.
            const char16_t* tooltip = GetGUIState().GetMouseTooltip();
            seen.emplace_back(type, tooltip == nullptr ? std::u16string() : std::u16string(tooltip));
            // Each pass that pushes the clip also pops it, which keeps the clip stack balanced
            // from one pass to the next.
            QuarnEngine::GUIClip::PopClip();
        };
        // The press is there to carry the mouse position: RepaintDisplay takes none, so the events
        // have to be processed before the repaint.
        InputEvent event(0);
        event.type = InputEventType::MouseDown;
        event.mousePosition = Vector2f(c.x, c.y);
        GetGUIEventManager().QueueEvent(event);
        GetGUIManager()->ProcessQueuedEvents();
        GetGUIManager()->RepaintDisplay(0);
        IMGUITests::GUIControlBody() = nullptr;
        GetGUIEventManager().Clear();
        ASSERT_EQ(seen.size(), 4u);
        for (const auto& [type, tooltip] : seen)
        {
            // Of the four passes (layout, press, layout, repaint) only the last may show the
            // tooltip, even with the mouse inside throughout.
            const bool expected = c.registered && type == EventType::Repaint;
            EXPECT_EQ(tooltip, expected ? std::u16string(u"Tip") : std::u16string());
        }
    }
}

// The recording test aid: the drawn controls on repaints only, and a click or an edit answered with
// real events at the control's centre, once.
TEST_F(GUIControlTest, EveryDrawnControlIsRecordedOnRepaintWithItsRectangleTextAndStyle)
{
    GUIRecording::SetRecording(true);
    Ref<GUIStyle> style = ScriptRuntime::New<GUIStyle>();
    style->get_normal()->set_textColor(QuarnEngine::Color::get_yellow());
    // The checks below match the record by index, so the order of these calls is the order of the
    // expected kinds and texts.
    IMGUITests::GUIControlBody() = [&] {
        GUI::Button(Rect{1, 2, 3, 4}, T("go"));
        GUI::Label(Rect{5, 6, 7, 8}, T("title"), style);
        GUI::TextInput(Rect{0, 0, 10, 1}, T("name"));
        GUI::Checkbox(Rect{0, 1, 10, 1}, true, T("sound"), style);
        GUI::DrawBox(Rect{0, 2, 10, 1}, T("frame"));
        GUI::HoldButton(Rect{0, 3, 10, 1}, GUIContent::TempText(T("step")), style, FocusType::Passive);
    };
    // A key event gives a layout and an input pass but no repaint, so the record must still be
    // empty after it.
    InputEvent event(0);
    event.type = InputEventType::KeyDown;
    GetGUIEventManager().QueueEvent(event);
    GetGUIManager()->ProcessQueuedEvents();
    EXPECT_TRUE(GUIRecording::Calls().empty()) << "layout and input passes draw nothing";
    GetGUIManager()->RepaintDisplay(0);
    const auto& calls = GUIRecording::Calls();
    ASSERT_EQ(calls.size(), 6u);
    const GUICallKind kinds[] = {GUICallKind::Button,   GUICallKind::Label, GUICallKind::TextInput,
                                 GUICallKind::Checkbox, GUICallKind::Box,   GUICallKind::HoldButton};
    const char* texts[] = {"go", "title", "name", "sound", "frame", "step"};
    for (size_t i = 0; i < calls.size(); ++i)
    {
        EXPECT_EQ(calls[i].kind, kinds[i]);
        EXPECT_EQ(calls[i].text, texts[i]);
    }
    // The label's rectangle {5, 6, 7, 8} is checked by its first and last values. The style is
    // compared by pointer: the record refers to the very object that was passed, and its yellow
    // text colour is recorded beside it.
    EXPECT_FLOAT_EQ(calls[1].rect.m_XMin, 5.0f);
    EXPECT_FLOAT_EQ(calls[1].rect.m_Height, 8.0f);
    EXPECT_EQ(calls[1].style.Get(), style.Get());
    EXPECT_TRUE(calls[1].textColor.Equals(QuarnEngine::Color::get_yellow()));
    EXPECT_EQ(calls[0].style.Get(), GUIStyle::get_emptyStyle().Get()) << "no style: the default's";
}

TEST_F(GUIControlTest, AClickOrAnEditIsQueuedAsRealEventsAtTheControlsCentreAndAnsweredOnce)
{
    std::vector<std::string> clicked;
    std::string name = "name";
    bool sound = true;
    // The checkbox and the text input feed their answers back into sound and name, so a change
    // lasts into the following passes. The drawn text is what the requests below find a control
    // by, "name" being the input's current content.
    IMGUITests::GUIControlBody() = [&] {
        if (GUI::Button(Rect{0, 0, 50, 20}, T("stop")))
            clicked.push_back("stop");
        if (GUI::Button(Rect{0, 20, 50, 20}, T("go")))
            clicked.push_back("go");
        sound = GUI::Checkbox(Rect{0, 40, 50, 20}, sound, T("sound"));
        name = GUI::TextInput(Rect{0, 60, 50, 20}, T(name.c_str()))->ToUtf8();
    };
    GUIRecording::ClickOnce("go"); // waits for the repaint that draws it
    GUIRecording::ClickOnce("sound");
    GUIRecording::EditOnce("name", "Ada");
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0u);
    GetGUIManager()->RepaintDisplay(0);
    ASSERT_EQ(GetGUIEventManager().GetEventCount(), 2u + 2u + 2u) << "two clicks, and the edit's click";
    // The button "go" spans x 0 to 50 and y 20 to 40, which puts its centre at (25, 30). The event
    // is looked at before the queue is processed, because processing empties it.
    const InputEvent& down = GetGUIEventManager().GetEventAt(0);
    EXPECT_EQ(down.type, InputEventType::MouseDown);
    EXPECT_FLOAT_EQ(down.mousePosition.x, 25.0f);
    EXPECT_FLOAT_EQ(down.mousePosition.y, 30.0f);
    // Runs the press and the release of the three clicks. The body is called on each of these
    // passes, but a button answers only on its release, so "go" is noted once and "stop" not at
    // all.
    GetGUIManager()->ProcessQueuedEvents();
    EXPECT_EQ(clicked, std::vector<std::string>{"go"});
    EXPECT_FALSE(sound) << "flipped by the click";
    EXPECT_EQ(name, "name") << "the on-screen keyboard's text arrives at the next repaint";
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0u) << "every queued event was used";
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_EQ(name, "Ada") << "typed on the keyboard the click opened";
    GetGUIManager()->ProcessQueuedEvents();
    EXPECT_EQ(clicked, std::vector<std::string>{"go"}) << "answered once";
    // The record already holds this checkbox, yet the request is not answered from it: no event is
    // queued until the next repaint, then a press and a release. The click turns the value from
    // false back to true.
    GUIRecording::ClickOnce("sound");
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0u) << "drawn before, but the click waits for the next repaint";
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 2u);
    GetGUIManager()->ProcessQueuedEvents();
    EXPECT_TRUE(sound);
    // The request is dropped before a repaint has drawn its control. The new body then does draw
    // "later", so a request still pending would have been answered.
    GUIRecording::ClickOnce("later");
    GUIRecording::ClearInput();
    IMGUITests::GUIControlBody() = [&] {
        if (GUI::Button(Rect{0, 0, 50, 20}, T("later")))
            clicked.push_back("later");
    };
    GetGUIManager()->RepaintDisplay(0);
    GetGUIManager()->ProcessQueuedEvents();
    EXPECT_EQ(clicked, std::vector<std::string>{"go"}) << "a forgotten click";
}

TEST_F(GUIControlTest, ARepaintRecordsNoControlWhileNoTestSwitchedTheRecordingOn)
{
    IMGUITests::GUIControlBody() = [] {
        GUI::Label(Rect{0, 0, 10, 1}, T("title"));
        GUI::Button(Rect{0, 1, 10, 1}, T("go"));
        GUI::TextInput(Rect{0, 2, 10, 1}, T("name"));
    };
    // Relies on the recording being off when the test starts.
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_TRUE(GUIRecording::Calls().empty()) << "a run that asks for no record pays for none";
    GUIRecording::SetRecording(true);
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_EQ(GUIRecording::Calls().size(), 3u);
    GUIRecording::SetRecording(false);
    // The three controls are drawn once more; were they recorded, the count would be 6.
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_EQ(GUIRecording::Calls().size(), 3u) << "switched off: the record is kept and no longer grows";
}

TEST_F(GUIControlTest, TheRecordKeepsTheLatestCallsOnly)
{
    GUIRecording::SetRecording(true);
    IMGUITests::GUIControlBody() = [] {
        // The texts count from 0, so the last of kMaxCalls + 10 labels reads kMaxCalls + 9;
        // finding it at the back shows that the older calls were the ones dropped.
        for (size_t i = 0; i < GUIRecording::kMaxCalls + 10; ++i)
            GUI::Label(Rect{}, T(std::to_string(i).c_str()));
    };
    GetGUIManager()->RepaintDisplay(0);
    // Only an upper bound: how many old calls are dropped at a time is left open.
    ASSERT_LE(GUIRecording::Calls().size(), GUIRecording::kMaxCalls);
    EXPECT_EQ(GUIRecording::Calls().back().text, std::to_string(GUIRecording::kMaxCalls + 9));
}
} // namespace

TEST(GUIStyleCopy, AStyleMadeFromAnotherCopiesItsValuesAndHasStatesOfItsOwn)
{
    using QuarnEngine::GUIStyle;
    // The size and the colour differ from the defaults checked at the end (0 and black), so a copy
    // that took nothing over would be noticed.
    Ref<GUIStyle> original = ScriptRuntime::New<GUIStyle>();
    original->set_name(T("label"));
    original->set_fontSize(14);
    original->set_alignment(QuarnEngine::TextAnchor::MiddleLeft);
    original->get_normal()->set_textColor(QuarnEngine::Color::get_yellow());
    Ref<GUIStyle> copy = ScriptRuntime::New<GUIStyle>(original);
    // Changes the copy only after it was made; the checks on the original then show whether the
    // two share anything.
    copy->set_fontStyle(QuarnEngine::FontStyle::Bold);
    copy->get_normal()->set_textColor(QuarnEngine::Color::get_red());
    EXPECT_EQ(copy->get_name()->ToUtf8(), "label");
    EXPECT_EQ(copy->get_fontSize(), 14);
    EXPECT_EQ(copy->get_alignment(), QuarnEngine::TextAnchor::MiddleLeft);
    EXPECT_EQ(original->get_fontStyle(), QuarnEngine::FontStyle::Normal) << "the copy is its own";
    EXPECT_TRUE(original->get_normal()->get_textColor().Equals(QuarnEngine::Color::get_yellow())) << "and so is its state";
    EXPECT_NE(copy->get_normal().Get(), original->get_normal().Get());
    // The first copy's text colour was overwritten with red, so it takes a fresh copy to show that
    // the colour is copied as well.
    EXPECT_TRUE(ScriptRuntime::New<GUIStyle>(original)->get_normal()->get_textColor().Equals(QuarnEngine::Color::get_yellow()));
    // The typed null reference selects the copying constructor; with no source it has to give the
    // default values instead of failing.
    Ref<GUIStyle> plain = ScriptRuntime::New<GUIStyle>(Ref<GUIStyle>());
    EXPECT_EQ(plain->get_fontSize(), 0);
    EXPECT_TRUE(plain->get_normal()->get_textColor().Equals(QuarnEngine::Color::get_black()));
    // A plain TEST has no fixture whose teardown could run the deferred releases, so the test does
    // it itself.
    ScriptRuntime::DrainDeferredReleases();
}
} // namespace GUIDispatchTests
