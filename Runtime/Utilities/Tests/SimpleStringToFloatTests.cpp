#include "Runtime/Utilities/SimpleStringToFloat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

TEST(SimpleStringToFloat, ReadsTheLeadingNumberWhenTextFollows)
{
    struct Case
    {
        const char* text;
        float value;
        int length;
    };
    const Case cases[] = {
        {"-12.5x", -12.5f, 5},
        {"7.", 7.0f, 2}, // the point counts even without digits after it
        {".25", 0.25f, 3},
        {"+3", 3.0f, 2},
        {"0.1", 0.1f, 3},
        {"42 ", 42.0f, 2}, // no whitespace is skipped, before or after
        {" 42", 0.0f, 0},
        {"1e5", 1.0f, 1}, // no exponent
        {"", 0.0f, 0},
        {"abc", 0.0f, 0},
        {"-", 0.0f, 1}, // a lone sign
        {"+x", 0.0f, 1},
        {".", 0.0f, 1},
        {"16777217", 16777216.0f, 8}, // beyond float's integer precision: rounded
        {"0.000000000000000000000000000000000000000000000001", 0.0f, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int length = -1;
        EXPECT_EQ(SimpleStringToFloat(c.text, &length), c.value);
        EXPECT_EQ(length, c.length);
    }
    EXPECT_EQ(SimpleStringToFloat("2.5"), 2.5f); // the length is optional
}

TEST(SimpleStringToFloat, KeepsTheSignWhenTheValueIsZeroOrOutOfRange)
{
    EXPECT_TRUE(std::signbit(SimpleStringToFloat("-0")));
    EXPECT_FALSE(std::signbit(SimpleStringToFloat("0")));
    // 39 digits: above the largest float.
    const char* huge = "400000000000000000000000000000000000000";
    EXPECT_EQ(SimpleStringToFloat(huge), INFINITY);
    EXPECT_EQ(SimpleStringToFloat("-400000000000000000000000000000000000000"), -INFINITY);
    EXPECT_EQ(SimpleStringToFloat("340282346638528859811704183484516925440"), FLT_MAX);
    // Far past double's range too.
    const std::string digits(400, '9');
    int length = 0;
    EXPECT_EQ(SimpleStringToFloat(digits, &length), INFINITY);
    EXPECT_EQ(length, 400);
}

TEST(SimpleStringToFloat, StopsAtTheEndWhenTheReferenceIsNotTerminated)
{
    const char text[] = "12345";
    int length = 0;
    EXPECT_EQ(SimpleStringToFloat(core::string_ref(text, 3), &length), 123.0f);
    EXPECT_EQ(length, 3);
}
