/*
 * Exercises the check-and-return macros and the assert macros, and compares what they log with
 * what is expected. Small functions each wrap one macro, so a test sees both the early return and
 * the captured entry. The functions whose reports carry their own place store the check's line in
 * a global just before the check runs. The tests clear the capture, make the call, and only then
 * read the entries and that global.
 */
#include "Runtime/Logging/ErrorMacros.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ErrorMacrosTestsLocal
{
// Line of the last check the functions below ran, so the tests can name the line a report must carry.
int g_CheckLine = 0;
// Counts runs of BuildMessage, which shows whether a macro evaluated its message argument.
int g_MessageBuilds = 0;

// The text sits in a static string, so the returned pointer outlives the call; the next call
// overwrites it.
const char* BuildMessage(int value)
{
    ++g_MessageBuilds;
    static std::string s_Text;
    s_Text = "count " + std::to_string(value) + " is negative";
    return s_Text.c_str();
}

// Negative input returns -1 and logs; otherwise the value is doubled, so 4 gives 8 and -3 gives
// -1.
int DoubleOrFail(int value)
{
    // The stored number is that of the very next line, so the check must stay directly below;
    // anything put between them makes the line comparison fail.
    g_CheckLine = __LINE__ + 1;
    QUARN_FAIL_RETURN_IF(value < 0, -1, BuildMessage(value));
    return value * 2;
}

// Null is tested before the first character is read, so null and "" both end in nullptr, and a
// longer name comes back unchanged.
const char* NameOrFail(const char* name, int32_t instanceID)
{
    g_CheckLine = __LINE__ + 1;
    QUARN_FAIL_RETURN_IF(name == nullptr || *name == '\0', nullptr, "object has no name", instanceID);
    return name;
}

// Returns through its argument: 1 when it got past the check.
void ResetOrFail(int* target)
{
    g_CheckLine = __LINE__ + 1;
    QUARN_FAIL_RETURN_VOID_IF(target == nullptr, Format("no target (%d)", 7).c_str());
    *target = 1;
}

// Void form with an object: the instance ID given here must reach the logged entry.
void ResetObjectOrFail(int* target, int32_t instanceID)
{
    g_CheckLine = __LINE__ + 1;
    QUARN_FAIL_RETURN_VOID_IF(target == nullptr, "no target for object", instanceID);
    *target = 1;
}
// Odd values warn and return 0, so 7 gives 0 and 6 gives 3. Comparing the remainder with 0 rather
// than 1 also catches negative odd values, whose remainder is -1.
int HalveOrWarn(int value, int32_t instanceID)
{
    g_CheckLine = __LINE__ + 1;
    QUARN_WARN_RETURN_IF(value % 2 != 0, 0, "odd value", instanceID);
    return value / 2;
}

void ResetOrWarn(int* target)
{
    g_CheckLine = __LINE__ + 1;
    QUARN_WARN_RETURN_VOID_IF(target == nullptr, "no target to reset");
    *target = 1;
}

// The place a Part names for the entry, not this file's.
int FirstOrReport(const int* values, int count)
{
    // The entry's file and line are literals here, so g_CheckLine is not set. The condition text
    // states what should hold, the opposite of the expression tested.
    QUARN_LOG_RETURN_IF(count <= 0, -1, kLogAssert, "no values", "Runtime/Misc/Values", 77, 0, "count > 0");
    return values[0];
}

// Passes nothing after the line number; the test then expects instance ID 0 and an empty
// condition.
void ClearOrReport(int* target)
{
    QUARN_LOG_RETURN_VOID_IF(target == nullptr, kLogMessage, "nothing to clear", "Runtime/Misc/Values", 91);
    *target = 0;
}
} // namespace ErrorMacrosTestsLocal

class ErrorMacros : public testing::Test
{
protected:
    // The globals outlive a test, so they are reset before each one.
    void SetUp() override
    {
        ErrorMacrosTestsLocal::g_CheckLine = 0;
        ErrorMacrosTestsLocal::g_MessageBuilds = 0;
    }

    LogCapture m_Capture;
};

// Each row pairs one call with its return value and its log entry. Passing rows must log nothing,
// failing rows exactly one error.
TEST_F(ErrorMacros, FailReturnLogsErrorWithPlaceAndReturnsValueWhenConditionHolds)
{
    using namespace ErrorMacrosTestsLocal;
    struct Case
    {
        const char* name;
        std::function<int()> call; // the checked function's result, as a number
        int expectedResult;
        const char* expectedMessage; // null: nothing is logged
        int32_t expectedInstanceID;
    };
    // The lambdas capture this by reference and zero it first, so a result of 1 proves that the
    // function got past its check.
    int target = 0;
    const Case cases[] = {
        {"value form, check passes", [] { return DoubleOrFail(0); }, 0, nullptr, 0},
        {"value form, check fails", [] { return DoubleOrFail(-3); }, -1, "count -3 is negative", 0},
        {"pointer form with object, check passes", [] { return NameOrFail("a", 5) != nullptr ? 1 : 0; }, 1, nullptr, 0},
        {"pointer form with object, empty name", [] { return NameOrFail("", 5) != nullptr ? 1 : 0; }, 0,
         "object has no name", 5},
        {"pointer form with object, null name", [] { return NameOrFail(nullptr, -12) != nullptr ? 1 : 0; }, 0,
         "object has no name", -12},
        {"void form, check passes", [&] { target = 0; ResetOrFail(&target); return target; }, 1, nullptr, 0},
        {"void form, check fails", [] { ResetOrFail(nullptr); return 0; }, 0, "no target (7)", 0},
        {"void form with object, check passes", [&] { target = 0; ResetObjectOrFail(&target, 9); return target; }, 1,
         nullptr, 0},
        {"void form with object, check fails", [] { ResetObjectOrFail(nullptr, 9); return 0; }, 0,
         "no target for object", 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Capture.Clear();
        // The call has to come first: it sets g_CheckLine and produces the entries read below.
        EXPECT_EQ(c.call(), c.expectedResult);
        const auto entries = m_Capture.GetEntries();
        if (c.expectedMessage == nullptr)
        {
            EXPECT_EQ(entries.size(), 0u);
            continue;
        }
        // ASSERT rather than EXPECT, since entries[0] must not be read when nothing was logged.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].message.c_str(), c.expectedMessage);
        EXPECT_EQ(entries[0].mode, kModeError);
        EXPECT_EQ(entries[0].type, LogType::Error);
        EXPECT_STREQ(entries[0].file.c_str(), __FILE__);
        EXPECT_EQ(entries[0].line, g_CheckLine);
        EXPECT_EQ(entries[0].instanceID, c.expectedInstanceID);
    }
}

TEST_F(ErrorMacros, WarnAndLogReturnReportTheirModeAndPlaceAndReturnWhenConditionHolds)
{
    using namespace ErrorMacrosTestsLocal;
    struct Case
    {
        const char* name;
        std::function<int()> call;
        int expectedResult;
        const char* expectedMessage; // null: nothing is logged
        int32_t expectedMode;
        const char* expectedFile; // null: this file, at the check's line
        // Used only when expectedFile is set; otherwise the line comes from g_CheckLine.
        int expectedLine;
        int32_t expectedInstanceID;
        const char* expectedCondition;
    };
    int target = 5;
    const int values[] = {4};
    const Case cases[] = {
        {"warn, check passes", [] { return HalveOrWarn(6, 3); }, 3, nullptr, 0, nullptr, 0, 0, ""},
        {"warn, check fails", [] { return HalveOrWarn(7, 3); }, 0, "odd value", kModeWarning, nullptr, 0, 3, ""},
        {"warn void, check passes", [&] { target = 0; ResetOrWarn(&target); return target; }, 1, nullptr, 0,
         nullptr, 0, 0, ""},
        {"warn void, check fails", [] { ResetOrWarn(nullptr); return 0; }, 0, "no target to reset", kModeWarning,
         nullptr, 0, 0, ""},
        {"log, check passes", [&] { return FirstOrReport(values, 1); }, 4, nullptr, 0, nullptr, 0, 0, ""},
        {"log, check fails", [&] { return FirstOrReport(values, 0); }, -1, "no values", kLogAssert,
         "Runtime/Misc/Values", 77, 0, "count > 0"},
        {"log void, check passes", [&] { target = 5; ClearOrReport(&target); return target; }, 0, nullptr, 0,
         nullptr, 0, 0, ""},
        {"log void, check fails", [] { ClearOrReport(nullptr); return 1; }, 1, "nothing to clear", kLogMessage,
         "Runtime/Misc/Values", 91, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Capture.Clear();
        EXPECT_EQ(c.call(), c.expectedResult);
        const auto entries = m_Capture.GetEntries();
        if (c.expectedMessage == nullptr)
        {
            EXPECT_EQ(entries.size(), 0u);
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].message.c_str(), c.expectedMessage);
        EXPECT_EQ(entries[0].mode, c.expectedMode);
        // The warn rows expect this file and the recorded line, while the failing log rows expect
        // the literals they passed, such as "Runtime/Misc/Values" and 77.
        EXPECT_STREQ(entries[0].file.c_str(), c.expectedFile != nullptr ? c.expectedFile : __FILE__);
        EXPECT_EQ(entries[0].line, c.expectedFile != nullptr ? c.expectedLine : g_CheckLine);
        EXPECT_EQ(entries[0].instanceID, c.expectedInstanceID);
        EXPECT_STREQ(entries[0].condition.c_str(), c.expectedCondition);
    }
}

// The count stays 0 after the passing call and is exactly 1 after the failing one, so the message
// is neither built early nor built twice.
TEST_F(ErrorMacros, FailReturnBuildsMessageOnlyWhenConditionHolds)
{
    using namespace ErrorMacrosTestsLocal;
    EXPECT_EQ(DoubleOrFail(4), 8);
    EXPECT_EQ(g_MessageBuilds, 0);
    EXPECT_EQ(DoubleOrFail(-4), -1);
    EXPECT_EQ(g_MessageBuilds, 1);
}

TEST_F(ErrorMacros, CheckedAssertReportsExpressionFileAndLineWhenExpressionIsFalse)
{
    struct Case
    {
        int value;
        bool reported;
    };
    const Case cases[] = {{1, false}, {2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value=" << c.value);
        m_Capture.Clear();
        // Counts evaluations of the asserted expression, which must be one whether it holds or
        // not.
        int evaluations = 0;
        const int line = __LINE__ + 1;
        QUARN_ASSERT_CHECKED((++evaluations, c.value == 1));
        EXPECT_EQ(evaluations, 1);
        const auto entries = m_Capture.GetEntries();
        if (!c.reported)
        {
            EXPECT_EQ(entries.size(), 0u);
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        // The parentheses around the expression keep its comma from splitting the macro's
        // arguments, and they belong to the reported text.
        EXPECT_STREQ(entries[0].message.c_str(), "Assertion failed: (++evaluations, c.value == 1)");
        EXPECT_STREQ(entries[0].condition.c_str(), "(++evaluations, c.value == 1)");
        EXPECT_EQ(entries[0].mode, kLogAssert);
        EXPECT_EQ(entries[0].type, LogType::Assert);
        EXPECT_STREQ(entries[0].file.c_str(), __FILE__);
        EXPECT_EQ(entries[0].line, line);
    }
}

TEST_F(ErrorMacros, UncheckedFormsLogNothingAndOnlyValidateEvaluatesWhenCompiledOut)
{
    // The expression is false whenever it runs, since the increment yields 1, so a form that still
    // checked would log an entry.
    int evaluations = 0;
    QUARN_ASSERT_UNCHECKED(++evaluations == 0);
    EXPECT_EQ(evaluations, 0);
    QUARN_VALIDATE_UNCHECKED(++evaluations == 0);
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(m_Capture.GetEntries().size(), 0u);
}

TEST_F(ErrorMacros, AssertAndValidateFollowTheBuildWhenUsedByName)
{
    // With NDEBUG only the validate form evaluates, giving 1 and no entries. Without it both
    // evaluate, 1 == 0 and 2 == 0 are false, and two entries appear.
    int evaluations = 0;
    QUARN_ASSERT(++evaluations == 0);
    QUARN_VALIDATE(++evaluations == 0);
#if defined(NDEBUG)
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(m_Capture.GetEntries().size(), 0u);
#else
    EXPECT_EQ(evaluations, 2);
    EXPECT_EQ(m_Capture.GetEntries().size(), 2u);
#endif
}
