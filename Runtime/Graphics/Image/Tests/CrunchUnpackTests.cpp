/*
 * Runs UnpackCrunchTexture against a fake decoder whose container stores its blocks uncompressed,
 * so the tests cover the walk over levels and faces, not decompression. WriteContainer lays out a
 * header and patterned blocks, and FakeCrunchDecoder reads that layout back; both take their sizes
 * from LevelBytes, so they must change together. The fixture registers the fake before a test and
 * afterwards checks that no context is still open. The last two tests use no fixture and run
 * without the fake.
 */
#include "Runtime/Graphics/Image/CrunchUnpack.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace CrunchUnpackTestsCpp
{
// The test's container: seven big-endian words (width, height, levels, faces, format code, user
// words 0 and 1), then for each level from 0, each face's blocks in rows.
struct Container
{
    // The defaults describe a single DXT5 image that unpacks, so a test sets only what differs. A
    // user0 of 0 makes the container count as an older version.
    uint32_t width = 0, height = 0, levels = 0, faces = 1, code = 2, user0 = 1, user1 = 0;
};

uint32_t BlockBytesOf(uint32_t code)
{
    return GetCrunchBlockBytes(code);
}

uint32_t LevelBytes(const Container& c, uint32_t level)
{
    // Extents clamp to 1 and round up to whole blocks, so small levels still take one block. A
    // 16x16 image of 16-byte blocks has levels of 256, 64, 16, 16 and 16 bytes.
    const uint32_t w = std::max(1u, c.width >> level), h = std::max(1u, c.height >> level);
    return ((w + 3) / 4) * ((h + 3) / 4) * BlockBytesOf(c.code);
}

// Block bytes that name their face, level and offset, so a misplaced byte shows.
uint8_t PatternByte(uint32_t face, uint32_t level, uint32_t offset)
{
    return static_cast<uint8_t>(face * 61 + level * 17 + offset * 3 + 1);
}

std::vector<uint8_t> WriteContainer(const Container& c)
{
    std::vector<uint8_t> out;
    for (uint32_t word : {c.width, c.height, c.levels, c.faces, c.code, c.user0, c.user1})
        for (int32_t shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(word >> shift));
    // Levels form the outer loop, so all faces of one level lie together. The unpacked buffer is
    // ordered the other way, with all levels of one face together, and the cube test depends on
    // that difference.
    for (uint32_t level = 0; level < c.levels; ++level)
        for (uint32_t face = 0; face < c.faces; ++face)
            for (uint32_t i = 0; i < LevelBytes(c, level); ++i)
                out.push_back(PatternByte(face, level, i));
    return out;
}

uint32_t ReadWord(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Opens the test's container; counts contexts so a test sees each one ended.
class FakeCrunchDecoder final : public CrunchDecoder
{
public:
    // Borrows the caller's bytes without copying them, so the container must stay alive until
    // EndUnpack deletes the context.
    struct Context
    {
        const uint8_t* data;
        uint32_t size;
        Container header;
    };
    void* BeginUnpack(const uint8_t* data, uint32_t size) override
    {
        CrunchTextureInfo info;
        if (!GetTextureInfo(data, size, info))
            return nullptr;
        ++open;
        return new Context{data, size, Container{info.width, info.height, info.levels, info.faces, info.format,
                                                 info.userData0, info.userData1}};
    }
    bool GetTextureInfo(const uint8_t* data, uint32_t size, CrunchTextureInfo& info) override
    {
        // Seven words take 28 bytes, and a shorter buffer would be read past its end. structSize
        // is an input that must already be set; BeginUnpack relies on default construction for it.
        if (size < 28 || info.structSize != 40)
            return false;
        info.width = ReadWord(data);
        info.height = ReadWord(data + 4);
        info.levels = ReadWord(data + 8);
        info.faces = ReadWord(data + 12);
        info.format = ReadWord(data + 16);
        info.userData0 = ReadWord(data + 20);
        info.userData1 = ReadWord(data + 24);
        info.bytesPerBlock = GetCrunchBlockBytes(info.format);
        return true;
    }
    bool UnpackLevel(void* context, uint8_t* const* destinations, uint32_t count, uint32_t, uint32_t rowPitch,
                     uint32_t level) override
    {
        Context& c = *static_cast<Context*>(context);
        // Counted before the checks below, so refused calls are included and a count of 0 means no
        // level was even attempted.
        ++levelsUnpacked;
        if (level == failAtLevel || level >= c.header.levels || count != c.header.faces)
            return false;
        // Skips the header and every face of the earlier levels. In a 16x16 cube of 8-byte blocks,
        // level 1 starts at 28 + 128 * 6 = 796.
        uint64_t offset = 28;
        for (uint32_t l = 0; l < level; ++l)
            offset += uint64_t(LevelBytes(c.header, l)) * c.header.faces;
        const uint32_t bytes = LevelBytes(c.header, level);
        const uint32_t rows = bytes / rowPitch;
        if (rowPitch == 0 || rows * rowPitch != bytes)
            return false;
        for (uint32_t face = 0; face < count; ++face)
        {
            const uint64_t start = offset + uint64_t(bytes) * face;
            if (start + bytes > c.size)
                return false; // a container cut short
            for (uint32_t row = 0; row < rows; ++row)
                memcpy(destinations[face] + row * rowPitch, c.data + start + row * rowPitch, rowPitch);
        }
        return true;
    }
    bool EndUnpack(void* context) override
    {
        // The context is deleted and uncounted even when failEnd is set, so a reported failure
        // does not leave open above 0.
        delete static_cast<Context*>(context);
        --open;
        return !failEnd;
    }

    int open = 0;
    int levelsUnpacked = 0;
    uint32_t failAtLevel = 99;
    bool failEnd = false;
};

class CrunchUnpackTest : public testing::Test
{
protected:
    void SetUp() override { SetCrunchDecoder(&m_Decoder); }
    void TearDown() override
    {
        // The fake is a member of the fixture, so it must be unregistered before the fixture is
        // destroyed. The product decoder test also needs it gone.
        SetCrunchDecoder(nullptr);
        EXPECT_EQ(m_Decoder.open, 0) << "every context is ended";
    }
    FakeCrunchDecoder m_Decoder;
};
} // namespace CrunchUnpackTestsCpp

using CrunchUnpackTestsCpp::CrunchUnpackTest;

TEST_F(CrunchUnpackTest, ADXT5ChainOf256UnpacksTo87408BytesOfFormat12WhenItHasNineLevels)
{
    using namespace CrunchUnpackTestsCpp;
    Container header;
    header.width = header.height = 256;
    header.levels = 9;
    const std::vector<uint8_t> container = WriteContainer(header);
    uint32_t size = static_cast<uint32_t>(container.size());
    int32_t format = kTexFormatDXT5Crunched;
    // size and format are passed by reference. They go in as the container's byte count and
    // crunched format, and on success hold the unpacked byte count and plain format.
    uint8_t* out = UnpackCrunchTexture(container.data(), size, format, 9, 256, 256, 1, kMemTempAlloc, 0);
    ASSERT_NE(out, nullptr);
    // Levels 0 to 5 take 65536 + 16384 + 4096 + 1024 + 256 + 64 bytes, and the last three take one
    // 16-byte block each.
    EXPECT_EQ(size, 87408u);
    EXPECT_EQ(format, kTexFormatDXT5);
    // Level by level, the container's blocks in place.
    uint32_t offset = 0;
    for (uint32_t level = 0; level < 9; ++level)
    {
        SCOPED_TRACE(testing::Message() << "level " << level);
        for (uint32_t i = 0; i < LevelBytes(header, level); ++i)
            ASSERT_EQ(out[offset + i], PatternByte(0, level, i));
        offset += LevelBytes(header, level);
    }
    EXPECT_EQ(offset, 87408u);
    QUARN_FREE(kMemTempAlloc, out);
}

TEST_F(CrunchUnpackTest, EachImageOfACubeGetsAnEqualRegionWhenUnpacked)
{
    using namespace CrunchUnpackTestsCpp;
    Container header;
    header.width = header.height = 16;
    header.levels = 5;
    header.faces = 6;
    header.code = 10; // ETC1
    const std::vector<uint8_t> container = WriteContainer(header);
    uint32_t size = static_cast<uint32_t>(container.size());
    int32_t format = kTexFormatETC_RGB4Crunched;
    uint8_t* out = UnpackCrunchTexture(container.data(), size, format, 5, 16, 16, 6, kMemTempAlloc, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(format, kTexFormatETC_RGB4);
    const uint32_t region = static_cast<uint32_t>(CalculateImageChainSize(16, 16, kTexFormatETC_RGB4));
    EXPECT_EQ(size, region * 6);
    for (uint32_t face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(testing::Message() << "face " << face);
        EXPECT_EQ(out[face * region], PatternByte(face, 0, 0));
        // Level 1 directly follows level 0 of its own face, 128 bytes into the region, though the
        // container puts level 0 of all six faces before it.
        EXPECT_EQ(out[face * region + LevelBytes(header, 0)], PatternByte(face, 1, 0));
    }
    QUARN_FREE(kMemTempAlloc, out);
}

TEST_F(CrunchUnpackTest, AFirstLevelEqualToTheMipCountUnpacksNothingAndReturnsTheBuffer)
{
    using namespace CrunchUnpackTestsCpp;
    Container header;
    header.width = header.height = 64;
    header.levels = 7;
    const std::vector<uint8_t> container = WriteContainer(header);
    uint32_t size = static_cast<uint32_t>(container.size());
    int32_t format = kTexFormatDXT5Crunched;
    // The levels are 0 to 6, so starting at 7 leaves none to unpack, which still counts as
    // success.
    uint8_t* out = UnpackCrunchTexture(container.data(), size, format, 7, 64, 64, 1, kMemTempAlloc, 7);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(m_Decoder.levelsUnpacked, 0);
    // The extents are those of the last level, clamped: a 1x1 chain.
    EXPECT_EQ(size, CalculateImageChainSize(1, 1, kTexFormatDXT5));
    QUARN_FREE(kMemTempAlloc, out);
}

TEST_F(CrunchUnpackTest, FailuresLogTheirMessageAndReturnNothingWhenTheContainerCannotBeUnpacked)
{
    using namespace CrunchUnpackTestsCpp;
    struct Case
    {
        const char* name;
        uint32_t user0;
        uint32_t failAtLevel;
        bool failEnd;
        size_t cut; // bytes dropped from the end
        int32_t mipCount;
        int32_t firstLevel;
        const char* message;
    };
    // In the "cut short" case the container shrinks from 28 + 368 = 396 bytes to 356. Levels 0 and
    // 1 end at 284 and 348 and still fit, but level 2 ends at 364 and fails. The header stays
    // whole, so the failure comes from a level and not from opening.
    const Case cases[] = {
        {"older version", 0, 99, false, 0, 5, 0, "encoded with an older version of Crunch"},
        {"level fails", 1, 2, false, 0, 5, 0, "Failed unpacking crunch mip level."},
        {"cut short", 1, 99, false, 40, 5, 0, "Failed unpacking crunch mip level."},
        {"level above 15", 1, 99, false, 0, 17, 16, "Failed unpacking crunch mip level."},
        {"end fails", 1, 99, true, 0, 5, 0, "Failed crunch end."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Container header;
        header.width = header.height = 16;
        header.levels = 5;
        header.user0 = c.user0;
        std::vector<uint8_t> container = WriteContainer(header);
        container.resize(container.size() - c.cut);
        // One decoder serves all the cases, so both switches are set every time; otherwise a
        // setting from the previous case would carry over.
        m_Decoder.failAtLevel = c.failAtLevel;
        m_Decoder.failEnd = c.failEnd;
        LogCapture capture;
        uint32_t size = static_cast<uint32_t>(container.size());
        int32_t format = kTexFormatDXT5Crunched;
        EXPECT_EQ(UnpackCrunchTexture(container.data(), size, format, c.mipCount, 16, 16, 1, kMemTempAlloc,
                                      c.firstLevel),
                  nullptr);
        EXPECT_TRUE(capture.HasEntryContaining(c.message));
        EXPECT_EQ(format, kTexFormatDXT5Crunched) << "the caller's format is kept";
        EXPECT_EQ(size, container.size()) << "and its size";
        EXPECT_EQ(m_Decoder.open, 0);
    }
}

TEST(CrunchUnpack, TheProductDecoderOpensNoContainer)
{
    LogCapture capture;
    const std::vector<uint8_t> data(256, 0);
    uint32_t size = 256;
    int32_t format = kTexFormatDXT1Crunched;
    EXPECT_EQ(UnpackCrunchTexture(data.data(), size, format, 1, 16, 16, 1, kMemTempAlloc, 0), nullptr);
    EXPECT_TRUE(capture.HasEntryContaining("Failed getting crunch texture info."));
}

TEST(CrunchUnpack, ContainerCodesMapToTheirUnpackedFormatsAndBlockSizes)
{
    struct Case
    {
        uint32_t code;
        int32_t format;
        uint32_t blockBytes;
    };
    // Codes 3 and 13 are expected to give back the second argument, kTexFormatBC4. Their block
    // sizes still differ, 16 against 0, so the two functions are checked separately.
    const Case cases[] = {{0, kTexFormatDXT1, 8},     {1, kTexFormatDXT3, 16},        {2, kTexFormatDXT5, 16},
                          {3, kTexFormatBC4, 16},     {9, kTexFormatBC4, 8},          {10, kTexFormatETC_RGB4, 8},
                          {11, kTexFormatBC4, 8},     {12, kTexFormatETC2_RGBA8, 16}, {13, kTexFormatBC4, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        EXPECT_EQ(GetCrunchUnpackedFormat(c.code, kTexFormatBC4), c.format);
        EXPECT_EQ(GetCrunchBlockBytes(c.code), c.blockBytes);
    }
}
