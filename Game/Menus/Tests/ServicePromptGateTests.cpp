// The service prompt gate: window dates read as invariant UTC texts (a bad one logged and the minimum),
// the window that holds the prompt back with both ends included, an empty end that never contains now,
// and the prompt only for the service's state 3, which clears the once-per-run marker again.
#include "Game/Menus/Services/RunOnceMarker.h"
#include "Game/Menus/Services/ServicePromptGate.h"
#include "Game/Menus/Services/ServiceState.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/AudioToolkit/ServicePrompt.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace ServicePromptGateTests
{
using Brenvik::ServicePromptGate;
using OstrevanAudio::ServicePrompt;

System::DateTime Utc(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0, int32_t second = 0)
{
    System::DateTime value{};
    value.Ctor(year, month, day, hour, minute, second, System::DateTimeKind::Utc);
    return value;
}

System::DateTime LocalAsUtc(int32_t year, int32_t month, int32_t day)
{
    System::DateTime value{};
    value.Ctor(year, month, day, 0, 0, 0, System::DateTimeKind::Local);
    return value.ToUniversalTime();
}

TEST(ServicePromptGate, WindowDatesAreInvariantUtcTextsAndAnythingElseIsTheMinimum)
{
    struct Case
    {
        const char* text;
        int64_t ticks;
        int errors;
    };
    const Case cases[] = {
        {"2024-03-05", LocalAsUtc(2024, 3, 5).get_Ticks(), 0}, // without "Z": local time
        {"  2024-03-05T07:04:09Z ", Utc(2024, 3, 5, 7, 4, 9).get_Ticks(), 0},
        {"2024-02-29 23:59Z", Utc(2024, 2, 29, 23, 59).get_Ticks(), 0},
        {"", 0, 0},
        {"2023-02-29", 0, 1}, // no such day
        {"05/03/2024", 0, 1},
        {"2024-03-05T25:00Z", 0, 1},
        {"2024-03-05Zjunk", 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LogCapture log;
        const System::DateTime parsed = ServicePromptGate::ParseWindowDate(System::String::FromUtf8(c.text));
        EXPECT_EQ(parsed.get_Ticks(), c.ticks);
        EXPECT_EQ(CountOf(log, LogType::Error), c.errors);
    }
}

class ServicePromptGateTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        ServicePrompt::ResetShownCount();
        Ref<QuarnEngine::GameObject> go = Make("gate");
        go->SetActive(false);
        m_Gate = go->AddComponent<ServicePromptGate>();
        m_Gate->serviceState = go->AddComponent<Brenvik::ServiceState>();
        m_Gate->marker = go->AddComponent<Brenvik::RunOnceMarker>();
        m_Gate->marker->done = true;
    }

    Ref<ServicePromptGate> m_Gate;
};

TEST_F(ServicePromptGateTest, ThePromptStartsOutsideTheWindowOnlyWhenTheServiceAsksForIt)
{
    const System::DateTime now = Utc(2024, 6, 1, 12);
    struct Case
    {
        bool useWindow;
        const char* start;
        const char* end;
        int32_t serviceState;
        bool prompted;
    };
    const Case cases[] = {
        {false, "", "", 3, true},
        {false, "", "", 2, false},
        {true, "2024-05-01Z", "2024-07-01Z", 3, false},           // within the window
        {true, "2024-06-01T12:00:00Z", "2024-06-01T12:00Z", 3, false}, // both ends included
        {true, "2024-05-01Z", "", 3, true},                       // an empty end never contains now
        {true, "2024-05-01Z", "not a date", 3, true},             // a bad end is the minimum, logged
        {true, "2024-06-02Z", "2024-07-01Z", 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " .. " << c.end << " state " << c.serviceState);
        ServicePrompt::ResetShownCount();
        m_Gate->marker->done = true;
        m_Gate->useDateWindow = c.useWindow;
        m_Gate->windowStart = System::String::FromUtf8(c.start);
        m_Gate->windowEnd = System::String::FromUtf8(c.end);
        m_Gate->serviceState->state = c.serviceState;
        m_Gate->Decide(now);
        EXPECT_EQ(ServicePrompt::get_ShownCount(), c.prompted ? 1 : 0);
        EXPECT_EQ(m_Gate->marker->done, !c.prompted) << "a prompt clears the marker again";
    }
}
} // namespace ServicePromptGateTests
} // namespace GameTests
