#include "StandIns/UIKit/TouchScript.h"

#include "Runtime/Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TouchScriptTests
{
std::vector<Touch> Frame()
{
    ProcessTouchTable();
    std::vector<Touch> touches(GetTouchCount());
    for (uint32_t i = 0; i < touches.size(); ++i)
        GetTouch(i, touches[i]);
    return touches;
}

struct EmptyTable
{
    EmptyTable()
    {
        ResetTouchInput();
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
    EmptyTable table;
    const std::string script = "# a drag and a quick tap\n"
                               "0.00 1 0 10 90\n"
                               "0.01 2 0 50 50   # the tap begins...\n"
                               "0.02 2 3 50 50   # ...and ends before the next frame\n"
                               "0.05 1 1 20 80 tap 1\n"
                               "0.10 1 3 20 80\n";
    TouchScriptPlayer player;
    ASSERT_TRUE(player.LoadText(script.data(), script.size(), "drag.touches"));
    EXPECT_EQ(player.DeliverUntil(0.033, &RecordTouches), 3u);
    std::vector<Touch> frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(frame[0].positionY, 10.0f) << "the script's top-left view points, flipped";
    EXPECT_EQ(frame[1].phase, TouchPhase::Began);

    player.DeliverUntil(0.066, &RecordTouches);
    frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].phase, TouchPhase::Moved);
    EXPECT_EQ(frame[0].deltaPositionX, 10.0f);
    EXPECT_EQ(frame[1].phase, TouchPhase::Ended) << "the tap's end, one frame after its start";

    player.DeliverUntil(0.1, &RecordTouches);
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(player.IsFinished());
    EXPECT_TRUE(Frame().empty());
}

TEST(TouchScript, DropsThe129thScriptedTouchWithAnError)
{
    using namespace TouchScriptTests;
    EmptyTable table;
    std::string script;
    for (int touch = 1; touch <= 129; ++touch)
        script += "0.5 " + std::to_string(touch) + " 0 1 1\n";
    TouchScriptPlayer player;
    ASSERT_TRUE(player.LoadText(script.data(), script.size(), "crowd.touches"));
    LogCapture log;
    player.DeliverUntil(1.0, &RecordTouches);
    EXPECT_TRUE(log.HasEntryContaining("Out of free touches!"));
    EXPECT_EQ(Frame().size(), 128u);
}

TEST(TouchScript, RefusesTheWholeScriptAndNamesTheLineWhenALineDoesNotRead)
{
    struct Case
    {
        const char* line;
        const char* problem;
    };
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
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        const std::string script = std::string("0.1 9 0 1 1\n") + c.line + "\n";
        LogCapture log;
        dynamic_array<TouchScriptEvent> events;
        EXPECT_FALSE(ParseTouchScript(script.data(), script.size(), "bad.touches", events));
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(log.HasEntryContaining("bad.touches:2:"));
        EXPECT_TRUE(log.HasEntryContaining(c.problem));
    }
}
