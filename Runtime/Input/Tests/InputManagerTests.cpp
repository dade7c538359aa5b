// The input manager's axes and buttons: key axes with sensitivity, gravity and snap, mouse and
// joystick axes with the dead zone, combined axes of one name, key states within a frame, and
// the queries of unknown names.
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/Tests/InputTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

namespace InputManagerTestsLocal
{
// An input manager holding one key axis "Test" (right positive, left negative).
struct KeyAxisFixture
{
    ScopedManager<InputManager> input{kInputManagerSlot};
    // Points into the manager's axis array, so adding or clearing axes after construction can
    // leave it dangling.
    InputAxis* axis = nullptr;

    // Replaces the default axes by the one under test, so no other axis can answer for its name or
    // share its keys.
    KeyAxisFixture(float sensitivity, float gravity, bool snap)
    {
        input->GetAxes().clear();
        axis = &input->GetAxes().emplace_back("Test");
        axis->positiveButton = StringToKey("right");
        axis->negativeButton = StringToKey("left");
        axis->sensitivity = sensitivity;
        axis->gravity = gravity;
        axis->snap = snap;
    }
    // One frame of dt seconds: the keys given are held, all others released.
    void Frame(float dt, bool right, bool left)
    {
        input->SetKeyState(StringToKey("right"), right);
        input->SetKeyState(StringToKey("left"), left);
        input->UpdateAxes(dt);
        // The frame ends only after the axes have read the keys, because ending it drops the
        // pressed and released marks. The axis value and the held state survive, so callers can
        // query them after this returns.
        input->InputEndFrame();
    }
};
} // namespace InputManagerTestsLocal

TEST(InputManager, MovesKeyAxesBySensitivityAndGravityWhenKeysChange)
{
    using namespace InputManagerTestsLocal;
    struct Step
    {
        bool right, left;
        // The results expected once the step's frame is over: the smoothed value, and the raw
        // direction taken from the held keys alone.
        float value, raw;
    };
    struct Case
    {
        const char* name;
        float sensitivity, gravity;
        bool snap;
        // The axis value before the first step, so that a case can begin in mid-range.
        float start;
        Step steps[4];
    };
    // A frame lasts 0.1 s, so sensitivity 3 moves the value by 0.3 and gravity 2 by 0.2. The ramp
    // runs 0.3, 0.6, 0.9, then stops at 1 instead of 1.2. In a reversal without snap both rates
    // add up: 0.4 - 0.3 - 0.3 = -0.2, after which only sensitivity acts, giving -0.5. From -0.9
    // the steps are -0.3, then 0.0 and not 0.3, since the 0.3 of sensitivity already reaches zero.
    // With snap the whole first frame goes into the jump to 0, and movement starts in the next.
    const Case cases[] = {
        {"ramps toward 1 and clamps", 3.0f, 3.0f, false, 0.0f,
         {{true, false, 0.3f, 1.0f}, {true, false, 0.6f, 1.0f}, {true, false, 0.9f, 1.0f}, {true, false, 1.0f, 1.0f}}},
        {"gravity returns to 0 and stops there", 3.0f, 2.0f, false, 0.5f,
         {{false, false, 0.3f, 0.0f}, {false, false, 0.1f, 0.0f}, {false, false, 0.0f, 0.0f}, {false, false, 0.0f, 0.0f}}},
        {"no gravity keeps the value after release", 3.0f, 0.0f, false, 0.7f,
         {{false, false, 0.7f, 0.0f}, {false, false, 0.7f, 0.0f}, {false, true, 0.4f, -1.0f}, {false, false, 0.4f, 0.0f}}},
        {"both keys held keep the value; gravity helps a reversal", 3.0f, 3.0f, false, 0.4f,
         {{true, true, 0.4f, 0.0f}, {true, true, 0.4f, 0.0f}, {false, true, -0.2f, -1.0f}, {false, true, -0.5f, -1.0f}}},
        {"snap jumps to 0 before reversing", 3.0f, 3.0f, true, -0.6f,
         {{true, false, 0.0f, 1.0f}, {true, false, 0.3f, 1.0f}, {false, true, 0.0f, -1.0f}, {false, true, -0.3f, -1.0f}}},
        {"without snap gravity helps a reversal", 3.0f, 3.0f, false, -0.9f,
         {{true, false, -0.3f, 1.0f}, {true, false, 0.0f, 1.0f}, {true, false, 0.3f, 1.0f}, {false, false, 0.0f, 0.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KeyAxisFixture fixture(c.sensitivity, c.gravity, c.snap);
        // Set before the first frame; each step then continues from the value the one before it
        // left.
        fixture.axis->SetValueForTesting(c.start);
        for (const Step& step : c.steps)
        {
            fixture.Frame(0.1f, step.right, step.left);
            // The smoothed value collects rounding errors over the steps and needs a tolerance.
            // The raw one is exactly -1, 0 or 1, with both keys held cancelling to 0.
            EXPECT_NEAR(fixture.input->GetAxis("Test"), step.value, 1e-5f);
            EXPECT_EQ(fixture.input->GetAxisRaw("Test"), step.raw);
        }
    }
}

TEST(InputManager, ScalesMouseMovementAndScrollingByTheirSource)
{
    ScopedManager<InputManager> input(kInputManagerSlot);
    input->GetAxes().clear();
    struct Case
    {
        int32_t source;
        bool invert;
        float value, raw;
    };
    // With the movement (3, -4) and the scroll (6, 5) set below, source 0 reads 3, 1 reads -4, 2
    // reads the vertical scroll 5 and 3 the horizontal scroll 6. The unknown source 9 reads the
    // same as 2. Every number differs, so a mixed-up source shows.
    const Case cases[] = {{0, false, 0.3f, 3.0f},  {1, false, -0.4f, -4.0f}, {2, false, 0.5f, 5.0f},
                          {3, false, 0.6f, 6.0f},  {9, false, 0.5f, 5.0f},   {0, true, -0.3f, -3.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " invert " << c.invert);
        // The array is rebuilt for each case, since axes of one name would otherwise compete in
        // the query.
        input->GetAxes().clear();
        InputAxis& axis = input->GetAxes().emplace_back("Look");
        axis.type = static_cast<int32_t>(InputAxisType::MouseMovement);
        axis.axis = c.source;
        axis.sensitivity = 0.1f;
        axis.invert = c.invert;
        input->SetMouseDelta(Vector2f(3.0f, -4.0f));
        input->SetMouseScrollDelta(Vector2f(6.0f, 5.0f));
        // The step length does not enter the result: a movement of 3 at sensitivity 0.1 gives 0.3,
        // not 0.3 times 0.02. The movement is already an amount per frame.
        input->UpdateAxes(0.02f);
        EXPECT_NEAR(input->GetAxis("Look"), c.value, 1e-6f);
        EXPECT_NEAR(input->GetAxisRaw("Look"), c.value, 1e-6f) << "raw queries of mouse axes read the value";
        // The axis itself keeps the reading before sensitivity but after inversion: 3 for source
        // 0, and -3 when inverted.
        EXPECT_NEAR(input->GetAxes()[0].GetRawValue(), c.raw, 1e-6f);
    }
}

TEST(InputManager, AppliesTheDeadZoneAndClampToJoystickAxes)
{
    ScopedManager<InputManager> input(kInputManagerSlot);
    struct Case
    {
        float reading, sensitivity, dead, value;
    };
    // What lies between the zone's edge and 1 is stretched to 0..1, so the output starts at 0
    // without a jump: 0.6 gives 0.41 / 0.81, about 0.506, and the sign is kept. A reading of 1.5
    // would give about 1.62 and is clamped to 1; -0.8 at sensitivity 2 is clamped to -1. With a
    // zone of 1 the divisor 1 - dead would be 0, which is why that edge has rows of its own.
    const Case cases[] = {
        {0.6f, 1.0f, 0.19f, (0.6f - 0.19f) / 0.81f},
        {-0.6f, 1.0f, 0.19f, -(0.6f - 0.19f) / 0.81f},
        {0.19f, 1.0f, 0.19f, 0.0f},       // exactly at the dead zone's edge
        {0.1f, 1.9f, 0.19f, 0.0f},        // dead / sensitivity: v lands on the edge
        {0.1f, 1.0f, 0.19f, 0.0f},
        {1.5f, 1.0f, 0.19f, 1.0f},
        {-0.8f, 2.0f, 0.19f, -1.0f},
        {0.5f, 1.0f, 1.0f, 0.0f},         // a zone covering everything: inside reads 0
        {1.0f, 1.0f, 1.0f, 1.0f},         // and its edge full deflection, not a division by zero
        {-1.0f, 1.0f, 1.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "reading " << c.reading << " sensitivity " << c.sensitivity << " dead " << c.dead);
        input->GetAxes().clear();
        InputAxis& axis = input->GetAxes().emplace_back("Stick");
        axis.type = static_cast<int32_t>(InputAxisType::JoystickAxis);
        axis.joyNum = 2;
        axis.axis = 5;
        axis.sensitivity = c.sensitivity;
        axis.dead = c.dead;
        // The joystick number and axis must be the pair the axis was given above, and the write
        // must come before the update that reads it.
        input->SetJoystickPosition(2, 5, c.reading);
        input->UpdateAxes(0.02f);
        EXPECT_NEAR(input->GetAxis("Stick"), c.value, 1e-6f);
        // The raw value is the reading before sensitivity, dead zone and clamp, so 1.5 stays 1.5
        // here and can be compared exactly.
        EXPECT_EQ(input->GetAxes()[0].GetRawValue(), c.reading);
    }
}

TEST(InputManager, CombinesJoysticksIntoRowZeroByLargestMagnitude)
{
    ScopedManager<InputManager> input(kInputManagerSlot);
    // On axis 0 the magnitudes are 0.5 and 0.7. Joystick 3 wins and its sign is kept, so row 0
    // gets -0.7 and not 0.7.
    input->SetJoystickPosition(1, 0, 0.5f);
    input->SetJoystickPosition(3, 0, -0.7f);
    input->SetJoystickPosition(2, 1, 0.4f);
    input->SetJoystickPosition(4, 1, -0.4f); // a tie: the lower-numbered joystick wins
    input->SetJoystickPosition(0, 2, 0.9f);  // row 0 is recomputed, not kept
    // A step of no time still combines the rows; it is the call that matters, not the time passed.
    input->UpdateAxes(0.0f);
    EXPECT_EQ(input->GetJoystickPosition(0, 0), -0.7f);
    EXPECT_EQ(input->GetJoystickPosition(0, 1), 0.4f);
    EXPECT_EQ(input->GetJoystickPosition(0, 2), 0.0f);
    // Every later write is combined at the next step, one to row 0 itself included.
    input->SetJoystickPosition(3, 0, 0.1f);
    input->SetJoystickPosition(0, 1, 0.9f);
    input->UpdateAxes(0.0f);
    // Joystick 3 has dropped to 0.1, so the 0.5 of joystick 1 wins now. The earlier maximum of 0.7
    // must not be remembered.
    EXPECT_EQ(input->GetJoystickPosition(0, 0), 0.5f);
    // The 0.9 written straight into row 0 is replaced by the result from the joysticks' own rows.
    EXPECT_EQ(input->GetJoystickPosition(0, 1), 0.4f);
    // Positions outside the rows and axes are ignored and read 0.
    for (int32_t row : {-1, 17})
    {
        input->SetJoystickPosition(row, 0, 1.0f);
        EXPECT_EQ(input->GetJoystickPosition(row, 0), 0.0f);
    }
    for (int32_t axis : {-1, 28})
    {
        input->SetJoystickPosition(1, axis, 1.0f);
        EXPECT_EQ(input->GetJoystickPosition(1, axis), 0.0f);
    }
}

TEST(InputManager, PrefersTheLargerOfTwoAxesOfOneNameAndTheEarlierOnATie)
{
    ScopedManager<InputManager> input(kInputManagerSlot);
    // The default "Horizontal" axes: keyboard (row 0) and joystick (row 9).
    input->SetKeyState(StringToKey("left"), true);
    input->SetJoystickPosition(1, 0, 0.8f);
    input->UpdateAxes(0.1f);
    const float keyboard = -0.3f; // sensitivity 3 for 0.1 s
    const float joystick = (0.8f - 0.19f) / 0.81f;
    // After the dead zone the stick reads 0.61 / 0.81, about 0.753, which beats the keyboard's
    // magnitude of 0.3.
    EXPECT_NEAR(input->GetAxis("Horizontal"), joystick, 1e-6f);
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), -1.0f) << "the raw key value has the larger magnitude";
    input->SetJoystickPosition(1, 0, 0.0f);
    input->UpdateAxes(0.1f);
    // The left key is still held, so a second 0.1 s takes the keyboard axis to -0.6, while the
    // centred stick reads 0.
    EXPECT_NEAR(input->GetAxis("Horizontal"), 2 * keyboard, 1e-6f);
    // A tie goes to the earlier axis.
    input->GetAxes().clear();
    // Each reference is used before the next axis is added, as adding one can move the array.
    input->GetAxes().emplace_back("Tie").SetValueForTesting(0.5f);
    input->GetAxes().emplace_back("Tie").SetValueForTesting(-0.5f);
    EXPECT_EQ(input->GetAxis("Tie"), 0.5f);
}

TEST(InputManager, ReadsUnknownAxesAsZeroSilently)
{
    ScopedManager<InputManager> input(kInputManagerSlot);
    input->SetKeyState(StringToKey("right"), true);
    input->UpdateAxes(0.1f);
    // Capturing starts after the set-up, so that only messages from the queries below are counted.
    LogCapture capture;
    // A known name comes first: its value above 0 shows that the zeros after it come from the
    // failed lookup and not from idle axes.
    EXPECT_GT(input->GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(input->GetAxis("horizontal"), 0.0f) << "names are case-sensitive";
    EXPECT_EQ(input->GetAxisRaw("No Such Axis"), 0.0f);
    EXPECT_FALSE(input->GetButton("horizontal"));
    EXPECT_FALSE(input->GetButtonDown("No Such Axis"));
    EXPECT_FALSE(input->GetButtonUp(""));
    // A null name is a valid query too and is answered like an unknown one.
    EXPECT_FALSE(input->GetButton(nullptr));
    EXPECT_FALSE(input->HasAxisOrButton("horizontal"));
    EXPECT_TRUE(input->HasAxisOrButton("Horizontal"));
    EXPECT_TRUE(capture.GetEntries().empty());
    EXPECT_TRUE(capture.GetConsoleText().empty());
}

TEST(InputManager, FindsAnAxisThatWasNeverNamedByTheEmptyName)
{
    ScopedManager<InputManager> input(kInputManagerSlot);
    input->GetAxes().clear();
    input->GetAxes().resize(2); // as a settings read appends axes whose stored data it cannot find
    input->GetAxes()[1].SetValueForTesting(0.25f);
    // SetName never runs on these axes, so construction itself must leave the hash that a query
    // computes.
    EXPECT_EQ(input->GetAxes()[0].GetNameHash(), HashAxisName(""));
    // Both axes answer to this name; the second's 0.25 has the larger magnitude and wins over the
    // first's 0.
    EXPECT_EQ(input->GetAxis(""), 0.25f);
    EXPECT_TRUE(input->HasAxisOrButton(""));
}

TEST(InputManager, ReportsAKeyPressedAndReleasedInOneFrameUntilTheFrameEnds)
{
    ScopedManager<InputManager> input(kInputManagerSlot);
    const int32_t space = StringToKey("space");
    input->SetKeyState(space, true);
    // The release does not undo the press within the frame. Held, pressed and released all read
    // true until the frame ends, so a tap shorter than a frame is not lost.
    input->SetKeyState(space, false);
    EXPECT_TRUE(input->GetButton("Jump"));
    EXPECT_TRUE(input->GetButtonDown("Jump"));
    EXPECT_TRUE(input->GetButtonUp("Jump"));
    EXPECT_TRUE(input->GetKey(space));
    EXPECT_TRUE(input->GetAnyKey());
    // Ending the frame drops all three states at once, since the key is no longer down.
    input->InputEndFrame();
    EXPECT_FALSE(input->GetButton("Jump"));
    EXPECT_FALSE(input->GetButtonDown("Jump"));
    EXPECT_FALSE(input->GetButtonUp("Jump"));
    EXPECT_FALSE(input->GetAnyKey());

    // A held key is pressed only in its first frame and released only once.
    input->SetKeyState(space, true);
    input->InputEndFrame();
    // A repeated press of a key that is already down, such as a keyboard's auto-repeat, must not
    // count as a new press.
    input->SetKeyState(space, true);
    EXPECT_FALSE(input->GetKeyDown(space));
    EXPECT_TRUE(input->GetKey(space));
    input->SetKeyState(space, false);
    // The second release finds the key already up and must leave the release mark of the first in
    // place.
    input->SetKeyState(space, false);
    EXPECT_TRUE(input->GetKeyUp(space));
    // Codes outside the table are ignored and read false.
    for (int32_t code : {-1, 670, 100000})
    {
        input->SetKeyState(code, true);
        EXPECT_FALSE(input->GetKey(code));
        EXPECT_FALSE(input->GetKeyDown(code));
    }
}

TEST(InputManager, AnswersSubmitForEachOfItsKeysWithTheDefaultAxes)
{
    ScopedManager<InputManager> input(kInputManagerSlot);
    ASSERT_EQ(input->GetAxes().size(), 18u);
    // The four keys are spread over two default axes, both named Submit, so a lookup that stops at
    // the first match would miss some of them.
    for (const char* key : {"return", "enter", "space", "joystick button 0"})
    {
        SCOPED_TRACE(key);
        // Also checks that the previous pass left nothing held.
        EXPECT_FALSE(input->GetButton("Submit"));
        input->SetKeyState(StringToKey(key), true);
        EXPECT_TRUE(input->GetButton("Submit"));
        input->SetKeyState(StringToKey(key), false);
        // Releasing the key is not enough: pressed and released within one frame, it reads as held
        // until the frame ends, and the next pass would start with Submit true.
        input->InputEndFrame();
    }
    input->SetKeyState(StringToKey("escape"), true);
    EXPECT_TRUE(input->GetButtonDown("Cancel"));
    // Buttons of any axis type count for GetButton, only key axes for GetButtonDown.
    InputAxis& stick = input->GetAxes().emplace_back("StickButton");
    stick.type = static_cast<int32_t>(InputAxisType::JoystickAxis);
    stick.positiveButton = StringToKey("joystick button 5");
    input->SetKeyState(stick.positiveButton, true);
    EXPECT_TRUE(input->GetButton("StickButton"));
    EXPECT_FALSE(input->GetButtonDown("StickButton"));
}

TEST(InputManager, ClearsValuesKeysJoysticksAndMovementButKeepsPositionWhenAxesReset)
{
    ScopedManager<InputManager> input(kInputManagerSlot);
    input->SetKeyState(StringToKey("right"), true);
    input->SetJoystickPosition(3, 2, 0.5f);
    input->SetMousePosition(Vector2f(10.0f, 20.0f));
    input->SetMouseDelta(Vector2f(1.0f, 1.0f));
    input->AppendInputCharacter('q');
    // Moves Horizontal away from 0, to 0.3 with the right key at sensitivity 3, so that the reset
    // below has a value to clear.
    input->UpdateAxes(0.1f);
    // This call does the clearing. Key states, joystick positions, mouse movement and axis values
    // go; the mouse position and the typed text stay.
    input->CheckConsistency();
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
    EXPECT_FALSE(input->GetAnyKey());
    EXPECT_EQ(input->GetJoystickPosition(3, 2), 0.0f);
    EXPECT_EQ(input->GetMouseDelta().x, 0.0f);
    EXPECT_EQ(input->GetMousePosition().y, 20.0f);
    EXPECT_STREQ(input->GetInputString().c_str(), "q");
    // The typed text belongs to the frame and goes only when the frame ends.
    input->InputEndFrame();
    EXPECT_STREQ(input->GetInputString().c_str(), "");
}

TEST(InputManager, RestoresTheDefaultAxesWhenReset)
{
    ScopedManager<InputManager> input(kInputManagerSlot);
    input->GetAxes().clear();
    input->SetCompositionString("kana");
    // Has to rebuild the axes from an empty array and drop the text still being composed.
    input->Reset();
    const dynamic_array<InputAxis>& axes = input->GetAxes();
    ASSERT_EQ(axes.size(), 18u);
    const char* const names[] = {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump",
                                 "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Horizontal", "Vertical",
                                 "Fire1", "Fire2", "Fire3", "Jump", "Submit", "Submit", "Cancel"};
    for (size_t i = 0; i < axes.size(); ++i)
    {
        EXPECT_STREQ(axes[i].GetName().c_str(), names[i]) << i;
        // Names and hashes are checked at every index: queries go by the hash, and the order
        // decides which of two axes with one name wins a tie.
        EXPECT_EQ(axes[i].GetNameHash(), HashAxisName(names[i])) << i;
    }
    EXPECT_TRUE(axes[10].invert) << "only the joystick's Vertical is inverted";
    EXPECT_FALSE(axes[9].invert);
    EXPECT_EQ(axes[2].altPositiveButton, 323);
    // Source 2 is the vertical scroll, as in the mouse axis cases above.
    EXPECT_EQ(axes[8].axis, 2);
    EXPECT_STREQ(input->GetCompositionString().c_str(), "");
}

TEST(InputManager, UsesTheTimeManagersActiveDeltaWhenUpdated)
{
    // Declared first, so the clock is destroyed last and outlives the managers that run on it.
    FakeEngineClock clock;
    ScopedManager<TimeManager> time(kTimeManagerSlot);
    ScopedManager<InputManager> input(kInputManagerSlot);
    time->Update();
    time->Update(); // nominal 0.02 s
    input->SetKeyState(StringToKey("right"), true);
    // Unlike UpdateAxes, this takes the step length from the time manager. With 0.02 s and
    // sensitivity 3 the axis reaches 0.06.
    input->Update();
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.06f, 1e-6f);
}
