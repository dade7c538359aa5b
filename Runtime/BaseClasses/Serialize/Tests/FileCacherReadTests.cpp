// The file block source: values that straddle blocks, the short last block, long runs that bypass
// the blocks, sequential reading with read-ahead, and files that are not there.
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializedFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace FileCacherReadTestsLocal
{
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + i / 256) & 0xFF);
    return bytes;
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
