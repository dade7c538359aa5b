/*
 * Runs text scripts through the parser and the player and checks what comes out: the frame's
 * touches, calls to recording callbacks, effects on keyboards, text editors, the device's
 * orientation and external screens, and the errors logged for refused scripts. The player tests
 * load a script, deliver it up to chosen times and compare the results after each step. The touch
 * table, the device profile, the screens and the default notification centre outlive a test, so
 * tests that change them put them back.
 */
#include "StandIns/UIKit/TouchScript.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/NotificationCenter.h"
#include "StandIns/UIKit/UIKitViews.h"

#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/UIKit/Keyboard.h"
#include "StandIns/UIKit/TextEditors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace TouchScriptTests
{
// Each call stands for one frame of the game: it moves the touch table on and then copies out the
// touches. Calling it twice without new events is therefore not harmless repetition, since the
// second call shows the frame after.
std::vector<Touch> Frame()
{
    ProcessTouchTable();
    // The count must be taken after the table is processed, because processing decides which
    // touches this frame has.
    std::vector<Touch> touches(GetTouchCount());
    for (uint32_t i = 0; i < touches.size(); ++i)
        GetTouch(i, touches[i]);
    return touches;
}

// Gives a test an empty touch table and a known screen, and undoes both in the destructor, so the
// state is also put back when an ASSERT leaves the test early.
struct EmptyTable
{
    EmptyTable()
    {
        ResetTouchInput();
        // With a height of 100, a script's y of 90 from the top comes out as 10 from the bottom.
        SetTouchScreenGeometry(100.0f, 100.0f, 100.0f, 100.0f);
    }
    ~EmptyTable()
    {
        ResetTouchInput();
        SetTouchScreenGeometry(1.0f, 1.0f, 1.0f, 1.0f);
    }
};
} // namespace TouchScriptTests

TEST(TouchScript, BringsScriptedTouchesIntoTheFramesTouchesWithTheirPhases)
{
    using namespace TouchScriptTests;
    // Named, so that it lives to the end of the test; an unnamed temporary would reset the table
    // at once.
    EmptyTable table;
    const std::string script = "# a drag and a quick tap\n"
                               "0.00 1 0 10 90\n"
                               "0.01 2 0 50 50   # the tap begins...\n"
                               "0.02 2 3 50 50   # ...and ends before the next frame\n"
                               "0.05 1 1 20 80 tap 1\n"
                               "0.10 1 3 20 80\n";
    TouchScriptPlayer player;
    ASSERT_TRUE(player.LoadText(script.data(), script.size(), "drag.touches"));
    // The lines at 0.00, 0.01 and 0.02 are due. Touch 2 both begins and ends among them, yet the
    // frame must still show it as begun.
    EXPECT_EQ(player.DeliverUntil(0.033, TouchScriptDeliveries{&RecordTouches}), 3u);
    std::vector<Touch> frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(frame[0].positionY, 10.0f) << "the script's top-left view points, flipped";
    EXPECT_EQ(frame[1].phase, TouchPhase::Began);

    player.DeliverUntil(0.066, TouchScriptDeliveries{&RecordTouches});
    frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].phase, TouchPhase::Moved);
    // Touch 1 went from x 10 to x 20.
    EXPECT_EQ(frame[0].deltaPositionX, 10.0f);
    EXPECT_EQ(frame[1].phase, TouchPhase::Ended) << "the tap's end, one frame after its start";

    // The time given is included: the line at 0.10 is delivered by this call, and it is the last
    // one.
    player.DeliverUntil(0.1, TouchScriptDeliveries{&RecordTouches});
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(player.IsFinished());
    // One more frame without new events: the ended touch has left the table.
    EXPECT_TRUE(Frame().empty());
}

TEST(TouchScript, DropsThe129thScriptedTouchWithAnError)
{
    using namespace TouchScriptTests;
    EmptyTable table;
    std::string script;
    // All of them begin at 0.5 and none ends, so no place in the table becomes free: 128 are kept
    // and the last is dropped.
    for (int touch = 1; touch <= 129; ++touch)
        script += "0.5 " + std::to_string(touch) + " 0 1 1\n";
    TouchScriptPlayer player;
    ASSERT_TRUE(player.LoadText(script.data(), script.size(), "crowd.touches"));
    // Starts after loading, so the error found below comes from the delivery and not from reading
    // the script.
    LogCapture log;
    player.DeliverUntil(1.0, TouchScriptDeliveries{&RecordTouches});
    EXPECT_TRUE(log.HasEntryContaining("Out of free touches!"));
    EXPECT_EQ(Frame().size(), 128u);
}

TEST(TouchScript, RefusesTheWholeScriptAndNamesTheLineWhenALineDoesNotRead)
{
    // The line to refuse, and a part of the message that must be logged for it.
    struct Case
    {
        const char* line;
        const char* problem;
    };
    // The lines at 0.05 are well formed and fail only because the script's first line is at 0.1.
    // Number ranges are tried just outside their ends, such as key 670 after 669, size 16385 after
    // 16384, and orientations 0 and 7 around 1 to 6.
    const Case cases[] = {
        {"0.1 1 0 5", "expected"},
        {"-1 1 0 5 5", "seconds from 0 on"},
        {"nan 1 0 5 5", "seconds from 0 on"},
        {"0.05 1 0 5 5", "goes backwards"},
        {"0.2 0 0 5 5", "the touch is not a number"},
        {"0.2 1 5 5 5", "phase is not one of 0 to 4"},
        {"0.2 1 0 5 inf", "the position"},
        {"0.2 1 0 5 5 tap", "option pairs"},
        {"0.2 1 0 5 5 type 3", "type is not 0, 1 or 2"},
        {"0.2 1 0 5 5 speed 3", "unknown option"},
        {"0.2 1 0 5 5 tap 1 tap 2", "tap is given twice"},
        {"0.2 1 0 5 5 type 1 force 0.5 type 1", "type is given twice"},
        {"0.2 1 0 5 5 force 0.5 force 0.5", "force is given twice"},
        {"0.2 wheel 1 2", "unknown kind of line"},
        {"0.05 key 5 down", "goes backwards"},
        {"0.2 mouse 1 2 0 0 0", "expected"},
        {"0.2 mouse 1 x 0 0 0 0", "the position"},
        {"0.2 mouse 1 2 0 2 0 0", "a mouse button is not 0"},
        {"0.2 mouse 1 2 0 0 0 inf", "the scroll"},
        {"0.2 key 670 down", "key is not a code from 0 to 669"},
        {"0.2 key -1 down", "key is not a code from 0 to 669"},
        {"0.2 key 5 sideways", "neither down nor up"},
        {"0.2 key 5", "expected"},
        {"0.2 pad 4 leftx 0", "pad is not one of 0 to 3"},
        {"0.2 pad -1 leftx 0", "pad is not one of 0 to 3"},
        {"0.2 pad 0 stick 0", "unknown pad control"},
        {"0.2 pad 0 leftx 1.5", "stick's or d-pad's value"},
        {"0.2 pad 0 righttrigger -0.5", "trigger's value"},
        {"0.2 pad 0 button9 1", "unknown pad control"},
        {"0.2 pad 0 button3 2", "button's value"},
        {"0.2 pad 0 dpadx", "expected"},
        {"0.2 orient 0", "orientation is not one of 1 to 6"},
        {"0.2 orient 7", "orientation is not one of 1 to 6"},
        {"0.2 orient up", "orientation is not one of 1 to 6"},
        {"0.2 orient 1 2", "expected"},
        {"0.05 orient 3", "goes backwards"},
        {"0.2 screen connect 0 720", "whole numbers of 1 to 16384"},
        {"0.2 screen connect 1280 16385", "whole numbers of 1 to 16384"},
        {"0.2 screen connect wide 720", "whole numbers of 1 to 16384"},
        {"0.2 screen disconnect 0", "screen number is not a whole number from 1"},
        {"0.2 screen attach 1", "expected"},
        {"0.2 screen connect 1280", "expected"},
        {"0.2 accel 1 2", "expected"},
        {"0.2 gyro 1 2 nan", "a sensor's value"},
        {"0.2 motion 0 0 -1 0 0 0 0 0", "expected \"<seconds> motion"},
        {"0.2 controller connect 4 basic", "controller is not one of 0 to 3"},
        {"0.2 controller disconnect -1", "controller is not one of 0 to 3"},
        {"0.2 controller connect 0 fancy", "expected"},
        {"0.2 controller connect 0 basic maker Acme", "expected"},
        {"0.2 controller unplug 0", "expected"},
        {"0.2 controller disconnect 0 now", "expected"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        const std::string script = std::string("0.1 9 0 1 1\n") + c.line + "\n";
        LogCapture log;
        dynamic_array<TouchScriptEvent> events;
        EXPECT_FALSE(ParseTouchScript(script.data(), script.size(), "bad.touches", events));
        // The event of the good first line must be gone too: a script is taken whole or not at
        // all.
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(log.HasEntryContaining("bad.touches:2:"));
        EXPECT_TRUE(log.HasEntryContaining(c.problem));
    }
}

TEST(TouchScript, RefusesATouchThatIsNotDownOrAlreadyDownWithTheFileAndLine)
{
    // Here a case is a whole script, since whether a touch may begin or move depends on the lines
    // before it.
    struct Case
    {
        const char* script;
        size_t line;
        const char* problem;
    };
    const Case cases[] = {
        {"0.1 1 1 5 5\n", 1, "touch 1 moves but is not down"},
        {"0.1 1 2 5 5\n", 1, "touch 1 is stationary but is not down"},
        {"0.1 1 3 5 5\n", 1, "touch 1 ends but is not down"},
        {"0.1 1 4 5 5\n", 1, "touch 1 is cancelled but is not down"},
        {"0.1 1 0 5 5\n0.2 1 0 6 6\n", 2, "touch 1 begins but is already down"},
        {"0.1 1 0 5 5\n0.1 1 0 5 5\n", 2, "touch 1 begins but is already down"},
        {"0.1 1 0 5 5\n0.2 1 3 5 5\n0.3 1 1 5 5\n", 3, "touch 1 moves but is not down"},
        {"0.1 1 0 5 5\n0.2 1 4 5 5\n# comment\n0.3 1 3 5 5\n", 4, "touch 1 ends but is not down"},
        {"0.1 1 0 5 5\n0.2 2 1 5 5\n", 2, "touch 2 moves but is not down"},
        {"0.1 4294967295 0 5 5\n0.2 4294967295 0 5 5\n", 2, "touch 4294967295 begins but is already down"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        const std::string script = c.script;
        LogCapture log;
        dynamic_array<TouchScriptEvent> events;
        EXPECT_FALSE(ParseTouchScript(script.data(), script.size(), "life.touches", events));
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(log.HasEntryContaining(("life.touches:" + std::to_string(c.line) + ": ").c_str()));
        EXPECT_TRUE(log.HasEntryContaining(c.problem));
    }
}

TEST(TouchScript, ReusesATouchIdentityWhenItsTouchEndedOrWasCancelled)
{
    // Touch 1 ends and begins again at the same time, 0.3, so the check must follow the order of
    // the lines and not just their times. Touch 2 does the same after a cancellation, but at a
    // later time.
    const std::string script = "0.1 1 0 5 5\n"
                               "0.1 2 0 9 9\n"
                               "0.2 1 2 5 5\n" // stationary while down
                               "0.2 1 1 6 6\n"
                               "0.3 1 3 6 6\n"
                               "0.3 1 0 7 7\n" // begins again in the event that ended it
                               "0.4 2 4 9 9\n"
                               "0.5 2 0 8 8\n" // a cancelled touch's identity is free again
                               "0.6 1 3 7 7\n"
                               "0.6 2 3 8 8\n"; // a script may end with touches down or not
    LogCapture log;
    dynamic_array<TouchScriptEvent> events;
    EXPECT_TRUE(ParseTouchScript(script.data(), script.size(), "reuse.touches", events));
    // Ten lines give ten events; the comments here are C++ comments and not part of the script.
    EXPECT_EQ(events.size(), 10u);
    EXPECT_FALSE(log.HasEntryContaining("reuse.touches"));
}

namespace TouchScriptTests
{
// The callbacks below are plain functions without a context argument, so they record here. The
// list keeps its entries between calls, so a test clears it before it delivers.
std::vector<std::string> s_Delivered;

// Writes "identity/phase" for each touch that changed and then the number of all touches, so
// "touches 1/1 of 2" means that touch 1 moved while two were in the table.
void NoteTouches(const PlatformTouch* touches, uint32_t count, const PlatformTouch*, uint32_t allCount)
{
    std::string line = "touches";
    for (uint32_t i = 0; i < count; ++i)
        line += " " + std::to_string(touches[i].identity) + "/" + std::to_string(static_cast<int>(touches[i].phase));
    s_Delivered.push_back(line + " of " + std::to_string(allCount));
}
void NoteMouse(const ScriptedMouse& mouse)
{
    // Buttons are written in the order of the array, with "-" for one that is up: the script's "1
    // 0 1" becomes "L-M". The casts drop fractions to keep the expected text short.
    s_Delivered.push_back("mouse " + std::to_string(static_cast<int>(mouse.x)) + "," +
                          std::to_string(static_cast<int>(mouse.y)) + " " + (mouse.buttons[0] ? "L" : "-") +
                          (mouse.buttons[1] ? "R" : "-") + (mouse.buttons[2] ? "M" : "-") + " " +
                          std::to_string(static_cast<int>(mouse.scroll)));
}
void NoteKey(int32_t keyCode, bool down)
{
    s_Delivered.push_back("key " + std::to_string(keyCode) + (down ? " down" : " up"));
}
void NotePad(int32_t pad, PadControl control, float value)
{
    // Ten times the value as a whole number, so that 0.5 reads as 5 and 1 as 10 without the digits
    // of a float.
    s_Delivered.push_back("pad " + std::to_string(pad) + " " + kPadControlNames[static_cast<int>(control)] + " " +
                          std::to_string(static_cast<int>(value * 10.0f)));
}
} // namespace TouchScriptTests

namespace TouchScriptTests
{
// Separate from s_Delivered, and cleared in the same way by the test that uses it.
std::vector<std::string> s_Sensed;
void NoteAccel(const float values[3], double time)
{
    s_Sensed.push_back("accel " + std::to_string(values[0]) + " at " + std::to_string(time));
}
void NoteMotion(const float values[kMotionValueCount], double)
{
    // Picks the third and the ninth of the line's nine numbers. In the script below these are -1
    // and 2.5, which shows that the values arrive in the order written, up to the last.
    s_Sensed.push_back("motion gravity z " + std::to_string(values[2]) + " rate z " + std::to_string(values[8]));
}
void NoteController(const ScriptedController& controller)
{
    // The kind and the vendor are written only for a connection; a disconnect line gives just the
    // number.
    s_Sensed.push_back(std::string(controller.connect ? "connect " : "disconnect ") + std::to_string(controller.number) +
                       (controller.connect ? (controller.extended ? " extended by " : " basic by ") + std::string(controller.vendor)
                                           : std::string()));
}
} // namespace TouchScriptTests

TEST(TouchScript, DeliversSensorAndControllerLinesToTheirCallbacks)
{
    using namespace TouchScriptTests;
    const std::string script = "0.1 accel 0.5 0 -1\n"
                               "0.1 gyro 1 2 3\n"
                               "0.2 motion 0 0 -1 0.1 0 0 0 0 2.5\n"
                               "0.2 controller connect 2 extended vendor Acme\n"
                               "0.3 controller connect 0 basic\n"
                               "0.4 controller disconnect 2\n";
    TouchScriptPlayer player;
    ASSERT_TRUE(player.LoadText(script.data(), script.size(), "sensors.touches"));
    s_Sensed.clear();
    // No gyro callback is set, so that line has nowhere to go.
    TouchScriptDeliveries deliveries;
    deliveries.accel = &NoteAccel;
    deliveries.motion = &NoteMotion;
    deliveries.controller = &NoteController;
    // Six lines are counted although only five reach a callback: the count is of lines passed, not
    // of calls made.
    EXPECT_EQ(player.DeliverUntil(1.0, deliveries), 6u);
    EXPECT_EQ(s_Sensed, (std::vector<std::string>{"accel 0.500000 at 0.100000", "motion gravity z -1.000000 rate z 2.500000",
                                                  "connect 2 extended by Acme", "connect 0 basic by ", "disconnect 2"}))
        << "the gyro line without a callback is skipped";
}

TEST(TouchScript, DeliversMouseKeyAndPadLinesInFileOrderEachToItsCallback)
{
    using namespace TouchScriptTests;
    // Touch lines with the same time that follow each other arrive in one call. The mouse line
    // stands between two such groups, so the touches at 0.0 arrive in two calls, and file order
    // holds across the kinds.
    const std::string script = "0.0 1 0 5 5\n"
                               "0.0 2 0 6 6\n"
                               "0.0 mouse 100 50 1 0 1 -3   # splits the touch event\n"
                               "0.0 1 1 7 7\n"
                               "0.1 key 273 down\n"
                               "0.1 pad 3 righttrigger 0.5\n"
                               "0.1 pad 0 button8 1\n"
                               "0.2 1 3 7 7\n"
                               "0.2 key 273 up\n";
    TouchScriptPlayer player;
    ASSERT_TRUE(player.LoadText(script.data(), script.size(), "desk.touches"));
    EXPECT_EQ(player.GetEventCount(), 9u);
    s_Delivered.clear();
    TouchScriptDeliveries deliveries{&NoteTouches, &NoteMouse, &NoteKey, &NotePad};
    // Four lines at 0.0 and three at 0.1 make seven, but they give six entries because the first
    // two touch lines share one call.
    EXPECT_EQ(player.DeliverUntil(0.1, deliveries), 7u);
    EXPECT_EQ(s_Delivered, (std::vector<std::string>{"touches 1/0 2/0 of 2", "mouse 100,50 L-M -3", "touches 1/1 of 2",
                                                     "key 273 down", "pad 3 righttrigger 5", "pad 0 button8 10"}));
    s_Delivered.clear();
    // The key line at 0.2 has no callback this time, yet it is counted and passed, which is why
    // the player is finished afterwards.
    EXPECT_EQ(player.DeliverUntil(1.0, TouchScriptDeliveries{&NoteTouches}), 2u) << "a kind without a callback is skipped";
    // The touch that ends is still part of the total in the call that reports its end.
    EXPECT_EQ(s_Delivered, (std::vector<std::string>{"touches 1/3 of 2"}));
    EXPECT_TRUE(player.IsFinished());
}

TEST(TouchScript, KeyboardLinesTypeReturnAndCancelOnTheShownKeyboard)
{
    const std::string script = "0.0 keyboard type early\n"
                               "0.1 keyboard type ab\n"
                               "0.1 keyboard backspace\n"
                               "0.1 keyboard type c\n"
                               "0.2 keyboard return\n"
                               "0.3 keyboard type late\n";
    TouchScriptPlayer player;
    ASSERT_TRUE(player.LoadText(script.data(), script.size(), "typing.touches"));
    // The line is used up all the same, so "early" does not turn up in the keyboard opened next.
    EXPECT_EQ(player.DeliverUntil(0.0, TouchScriptDeliveries{}), 1u) << "no keyboard is shown: nothing is typed";

    ScriptedKeyboardOptions options;
    // Leaves room for one character after the "x" the keyboard opens with.
    options.characterLimit = 2;
    ScriptedKeyboard* keyboard = ScriptedKeyboard::Open(core::string("x", kMemUtility), core::string(kMemUtility), options);
    // Traced with the limit of 2: "x" and "ab" make "xab", cut to "xa"; the backspace leaves "x"
    // and the last line makes "xc".
    player.DeliverUntil(0.1, TouchScriptDeliveries{});
    EXPECT_EQ(std::string(keyboard->GetText().c_str()), "xc") << "the limit refuses the b";
    // Return comes first and ends the edit, so "late" finds no keyboard shown and the text stays
    // as it was.
    player.DeliverUntil(0.3, TouchScriptDeliveries{});
    EXPECT_EQ(keyboard->GetStatus(), ScriptedKeyboardStatus::Done) << "return ends a single line";
    EXPECT_EQ(std::string(keyboard->GetText().c_str()), "xc");
    ScriptedKeyboard::Destroy(keyboard);

    // In turn: type without a text, an action that does not exist, and a word too many after
    // return.
    for (const char* bad : {"0 keyboard type\n", "0 keyboard press\n", "0 keyboard return now\n"})
    {
        TouchScriptPlayer refused;
        LogCapture log;
        EXPECT_FALSE(refused.LoadText(bad, std::strlen(bad), "bad.touches")) << bad;
    }
}

TEST(TouchScript, KeyboardLinesActOnTheFirstResponderAndPressItsToolbar)
{
    // No scripted keyboard is open while these lines run, so the text and the presses can only
    // reach the text editors.
    const std::string script = "0.0 keyboard type Bridgx\n"
                               "0.0 keyboard backspace\n"
                               "0.0 keyboard type e\n"
                               "0.1 keyboard done\n"
                               "0.2 keyboard cancel\n";
    TouchScriptPlayer player;
    ASSERT_TRUE(player.LoadText(script.data(), script.size(), "editor.touches"));
    UIToolbar toolbar;
    UITextField field;
    // The field sits inside the toolbar and has no accessory view set, so its done line must find
    // the toolbar around it. The text view further down tests the other way, through
    // inputAccessoryView.
    toolbar.AddSubview(&field);
    std::vector<std::string> pressed;
    // Each item notes its press in the list, so the test sees which item was pressed and how
    // often.
    toolbar.items.push_back(UIBarButtonItem{UIBarButtonKind::Done, nullptr, [&pressed] { pressed.push_back("done"); }});
    toolbar.items.push_back(UIBarButtonItem{UIBarButtonKind::Cancel, nullptr, [&pressed] { pressed.push_back("cancel"); }});
    ASSERT_TRUE(field.BecomeFirstResponder());
    player.DeliverUntil(0.0, TouchScriptDeliveries{});
    // "Bridgx" loses its last letter to the backspace and gains an "e".
    EXPECT_EQ(std::string(field.Text().c_str()), "Bridge");
    player.DeliverUntil(0.1, TouchScriptDeliveries{});
    EXPECT_EQ(pressed, (std::vector<std::string>{"done"}));
    UITextView view;
    view.inputAccessoryView = &toolbar;
    // There is one first responder at a time, so taking it here also takes it away from the field.
    ASSERT_TRUE(view.BecomeFirstResponder());
    EXPECT_FALSE(field.IsFirstResponder());
    player.DeliverUntil(0.2, TouchScriptDeliveries{});
    EXPECT_EQ(pressed, (std::vector<std::string>{"done", "cancel"})) << "the text view's accessory toolbar";
    // No editor may remain first responder, or the done line below would go to that editor instead
    // of the scripted keyboard.
    view.ResignFirstResponder();
    field.RemoveFromSuperview();

    // Multi-line, because return would only add a line break there; done has to end the edit
    // regardless.
    ScriptedKeyboard* keyboard = ScriptedKeyboard::Open(core::string("x", kMemUtility), core::string(kMemUtility),
                                                        ScriptedKeyboardOptions{.multiline = true});
    const char* done = "0 keyboard done\n";
    TouchScriptPlayer doneLine;
    ASSERT_TRUE(doneLine.LoadText(done, std::strlen(done), "done.touches"));
    doneLine.DeliverUntil(0.0, TouchScriptDeliveries{});
    EXPECT_EQ(keyboard->GetStatus(), ScriptedKeyboardStatus::Done) << "without an editor: the scripted keyboard";
    ScriptedKeyboard::Destroy(keyboard);
}

TEST(TouchScript, TheScriptedKeyboardKeepsOneShownAndAddsLineBreaksToMultiLineText)
{
    ScriptedKeyboardOptions options;
    options.multiline = true;
    ScriptedKeyboard* first = ScriptedKeyboard::Open(core::string("a", kMemUtility), core::string(kMemUtility), options);
    // Return goes in as a typed character, so the keyboard stays active and the "b" after it is
    // accepted.
    first->PressReturn();
    first->Type(core::string("b", kMemUtility));
    EXPECT_EQ(std::string(first->GetText().c_str()), "a\nb");
    // Opening this one ends the first with LostFocus, without any call on the first.
    ScriptedKeyboard* second = ScriptedKeyboard::Open(core::string(kMemUtility), core::string(kMemUtility), ScriptedKeyboardOptions{});
    EXPECT_EQ(first->GetStatus(), ScriptedKeyboardStatus::LostFocus);
    EXPECT_EQ(ScriptedKeyboard::Shown(), second);
    second->Cancel();
    EXPECT_EQ(second->GetStatus(), ScriptedKeyboardStatus::Canceled);
    EXPECT_EQ(ScriptedKeyboard::Shown(), nullptr);
    // Losing the focus or being cancelled does not free a keyboard, so both still have to be
    // destroyed here.
    ScriptedKeyboard::Destroy(first);
    ScriptedKeyboard::Destroy(second);
}

TEST(TouchScript, OrientLinesTurnTheDeviceAndTellTheShell)
{
    // Static, so that the lambda below can set it without a capture.
    static int32_t s_Told = 0;
    TouchScriptPlayer player;
    const char script[] = "0.1 orient 3\n0.2 orient 6\n";
    // The size of the array includes the closing NUL, which is not part of the script.
    ASSERT_TRUE(player.LoadText(script, sizeof(script) - 1, "orient"));
    TouchScriptDeliveries deliveries;
    deliveries.orient = [](int32_t orientation) { s_Told = orientation; };
    // Only the line at 0.1 is due, so the device is at 3 and not yet at 6.
    EXPECT_EQ(player.DeliverUntil(0.1, deliveries), 1u);
    EXPECT_EQ(GetDeviceProfile().deviceOrientation, 3);
    EXPECT_EQ(s_Told, 3);
    EXPECT_EQ(player.DeliverUntil(0.2, TouchScriptDeliveries()), 1u); // without a callback it still turns
    EXPECT_EQ(GetDeviceProfile().deviceOrientation, 6);
    // Still the value from the first step, since the second delivery had no callback to tell.
    EXPECT_EQ(s_Told, 3);
    ResetDeviceProfile();
}

TEST(TouchScript, ScreenLinesConnectAndDisconnectExternalScreens)
{
    // Static for the lambda's sake, and cleared first because it would keep its entries if the
    // test ran again in the same process.
    static std::vector<std::string> s_Heard;
    s_Heard.clear();
    NotificationCenter& center = NotificationCenter::Default();
    // A null name hears every notification, so an unexpected one would show up in the list as
    // well.
    const int32_t token = center.AddObserver(nullptr, [](const Notification& n) { s_Heard.push_back(n.name.c_str()); });
    TouchScriptPlayer player;
    const char script[] = "0.1 screen connect 1920 1080\n0.1 screen connect 800 600\n0.2 screen disconnect 1\n"
                          "0.3 screen disconnect 5\n";
    ASSERT_TRUE(player.LoadText(script, sizeof(script) - 1, "screens"));
    EXPECT_EQ(player.DeliverUntil(0.1, TouchScriptDeliveries()), 2u);
    // The main screen and the two external ones; the externals follow it from index 1.
    ASSERT_EQ(UIScreen::Screens().size(), 3u);
    EXPECT_EQ(UIScreen::Screens()[1]->Bounds().size.width, 1920.0);
    // Both disconnect lines count as delivered, although the one for screen 5 changes nothing.
    EXPECT_EQ(player.DeliverUntil(0.3, TouchScriptDeliveries()), 2u);
    ASSERT_EQ(UIScreen::Screens().size(), 2u) << "the first external went, the fifth never existed";
    // The second external screen has moved up to index 1 now that the first is gone.
    EXPECT_EQ(UIScreen::Screens()[1]->Bounds().size.width, 800.0);
    // Two connections but a single disconnection: the line for screen 5 posts nothing.
    EXPECT_EQ(s_Heard, (std::vector<std::string>{kUIScreenDidConnectNotification, kUIScreenDidConnectNotification,
                                                 kUIScreenDidDisconnectNotification}));
    // The default centre lives as long as the process, so an observer left behind would go on
    // hearing what later tests post.
    center.RemoveObserver(token);
    UIScreen::DisconnectAll();
}
