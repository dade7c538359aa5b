// Streamed resource references: their stored form and type tree, reading old layouts, and reading
// the payload they name by offset, size and path.
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/StreamingInfo.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

TEST(StreamingInfo, PadsThePathToFourBytesAndDescribesItsThreeFields)
{
    struct Case
    {
        const char* path;
        size_t storedSize;
    };
    // The terms are offset, size, path length, characters and padding. Five characters need three
    // bytes of padding, four need none, and an empty path leaves just the three 4-byte numbers.
    const Case cases[] = {{"abcde", 4 + 4 + 4 + 5 + 3}, {"abcd", 4 + 4 + 4 + 4}, {"", 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        StreamingInfo info;
        info.offset = 0x10;
        info.size = 0x20;
        info.path = c.path;
        ByteBuffer bytes(kMemTest);
        WriteValue(info, bytes);
        EXPECT_EQ(bytes.size(), c.storedSize);
        StreamingInfo read;
        // The returned end position must equal the stored size, so the reader has to consume the
        // padding after the path as well.
        EXPECT_EQ(ReadValue(read, bytes), c.storedSize);
        EXPECT_EQ(read.offset, 0x10u);
        EXPECT_EQ(read.size, 0x20u);
        EXPECT_STREQ(read.path.c_str(), c.path);
    }
    StreamingInfo info;
    TypeTree tree;
    GenerateValueTree(info, tree);
    EXPECT_STREQ(tree.Root().Type(), "StreamingInfo");
    TypeTreeIterator offset = tree.Root().Children();
    EXPECT_STREQ(offset.Type(), "unsigned int");
    EXPECT_STREQ(offset.Next().Name(), "size");
    // Next returns the following sibling and leaves offset where it was, so the steps start from
    // the first child again: offset, size, path.
    TypeTreeIterator path = offset.Next().Next();
    EXPECT_STREQ(path.Type(), "string");
    // The path node itself may carry no flag but the one saying that something below it aligns; an
    // align flag of its own would fail here.
    EXPECT_EQ(path.GetNode().m_MetaFlag & ~kMetaDescendantAligns, 0u);
    EXPECT_EQ(path.Children().GetNode().m_MetaFlag & kMetaHidden, kMetaHidden);
}

namespace StreamingInfoTestsLocal
{
// An older layout: the offset as a 64-bit integer and no path.
struct OldStreamingInfo
{
    uint64_t offset = 0;
    uint32_t size = 0;
    // Gives the same type name as the current struct, so the two layouts differ in their fields
    // and not in the name of the root.
    static const char* GetTypeString() { return "StreamingInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
    }
};
} // namespace StreamingInfoTestsLocal

TEST(StreamingInfo, ConvertsOtherOffsetTypesAndKeepsPathWhenOldDataLacksIt)
{
    StreamingInfoTestsLocal::OldStreamingInfo old;
    old.offset = 4096;
    old.size = 77;
    StreamingInfo info;
    // Set before the conversion: the old layout has no field to fill it, so this text must come
    // through untouched instead of being cleared.
    info.path = "kept.resS";
    ConvertThroughStoredLayout(old, info);
    EXPECT_EQ(info.offset, 4096u);
    EXPECT_EQ(info.size, 77u);
    EXPECT_STREQ(info.path.c_str(), "kept.resS");
}

TEST(StreamingInfo, ReadsPayloadByOffsetSizeAndPathAndRefusesRangesOutsideTheFile)
{
    TemporaryFolder folder;
    std::vector<uint8_t> resource(5000);
    // The factor 13 is odd, so the bytes repeat only after 256 positions and a slightly wrong
    // offset shows. Index 1000 holds 13000 mod 256 = 200, and index 1299 holds 247.
    for (size_t i = 0; i < resource.size(); ++i)
        resource[i] = static_cast<uint8_t>(i * 13);
    const std::string path = folder.Write("level.resS", resource);

    StreamingInfo info;
    info.offset = 1000;
    info.size = 300;
    info.path = path.c_str();
    dynamic_array<uint8_t> payload(kMemTest);
    ASSERT_TRUE(ReadStreamingInfoData(info, payload));
    // Fatal on a mismatch, because payload[299] is read below.
    ASSERT_EQ(payload.size(), 300u);
    EXPECT_EQ(payload[0], resource[1000]);
    EXPECT_EQ(payload[299], resource[1299]);

    LogCapture log;
    // The start lies inside the 5000-byte file but the end does not: 4900 + 300 = 5200. The range
    // is refused as a whole instead of being cut to the 100 bytes that exist.
    info.offset = 4900;
    EXPECT_FALSE(ReadStreamingInfoData(info, payload));
    // The array still held the 300 bytes of the first read, so a refused read has to empty it and
    // not leave old data behind.
    EXPECT_TRUE(payload.empty());
    EXPECT_TRUE(log.HasEntryContaining(("lie outside the resource file '" + path + "'").c_str()));
    // The range is still the bad one from above, but for an absent file the message must name the
    // missing file.
    info.path = folder.Path("absent.resS").c_str();
    EXPECT_FALSE(ReadStreamingInfoData(info, payload));
    EXPECT_TRUE(log.HasEntryContaining("does not exist"));
}
