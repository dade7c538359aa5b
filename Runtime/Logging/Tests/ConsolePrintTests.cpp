/*
 * Checks that a print hook receives the log type and the formatted text, and that long texts are
 * cut into the expected console lines. The first test installs its own recording hook and reads
 * the file-level variables it fills; the line tests read the prints back through a LogCapture.
 */
#include "Runtime/Logging/ConsolePrint.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace ConsolePrintTests
{
std::string s_Seen;
// Starts as something other than the expected Debug, so a hook that never ran cannot pass the type
// check.
LogType s_SeenType = LogType::Error;
int s_Calls = 0;

bool RecordingHook(LogType type, const char* format, va_list args)
{
    char text[256];
    vsnprintf(text, sizeof(text), format, args);
    s_Seen = text;
    s_SeenType = type;
    ++s_Calls;
    return false;
}
} // namespace ConsolePrintTests

TEST(ConsolePrint, PassesTypeAndFormattedTextToHookWhenHookIsInstalled)
{
    using namespace ConsolePrintTests;
    ConsolePrintHook previous = GetConsolePrintHook();
    SetConsolePrintHook(&RecordingHook);
    EXPECT_EQ(GetConsolePrintHook(), &RecordingHook);
    s_Calls = 0;
    PrintConsoleMessage("%d bridges, %s\n", 3, "ok");
    SetConsolePrintHook(previous);

    EXPECT_EQ(s_Calls, 1);
    EXPECT_EQ(s_Seen, "3 bridges, ok\n");
    EXPECT_EQ(s_SeenType, LogType::Debug);
}

TEST(ConsolePrint, CutsAtBreaksAndWidthWhenPrintingLines)
{
    struct Case
    {
        const char* text;
        int width;
        const char* expected;
    };
    const Case cases[] = {
        {"", -1, ""},
        {"\r\n\n", -1, ""},
        {"abc", -1, "abc\n"},
        {"\r\n\nabc\r\n\r\ndef", -1, "abc\ndef\n"}, // leading breaks and runs of breaks print nothing
        {"abc\n", 3, "abc\n"},                      // exactly the width, then a break
        {"abcdefg", 3, "abc\ndef\ng\n"},            // cut after width bytes, the rest continues
        {"ab\rcdef\nghi", 3, "ab\ncde\nf\nghi\n"},
        {"abcd", 0, "abcd\n"}, // a non-positive width means the default
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text=" << c.text << " width=" << c.width);
        // A new capture for each case keeps the text of earlier cases out of the comparison.
        LogCapture capture;
        PrintConsoleLines(c.text, c.width);
        EXPECT_EQ(std::string(capture.GetConsoleText().c_str()), c.expected);
        for (LogType type : capture.GetConsoleTypes())
            EXPECT_EQ(type, LogType::Debug);
    }
}

TEST(ConsolePrint, CutsAt1023BytesWhenWidthIsDefault)
{
    std::string text(2000, 'x');
    LogCapture capture;
    PrintConsoleLines(text.c_str(), -1);
    // 2000 bytes give one full line of 1023 and a rest of 977. Each line is a separate print,
    // hence the two console types below.
    EXPECT_EQ(std::string(capture.GetConsoleText().c_str()),
              std::string(1023, 'x') + "\n" + std::string(977, 'x') + "\n");
    EXPECT_EQ(capture.GetConsoleTypes().size(), 2u);
}
