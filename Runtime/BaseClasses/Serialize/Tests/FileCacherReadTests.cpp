// The file block source: values that straddle blocks, the short last block, long runs that bypass
// the blocks, sequential reading with read-ahead, cursors nested on one source (as an object read
// that loads a referenced object of its own file), and files that are not there.
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializedFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace FileCacherReadTestsLocal
{
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

uint32_t At(const std::vector<uint8_t>& bytes, size_t position)
{
    uint32_t value = 0;
    std::memcpy(&value, &bytes[position], sizeof(value));
    return value;
}
} // namespace FileCacherReadTestsLocal

using namespace FileCacherReadTestsLocal;

TEST(FileCacherRead, ReadsValuesAcrossBlockEndsAndStopsAtTheShortLastBlock)
{
    TemporaryFolder folder;
    const std::vector<uint8_t> bytes = Pattern(7168 * 2 + 100);
    const std::string path = folder.Write("blocks", bytes);
    FileCacherRead cacher(kMemTest, core::string(path.c_str()), 7168, false);
    EXPECT_EQ(cacher.GetFileLength(), bytes.size());

    CachedReader reader;
    reader.InitRead(cacher, 7166, bytes.size() - 7166);
    uint32_t straddling = 0;
    reader.Read(straddling);
    uint32_t expected = 0;
    std::memcpy(&expected, &bytes[7166], 4);
    EXPECT_EQ(straddling, expected);
    reader.End();

    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    cacher.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(end - begin, 100);
    EXPECT_EQ(std::memcmp(begin, &bytes[7168 * 2], 100), 0);
    cacher.UnlockCacheBlock(2);
    cacher.LockCacheBlock(3, &begin, &end);
    EXPECT_EQ(begin, end) << "a block past the end is empty";
}

TEST(FileCacherRead, ReadsLongRunsAndWholeFilesWithReadAhead)
{
    TemporaryFolder folder;
    const std::vector<uint8_t> bytes = Pattern(3 * (1 << 20) + 12345);
    const std::string path = folder.Write("large", bytes);
    struct Case
    {
        size_t blockSize;
        bool readAhead;
    };
    for (const Case& c : {Case{7168, false}, Case{1 << 20, true}, Case{4096, true}})
    {
        SCOPED_TRACE(c.blockSize);
        FileCacherRead cacher(kMemTest, core::string(path.c_str()), c.blockSize, c.readAhead);
        CachedReader reader;
        reader.InitRead(cacher, 0, bytes.size());
        std::vector<uint8_t> run(20000);
        reader.SetAbsolutePosition(100);
        reader.ReadDirect(run.data(), run.size());
        EXPECT_EQ(std::memcmp(run.data(), &bytes[100], run.size()), 0);
        // Front to back in small values, as an object read goes.
        reader.SetAbsolutePosition(0);
        bool same = true;
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        {
            uint32_t value = 0;
            reader.Read(value);
            same = same && std::memcmp(&value, &bytes[i], 4) == 0;
        }
        EXPECT_TRUE(same);
        EXPECT_FALSE(reader.IsOutOfBounds());
        reader.End();
    }
}

// Each cursor reads a value, keeping its block locked, before the next one opens; then, innermost
// first, each reads the value after it and ends. Between, a short-lived cursor reads elsewhere: it
// must not take a block an open cursor still holds, nor may its end release another's lock.
TEST(FileCacherRead, KeepsEveryOpenCursorsBlockWhileCursorsNest)
{
    constexpr size_t kBlock = 4096;
    TemporaryFolder folder;
    const std::vector<uint8_t> bytes = Pattern(kBlock * 8);
    const std::string path = folder.Write("nested", bytes);
    struct Case
    {
        const char* name;
        std::vector<size_t> blocks; // of the nested cursors, outermost first
        size_t elsewhere;           // the short-lived cursor's block
        bool readAhead;
    };
    const Case cases[] = {
        {"two blocks", {0, 5}, 6, false},
        {"two blocks, read ahead", {0, 5}, 6, true},
        {"one block twice", {3, 3}, 6, false},
        {"one block twice, read ahead", {3, 3}, 4, true},
        {"deeper than the slots", {0, 2, 4, 6}, 7, false},
        {"deeper than the slots, read ahead", {0, 2, 4, 6}, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FileCacherRead cacher(kMemTest, core::string(path.c_str()), kBlock, c.readAhead);
        auto readElsewhere = [&]
        {
            CachedReader passing;
            passing.InitRead(cacher, c.elsewhere * kBlock + 64, 64);
            uint32_t value = 0;
            passing.Read(value);
            EXPECT_EQ(value, At(bytes, c.elsewhere * kBlock + 64));
            passing.End();
        };
        std::vector<std::unique_ptr<CachedReader>> open;
        for (size_t i = 0; i < c.blocks.size(); ++i)
        {
            const size_t position = c.blocks[i] * kBlock + 16 * (i + 1);
            open.push_back(std::make_unique<CachedReader>());
            open.back()->InitRead(cacher, position, 64);
            uint32_t value = 0;
            open.back()->Read(value);
            EXPECT_EQ(value, At(bytes, position)) << "cursor " << i;
        }
        for (size_t i = c.blocks.size(); i-- > 0;)
        {
            readElsewhere();
            const size_t position = c.blocks[i] * kBlock + 16 * (i + 1) + 4;
            uint32_t value = 0;
            open[i]->Read(value);
            EXPECT_EQ(value, At(bytes, position)) << "cursor " << i << " after the cursors inside it";
            EXPECT_FALSE(open[i]->IsOutOfBounds());
            open[i]->End();
            open.pop_back();
        }
    }
}

TEST(FileCacherRead, HasNoBytesWhenTheFileIsMissing)
{
    TemporaryFolder folder;
    FileCacherRead cacher(kMemTest, core::string(folder.Path("absent").c_str()), 7168, true);
    EXPECT_EQ(cacher.GetFileLength(), 0u);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    cacher.LockCacheBlock(0, &begin, &end);
    EXPECT_EQ(begin, end);
}
