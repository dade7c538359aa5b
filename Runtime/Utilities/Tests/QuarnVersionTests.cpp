/*
 * Checks the parsing and ordering of version texts. Parse returns a pointer just past the text it
 * used, or null after logging one error, and the fields read before the error keep their values.
 * The ordering tests build versions straight from text, so they depend on the parsing that the
 * first test covers.
 */
#include "Runtime/Utilities/QuarnVersion.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <iterator>

TEST(QuarnVersion, ParsesEveryPartAndDefaultsWhatTheTextLeavesOut)
{
    struct Case
    {
        const char* text;
        int32_t major, minor, revision;
        QuarnVersion::ReleaseType type;
        int32_t number;
        size_t consumed;
    };
    // A missing release type reads as final with number 0, and the letter may be upper case. In
    // "7.2.1x7" parsing ends after the x, so 6 characters are used and the 7 does not become the
    // release number.
    const Case cases[] = {
        {"7", 7, 0, 0, QuarnVersion::kFinal, 0, 1},
        {"7.2", 7, 2, 0, QuarnVersion::kFinal, 0, 3},
        {"5.0.0a1", 5, 0, 0, QuarnVersion::kAlpha, 1, 7},
        {"6.3.9F2", 6, 3, 9, QuarnVersion::kFinal, 2, 7},
        {"2019.4.31p12", 2019, 4, 31, QuarnVersion::kPatch, 12, 12},
        {"7.2.1x7", 7, 2, 1, QuarnVersion::kExperimental, 0, 6}, // x ends the text
        {"7.2.1f1-beta", 7, 2, 1, QuarnVersion::kFinal, 1, 7},   // the rest is not examined
        {"1.0.0b", 1, 0, 0, QuarnVersion::kBeta, 0, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LogCapture capture;
        QuarnVersion version;
        const char* end = version.Parse(c.text);
        // Stops here on null, because the next check subtracts pointers.
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(size_t(end - c.text), c.consumed);
        EXPECT_EQ(version.GetMajor(), c.major);
        EXPECT_EQ(version.GetMinor(), c.minor);
        EXPECT_EQ(version.GetRevision(), c.revision);
        EXPECT_EQ(version.GetReleaseType(), c.type);
        EXPECT_EQ(version.GetReleaseNumber(), c.number);
        EXPECT_EQ(capture.GetEntries().size(), 0u);
    }
}

TEST(QuarnVersion, OrdersByEachFieldInTurn)
{
    // "5.1" reads as 5.1.0 final 0, below 5.1.0f1.
    const char* ascending[] = {"4.9.9f9", "5.0.0a1", "5.0.0a2", "5.0.0b1", "5.0.0f1", "5.0.0p1",
                               "5.0.0x",  "5.0.1a1", "5.1",     "5.1.0f1", "10.0"};
    // Compares neighbours only. "5.0.0x" has number 0 yet ranks above "5.0.0p1", since the type
    // decides before the number, and "10.0" at the end shows that fields compare as numbers, not
    // as text.
    for (size_t i = 0; i + 1 < std::size(ascending); ++i)
    {
        SCOPED_TRACE(testing::Message() << ascending[i] << " < " << ascending[i + 1]);
        const QuarnVersion lower(ascending[i]);
        const QuarnVersion higher(ascending[i + 1]);
        EXPECT_TRUE(lower < higher);
        // The reverse check catches an operator that answers true both ways.
        EXPECT_FALSE(higher < lower);
    }
    EXPECT_FALSE(QuarnVersion("5.0.0f1") < QuarnVersion("5.0.0f1"));
    EXPECT_TRUE(QuarnVersion("5.0.0f1") == QuarnVersion("5.0.0F1"));
}

TEST(QuarnVersion, ReportsWhatWasExpectedAndKeepsFieldsParsedBeforeTheError)
{
    struct Case
    {
        const char* text;
        const char* message;
        int line;
        int32_t major, minor;
    };
    // In "7,2" the major is stored before the comma stops the parser, so 7 stays and the minor is
    // 0. In "7.2.1fx" the f is accepted as the type, and the x then fails as a digit.
    const Case cases[] = {
        {"7,2", "Invalid version provided - separator (.) or end of string expected, got ,", 39, 7, 0},
        {"7.2.1q1", "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q", 55, 7, 2},
        {"7.a", "Invalid version provided - number digit(0 - 9) or end of string expected, got a", 24, 7, 0},
        {"v7", "Invalid version provided - number digit(0 - 9) or end of string expected, got v", 24, 0, 0},
        {"7.2.1fx", "Invalid version provided - number digit(0 - 9) or end of string expected, got x", 24, 7, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LogCapture capture;
        QuarnVersion version;
        EXPECT_EQ(version.Parse(c.text), nullptr);
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        // Exactly one entry is expected, and stopping here keeps entries[0] from being read when
        // there is none.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].message.c_str(), c.message);
        EXPECT_EQ(entries[0].type, LogType::Error);
        EXPECT_STREQ(entries[0].file.c_str(), "Runtime/Utilities/QuarnVersion.cpp");
        // The line is matched exactly, so moving the reporting code inside the parser means
        // updating the table.
        EXPECT_EQ(entries[0].line, c.line);
        EXPECT_EQ(version.GetMajor(), c.major);
        EXPECT_EQ(version.GetMinor(), c.minor);
    }
}
