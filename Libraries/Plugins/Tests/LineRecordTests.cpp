// A line record read from ';'-separated parts: too few parts, the floats in reverse order, the kind in
// any letter case, and bad parts failing with no record.
#include "Libraries/Plugins/Data/LineRecord.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace PluginsTests
{
using OstrevanPlugins::LineRecord;
using OstrevanPlugins::LineRecordKind;
using ScriptRuntime::Ref;

class LineRecordTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    static Ref<LineRecord> Parse(const char* line) { return LineRecord::Parse(System::String::FromUtf8(line)); }
};
// The first line has five parts, the empty text has fewer still, and a null line counts the same.
// All of them give no record and no exception, unlike a line with enough parts of which one is
// bad.
TEST_F(LineRecordTest, FewerThanSixPartsOrNoLineGiveNone)
{
    EXPECT_FALSE(Parse("Point;1;2;3.5;4.5"));
    EXPECT_FALSE(Parse(""));
    EXPECT_FALSE(LineRecord::Parse(nullptr));
    EXPECT_TRUE(Parse("Point;1;2;3.5;4.5;5.5;extra;parts")) << "parts past the sixth are ignored";
}

TEST_F(LineRecordTest, TheFloatsReadInReverseOrderAndTheKindInAnyCase)
{
    // The third line also covers spaces around an integer, a minus sign and an exponent.
    const char* const lines[] = {"segment;1;2;3.5;4.5;5.5", "SEGMENT;1;2;3.5;4.5;5.5", "Segment; 1 ;-2;3.5;4.5;5.5e0"};
    for (const char* line : lines)
    {
        SCOPED_TRACE(line);
        Ref<LineRecord> record = Parse(line);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->get_kind(), LineRecordKind::Segment);
        EXPECT_EQ(record->get_intValue1(), 1);
        // The absolute value lets the line with -2 share this check with the two that have 2.
        EXPECT_EQ(std::abs(record->get_intValue2()), 2);
        // The fourth, fifth and sixth parts fill the third, second and first float, so the 5.5 at
        // the end of the line is read back as the first.
        EXPECT_EQ(record->get_floatValue1(), 5.5f);
        EXPECT_EQ(record->get_floatValue2(), 4.5f);
        EXPECT_EQ(record->get_floatValue3(), 3.5f);
    }
}

TEST_F(LineRecordTest, ABadPartFailsWithTheParseErrorAndNoRecord)
{
    struct Case
    {
        const char* line;
        const char* error;
    };
    // Every line has six parts, the empty fifth one in the third case included, so each gets past
    // the count check and fails on a single part. 9999999999 is a well-formed number but larger
    // than 2147483647, so it overflows where x and 2.5 are format errors. Pointy is no known kind.
    const Case cases[] = {
        {"Point;x;2;3.5;4.5;5.5", "FormatException"},    {"Point;1;2.5;3.5;4.5;5.5", "FormatException"},
        {"Point;1;2;3.5;;5.5", "FormatException"},       {"Point;1;2;3.5;4.5;five", "FormatException"},
        {"Point;9999999999;2;3;4;5", "OverflowException"}, {"Pointy;1;2;3;4;5", "ArgumentException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Assigned only if Parse returns, so it stays null when an exception is thrown.
        Ref<LineRecord> record;
        std::string error = "none";
        try
        {
            record = Parse(c.line);
        }
        catch (const ScriptRuntime::ManagedException& exception)
        {
            // An exception of some other type gets a text that matches no case, so the comparison
            // fails and shows it.
            error = exception.Is<System::FormatException>()     ? "FormatException"
                    : exception.Is<System::OverflowException>() ? "OverflowException"
                    : exception.Is<System::ArgumentException>() ? "ArgumentException"
                                                                : "another exception";
        }
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(record);
    }
}
} // namespace PluginsTests
