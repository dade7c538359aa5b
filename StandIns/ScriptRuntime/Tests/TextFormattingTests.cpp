// Composite formatting of script values under the invariant culture, and the chunked string builder with
// its chunk chain.
#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TextFormattingTests
{
using ScriptRuntime::Box;
using ScriptRuntime::Ref;
using ScriptRuntimeTests::RuntimeTest;

using ObjectArray = System::Array<System::Object>;

// A null reference is a legal element; it formats as empty text.
Ref<ObjectArray> Args(std::initializer_list<Ref<System::Object>> values)
{
    Ref<ObjectArray> args = ObjectArray::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const Ref<System::Object>& value : values)
        (*args)[i++] = value;
    return args;
}

std::string Format(const char* format, Ref<ObjectArray> args)
{
    // The temporary string lives until the end of the full expression, so the raw pointer from Get
    // stays valid through the call.
    return ScriptRuntime::FormatComposite(System::String::FromUtf8(format).Get(), args.Get())->ToUtf8();
}

using TextFormatting = RuntimeTest;

TEST_F(TextFormatting, BoxedValuesFormatLikeTheClassLibraryUnderTheInvariantCulture)
{
    struct Case
    {
        // A comma sets the width, with a negative one aligning left, and the '|' in those rows
        // makes trailing spaces visible. Doubled braces are literal, so "{{{0}}}" reads as '{',
        // the placeholder, then '}'.
        const char* format;
        Ref<System::Object> value;
        const char* expected;
    };
    // Unformatted floats use the shortest text that identifies the value, hence "0.1" for 0.1f,
    // and switch to an exponent at 1E+07 and 1E-05. 1.005f is really slightly below 1.005, so F2
    // gives "1.00", while 1.25 is exact and a true tie. -0.04 rounds to zero and loses its sign;
    // 9.96 carries into a new digit. The E format writes at least three exponent digits, the
    // default form two.
    const Case cases[] = {
        {"{0}", Box(int32_t(-42)), "-42"},
        {"{0:D5}", Box(int32_t(42)), "00042"},
        {"{0:X}", Box(int32_t(255)), "FF"},
        {"{0:x4}", Box(int32_t(10)), "000a"},
        {"{0:N0}", Box(int32_t(1234567)), "1,234,567"},
        {"{0}", Box(int64_t(-9000000000)), "-9000000000"},
        {"{0}", Box(uint64_t(18446744073709551615ull)), "18446744073709551615"},
        {"{0}", Box(uint8_t(200)), "200"},
        {"{0}", Box(1.5f), "1.5"},
        {"{0}", Box(0.1f), "0.1"},
        {"{0}", Box(1e7f), "1E+07"},
        {"{0}", Box(123456.0f), "123456"},
        {"{0}", Box(0.0001), "0.0001"},
        {"{0}", Box(0.00001), "1E-05"},
        {"{0}", Box(-2.5), "-2.5"},
        {"{0:F2}", Box(1.005f), "1.00"},
        {"{0:F1}", Box(-0.04), "0.0"},
        {"{0:F1}", Box(1.25), "1.3"}, // half away from zero, not half to even
        {"{0:F0}", Box(-2.5), "-3"},
        {"{0:F1}", Box(9.96), "10.0"},
        {"{0:E2}", Box(12345.0), "1.23E+004"},
        {"{0:N2}", Box(1234.5), "1,234.50"},
        {"{0:P1}", Box(0.25f), "25.0 %"},
        {"{0}", Box(true), "True"},
        {"{0}", Box(char16_t(u'Q')), "Q"},
        {"{0}", Box(Sample::MoverState::Moving), "Moving"},
        {"{0}", Ref<System::Object>(), ""},
        {"{0}", Ref<System::Object>(System::String::FromUtf8("text")), "text"},
        {"{0,5}|", Box(int32_t(42)), "   42|"},
        {"{0,-5}|", Box(int32_t(42)), "42   |"},
        {"{{{0}}}", Box(int32_t(7)), "{7}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Format(c.format, Args({c.value})), c.expected);
    }
    EXPECT_EQ(Format("{0}.{1} {2}", Args({Ref<System::Object>(System::String::FromUtf8("Job")),
                                           Ref<System::Object>(System::String::FromUtf8("Worker")), Box(int32_t(3))})),
              "Job.Worker 3");
}

// A boxed value's own ToString reads as the value's text, the same as an unformatted placeholder; a
// struct without a ToString of its own still reads as its class name.
TEST_F(TextFormatting, BoxedValuesToStringGiveTheValueText)
{
    struct Case
    {
        Ref<System::Object> value;
        const char* expected;
    };
    // The extremes catch a value read with the wrong width or sign: 4000000000 exceeds the int32
    // maximum of 2147483647, and an int8 must print as a number, not a character. An enum value
    // without a name, such as 7 here, falls back to its number.
    const Case cases[] = {
        {Box(int32_t(-42)), "-42"},
        {Box(int32_t(0)), "0"},
        {Box(int64_t(-9000000000)), "-9000000000"},
        {Box(uint64_t(18446744073709551615ull)), "18446744073709551615"},
        {Box(uint8_t(200)), "200"},
        {Box(int8_t(-128)), "-128"},
        {Box(int16_t(-300)), "-300"},
        {Box(uint16_t(65535)), "65535"},
        {Box(uint32_t(4000000000u)), "4000000000"},
        {Box(1.5f), "1.5"},
        {Box(0.1f), "0.1"},
        {Box(1e7f), "1E+07"},
        {Box(0.1), "0.1"},
        {Box(-2.5), "-2.5"},
        {Box(0.00001), "1E-05"},
        {Box(true), "True"},
        {Box(false), "False"},
        {Box(char16_t(u'Q')), "Q"},
        {Box(Sample::MoverState::Moving), "Moving"},
        {Box(static_cast<Sample::MoverState>(7)), "7"},
        {Box(Sample::Vector2{1.0f, 2.0f}), "Sample.Vector2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.value->ToString()->ToUtf8(), c.expected);
        // An empty format must take the same path to the text as ToString, including the class
        // name for the plain struct.
        EXPECT_EQ(ScriptRuntime::FormatValueToUtf8(c.value.Get(), ""), c.expected);
    }
}

TEST_F(TextFormatting, MalformedPlaceholdersAndMissingArgumentsRaiseFormatException)
{
    // "{1}" is well formed but asks for a second argument where only one is passed. The others
    // break the syntax: unclosed or lone braces, an index that is negative or not a number, a
    // comma without a width, and a brace inside the format part.
    const char* bad[] = {"{1}", "{", "}", "{0", "{x}", "{0,}", "{0:{}", "a}b", "{-1}"};
    for (const char* format : bad)
    {
        SCOPED_TRACE(format);
        bool formatException = false;
        try
        {
            Format(format, Args({Box(int32_t(1))}));
        }
        catch (const ScriptRuntime::ManagedException& exception)
        {
            // Checks the class, so another managed exception leaves the flag false and fails the
            // row, just as a normal return does.
            formatException = exception.Is<System::FormatException>();
        }
        EXPECT_TRUE(formatException);
    }
    // A null format is an argument error and has a different class from the malformed formats
    // above.
    bool argumentNull = false;
    try
    {
        ScriptRuntime::FormatComposite(nullptr, Args({}).Get());
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        argumentNull = exception.Is<System::ArgumentNullException>();
    }
    EXPECT_TRUE(argumentNull);
}

using StringBuilderTest = RuntimeTest;

TEST_F(StringBuilderTest, AppendsAcrossChunksKeepOrderAndLinkBackwards)
{
    // Starts with a capacity of 4 so that the text soon outgrows a chunk. The loop adds 25 * 2 +
    // 25 * 3 = 125 units, and the '!' makes 126.
    Ref<System::Text::StringBuilder> builder = ScriptRuntime::New<System::Text::StringBuilder>(4);
    std::u16string expected;
    for (int i = 0; i < 50; ++i)
    {
        const std::u16string piece = i % 2 == 0 ? u"ab" : u"xyz";
        builder->AppendUtf16(piece);
        expected += piece;
    }
    builder->Append(u'!');
    // Appending a null string adds nothing, so the expected text gets no counterpart.
    builder->Append(Ref<System::String>());
    expected += u'!';
    EXPECT_EQ(builder->get_Length(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::u16string(builder->ToString()->View()), expected);
    int chunks = 0;
    // The builder itself is the newest chunk, and each link leads to older text. ToString
    // therefore has to put the chunks back in order, which the comparison above checks.
    for (System::Text::StringBuilder* chunk = builder.Get(); chunk != nullptr; chunk = chunk->GetChunkPrevious())
        ++chunks;
    // Asks only for more than two chunks, which leaves the growth policy free to change.
    EXPECT_GT(chunks, 2);

    builder->Clear();
    EXPECT_EQ(builder->get_Length(), 0);
    EXPECT_EQ(builder->ToString()->GetLength(), 0);
}

} // namespace TextFormattingTests
