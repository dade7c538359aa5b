/*
 * Checks the two factories that turn a compression code into a decoder or encoder object. Each
 * factory either returns an object that reports its type, or returns null; null comes with exactly
 * one logged error, except for code 0, which stays silent. The first two tests run a table of
 * codes, with a log capture opened before each factory call. The last one records allocations to
 * show that the caller's label is used, since the caller must delete the object under that same
 * label.
 */
#include "Runtime/Utilities/Compression/Compression.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Tests/AllocationRecorder.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Utilities/Compression/ICompressor.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace CompressionTests
{
struct FactoryCase
{
    int code;
    bool created;
    int reportedType; // GetCompressionType of the object, when created
};

// The single error entry of an unsupported code, checked in full.
void ExpectOneUnsupportedError(const LogCapture& capture, const char* format, int code)
{
    // Both message formats are well under 128 characters even with the widest int, so the expected
    // text is not cut short.
    char expected[128];
    snprintf(expected, sizeof(expected), format, code);
    const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    // Guards the entries[0] reads below. A failed ASSERT leaves only this helper, so the calling
    // loop goes on with its next code.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, LogType::Error);
    EXPECT_STREQ(entries[0].message.c_str(), expected);
}
} // namespace CompressionTests

TEST(Compression, CreatesDecompressorForEachDecodableCodeWhenAsked)
{
    using namespace CompressionTests;
    // Code 3 is the same LZ4 block format, so its object reports code 2.
    const FactoryCase cases[] = {{0, false, 0}, {1, true, 1},  {2, true, 2},   {3, true, 2},
                                 {4, false, 0}, {5, false, 0}, {63, false, 0}, {-1, false, 0}};
    for (const FactoryCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "code=" << c.code);
        // A new capture for each code, opened before the factory runs, keeps the errors of earlier
        // codes out of the count.
        LogCapture capture;
        // The cast lets plain numbers such as 63 and -1 reach the factory, so its handling of
        // unexpected codes is tested too.
        IDecompressor* decompressor = CreateDecompressor(static_cast<CompressionType>(c.code), kMemFile);
        ASSERT_EQ(decompressor != nullptr, c.created);
        if (decompressor != nullptr)
        {
            EXPECT_EQ(static_cast<int>(decompressor->GetCompressionType()), c.reportedType);
            EXPECT_EQ(capture.GetEntries().size(), 0u);
            // The label must match the one given to the factory, because the object was allocated
            // under it.
            QUARN_DELETE(decompressor, kMemFile);
        }
        else if (c.code == 0)
            EXPECT_EQ(capture.GetEntries().size(), 0u); // stored data needs no decoder: not an error
        else
            ExpectOneUnsupportedError(capture, "Decompressing this format (%d) is not supported on this platform.",
                                      c.code);
    }
}

TEST(Compression, CreatesCompressorOnlyForLz4WhenAsked)
{
    using namespace CompressionTests;
    // Codes 1 and 3 have a decoder but no encoder: data in those formats can be read here but not
    // produced.
    const FactoryCase cases[] = {{0, false, 0}, {1, false, 0}, {2, true, 2}, {3, false, 0}, {4, false, 0}};
    for (const FactoryCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "code=" << c.code);
        LogCapture capture;
        ICompressor* compressor = CreateCompressor(static_cast<CompressionType>(c.code), kMemFile);
        ASSERT_EQ(compressor != nullptr, c.created);
        if (compressor != nullptr)
        {
            EXPECT_EQ(static_cast<int>(compressor->GetCompressionType()), c.reportedType);
            EXPECT_EQ(capture.GetEntries().size(), 0u);
            QUARN_DELETE(compressor, kMemFile);
        }
        else if (c.code == 0)
            EXPECT_EQ(capture.GetEntries().size(), 0u);
        else
            ExpectOneUnsupportedError(capture, "Compressing this format (%d) is not supported on this platform.",
                                      c.code);
    }
}

TEST(Compression, AllocatesObjectUnderCallersLabelWhenCreating)
{
    // The shader loader creates its decoder under TempAlloc and frees it there; a factory that
    // picked its own label would free through the wrong allocator.
    const MemLabelId labels[] = {kMemTempAlloc, kMemFile, kMemShader};
    for (const MemLabelId label : labels)
    {
        SCOPED_TRACE(testing::Message() << "label=" << label.identifier);
        // Opened inside the loop, so the counts below belong to one label only.
        AllocationRecorder recorder;
        IDecompressor* decompressor = CreateDecompressor(CompressionType::Lz4HC, label);
        ICompressor* compressor = CreateCompressor(CompressionType::Lz4, label);
        ASSERT_NE(decompressor, nullptr);
        ASSERT_NE(compressor, nullptr);
        // One allocation per object: neither factory may take extra working memory while it
        // creates its object.
        ASSERT_EQ(recorder.Allocations(), 2u);
        for (const RecordedAllocation& record : recorder.Records())
            EXPECT_EQ(record.label, label);
        QUARN_DELETE(decompressor, label);
        QUARN_DELETE(compressor, label);
        // Deleting under the label passed in must release both blocks, with no free under a label
        // other than the allocating one.
        EXPECT_EQ(recorder.LiveBlocks(), 0u);
        EXPECT_EQ(recorder.LabelMismatches(), 0u);
    }
}
