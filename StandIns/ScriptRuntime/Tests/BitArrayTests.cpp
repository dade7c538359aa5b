// System.Collections.BitArray: bits from bytes (bit 0 lowest in byte 0) and back, with the bits past the
// length copied out as zeros; the refusals of a negative length, an index outside it, a null array and
// a destination too short.
#include "StandIns/ScriptRuntime/BitArray.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <string>

namespace BitArrayTests
{
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using System::Collections::BitArray;
using ScriptRuntimeTests::BytesOf;
using ScriptRuntimeTests::RaisedBy;
using ScriptRuntimeTests::TextOf;

class BitArrayTest : public ScriptRuntimeTests::RuntimeTest
{
};

TEST_F(BitArrayTest, BitsComeFromBytesLowestFirstAndGoBackWithThePastLengthBitsCleared)
{
    Ref<BitArray> fromBytes = New<BitArray>(BytesOf("\x09\x83"));
    EXPECT_EQ(fromBytes->get_Length(), 16);
    std::string bits;
    for (int32_t i = 0; i < 16; ++i)
        bits += fromBytes->Get(i) ? '1' : '0';
    EXPECT_EQ(bits, "1001000011000001");

    Ref<BitArray> ten = New<BitArray>(10);
    for (int32_t i : {0, 3, 8, 9})
        ten->Set(i, true);
    ten->Set(3, false);
    Ref<System::Array<uint8_t>> out = System::Array<uint8_t>::New(3);
    (*out)[0] = 0xFF;
    (*out)[2] = 0x77;
    ten->CopyTo(out, 1);
    EXPECT_EQ(TextOf(out), std::string("\xFF\x01\x03", 3)) << "two bytes from index 1; byte 2 keeps only bits 8, 9";
}

TEST_F(BitArrayTest, ANegativeLengthAnIndexOutsideANullArrayAndTooLittleRoomAreRefused)
{
    Ref<BitArray> bits = New<BitArray>(10);
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* raised;
    };
    const Case cases[] = {
        {"negative length", [] { New<BitArray>(-1); }, "System.ArgumentOutOfRangeException"},
        {"null bytes", [] { New<BitArray>(Ref<System::Array<uint8_t>>()); }, "System.ArgumentNullException"},
        {"index -1", [&] { bits->Get(-1); }, "System.ArgumentOutOfRangeException"},
        {"index at the length", [&] { bits->Set(10, true); }, "System.ArgumentOutOfRangeException"},
        {"copy to null", [&] { bits->CopyTo(nullptr, 0); }, "System.ArgumentNullException"},
        {"copy past the end", [&] { bits->CopyTo(System::Array<uint8_t>::New(2), 1); }, "System.ArgumentException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RaisedBy(c.call), c.raised);
    }
    EXPECT_EQ(New<BitArray>(0)->get_Length(), 0);
}
} // namespace BitArrayTests
