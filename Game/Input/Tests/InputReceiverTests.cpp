// Input receivers: the stack of enabled receivers, the pad directions' state machine frame by frame,
// the pad buttons' actions, mapped keyboard buttons, and the device each handler reports.
#include "Game/Tests/InputSceneFixture.h"

#include "ScriptAPI/Core/Time.h"

namespace GameTests
{
using Brenvik::ButtonMapping;
using Brenvik::InputAction;
using Brenvik::InputPhase;
using QuarnEngine::Vector2;

namespace
{
// Calls the receivers' handlers directly, as the input layer would, and compares the lines a
// RecordingReceiver collects, each ending in the device reported. Take hands over the lines heard
// since the last call, so a test takes them after each step to tie them to it. Enabling a receiver
// puts it on a shared stack on which the latest is active, so receivers are set up first and
// enabled afterwards. Where directions are tested, RunFrame separates one frame's reports from the
// next, since the state machine counts by frame and time.
class InputReceiverTest : public InputSceneFixture
{
public:
    static Ref<ButtonMapping> Mapping(const char* name, InputAction action, bool requiresModifier = false)
    {
        Ref<ButtonMapping> mapping = ScriptRuntime::New<ButtonMapping>();
        mapping->buttonName = System::String::FromUtf8(name);
        mapping->action = action;
        mapping->requiresModifier = requiresModifier;
        return mapping;
    }
};
} // namespace

TEST_F(InputReceiverTest, TheReceiverEnabledLastIsActiveAndDisablingItReactivatesTheOneBelow)
{
    // Both start off the stack; the steps below enable and disable them.
    Ref<RecordingReceiver> a = MakeReceiver("a");
    Ref<RecordingReceiver> b = MakeReceiver("b");
    struct Step
    {
        const char* name;
        RecordingReceiver* target;
        bool enable;
        bool aActive;
        bool bActive;
        int32_t stacked;
    };
    // The steps build on each other, so their order matters. Disabling the active receiver hands
    // over to the one below, while disabling A under B leaves B active and only shortens the stack
    // from 2 to 1.
    const Step steps[] = {
        {"enable A", a.Get(), true, true, false, 1},
        {"enable B over A", b.Get(), true, false, true, 2},
        {"disable B: A again", b.Get(), false, true, false, 1},
        {"enable B again", b.Get(), true, false, true, 2},
        {"disable A under B: only removed", a.Get(), false, false, true, 1},
        {"disable B: none", b.Get(), false, false, false, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.target->set_enabled(step.enable);
        EXPECT_EQ(a->get_IsActive(), step.aActive);
        EXPECT_EQ(b->get_IsActive(), step.bActive);
        EXPECT_EQ(Brenvik::InputReceiver::get_activeReceivers()->Count(), step.stacked);
    }
}

TEST_F(InputReceiverTest, AHeldDirectionPressesHoldsAndWithRepeatReleasesAndPressesEveryRepeatDelay)
{
    Ref<RecordingReceiver> receiver = MakeReceiver("pad");
    receiver->repeatDirections = true;
    receiver->set_enabled(true);
    const float start = QuarnEngine::Time::get_timeSinceLevelLoad();
    Lines heard;
    // 0.02 s frames for 0.7 s, the right direction button held throughout, then released.
    for (int frame = 0; frame <= 35; ++frame)
    {
        // Direction 2 is right. Pressed is sent in the first frame only and Held from then on, so
        // the later presses in the record come from the repeat and not from the input.
        receiver->HandleDirectionButton(0, 2, frame == 0 ? InputPhase::Pressed : InputPhase::Held);
        for (const std::string& line : receiver->Take())
            heard.push_back(std::to_string(frame) + ": " + line);
        // Time moves on only here, so each report is made at a time 0.02 s after the last.
        RunFrame();
    }
    receiver->HandleDirectionButton(0, 2, InputPhase::Released);
    Lines released = receiver->Take();
    Lines presses;
    for (const std::string& line : heard)
        if (line.find("held") == std::string::npos)
            presses.push_back(line);
    // 0.3 s are 15 frames of 0.02 s, so the repeats fall in frames 15 and 30. Each repeat is a
    // release followed by a press, so a listener never gets two presses in a row without a
    // release.
    EXPECT_EQ(presses, (Lines{"0: 0 Right pressed [pad]", "15: 0 Right released [pad]", "15: 0 Right pressed [pad]",
                              "30: 0 Right released [pad]", "30: 0 Right pressed [pad]"}))
        << "every 0.3 s from " << start;
    // 36 frames were run, and three of them (0, 15 and 30) raise presses in place of a hold, which
    // leaves 33 with one held line each.
    EXPECT_EQ(heard.size(), presses.size() + 33) << "Held in every other frame";
    EXPECT_EQ(released, (Lines{"0 Right released [pad]"}));
}

TEST_F(InputReceiverTest, DirectionsChangeWithinAFrameOnceAndDiagonalsOnlyRelease)
{
    // (A unit stick vector always has one dot product above 0.707, so diagonals reach the state
    // machine only from derived receivers.)
    Ref<RecordingReceiver> receiver = MakeReceiver("pad");
    receiver->stickAsDirections = true;
    // Repeat is on, but the five frames last 0.1 s in all, short of the 0.3 s delay, so no repeat
    // mixes into the lines.
    receiver->repeatDirections = true;
    receiver->set_enabled(true);
    struct Frame
    {
        const char* name;
        std::vector<Vector2> sticks; // in one frame
        Lines heard;
        bool direct = false; // straight into the state machine
    };
    // Each entry starts from the direction the one before left behind. On a change the old
    // direction is released before the new one is pressed. The raw (0.7, 0.7) has a dot product of
    // 0.7 with both right and up, just under 0.707, so neither is chosen and Up is released; the
    // return to rest then has nothing left to release.
    const Frame frames[] = {
        {"right", {{1.0f, 0.0f}}, {"0 Right pressed [pad]"}},
        {"right to up", {{0.1f, 0.9f}}, {"0 Right released [pad]", "0 Up pressed [pad]"}},
        {"stick and buttons in one frame: once", {{0.0f, 1.0f}, {0.0f, 1.0f}}, {"0 Up held [pad]"}},
        {"a diagonal releases and raises nothing", {{0.7f, 0.7f}}, {"0 Up released [pad]"}, true},
        {"back to rest", {{0.0f, 0.0f}}, {}},
    };
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(frame.name);
        for (Vector2 stick : frame.sticks)
            frame.direct ? receiver->ProcessDirectionForTest(0, stick) : receiver->HandleLeftStick(0, stick);
        // The entry with two sticks also gets the up button, so three reports of the same
        // direction arrive in one frame and still raise a single held line.
        if (frame.sticks.size() == 2)
            receiver->HandleDirectionButton(0, 1, InputPhase::Held);
        EXPECT_EQ(receiver->Take(), frame.heard);
        // Without a new frame the next entry would count as a further report of this one.
        RunFrame();
    }
}

TEST_F(InputReceiverTest, PadButtonsRaiseTheirActionsWithTheirPhaseAndButtonTwoNothing)
{
    Ref<RecordingReceiver> receiver = MakeReceiver("pad");
    receiver->set_enabled(true);
    // Indexed by button - 1; the empty string stands for button 2, which raises no action. The
    // leading 2 in each line is the pad's index, not the button.
    const char* const expected[] = {"2 Action5 held [pad]",  "",  "2 Submit held [pad]",   "2 Secondary held [pad]",
                                    "2 Hold held [pad]",     "2 Action1 held [pad]",   "2 Action11 held [pad]",
                                    "2 Alternate held [pad]", "2 Action2 held [pad]",   "2 Action7 held [pad]"};
    for (int32_t button = 1; button <= 10; ++button)
    {
        SCOPED_TRACE(button);
        // Back to touch before each button, otherwise the first one would leave the mode on the
        // pad and the later checks would prove nothing.
        m_Mode->SetMode(Brenvik::InputDevice::Touch);
        receiver->HandlePadButton(button, 2, InputPhase::Held);
        const Lines heard = receiver->Take();
        EXPECT_EQ(heard, expected[button - 1][0] == '\0' ? Lines{} : Lines{expected[button - 1]});
        EXPECT_EQ(m_Mode->get_Mode(), Brenvik::InputDevice::Gamepad) << "every pad button reports the pad";
    }
}

TEST_F(InputReceiverTest, AReceiverThatClaimsAPadButtonHearsItInPlaceOfItsActionAndTheOthersKeepTheirs)
{
    Ref<RecordingReceiver> receiver = MakeReceiver("pad");
    receiver->claimedPadButton = 3;
    receiver->set_enabled(true);
    struct Case
    {
        int32_t button;
        InputPhase phase;
        Lines heard;
    };
    // Unclaimed, button 3 would raise Submit; claimed, it is heard as the raw button in both
    // phases. Button 4 keeps its Secondary action. 0 and 11 lie just outside the range 1 to 10 and
    // raise nothing, yet they still switch the mode to the pad.
    const Case cases[] = {
        {3, InputPhase::Pressed, {"1 pad button 3 pressed [pad]"}},
        {3, InputPhase::Released, {"1 pad button 3 released [pad]"}},
        {4, InputPhase::Pressed, {"1 Secondary pressed [pad]"}},
        {0, InputPhase::Pressed, {}},
        {11, InputPhase::Pressed, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        m_Mode->SetMode(Brenvik::InputDevice::Touch);
        receiver->HandlePadButton(c.button, 1, c.phase);
        EXPECT_EQ(receiver->Take(), c.heard);
        EXPECT_EQ(m_Mode->get_Mode(), Brenvik::InputDevice::Gamepad) << "the pad is reported whoever takes the button";
    }
}

TEST_F(InputReceiverTest, MappedButtonsRaiseTheirActionOnReleaseUnlessAModifierIsRequired)
{
    Ref<RecordingReceiver> receiver = MakeReceiver("keys");
    receiver->buttonMappings->Add(Mapping("Jump", InputAction::Submit));
    receiver->buttonMappings->Add(Mapping("Zoom", InputAction::Hold, true));
    receiver->set_enabled(true);
    // The press of a mapped button gives only the button's own line. Its release gives that line
    // first and then the mapped action, which is reported as pressed although the button went up.
    receiver->HandleButton(System::String::FromUtf8("Jump"), InputPhase::Pressed);
    receiver->HandleButton(System::String::FromUtf8("Jump"), InputPhase::Released);
    // This mapping requires a modifier, so its release raises no Hold.
    receiver->HandleButton(System::String::FromUtf8("Zoom"), InputPhase::Released);
    EXPECT_EQ(receiver->Take(), (Lines{"button Jump pressed [mouse]", "button Jump released [mouse]",
                                       "1 Submit pressed [mouse]", "button Zoom released [mouse]"}));
}

// The two mappings share the name Jump, which is found when the receiver is enabled. The exception
// ends up in the log and does not come out of set_enabled, and the receiver must not have joined
// the stack by then: the one below stays active and the count stays at 1.
TEST_F(InputReceiverTest, ADuplicateButtonNameRaisesAndKeepsTheReceiverOffTheStack)
{
    Ref<RecordingReceiver> below = MakeReceiver("below");
    below->set_enabled(true);
    Ref<RecordingReceiver> receiver = MakeReceiver("keys");
    receiver->buttonMappings->Add(Mapping("Jump", InputAction::Submit));
    receiver->buttonMappings->Add(Mapping("Jump", InputAction::Hold));
    receiver->set_enabled(true);
    EXPECT_GE(CountLogged("ArgumentException"), 1);
    EXPECT_FALSE(receiver->get_IsActive());
    EXPECT_TRUE(below->get_IsActive());
    EXPECT_EQ(Brenvik::InputReceiver::get_activeReceivers()->Count(), 1);
}
} // namespace GameTests
