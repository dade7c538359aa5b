// The LZF codec: its exact stored bytes, agreement with liblzf both ways, the sizing loops, and bad
// compressed data (references before the start, truncation, output past the limit).
#include "Libraries/StandardScripts/Codecs/LzfCodec.h"
#include "Libraries/StandardScripts/Codecs/StreamExtensions.h"
#include "Libraries/StandardScripts/Tests/ByteArrays.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>
#include <liblzf/lzf.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace StandardScriptsTests::LzfCodecTestsCpp
{
using Ostrevan::LzfCodec;
using Ostrevan::LzfDecodeResult;
using Ostrevan::LzfDecodeStatus;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;

// Words from a small vocabulary with numbers: compressible, with matches of many lengths and distances.
ByteVector Text(size_t count, uint32_t seed)
{
    static const char* const kWords[] = {"bridge ", "link ", "joint ", "vehicle ", "anchor ", "level ", "stress ",
                                         "the ",    "of ",   "a ",     "\n",       "steel ",  "wood "};
    // The C++ standard fixes the sequence mt19937 gives for a seed, and plain modulo avoids the
    // library-dependent distributions, so the text is the same everywhere. The pinned size and
    // checksum below depend on that, and also on the order of the words.
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < count)
    {
        text += kWords[random() % std::size(kWords)];
        if (random() % 7 == 0)
            text += std::to_string(random() % 1000);
    }
    // The last word or number usually overshoots, so the text is cut to the exact count.
    text.resize(count);
    return ByteVector(text.begin(), text.end());
}

ByteVector LiblzfCompress(const ByteVector& input)
{
    // liblzf returns 0 when its output does not fit, which would leave an empty vector here. The
    // factor of two and the 16 spare bytes leave ample room even for tiny inputs: 2 bytes get a
    // buffer of 20.
    ByteVector out(input.size() * 2 + 16);
    const unsigned written = lzf_compress(input.data(), static_cast<unsigned>(input.size()), out.data(),
                                          static_cast<unsigned>(out.size()));
    out.resize(written);
    return out;
}

ByteVector LiblzfDecompress(const ByteVector& input, size_t size)
{
    // The spare byte lets a result that is one byte too long come back and fail the comparison by
    // its length. A failed call returns 0 and so gives an empty vector.
    ByteVector out(size + 1);
    const unsigned written = lzf_decompress(input.data(), static_cast<unsigned>(input.size()), out.data(),
                                            static_cast<unsigned>(out.size()));
    out.resize(written);
    return out;
}
TEST(LzfCodec, CompressWritesThePinnedBytesWhenInputIsARun)
{
    // Two literals (the first position is never a reference), four references of distance 1 (264, 264,
    // 264 and 204 bytes), then the last two bytes as literals.
    const ByteVector expected = {1, 'x', 'x', 224, 255, 0, 224, 255, 0, 224, 255, 0, 224, 195, 0, 1, 'x', 'x'};
    // In the expected bytes, 224 is 7 << 5 and marks a long reference, whose length is 7 + 255 + 2
    // = 264, or 7 + 195 + 2 = 204 for the last. The byte 0 after it means distance 0 + 1. Together
    // that is 2 + 3 * 264 + 204 + 2 = 1000 bytes.
    EXPECT_EQ(ByteVectorOf(LzfCodec::Compress(ByteArray(ByteVector(1000, 'x')))), expected);
    // A literal chunk's control byte holds its count less one, so 2 announces three bytes.
    EXPECT_EQ(ByteVectorOf(LzfCodec::Compress(ByteArray("abc"))), (ByteVector{2, 'a', 'b', 'c'}));
    EXPECT_EQ(ByteVectorOf(LzfCodec::Compress(ByteArray("ab"))), (ByteVector{1, 'a', 'b'}));
}

TEST(LzfCodec, CompressKeepsItsBytesWhenInputIsText)
{
    // Pins the hash: a different slot function finds other matches and writes other bytes.
    const ByteVector compressed = ByteVectorOf(LzfCodec::Compress(ByteArray(Text(4096, 7))));
    EXPECT_EQ(compressed.size(), 2093u);
    // The sum wraps modulo 2^32 and depends on the order of the bytes, so it stands in for a table
    // of all 2093.
    uint32_t sum = 0;
    for (uint8_t b : compressed)
        sum = sum * 31 + b;
    EXPECT_EQ(sum, 3984195620u);
}

TEST(LzfCodec, RaisesIndexOutOfRangeWhenInputIsUnderTwoBytes)
{
    for (size_t size : {0u, 1u})
    {
        SCOPED_TRACE(size);
        EXPECT_EQ(RaisedBy([&] { LzfCodec::Compress(ByteArray(ByteVector(size, 'a'))); }).className,
                  "IndexOutOfRangeException");
        // CompressInto raises here too, although it returns 0 for a short buffer; the 64 bytes of
        // room rule that cause out.
        EXPECT_EQ(RaisedBy([&] { LzfCodec::CompressInto(ByteArray(ByteVector(size, 'a')), ByteArray(ByteVector(64))); })
                      .className,
                  "IndexOutOfRangeException");
    }
    EXPECT_EQ(RaisedBy([] { LzfCodec::Decompress(ByteArray(ByteVector{})); }).className, "IndexOutOfRangeException");
}

TEST(LzfCodec, ReadsLiblzfOutputAndLiblzfReadsOursWhenDataIsTextRandomOrARun)
{
    struct Case
    {
        const char* name;
        ByteVector input;
    };
    // Two bytes is the least Compress accepts, and 33 literals no longer fit one chunk of 32. The
    // 70000-byte text is far longer than the 8192 bytes an LZF reference can reach back, so old
    // matches have to be given up.
    const Case cases[] = {
        {"text 100", Text(100, 1)},        {"text 70000", Text(70000, 2)}, {"random 2", RandomBytes(2, 3)},
        {"random 33", RandomBytes(33, 4)}, {"random 50000", RandomBytes(50000, 5)},
        {"run 100000", ByteVector(100000, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ByteVector ours = ByteVectorOf(LzfCodec::Compress(ByteArray(c.input)));
        EXPECT_EQ(LiblzfDecompress(ours, c.input.size()), c.input);
        EXPECT_EQ(ByteVectorOf(LzfCodec::Decompress(ByteArray(ours))), c.input);
        const ByteVector theirs = LiblzfCompress(c.input);
        ASSERT_FALSE(theirs.empty());
        EXPECT_EQ(ByteVectorOf(LzfCodec::Decompress(ByteArray(theirs))), c.input);
    }
}

TEST(LzfCodec, GrowsByOneControlBytePer32LiteralsWhenIncompressible)
{
    // No three bytes repeat: every byte is a literal.
    ByteVector distinct(256);
    for (size_t i = 0; i < distinct.size(); ++i)
        distinct[i] = static_cast<uint8_t>(i);
    // The 256 literals fill exactly 256 / 32 = 8 chunks, each with one control byte.
    EXPECT_EQ(LzfCodec::Compress(ByteArray(distinct))->Length(), 256 + 8);
    // Random data may repeat a few three-byte groups, which only saves bytes.
    const int32_t size = LzfCodec::Compress(ByteArray(RandomBytes(10000, 11)))->Length();
    // The bound rounds up for a last, partly filled chunk: 10000 literals need at most 313 control
    // bytes, 10313 bytes in all.
    EXPECT_LE(size, 10000 + (10000 + 31) / 32);
    EXPECT_GT(size, 10000);
}

TEST(LzfCodec, IntoReturnsZeroWhenTheBufferIsShort)
{
    const ByteVector input = Text(3000, 9);
    const ByteVector compressed = ByteVectorOf(LzfCodec::Compress(ByteArray(input)));
    EXPECT_EQ(LzfCodec::CompressInto(ByteArray(input), ByteArray(ByteVector(compressed.size() / 2))), 0);
    // One byte too few must fail, while the exact size in the next call must succeed, so the
    // decoder may not ask for spare room.
    EXPECT_EQ(LzfCodec::DecompressInto(ByteArray(compressed), ByteArray(ByteVector(input.size() - 1))), 0);
    EXPECT_EQ(LzfCodec::DecompressInto(ByteArray(compressed), ByteArray(ByteVector(input.size()))),
              static_cast<int32_t>(input.size()));
}

TEST(LzfCodec, DecompressFailsWithoutRetryingWhenAReferencePrecedesTheStart)
{
    // One literal, then a reference of distance 2 with one byte produced.
    const ByteVector bad = {0, 'a', 0x20, 0x01};
    // The control byte 0x20 asks for 1 + 2 = 3 bytes, and 0x01 gives distance 1 + 1 = 2. The
    // buffer of 65536 bytes shows that the 0 is not for lack of room.
    EXPECT_EQ(LzfCodec::DecompressInto(ByteArray(bad), ByteArray(ByteVector(1 << 16))), 0);
    const ScriptAPIFixtures::Raised raised = RaisedBy([&] { LzfCodec::Decompress(ByteArray(bad)); });
    EXPECT_EQ(raised.className, "ArgumentException");
    // The reported offset is where the failing chunk starts in the input: 0x20 is the third byte,
    // at index 2. Decompress has to tell this failure from a full buffer, since a larger buffer
    // would never cure it.
    EXPECT_NE(raised.message.find("offset 2"), std::string::npos) << raised.message;
}

TEST(LzfCodec, DecompressRaisesAndReadsNothingPastWhenCutAtAnyByte)
{
    const ByteVector input = Text(2000, 13);
    const ByteVector compressed = ByteVectorOf(LzfCodec::Compress(ByteArray(input)));
    for (size_t cut = 0; cut < compressed.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        // An exact-size heap copy: AddressSanitizer reports any read past its end.
        std::unique_ptr<uint8_t[]> prefix(new uint8_t[cut == 0 ? 1 : cut]);
        // For cut 0 one byte is allocated but none is copied, and the decoder is told the length
        // is 0.
        std::memcpy(prefix.get(), compressed.data(), cut);
        ByteVector out(input.size());
        const LzfDecodeResult result = LzfCodec::DecompressBytes(prefix.get(), cut, out.data(), out.size());
        if (result.status == LzfDecodeStatus::kDone)
        {
            // A cut between chunks is a shorter valid block: its output starts the input.
            ASSERT_GT(cut, 0u);
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + result.written, input.begin()));
            continue;
        }
        // The output has room for the whole text and the data before the cut is valid, so
        // truncation is the only failure left.
        ASSERT_EQ(result.status, LzfDecodeStatus::kTruncated);
        // The failing chunk must start inside the prefix. An empty prefix has no such position, so
        // the bound becomes 1 there and admits only offset 0.
        EXPECT_LT(result.chunkOffset, cut + (cut == 0 ? 1 : 0));
        const ScriptAPIFixtures::Raised raised =
            RaisedBy([&] { LzfCodec::Decompress(ByteArray(ByteVector(compressed.begin(), compressed.begin() + cut))); });
        EXPECT_EQ(raised.className, "IndexOutOfRangeException");
        EXPECT_NE(raised.message.find("offset " + std::to_string(result.chunkOffset)), std::string::npos)
            << raised.message;
    }
}

TEST(LzfCodec, DecompressRaisesWhenOutputWouldPassTheLimit)
{
    // One literal, then references of 264 bytes each: 88 times the input, past 256 MiB.
    ByteVector bomb = {0, 'z'};
    // For a limit of 268435456 bytes the division gives 1016800, and the added one makes 1016801
    // references. With the literal they would produce 268435465 bytes, 9 past the limit, from
    // about 3 MB of input.
    const size_t references = static_cast<size_t>(LzfCodec::kMaxDecompressedBytes / 264) + 1;
    for (size_t i = 0; i < references; ++i)
        bomb.insert(bomb.end(), {224, 255, 0});
    const ScriptAPIFixtures::Raised raised = RaisedBy([&] { LzfCodec::Decompress(ByteArray(bomb)); });
    EXPECT_EQ(raised.className, "ArgumentException");
    EXPECT_NE(raised.message.find("256 MiB"), std::string::npos) << raised.message;
}

TEST(LzfCodec, CompressGivesTheSameBytesWhenTwoThreadsCompressAtOnce)
{
    const ByteVector first = Text(200000, 21);
    const ByteVector second = Text(50000, 22);
    ByteVector firstAlone(first.size() * 2), secondAlone(second.size() * 2);
    // These single-threaded results are taken before any second thread exists and serve as the
    // reference for every round.
    firstAlone.resize(LzfCodec::CompressBytes(first.data(), first.size(), firstAlone.data(), firstAlone.size()));
    secondAlone.resize(LzfCodec::CompressBytes(second.data(), second.size(), secondAlone.data(), secondAlone.size()));
    for (int round = 0; round < 4; ++round)
    {
        ByteVector firstOut(first.size() * 2), secondOut(second.size() * 2);
        size_t firstSize = 0;
        // Both sides compress 800000 bytes per round, 4 times 200000 against 16 times 50000, so
        // their calls are likely to overlap. Match-finding state shared between calls could then
        // change the matches and so the bytes.
        std::thread other([&] {
            for (int i = 0; i < 4; ++i)
                firstSize = LzfCodec::CompressBytes(first.data(), first.size(), firstOut.data(), firstOut.size());
        });
        size_t secondSize = 0;
        for (int i = 0; i < 16; ++i)
            secondSize = LzfCodec::CompressBytes(second.data(), second.size(), secondOut.data(), secondOut.size());
        // The other thread writes firstSize and firstOut, so they may be read only after the join.
        other.join();
        firstOut.resize(firstSize);
        secondOut.resize(secondSize);
        EXPECT_EQ(firstOut, firstAlone);
        EXPECT_EQ(secondOut, secondAlone);
    }
}

TEST(StreamExtensions, CopyToCopiesTheRestWhenInputIsPartlyRead)
{
    const ByteVector bytes = RandomBytes(20000, 31);
    Ref<System::IO::MemoryStream> input = ScriptRuntime::New<System::IO::MemoryStream>(ByteArray(bytes));
    // The copy must start at the current position and not rewind, so 19900 of the 20000 bytes are
    // expected.
    input->set_Position(100);
    Ref<System::IO::MemoryStream> output = ScriptRuntime::New<System::IO::MemoryStream>();
    Ostrevan::StreamExtensions::CopyTo(input, output);
    // ToArray gives the stream's whole content wherever its position stands, so the output needs
    // no rewinding after the copy.
    EXPECT_EQ(ByteVectorOf(output->ToArray()), ByteVector(bytes.begin() + 100, bytes.end()));
    const ScriptAPIFixtures::Raised raised =
        RaisedBy([] { Ostrevan::StreamExtensions::CopyTo(Ref<System::IO::Stream>(), Ref<System::IO::Stream>()); });
    // Both arguments are null in this call, which pins that input is checked first.
    EXPECT_EQ(raised.className, "ArgumentNullException");
    EXPECT_EQ(raised.paramName, "input");
    // The earlier copy has already read input to its end, so a null output must be refused even
    // when no bytes remain to be written.
    EXPECT_EQ(RaisedBy([&] { Ostrevan::StreamExtensions::CopyTo(input, Ref<System::IO::Stream>()); }).paramName,
              "output");
}
} // namespace StandardScriptsTests::LzfCodecTestsCpp
