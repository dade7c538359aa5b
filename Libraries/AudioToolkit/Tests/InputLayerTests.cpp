// The input-state layer: the platform switch gating everything, listeners routed by interface, the
// keyboard and mouse dispatch of sampled frames, the game pad manager's change events, the joystick
// provider's table, and the hub singleton gating the published state.
#include "Libraries/AudioToolkit/Tests/InputLayerFixture.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNameRegistry.h"
#include "Runtime/Input/KeyNames.h"

#include <cmath>
#include <iterator>

namespace AudioToolkitTests
{
using namespace OstrevanAudio;
using QuarnEngine::Vector2;

// The helpers put samples straight into the sampler or the provider and then call the component's
// Update themselves. No player-loop frame runs in between, so real device input can't replace the
// prepared samples.
class InputLayerTest : public InputLayerFixture
{
public:
    using Entries = System::Collections::Generic::List<AxisEntry>;
    using Names = System::Collections::Generic::List<System::String>;

    // A sample with one axis (when named) and the buttons held.
    static KeyboardAndMouseInputState Sample(const char* axis, float value, std::vector<const char*> held,
                                             KeyboardAndMouseInputState::_Mouse mouse = {})
    {
        // Stays empty when no axis is named; the sample then has a list without entries, not a
        // null one.
        Ref<Entries> axes = ScriptRuntime::New<Entries>();
        if (axis != nullptr)
            axes->Add(AxisEntry{System::String::FromUtf8(axis), value});
        Ref<Names> buttons = ScriptRuntime::New<Names>();
        for (const char* name : held)
            buttons->Add(System::String::FromUtf8(name));
        KeyboardAndMouseInputState state{mouse, {}};
        state.Keyboard.Ctor(axes, buttons);
        return state;
    }
    // One frame of the dispatcher over the sampler's samples (the previous one is the last frame's).
    Lines Dispatch(const KeyboardAndMouseInputState& state)
    {
        Ref<KeyboardAndMouseSampler> sampler = m_Dispatcher->sampler;
        // The old sample must move to previous before the new one is stored, as the dispatcher
        // works out the phases from the two: a button in both is held, in the new one alone down,
        // in the old one alone up.
        sampler->previous = sampler->current;
        sampler->current = state;
        m_Dispatcher->Update();
        return m_Listener->Take();
    }
    // One frame of the game pad manager over player 1's records.
    Lines Step(const GamepadState& state)
    {
        Ref<GamepadStateProvider> provider = m_Gamepads->provider;
        // Index 0 belongs to player 1, the number that opens the expected lines. As in Dispatch,
        // the shift has to come before the new state is stored.
        provider->previous[0] = provider->current[0];
        provider->current[0] = state;
        m_Gamepads->Update();
        return m_Listener->Take();
    }
    // A connected pad with everything else zero, which means sticks, triggers and buttons at rest.
    static GamepadState Pad()
    {
        GamepadState state{};
        state.IsConnected = true;
        return state;
    }
};

TEST_F(InputLayerTest, NothingRunsAndRegistrationDoesNothingWhenThePlatformIsNotSupported)
{
    // The set-up has already registered the listener, so the hubs are emptied first; otherwise the
    // zero counts below would say nothing about the refused registration.
    InputSettings::ClearAllListeners();
    SetDesktop(false);
    EXPECT_FALSE(InputSettings::get_PlatformSupported());
    // The set-up turned the three switches on, so these read false because of the platform alone.
    EXPECT_FALSE(m_Settings->get_GamepadInputEnabled());
    EXPECT_FALSE(m_Settings->get_KeyboardInputEnabled());
    EXPECT_FALSE(m_Settings->get_MouseInputEnabled());
    InputSettings::RegisterListener(m_Listener);
    EXPECT_EQ(m_KeyboardHub->listeners->Count(), 0);
    EXPECT_EQ(m_MouseHub->listeners->Count(), 0);
    EXPECT_EQ(m_GamepadHub->listeners->Count(), 0);

    SetDesktop(true);
    InputSettings::RegisterListener(m_Listener);
    InputSettings::RegisterListener(m_Listener);
    EXPECT_EQ(m_KeyboardHub->listeners->Count(), 1) << "once, however often registered";
    EXPECT_EQ(m_MouseHub->listeners->Count(), 1);
    EXPECT_EQ(m_GamepadHub->listeners->Count(), 1);
    InputSettings::UnregisterListener(m_Listener);
    // Raised through the static slot, which shows that unregistering unbinds the handler as well
    // as shortening the list.
    MouseEventHub::RaiseScroll(2.0f);
    EXPECT_EQ(m_MouseHub->listeners->Count(), 0);
    EXPECT_TRUE(m_Listener->Take().empty()) << "no handler is left bound";
}

TEST_F(InputLayerTest, SwitchingACategoryOffDisablesItsHubAndDropsItsListeners)
{
    // Turning the switch off disables the hub component and also empties its listener list. Both
    // hubs are raised below, and just the keyboard's line arrives.
    m_Settings->set_MouseInputEnabled(false);
    EXPECT_FALSE(m_MouseHub->get_enabled());
    EXPECT_TRUE(m_KeyboardHub->get_enabled());
    EXPECT_EQ(m_MouseHub->listeners->Count(), 0);
    MouseEventHub::RaiseLeftButton(ButtonPhase::Down);
    KeyboardEventHub::RaiseButton(System::String::FromUtf8("Jump"), ButtonPhase::Down);
    EXPECT_EQ(m_Listener->Take(), (Lines{"button Jump down"}));
}

TEST_F(InputLayerTest, DispatchReportsAxesAndButtonsAgainstThePreviousSample)
{
    struct Frame
    {
        float axis;
        std::vector<const char*> held;
        Lines heard;
    };
    // An axis is reported on each frame while it isn't zero, once more when it falls back to zero,
    // and then no longer: 0.5 to 0 gives "axis Move 0", 0 to 0 gives nothing. Buttons still
    // pressed come before released ones, so in the third frame "Jump held" precedes "Fire up".
    const Frame frames[] = {
        {0.5f, {"Fire"}, {"axis Move 0.5", "button Fire down"}},
        {0.5f, {"Fire", "Jump"}, {"axis Move 0.5", "button Fire held", "button Jump down"}},
        {0.5f, {"Jump"}, {"axis Move 0.5", "button Jump held", "button Fire up"}},
        {0.0f, {}, {"axis Move 0", "button Jump up"}},
        {0.0f, {}, {}},
    };
    const KeyboardAndMouseInputState::_Mouse offScreen{-1, -1, 0, {}, false, false, false};
    // Moves the mouse to its off-screen position and drops whatever that reports. The frames below
    // repeat the same mouse state, so no mouse line mixes with the keyboard's.
    Dispatch(Sample(nullptr, 0.0f, {}, offScreen)); // the mouse off screen from here on
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Dispatch(Sample("Move", frames[i].axis, frames[i].held, offScreen)), frames[i].heard);
    }
    EXPECT_EQ(KeyboardEventHub::GetAxis(System::String::FromUtf8("Move")), 0.0f);
    // An axis that was never reported reads as zero, just like one at rest.
    EXPECT_EQ(KeyboardEventHub::GetAxis(System::String::FromUtf8("Absent")), 0.0f);
}

TEST_F(InputLayerTest, DispatchReportsMouseMovesButtonsInOrderAndWheelChanges)
{
    using Mouse = KeyboardAndMouseInputState::_Mouse;
    struct Frame
    {
        Mouse mouse;
        Lines heard;
    };
    // The last three flags are left, right and middle. Within a frame the order is move, left,
    // right, middle, scroll, and move and scroll appear only on a change: the wheel going from 0
    // to 3 gives "scroll 3", while 3 to 3 in the last frame gives nothing.
    const Frame frames[] = {
        {{10, 20, 0, {}, false, true, false}, {"move 10,20", "right down"}},
        {{10, 20, 0, {}, true, true, false}, {"left down", "right held"}},
        {{12, 20, 3, {}, false, true, true}, {"move 12,20", "left up", "right held", "middle down", "scroll 3"}},
        {{12, 20, 3, {}, false, false, false}, {"right up", "middle up"}},
    };
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Dispatch(Sample(nullptr, 0, {}, frames[i].mouse)), frames[i].heard);
    }
    EXPECT_EQ(MouseEventHub::GetMousePosition().x, 12.0f);
    // Index 3 lies past the three buttons and reads as not pressed.
    EXPECT_FALSE(MouseEventHub::GetMouseButton(3));
}

TEST_F(InputLayerTest, MouseSwitchOffLeavesTheMouseHubQuietAndItsStateUntouched)
{
    m_Settings->set_MouseInputEnabled(false);
    InputSettings::RegisterListener(m_Listener);
    // The sample carries a position, a wheel value and a pressed left button, yet the axis line is
    // all that is heard: with the mouse switched off, that half of the sample is skipped.
    EXPECT_EQ(Dispatch(Sample("Move", 1.0f, {}, {5, 5, 1, {}, true, false, false})), (Lines{"axis Move 1"}));
    // Zero is the state's starting value. It differs from the -1 that is read when no hub is live,
    // so the state is untouched and not merely hidden.
    EXPECT_EQ(MouseEventHub::GetMousePosition().x, 0.0f) << "never published";
}

TEST_F(InputLayerTest, HubStateReadsDefaultsWhileTheHubSingletonIsDisabledButMouseRaisersStillDeliver)
{
    // Publishes a pressed key and a pressed mouse button first, so the false answers further down
    // come from the disabled hub and not from an empty state.
    Dispatch(Sample("Move", 0.5f, {"Fire"}, {3, 4, 0, {}, true, false, false}));
    EXPECT_TRUE(KeyboardEventHub::IsButtonPressed(System::String::FromUtf8("Fire")));
    EXPECT_TRUE(MouseEventHub::GetMouseButton(0));
    // The three hubs share one singleton slot through their common base. Disabling the keyboard
    // hub that holds it therefore hides the mouse and game pad state too, although those hubs are
    // still enabled.
    Ref<InputEventHub> live = Ostrevan::Singleton<InputEventHub>::instance;
    ASSERT_EQ(live.Get(), m_KeyboardHub.Get()) << "the hub that woke last holds the shared slot";
    live->set_enabled(false);
    EXPECT_FALSE(KeyboardEventHub::IsButtonPressed(System::String::FromUtf8("Fire")));
    EXPECT_FALSE(MouseEventHub::GetMouseButton(0));
    // The position falls back to -1, which can't be confused with the 3 published above.
    EXPECT_EQ(MouseEventHub::GetMousePosition().x, -1.0f);
    EXPECT_EQ(KeyboardEventHub::GetAxis(System::String::FromUtf8("Move")), 0.0f);
    EXPECT_FALSE(GamepadEventHub::GetState(1).IsConnected);
    // The two raisers differ: the mouse's goes straight to its bound handlers, while the
    // keyboard's delivers nothing without a live hub.
    MouseEventHub::RaiseScroll(1.0f);
    KeyboardEventHub::RaiseAxis(System::String::FromUtf8("Move"), 1.0f);
    EXPECT_EQ(m_Listener->Take(), (Lines{"scroll 1"})) << "the keyboard hub's raisers need a live hub";
}

TEST_F(InputLayerTest, GamepadManagerReportsConnectionRestAndPhasesFrameByFrame)
{
    int32_t connectedCalls = 0;
    m_Gamepads->Connected = PlayerHandler::FromLambda([&connectedCalls](int32_t) { ++connectedCalls; });
    GamepadState held = Pad();
    // Each kind of control gets a value off rest, so one frame covers stick, d-pad, trigger and
    // button together.
    held.Sticks.Left = StickValue{0.3f, 0.0f};
    held.Triggers.Right = 0.5f;
    held.Buttons.Button2 = true;
    held.DPad.Left = true;
    // Changes the d-pad alone, from left to right and up, and so keeps the other lines as they
    // were in the frame before.
    GamepadState flipped = held;
    flipped.DPad.Left = false;
    flipped.DPad.Right = true;
    flipped.DPad.Up = true;
    struct Frame
    {
        const char* name;
        GamepadState state;
        Lines heard;
    };
    // Each state is compared with the one before it. Controls off rest are reported again on each
    // frame, the return to rest is reported once, and after that there is silence. The d-pad gives
    // a combined vector and then one line per direction: going from left to right and up yields
    // "dpad 1,1", then left up, right down and up down.
    const Frame frames[] = {
        {"attached at rest", Pad(), {}},
        {"all pressed", held,
         {"1 left stick 0.3,0", "1 dpad -1,0", "1 dpad left down", "1 right trigger 0.5", "1 button2 down"}},
        {"held", held, {"1 left stick 0.3,0", "1 dpad -1,0", "1 dpad left held", "1 right trigger 0.5", "1 button2 held"}},
        {"left to right, up too", flipped,
         {"1 left stick 0.3,0", "1 dpad 1,1", "1 dpad left up", "1 dpad right down", "1 dpad up down",
          "1 right trigger 0.5", "1 button2 held"}},
        {"released", Pad(),
         {"1 left stick 0,0", "1 dpad 0,0", "1 dpad right up", "1 dpad up up", "1 right trigger 0", "1 button2 up"}},
        {"at rest", Pad(), {}},
        {"detached", GamepadState{}, {}},
    };
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(frame.name);
        EXPECT_EQ(Step(frame.state), frame.heard);
    }
    // Six frames have a connected pad but the handler ran once, on the change from detached to
    // attached.
    EXPECT_EQ(connectedCalls, 1);
    EXPECT_FALSE(m_Gamepads->AnyConnected());
    GamepadState both = Pad();
    // Left counts as -1 and right as +1, so x comes out as 0.
    both.DPad.Left = both.DPad.Right = true;
    EXPECT_EQ(GamepadManager::DPadToVector(both).x, 0.0f) << "opposite directions cancel";
}

TEST_F(InputLayerTest, JoystickProviderFillsPlayerOneFromThePadAxesOfTheFirstNamedJoystick)
{
    AppendPadAxes(*m_Input);
    GetJoystickNameRegistry().GetJoystickIndex("Test pad");
    GetJoystickNameRegistry().SetConnected("Test pad", true); // again, when an earlier test disconnected it
    struct Axis
    {
        int32_t axis;
        float value;
    };
    // A game controller's numbers: the left stick's y pointing down, the triggers on 10 and 11, the d-pad's
    // up, right, down and left values on 4 to 7.
    for (const Axis& set : {Axis{0, -0.25f}, Axis{1, -1.0f}, Axis{10, 1.5f}, Axis{11, 0.4f}, Axis{7, 1.0f},
                            Axis{4, 0.0f}, Axis{5, 0.0f}, Axis{6, 0.0f}})
        m_Input->SetJoystickPosition(1, set.axis, set.value);
    m_Input->SetKeyState(GetJoystickButtonKey(1, 11), true); // the right trigger's button: pad button 8
    // Order matters: the axes take over the joystick positions and the key set above, and the
    // provider then reads the axes. With the two updates swapped it would read the values from
    // before.
    m_Input->UpdateAxes(0.02f);
    m_Gamepads->provider->Update();
    const GamepadState state = m_Gamepads->GetState(1);
    EXPECT_TRUE(state.IsConnected);
    EXPECT_EQ(state.Sticks.Left.X, -0.25f);
    EXPECT_EQ(state.Sticks.Left.Y, 1.0f) << "read inverted: up positive";
    // The position set was 1.5, so the trigger value is limited to 1.
    EXPECT_EQ(state.Triggers.Left, 1.0f) << "clamped";
    EXPECT_EQ(state.Triggers.Right, 0.4f) << "the inverted axis negated back";
    // Axis 7 stands at 1 and counts as pressed; 4, 5 and 6 stand at 0 and don't.
    EXPECT_TRUE(state.DPad.Left);
    EXPECT_FALSE(state.DPad.Right || state.DPad.Up || state.DPad.Down);
    EXPECT_TRUE(state.Buttons.Button8);
    EXPECT_FALSE(state.Buttons.Button6);
    // Puts the key, the positions and the connection back, since the joystick names live on
    // between tests and a pad left connected would show up in later ones.
    m_Input->SetKeyState(GetJoystickButtonKey(1, 11), false);
    for (const Axis& set : {Axis{0, 0.0f}, Axis{1, 0.0f}, Axis{10, 0.0f}, Axis{11, 0.0f}, Axis{7, 0.0f}})
        m_Input->SetJoystickPosition(1, set.axis, set.value);
    GetJoystickNameRegistry().SetConnected("Test pad", false);
}

TEST(GamepadState, StickValuesCompareExactlyAndHashByTheirTruncatedProduct)
{
    // Equality has no tolerance: 0.5 and 0.50001 differ. A stick value can be compared with a
    // plain vector as well.
    EXPECT_TRUE((StickValue{0.5f, 0.5f} == StickValue{0.5f, 0.5f}));
    EXPECT_TRUE((StickValue{0.5f, 0.5f} != Vector2{0.5f, 0.50001f}));
    const StickValue nan{std::nanf(""), 0.0f};
    // As with plain floats, NaN is unequal even to itself, so == and != must stay exact opposites
    // here.
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
    // The hash is x times y cut off towards zero: 2.5 * 3 = 7.5 gives 7, and -7.5 gives -7, where
    // rounding down would give -8. Different sticks may share a hash, as with those whose product
    // is below 1.
    EXPECT_EQ((StickValue{2.5f, 3.0f}.GetHashCode()), 7);
    EXPECT_EQ((StickValue{-2.5f, 3.0f}.GetHashCode()), -7);
    EXPECT_EQ((StickValue{0.4f, 2.0f}.GetHashCode()), 0);
    // Converting NaN to an integer is undefined in C++, so the hash needs a settled result for it,
    // which is 0.
    EXPECT_EQ(nan.GetHashCode(), 0);
}
} // namespace AudioToolkitTests
