// MD5 digests: the RFC 1321 suite, the one- and two-block finishing paths, incremental feeding in any
// pieces, agreement with the platform provider, and the never-failing hexadecimal text.
#include "Libraries/StandardScripts/Codecs/Md5.h"
#include "Libraries/StandardScripts/Codecs/Md5Algorithm.h"
#include "Libraries/StandardScripts/Codecs/Md5Text.h"
#include "Libraries/StandardScripts/Tests/ByteArrays.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "StandIns/ScriptRuntime/MD5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

namespace StandardScriptsTests::Md5TestsCpp
{
using Ostrevan::Md5;
using Ostrevan::Md5Algorithm;
using Ostrevan::Md5Text;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;

// Writes two digits a byte, the high four bits first, so a small byte keeps its leading zero: 0x0c
// gives "0c", and a 16-byte digest is 32 characters long. The digest is dereferenced without a
// check and must not be null.
std::string LowerHex(const Ref<System::Array<uint8_t>>& digest)
{
    std::string hex;
    for (uint8_t b : *digest)
    {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return hex;
}

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF, which a signed char above 127 would become.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// An independent reference: lengths and contents for which no published digest is at hand can
// still be compared with it.
Ref<System::Array<uint8_t>> ProviderDigest(const Ref<System::Array<uint8_t>>& bytes)
{
    return System::Security::Cryptography::MD5::Create()->ComputeHash(bytes);
}
// Four ways to a digest run on the same input. Md5::ComputeHashHex writes upper-case digits and
// Md5Text::GetMd5Hex lower-case ones, so the expected text is raised for the first only.
TEST(Md5, DigestsMatchWhenGivenTheRfc1321Suite)
{
    struct Case
    {
        const char* input;
        const char* digest;
    };
    // The inputs also cover the block paths: the 62-character one is too long to share its block
    // with the length and finishes in two, and the 80-character one has a full block of 64 and 16
    // bytes left over.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(LowerHex(Md5::ComputeHash(ByteArray(c.input))), c.digest);
        EXPECT_EQ(Md5::ComputeHashHex(System::String::FromUtf8(c.input))->ToUtf8(), Upper(c.digest));
        EXPECT_EQ(Md5Text::GetMd5Hex(System::String::FromUtf8(c.input))->ToUtf8(), c.digest);
        Ref<Md5Algorithm> algorithm = ScriptRuntime::New<Md5Algorithm>();
        EXPECT_EQ(LowerHex(algorithm->ComputeHash(ByteArray(c.input))), c.digest);
    }
}

TEST(Md5, DigestsEqualTheProvidersWhenLengthsStraddleBlockEnds)
{
    // 55 bytes leave room for the length in the last block, 56 to 63 need a second one.
    for (size_t length : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u})
    {
        SCOPED_TRACE(length);
        std::string text(length, '\0');
        // The cast keeps the low eight bits. As 7 is odd, the pattern repeats only after 256
        // bytes, so neighbouring blocks differ and a block read from the wrong offset changes the
        // digest. At 1000 bytes it also holds zeros (index 219 gives 1536, which is 6 * 256), so
        // the length must not come from a terminator.
        for (size_t i = 0; i < length; ++i)
            text[i] = static_cast<char>(i * 7 + 3);
        const std::string expected = LowerHex(ProviderDigest(ByteArray(text)));
        EXPECT_EQ(LowerHex(Md5::ComputeHash(ByteArray(text))), expected);
        EXPECT_EQ(LowerHex(ScriptRuntime::New<Md5Algorithm>()->ComputeHash(ByteArray(text))), expected);
    }
}

TEST(Md5, AlgorithmGivesOneCallsDigestWhenFedInAnyPieces)
{
    std::string text(1000, '\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i * 13 + 1);
    const Ref<System::Array<uint8_t>> bytes = ByteArray(text);
    const std::string expected = LowerHex(Md5::ComputeHash(bytes));
    // Sizes are used in turn and repeated until the input ends. They fall just below, on and just
    // above the block size of 64, and the zeros check that an empty piece leaves the running state
    // as it was.
    const std::vector<int32_t> pieces[] = {{1}, {63}, {64}, {65}, {1, 63, 64, 65, 2}, {127, 3}, {0, 5, 0, 200}};
    // One object serves all the lists, so bytes or state left over from one digest would spoil the
    // next.
    Ref<Md5Algorithm> algorithm = ScriptRuntime::New<Md5Algorithm>();
    for (const std::vector<int32_t>& sizes : pieces)
    {
        SCOPED_TRACE(testing::Message() << "first piece " << sizes.front() << ", " << sizes.size() << " sizes");
        int32_t offset = 0;
        // The loop ends because each list has at least one size above zero; a list of zeros alone
        // would never advance the offset.
        for (size_t k = 0; offset < bytes->Length(); ++k)
        {
            // The last piece is cut to what remains: with size 65, fifteen pieces reach 975 and
            // the sixteenth is 25.
            const int32_t size = std::min(sizes[k % sizes.size()], bytes->Length() - offset);
            // The null output array asks for no copy of the input; only the running digest matters
            // here.
            algorithm->TransformBlock(bytes, offset, size, Ref<System::Array<uint8_t>>(), 0);
            offset += size;
        }
        // The data has been fed already, so the final call adds no bytes and just pads and closes
        // the digest.
        algorithm->TransformFinalBlock(bytes, 0, 0);
        EXPECT_EQ(LowerHex(algorithm->get_Hash()), expected); // the algorithm starts afresh after each digest
    }
    // The size is in bits: 16 bytes * 8.
    EXPECT_EQ(algorithm->get_HashSize(), 128);
}

// Repeats by hand what the one-call digest must do: set the state, run the full blocks, then
// finish with the remainder. The order matters, as the same four state words are carried through
// the three calls.
TEST(Md5, BlockFunctionsGiveTheDigestWhenComposedByHand)
{
    const std::string text(100, 'q');
    const Ref<System::Array<uint8_t>> bytes = ByteArray(text);
    Ref<System::Array<uint32_t>> state = System::Array<uint32_t>::New(4);
    Md5::InitialState(state->Data());
    Md5::TransformBlock(bytes, state, 0);
    // Of 100 bytes, the block at offset 0 is done, so 36 remain from offset 64. The last argument
    // is the length of the whole message in bits, 100 * 8 = 800, not that of the remainder.
    EXPECT_EQ(LowerHex(Md5::FinalBlock(bytes, 64, 36, state, 800)), LowerHex(Md5::ComputeHash(bytes)));
    // Word 15 is the last of the block, made from bytes 60 to 63. With equal bytes its value does
    // not depend on the byte order.
    const Ref<System::Array<uint32_t>> words = Md5::ReadBlockWords(ByteArray(std::string(64, '\x01')), 0);
    EXPECT_EQ((*words)[15], 0x01010101u);
    // A block needs 64 bytes from its offset: 37 + 64 = 101 goes one past the end, while 36 would
    // be the last offset to fit.
    EXPECT_EQ(RaisedBy([&] { Md5::ReadBlockWords(bytes, 37); }).className, "IndexOutOfRangeException");
    // 33 therefore acts as 1: the top bit comes round to bit 0 and the low bit moves to bit 1,
    // which gives 3.
    EXPECT_EQ(Md5::RotateLeft(0x80000001u, 33), 0x00000003u); // the shift is taken modulo 32
}

TEST(Md5, RaisesArgumentNullNamingTheParameterWhenArgumentIsNull)
{
    struct Case
    {
        const char* param;
        // Held as a function so that the call runs inside RaisedBy, where the exception is caught.
        std::function<void()> call;
    };
    // The nulls are typed, which selects the overload under test. HashCore must refuse a null
    // array even when the count is zero.
    const Case cases[] = {
        {"bytes", [] { Md5::ComputeHash(Ref<System::Array<uint8_t>>()); }},
        {"text", [] { Md5::ComputeHash(Ref<System::String>()); }},
        {"encoding", [] { Md5::ComputeHash(System::String::FromUtf8("x"), Ref<System::Text::Encoding>()); }},
        {"array", [] { ScriptRuntime::New<Md5Algorithm>()->HashCore(Ref<System::Array<uint8_t>>(), 0, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.param);
        const ScriptAPIFixtures::Raised raised = RaisedBy(c.call);
        EXPECT_EQ(raised.className, "ArgumentNullException");
        EXPECT_EQ(raised.paramName, c.param);
    }
}

TEST(Md5Text, GivesEmptyTextAndOneExceptionEntryWhenTextIsNull)
{
    // The capture has to exist before the call whose log entry it counts.
    LogCapture log;
    EXPECT_EQ(Md5Text::GetMd5Hex(Ref<System::String>())->GetLength(), 0);
    int exceptions = 0, others = 0;
    // Entries that are not exceptions are counted too, so an additional warning or message fails
    // the test.
    for (const CapturedLogEntry& entry : log.GetEntries())
        (entry.type == LogType::Exception ? exceptions : others) += 1;
    EXPECT_EQ(exceptions, 1);
    EXPECT_EQ(others, 0);
}
} // namespace StandardScriptsTests::Md5TestsCpp
