// The mouse simulated from touches: buttons 0..2 from the active touches, the position as the
// average touch position, and the GUI mouse events that follow.
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/Tests/InputTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace InputManagerTouchTestsLocal
{
constexpr float kScreenHeight = 480.0f;

// A plain function, because the screen height source is set by its address.
float ScreenHeight()
{
    return kScreenHeight;
}

// An input manager, an empty touch table and GUI queue, and a 480-pixel-high screen.
struct TouchFixture
{
    ScopedManager<InputManager> input{kInputManagerSlot};

    TouchFixture()
    {
        // The touch table and the GUI queue are global and outlive a test, so leftovers from an
        // earlier one are removed before anything is recorded.
        ResetInputState();
        GetGUIEventManager().Clear();
        SetScreenHeightSource(&ScreenHeight);
    }
    // Undoes the global set-up, including the screen height source, so that later tests do not see
    // this fixture's height of 480.
    ~TouchFixture()
    {
        ResetInputState();
        GetGUIEventManager().Clear();
        SetScreenHeightSource(nullptr);
    }

    // The frame's touch processing, then the end of the frame's input.
    void Frame()
    {
        // The recorded touches are gathered first, as the simulation works from this snapshot.
        // InputEndFrame is left to the caller, who can check pressed and released states before
        // they are dropped.
        BuildTouchSnapshot();
        input->SimulateMouseWithTouches(0);
    }
    // Empties the queue, oldest event first, so the next call returns just the events queued since
    // this one.
    std::vector<InputEvent> TakeEvents()
    {
        std::vector<InputEvent> events;
        InputEvent event;
        while (GetGUIEventManager().PopEvent(event))
            events.push_back(event);
        return events;
    }
};
} // namespace InputManagerTouchTestsLocal

TEST(InputManager, HoldsOneMouseButtonPerActiveTouchUpToThree)
{
    using namespace InputManagerTouchTestsLocal;
    TouchFixture fixture;
    struct Case
    {
        int touches;
        bool buttons[3];
    };
    // Touches carry over from row to row: 1, 3, 5, 2, 0. The row with 5 shows that touches past
    // the third press nothing, and the last two rows show buttons being released.
    const Case cases[] = {{1, {true, false, false}}, {3, {true, true, true}}, {5, {true, true, true}},
                          {2, {true, true, false}},  {0, {false, false, false}}};
    // The number of fingers down after the previous case; they are numbered 0 to live - 1.
    int live = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.touches << " touches");
        // Only the difference between two cases is recorded. Going from 5 touches to 2, this loop
        // does nothing and the next one ends fingers 2, 3 and 4. Fingers 0 and 1 get no new record
        // and still count as active.
        for (int finger = live; finger < c.touches; ++finger)
            RecordTouch(finger, TouchPhase::Began, TouchType::Direct, 10.0f, 10.0f, 1, 0.0);
        for (int finger = c.touches; finger < live; ++finger)
            RecordTouch(finger, TouchPhase::Ended, TouchType::Direct, 10.0f, 10.0f, 1, 0.0);
        live = c.touches;
        fixture.Frame();
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(fixture.input->GetMouseButton(b), c.buttons[b]) << "button " << b;
        fixture.input->InputEndFrame();
    }
}

TEST(InputManager, MovesTheMouseToTheAverageTouchPositionWhenTouchesMove)
{
    using namespace InputManagerTouchTestsLocal;
    TouchFixture fixture;
    RecordTouch(1, TouchPhase::Began, TouchType::Direct, 100.0f, 200.0f, 1, 0.0);
    RecordTouch(2, TouchPhase::Began, TouchType::Direct, 300.0f, 100.0f, 1, 0.0);
    fixture.Frame();
    // The averages are (100 + 300) / 2 = 200 and (200 + 100) / 2 = 150.
    EXPECT_EQ(fixture.input->GetMousePosition().x, 200.0f);
    EXPECT_EQ(fixture.input->GetMousePosition().y, 150.0f);
    EXPECT_EQ(fixture.input->GetMouseDelta().x, 200.0f) << "measured from the previous simulated position (0, 0)";
    fixture.input->InputEndFrame();

    RecordTouch(2, TouchPhase::Moved, TouchType::Direct, 310.0f, 120.0f, 1, 0.1);
    fixture.Frame();
    // Touch 1 has no new record but still takes part with its last position: x is (100 + 310) / 2
    // = 205. The y average goes from 150 to (200 + 120) / 2 = 160, hence the movement of 10.
    EXPECT_EQ(fixture.input->GetMousePosition().x, 205.0f);
    EXPECT_EQ(fixture.input->GetMouseDelta().y, 10.0f);

    // An indirect touch is skipped in the sum but still counts in the divisor.
    RecordTouch(3, TouchPhase::Began, TouchType::Indirect, 999.0f, 999.0f, 1, 0.2);
    fixture.Frame();
    // The indirect touch adds nothing to the sum yet raises the divisor to 3: (100 + 310) / 3 is
    // about 136.7, left of where the two direct touches alone would put it.
    EXPECT_NEAR(fixture.input->GetMousePosition().x, 410.0f / 3.0f, 1e-4f);
    EXPECT_TRUE(fixture.input->GetMouseButton(1)) << "indirect touches press no button";
    // Three touches are active but only two are direct, so only buttons 0 and 1 are held.
    EXPECT_FALSE(fixture.input->GetMouseButton(2));
}

TEST(InputManager, ThrowsTheMouseFarOffWhenATouchIsCancelled)
{
    using namespace InputManagerTouchTestsLocal;
    TouchFixture fixture;
    RecordTouch(1, TouchPhase::Began, TouchType::Direct, 100.0f, 200.0f, 1, 0.0);
    RecordTouch(2, TouchPhase::Began, TouchType::Direct, 300.0f, 100.0f, 1, 0.0);
    fixture.Frame();
    // Touch 1 is still down; one cancelled touch is enough to override the average on both axes.
    RecordTouch(2, TouchPhase::Canceled, TouchType::Direct, 300.0f, 100.0f, 1, 0.1);
    fixture.Frame();
    EXPECT_EQ(fixture.input->GetMousePosition().x, FLT_MAX / 2.0f);
    EXPECT_EQ(fixture.input->GetMousePosition().y, FLT_MAX / 2.0f);
}

TEST(InputManager, QueuesGUIMouseEventsAsSimulatedButtonsChange)
{
    using namespace InputManagerTouchTestsLocal;
    TouchFixture fixture;
    RecordTouch(1, TouchPhase::Began, TouchType::Direct, 40.0f, 80.0f, 2, 0.0);
    fixture.Frame();
    std::vector<InputEvent> events = fixture.TakeEvents();
    // The order matters to the GUI: the pointer arrives first, then the button goes down at the
    // new position.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, InputEventType::MouseMove) << "the jump from (0, 0) is a move";
    EXPECT_EQ(events[1].type, InputEventType::MouseDown);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[1].mousePosition.x, 40.0f);
    // Touches count y from the bottom, so 80 becomes 480 - 80 = 400.
    EXPECT_EQ(events[1].mousePosition.y, kScreenHeight - 80.0f) << "GUI events count y from the top";
    EXPECT_EQ(events[1].clickCount, 2) << "the touch's tap count";
    EXPECT_EQ(events[1].pressure, 1.0f);
    fixture.input->InputEndFrame();

    RecordTouch(1, TouchPhase::Moved, TouchType::Direct, 50.0f, 80.0f, 2, 0.1);
    fixture.Frame();
    events = fixture.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    // The button is still held, so the same change of position that was a move before is now a
    // drag, and no second press is queued. Its delta is 50 - 40 = 10.
    EXPECT_EQ(events[0].type, InputEventType::MouseDrag);
    EXPECT_EQ(events[0].delta.x, 10.0f);
    fixture.input->InputEndFrame();

    RecordTouch(1, TouchPhase::Ended, TouchType::Direct, 50.0f, 80.0f, 2, 0.2);
    fixture.Frame();
    events = fixture.TakeEvents();
    ASSERT_EQ(events.size(), 2u) << "no movement, then the release and the release far away";
    EXPECT_EQ(events[0].type, InputEventType::MouseUp);
    // The first release happens where the touch ended, so a control under the finger can still
    // take it; the second one lies outside any screen.
    EXPECT_EQ(events[0].mousePosition.x, 50.0f);
    EXPECT_EQ(events[1].type, InputEventType::MouseUp);
    EXPECT_EQ(events[1].mousePosition.x, FLT_MAX);
    EXPECT_EQ(events[1].mousePosition.y, FLT_MAX);
    EXPECT_FALSE(fixture.input->GetMouseButton(0));
    // Still true because this frame has not been ended yet.
    EXPECT_TRUE(fixture.input->GetMouseButtonUp(0));
}

TEST(InputManager, MovesTheMouseButPressesNoButtonWhenSimulationIsOff)
{
    using namespace InputManagerTouchTestsLocal;
    TouchFixture fixture;
    // This setting governs only the button state that queries see. Position and GUI events are
    // produced as before.
    fixture.input->SetSimulateMouseWithTouches(false);
    RecordTouch(1, TouchPhase::Began, TouchType::Direct, 40.0f, 80.0f, 1, 0.0);
    fixture.Frame();
    EXPECT_FALSE(fixture.input->GetMouseButton(0));
    EXPECT_EQ(fixture.input->GetMousePosition().x, 40.0f);
    const std::vector<InputEvent> events = fixture.TakeEvents();
    // A move from (0, 0), then the press, just as with the simulation on.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, InputEventType::MouseDown) << "GUI events follow the touches all the same";
}
