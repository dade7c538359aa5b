#include "PlatformDependent/iPhonePlayer/TouchInput.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace TouchTableTests
{
// A 320 x 480 point view shown on a 640 x 960 pixel screen, an empty table.
struct TouchTable
{
    std::vector<PlatformTouch> live; // the platform's full set of touches

    TouchTable()
    {
        ResetTouchInput();
        SetTouchScreenGeometry(320.0f, 480.0f, 640.0f, 960.0f);
    }
    ~TouchTable()
    {
        ResetTouchInput();
        SetTouchScreenGeometry(1.0f, 1.0f, 1.0f, 1.0f);
        SetTouchViewMode(7, -1);
    }

    // One event with one touch; the full set follows the touch's phase.
    void Event(uint64_t identity, TouchPhase phase, float x, float y, double time, int32_t view = 0)
    {
        PlatformTouch touch;
        touch.identity = identity;
        touch.viewId = view;
        touch.phase = phase;
        touch.locationX = x;
        touch.locationY = y;
        touch.previousX = x;
        touch.previousY = y;
        for (const PlatformTouch& known : live)
        {
            if (known.identity == identity)
            {
                touch.previousX = known.locationX;
                touch.previousY = known.locationY;
            }
        }
        touch.timestamp = time;
        std::erase_if(live, [&](const PlatformTouch& t) { return t.identity == identity; });
        if (phase != TouchPhase::Ended && phase != TouchPhase::Canceled)
            live.push_back(touch);
        std::vector<PlatformTouch> all = live;
        if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled)
            all.push_back(touch);
        RecordTouches(&touch, 1, all.data(), static_cast<uint32_t>(all.size()));
    }

    std::vector<Touch> Frame()
    {
        ProcessTouchTable();
        std::vector<Touch> touches(GetTouchCount());
        for (uint32_t i = 0; i < touches.size(); ++i)
            GetTouch(i, touches[i]);
        return touches;
    }
};
} // namespace TouchTableTests

TEST(TouchTable, ReportsATapWithinOneFrameAsBeganThenEndedInTheNextFrame)
{
    using namespace TouchTableTests;
    TouchTable table;
    table.Event(11, TouchPhase::Began, 10.0f, 20.0f, 1.0);
    table.Event(11, TouchPhase::Ended, 10.0f, 20.0f, 1.01);
    std::vector<Touch> frame = table.Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, TouchPhase::Began);
    const int32_t id = frame[0].fingerId;
    frame = table.Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, TouchPhase::Ended);
    EXPECT_EQ(frame[0].fingerId, id);
    EXPECT_TRUE(table.Frame().empty()) << "the slot is free once the end was reported";
}

TEST(TouchTable, ConvertsViewPointsToBottomLeftPixelsAndAccumulatesOneFramesMoves)
{
    using namespace TouchTableTests;
    TouchTable table;
    table.Event(5, TouchPhase::Began, 100.0f, 120.0f, 0.0);
    std::vector<Touch> frame = table.Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].positionX, 200.0f);
    EXPECT_EQ(frame[0].positionY, 720.0f) << "(1 - 120/480) * 960";
    EXPECT_EQ(frame[0].rawPositionY, 120.0f);
    table.Event(5, TouchPhase::Moved, 110.0f, 120.0f, 0.10);
    table.Event(5, TouchPhase::Moved, 115.0f, 110.0f, 0.25);
    table.Event(5, TouchPhase::Stationary, 115.0f, 110.0f, 0.30);
    frame = table.Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, TouchPhase::Moved) << "a stationary event after a move keeps moved";
    EXPECT_EQ(frame[0].deltaPositionX, 30.0f);
    EXPECT_EQ(frame[0].deltaPositionY, 20.0f);
    EXPECT_NEAR(frame[0].deltaTime, 0.30f, 1e-6f);
    frame = table.Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, TouchPhase::Stationary) << "no event this frame";
    EXPECT_EQ(frame[0].deltaPositionX, 0.0f);
}

TEST(TouchTable, DropsThe129thTouchWithAnError)
{
    using namespace TouchTableTests;
    TouchTable table;
    LogCapture log;
    for (uint64_t i = 1; i <= kMaxTouchCount + 1; ++i)
        table.Event(i, TouchPhase::Began, 1.0f, 1.0f, 0.0);
    EXPECT_TRUE(log.HasEntryContaining("Out of free touches!"));
    const std::vector<Touch> frame = table.Frame();
    ASSERT_EQ(frame.size(), kMaxTouchCount);
    for (uint32_t i = 0; i < kMaxTouchCount; ++i)
        EXPECT_EQ(frame[i].fingerId, static_cast<int32_t>(i)) << "the id is the slot index";
    EXPECT_EQ(GetActiveTouchCount(), kMaxTouchCount);
    Touch untouched;
    untouched.tapCount = 77;
    EXPECT_FALSE(GetTouch(kMaxTouchCount, untouched));
    EXPECT_EQ(untouched.tapCount, 77);
}

TEST(TouchTable, CancelsATouchThePlatformDropsFromTheEventsSet)
{
    using namespace TouchTableTests;
    TouchTable table;
    table.Event(1, TouchPhase::Began, 1.0f, 1.0f, 0.0);
    table.Event(2, TouchPhase::Began, 2.0f, 2.0f, 0.0);
    table.Frame();
    table.live.erase(table.live.begin()); // touch 1 vanishes without an event of its own
    table.Event(2, TouchPhase::Moved, 3.0f, 3.0f, 0.1);
    std::vector<Touch> frame = table.Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].phase, TouchPhase::Canceled);
    EXPECT_EQ(frame[1].phase, TouchPhase::Moved);
    frame = table.Frame();
    ASSERT_EQ(frame.size(), 1u) << "the cancelled touch is reported once";
}

TEST(TouchTable, IgnoresTouchesOfIgnoredViews)
{
    using namespace TouchTableTests;
    TouchTable table;
    SetTouchViewMode(7, 0);
    table.Event(1, TouchPhase::Began, 1.0f, 1.0f, 0.0, 7);
    EXPECT_TRUE(table.Frame().empty());
    SetTouchViewMode(7, 1);
    table.Event(2, TouchPhase::Began, 1.0f, 1.0f, 0.0, 7);
    EXPECT_EQ(table.Frame().size(), 1u);
}
