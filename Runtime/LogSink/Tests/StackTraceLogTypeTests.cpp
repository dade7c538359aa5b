/*
 * Tests how set and forced stack-trace kinds act on each other, and that the sink follows the
 * outcome. The tables are process-wide, so each test relies on the fixture to save them beforehand
 * and restore them afterwards.
 */
#include "Runtime/LogSink/StackTraceLogType.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Tests/LogSinkTestFixture.h"

#include <gtest/gtest.h>

TEST_F(LogSink, StartsWithScriptOnlyExceptLogWhenNothingWasSet)
{
    // The fixture restores what it found, so earlier tests leave the start-up values in place.
    const StackTraceLogType expected[kLogTypeCount] = {
        StackTraceLogType::ScriptOnly, StackTraceLogType::ScriptOnly, StackTraceLogType::ScriptOnly,
        StackTraceLogType::None,       StackTraceLogType::ScriptOnly, StackTraceLogType::ScriptOnly,
    };
    // Both tables are checked: a start-up kind must be in place without counting as forced.
    for (int i = 0; i < kLogTypeCount; ++i)
    {
        SCOPED_TRACE(testing::Message() << "type=" << i);
        EXPECT_EQ(GetStackTraceLogType(static_cast<LogType>(i)), expected[i]);
        EXPECT_EQ(GetForcedStackTraceLogType(static_cast<LogType>(i)), kStackTraceLogTypeNotForced);
    }
}

TEST_F(LogSink, KeepsForcedKindWhenPlayerSettingsSetAnother)
{
    // The force comes first, so the set that follows has something to be refused by.
    ForceStackTraceLogType(LogType::Log, StackTraceLogType::Full);
    SetStackTraceLogType(LogType::Log, StackTraceLogType::ScriptOnly);
    EXPECT_EQ(GetStackTraceLogType(LogType::Log), StackTraceLogType::Full);

    // Other types still follow the player settings.
    SetStackTraceLogType(LogType::Warning, StackTraceLogType::None);
    EXPECT_EQ(GetStackTraceLogType(LogType::Warning), StackTraceLogType::None);

    // The forced kind is what the sink uses.
    ReportLogEntry(MakeEntry(kLogMessage, "msg"));
    // The second line is the fixed text of the Full kind, and the file and line are MakeEntry's
    // defaults. Had ScriptOnly won, the trace would be empty, because the fixture removes the
    // provider.
    EXPECT_EQ(std::string(m_Capture.GetConsoleText().c_str()),
              "msg\nStacktrace is not supported on this platform. \n(Filename: f Line: 3)\n\n");
}

TEST_F(LogSink, ForcesEveryTypeWhenForcingAll)
{
    // None is also a kind that can be forced: its value 0 differs from the -1 of an unforced slot,
    // so the later attempt to set Full is refused for every type.
    ForceStackTraceLogTypeAll(StackTraceLogType::None);
    SetAllKinds(StackTraceLogType::Full);
    for (int i = 0; i < kLogTypeCount; ++i)
    {
        SCOPED_TRACE(testing::Message() << "type=" << i);
        EXPECT_EQ(GetStackTraceLogType(static_cast<LogType>(i)), StackTraceLogType::None);
        EXPECT_EQ(GetForcedStackTraceLogType(static_cast<LogType>(i)), StackTraceLogType::None);
    }
}

TEST_F(LogSink, FollowsSettingsAgainWhenForceIsLifted)
{
    // Forcing overwrites the ScriptOnly that Error starts with, and that earlier kind is not
    // remembered. Lifting therefore leaves Full until the next set.
    ForceStackTraceLogType(LogType::Error, StackTraceLogType::Full);
    ForceStackTraceLogType(LogType::Error, kStackTraceLogTypeNotForced);
    // Lifting the force leaves the kind where it was...
    EXPECT_EQ(GetStackTraceLogType(LogType::Error), StackTraceLogType::Full);
    // ...and the player settings apply again.
    SetStackTraceLogType(LogType::Error, StackTraceLogType::None);
    EXPECT_EQ(GetStackTraceLogType(LogType::Error), StackTraceLogType::None);
}

TEST_F(LogSink, IgnoresTypesOutsideTableWhenSettingKinds)
{
    // The values 6 and -1 lie just past either end of the table, the likeliest places for a wrong
    // bounds check to show.
    SetStackTraceLogType(static_cast<LogType>(6), StackTraceLogType::Full);
    ForceStackTraceLogType(static_cast<LogType>(-1), StackTraceLogType::Full);
    EXPECT_EQ(GetStackTraceLogType(static_cast<LogType>(6)), StackTraceLogType::None);
    EXPECT_EQ(GetForcedStackTraceLogType(static_cast<LogType>(-1)), kStackTraceLogTypeNotForced);
    // Error is the first slot, right beside index -1, so it must still hold its start-up kind.
    EXPECT_EQ(GetStackTraceLogType(LogType::Error), StackTraceLogType::ScriptOnly);
}
