/*
 * Checks the mappings between mode bits, log types and script type numbers with tables of inputs
 * and results. Two functions turn a mode into a type but rank its bits differently, and a third
 * turns a script's type number into a mode.
 */
#include "Runtime/Logging/LogType.h"

#include <gtest/gtest.h>

// The combined modes fix the ranking: exception, error, assert, warning. A mode that matches none
// of them, such as 0, is a plain log.
TEST(LogType, FollowsFirstMatchingBitGroupWhenMappingModes)
{
    struct Case
    {
        int32_t mode;
        LogType type;
    };
    const Case cases[] = {
        {0, LogType::Log},
        {kLogMessage, LogType::Log},
        {kLogScriptingLog, LogType::Log},
        {kLogError, LogType::Error},
        {kModeFatalError, LogType::Error},
        {0x10, LogType::Error}, // fatal alone is an error
        {0x40, LogType::Error},
        {kLogScriptingError, LogType::Error},
        {0x800, LogType::Error},
        {kLogAssert, LogType::Assert},
        {kLogScriptingAssertion, LogType::Assert},
        {0x80, LogType::Warning},
        {kModeWarning, LogType::Warning},
        {0x1000, LogType::Warning},
        {kModeWarningNoStackTrace, LogType::Warning},
        {kLogScriptingException, LogType::Exception},
        {kLogScriptingException | kLogError, LogType::Exception}, // exception wins over error
        {kLogError | kLogAssert | kModeWarning, LogType::Error},  // error wins over assert and warning
        {kLogAssert | kModeWarning, LogType::Assert},             // assert wins over warning
        {kLogNoStackTrace | kLogStackTraceGiven, LogType::Log},   // trace bits decide nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode=0x" << std::hex << c.mode);
        EXPECT_EQ(LogTypeFromMode(c.mode), c.type);
    }
}

// Here the log bits win even over an error, and a mode without a match is an error: 0 gives Error,
// where LogTypeFromMode gives Log.
TEST(LogType, PrefersLogThenWarningThenAssertWhenChoosingConsoleType)
{
    struct Case
    {
        int32_t mode;
        LogType type;
    };
    const Case cases[] = {
        {kLogMessage | kLogError, LogType::Log},
        {kLogScriptingLog, LogType::Log},
        {0x80, LogType::Warning},
        {kModeWarning | kLogAssert, LogType::Warning},
        {0x1000, LogType::Error}, // a warning type, but not one of the console's warning bits
        {kLogScriptingAssertion, LogType::Assert},
        {kLogError, LogType::Error},
        {kLogScriptingException, LogType::Error},
        {0, LogType::Error},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode=0x" << std::hex << c.mode);
        EXPECT_EQ(ConsoleLogTypeFromMode(c.mode), c.type);
    }
}

// Numbers outside 0 to 4 share the mode of type 1, 0x200000. Asking for no stack trace adds
// 0x40000, so type 0 goes from 0x100 to 0x40100.
TEST(LogType, MapsScriptLogTypesToScriptingModesWhenLoggingFromScript)
{
    struct Case
    {
        int32_t scriptType;
        bool noStackTrace;
        int32_t mode;
    };
    const Case cases[] = {
        {0, false, 0x100},   {1, false, 0x200000}, {2, false, 0x200},     {3, false, 0x400},
        {4, false, 0x20000}, {5, false, 0x200000}, {-1, false, 0x200000}, {99, false, 0x200000},
        {0, true, 0x40100},  {3, true, 0x40400},   {7, true, 0x240000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scriptType=" << c.scriptType << " noStackTrace=" << c.noStackTrace);
        EXPECT_EQ(ScriptLogTypeToMode(c.scriptType, c.noStackTrace), c.mode);
    }
}

// Only 0 to 4 can survive the round trip, because other numbers share type 1's mode. The cast
// relies on LogType's values matching the script numbers.
TEST(LogType, KeepsScriptLogTypeWhenModeIsMappedBack)
{
    for (int type = 0; type <= 4; ++type)
    {
        SCOPED_TRACE(testing::Message() << "scriptType=" << type);
        EXPECT_EQ(LogTypeFromMode(ScriptLogTypeToMode(type, false)), static_cast<LogType>(type));
    }
}
