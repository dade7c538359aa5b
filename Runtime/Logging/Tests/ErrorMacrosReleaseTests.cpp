// Compiled as a release build would compile it (the build keeps this file out of unity batches, so
// NDEBUG reaches the macros before anything else includes them).
#ifndef NDEBUG
#define NDEBUG
#endif
#include "Runtime/Logging/ErrorMacros.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

namespace ErrorMacrosReleaseTestsLocal
{
bool FailWhenNegative(int value)
{
    QUARN_FAIL_RETURN_IF(value < 0, false, "negative value");
    return true;
}
} // namespace ErrorMacrosReleaseTestsLocal

TEST(ErrorMacrosRelease, AssertCompilesOutAndValidateStillEvaluatesWhenNDEBUGIsDefined)
{
    LogCapture capture;
    int evaluations = 0;
    QUARN_ASSERT(++evaluations == 0);
    EXPECT_EQ(evaluations, 0);
    QUARN_VALIDATE(++evaluations == 0);
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(capture.GetEntries().size(), 0u);
}

TEST(ErrorMacrosRelease, FailReturnStillLogsAndReturnsWhenNDEBUGIsDefined)
{
    LogCapture capture;
    EXPECT_FALSE(ErrorMacrosReleaseTestsLocal::FailWhenNegative(-1));
    const auto entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].message.c_str(), "negative value");
    EXPECT_EQ(entries[0].mode, kModeError);
}
