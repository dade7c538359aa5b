// The GI data stream's window and direct reads, its writes, and the framing of each kit-object kind.
#include "Runtime/GI/KitDataReaders.h"
#include "Runtime/GI/Tests/GITestSupport.h"

#include <cstring>
#include <functional>

namespace
{
using GIDataWriter::Block;
using GIDataWriter::Bytes;
using GIDataWriter::EncodeKitObject;

// Byte i holds first + i modulo 256, so a test can work out the value expected at an offset
// without keeping a copy. In Filled(9000, 0) offset 4094 holds 254 and offset 4097 holds 1.
Bytes Filled(size_t size, uint8_t first)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

class GIStreamTest : public GIFileTest
{
};

TEST_F(GIStreamTest, ReadsInsideOnePageComeFromTheWindowAndAStraddlingReadGoesDirect)
{
    Write("data", Filled(9000, 0));
    Open("data");
    QuarnGeoStream stream(m_File);
    uint8_t bytes[4] = {};
    EXPECT_EQ(stream.Read(bytes, 1, 4), 4u);
    // Read returns the number of items, not bytes: two items of two bytes give 2 here, and the
    // stream has then moved on to offset 8.
    EXPECT_EQ(stream.Read(bytes, 2, 2), 2u);
    EXPECT_EQ(stream.GetDirectReadCount(), 0u);
    EXPECT_FALSE(stream.IsEof());

    // The four bytes at 4094 to 4097 lie on both sides of offset 4096, so the window can't serve
    // them and the direct count must rise from 0 to 1.
    stream.SetPosition(4094);
    ASSERT_EQ(stream.Read(bytes, 4, 1), 1u);
    EXPECT_EQ(stream.GetDirectReadCount(), 1u);
    EXPECT_EQ(bytes[0], static_cast<uint8_t>(4094));
    EXPECT_EQ(bytes[3], static_cast<uint8_t>(4097));
    EXPECT_EQ(stream.GetPosition(), 4098);
    EXPECT_TRUE(stream.IsEof()); // raised by a complete direct read only
    // Asking for zero items is valid: it returns 0 and leaves the position at 4098.
    EXPECT_EQ(stream.Read(bytes, 4, 0), 0u);
    EXPECT_EQ(stream.GetPosition(), 4098);
}

TEST_F(GIStreamTest, AShortFileFailsTheGoodFlag)
{
    Write("short", Filled(10, 0));
    Open("short");
    QuarnGeoStream stream(m_File);
    uint8_t bytes[16] = {};
    EXPECT_EQ(stream.Read(bytes, 1, 8), 8u);
    EXPECT_TRUE(stream.IsOk());
    // Eight of the ten bytes are used up, so two remain. The stream reports 0 items rather than a
    // partial 2, and from then on IsOk is false.
    EXPECT_EQ(stream.Read(bytes, 1, 8), 0u);
    EXPECT_FALSE(stream.IsOk());
}

TEST_F(GIStreamTest, AWrittenFileReadsBackEqual)
{
    const Bytes small = Filled(100, 7);
    const Bytes large = Filled(10000, 3);
    {
        // The writing stream has a scope of its own, so it is gone before the same m_File is
        // opened again for reading.
        ASSERT_TRUE(m_File.Open(Path("written").c_str(), FileOpenMode::Write));
        QuarnGeoStream stream(m_File);
        EXPECT_EQ(stream.Write(small.data(), 1, small.size()), small.size());
        // The count is in items again: 10000 bytes in items of 4 give 2500. With the 100 bytes
        // before them the file must hold 10100.
        EXPECT_EQ(stream.Write(large.data(), 4, large.size() / 4), large.size() / 4);
        // A write outside the window sends the window's bytes out; the destructor would not.
        stream.SetPosition(1 << 20);
        // The zero-length write adds no bytes at the new position; its use is to move the window
        // and so force out what is still held. It has to come before Close, or the tail of the
        // large block would be missing on reading back.
        stream.Write(nullptr, 1, 0);
        EXPECT_TRUE(stream.IsOk());
        m_File.Close();
    }
    Open("written");
    QuarnGeoStream stream(m_File);
    Bytes back(small.size() + large.size());
    // One read of 10100 bytes covers both writes, so the comparisons below also prove that the
    // large block starts right after the small one, at offset 100.
    ASSERT_EQ(stream.Read(back.data(), 1, back.size()), back.size());
    EXPECT_TRUE(std::equal(small.begin(), small.end(), back.begin()));
    EXPECT_TRUE(std::equal(large.begin(), large.end(), back.begin() + small.size()));
}

// One row: a file's bytes, the reader run on it, what it must return and log.
struct FramingCase
{
    const char* name;
    Bytes file;
    // Left null in the row whose bytes the test loop patches; the loop then supplies both the
    // reader and the message.
    std::function<bool(Geo::IGeoStream&)> read; // true when an object came back (and was released)
    bool expectObject;
    // Null means that no error may be logged, except in the row with a null reader, where the loop
    // replaces it.
    const char* expectMessage;
};

// Runs the reader chosen by kind: 0 input workspace, 1 system core, 2 probe set core, and cluster
// albedo data for other values. An object that comes back is released at once, and the comma
// expression then yields true, so the caller's live-block check needs no cleanup of its own.
bool ReadAndRelease(Geo::IGeoStream& stream, int kind)
{
    switch (kind)
    {
    case 0:
        if (auto* object = ReadInputWorkspace(stream, Enlighten::kAllSections))
            return ReleaseInputWorkspace(object), true;
        return false;
    case 1:
        if (auto* object = ReadRadSystemCore(stream, Enlighten::kSection4))
            return ReleaseRadSystemCore(object), true;
        return false;
    case 2:
        if (auto* object = ReadRadProbeSetCore(stream, Enlighten::kAllSections))
            return ReleaseRadProbeSetCore(object), true;
        return false;
    default:
        if (auto* object = ReadClusterAlbedoWorkspaceMaterialData(stream))
            return ReleaseClusterAlbedoWorkspaceMaterialData(object), true;
        return false;
    }
}

// A well-formed probe set: a 192-byte header and five blocks of different lengths. The last block
// has 64 bytes, so cutting 10 bytes off the end damages that block alone.
Bytes ProbeSetFile()
{
    return EncodeKitObject(Enlighten::kDataObjectMagic, Enlighten::kRadProbeSetCoreVersion, Bytes(192, 1),
                           {{Filled(32, 1)}, {Filled(16, 2)}, {Filled(8, 3)}, {Filled(48, 4)}, {Filled(64, 5)}});
}

TEST_F(GIStreamTest, FramingOfEachKind)
{
    // Captures kind by value, because the returned function outlives the call that made it.
    const auto reader = [](int kind) { return [kind](Geo::IGeoStream& s) { return ReadAndRelease(s, kind); }; };
    // One file serves all four kinds: each reader must refuse the magic and name itself in its
    // message.
    const Bytes badMagic = EncodeKitObject(0xAD105175u, 17, Bytes(16, 0), {{}, {}, {}, {}});
    Bytes cutProbeSet = ProbeSetFile();
    cutProbeSet.resize(cutProbeSet.size() - 10);
    // The rows separate two sorts of refusal. A wrong magic or cut data logs an error, while an
    // input workspace of version 16 comes back as null with nothing logged.
    const FramingCase cases[] = {
        {"input workspace magic", badMagic, reader(0), false, "ReadInputWorkspace failed : invalid data format"},
        {"system core magic", badMagic, reader(1), false, "ReadRadSystemCore failed : invalid data format"},
        {"probe set magic", badMagic, reader(2), false, "ReadRadProbeSetCore failed : invalid data format"},
        {"cluster albedo magic", badMagic, reader(3), false,
         "ReadClusterAlbedoWorkspaceMaterialData failed : invalid data format"},
        {"input workspace version 16", EncodeKitObject(Enlighten::kDataObjectMagic, 16, Bytes(16, 0), {{}, {}, {}, {}}),
         reader(0), false, nullptr},
        {"probe set cut in its last block", cutProbeSet, reader(2), false, "ReadRadProbeSetCore failed : corrupt data"},
        {"whole probe set", ProbeSetFile(), reader(2), true, nullptr},
        {"block longer than the file",
         EncodeKitObject(Enlighten::kDataObjectMagic, 17, Bytes(16, 0), {{Filled(4, 0)}, {}, {}, {}}), nullptr, false,
         nullptr},
    };
    for (const FramingCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        // The row is const, so the loop works on copies that the patched case can change.
        Bytes file = row.file;
        std::function<bool(Geo::IGeoStream&)> read = row.read;
        const char* message = row.expectMessage;
        if (!read)
        {
            // The first block claims 2 GiB - 1 of a 40-byte file: refused before allocating.
            const int32_t huge = 0x7FFFFFFF;
            // Offset 28 skips the 8 bytes at the start of the file, the 16-byte header and the 4
            // bytes that precede the first block's length.
            std::memcpy(file.data() + 8 + 16 + 4, &huge, sizeof(huge));
            read = reader(0);
            message = "ReadInputWorkspace failed : corrupt data";
        }
        Write("kind", file);
        Open("kind");
        QuarnGeoStream stream(m_File);
        LogCapture log;
        EXPECT_EQ(read(stream), row.expectObject);
        const std::vector<std::string> errors = Errors(log);
        // The streamed errors.front() is evaluated only when the expectation fails, so it isn't
        // called on an empty vector.
        if (message == nullptr)
            EXPECT_TRUE(errors.empty()) << errors.front();
        else
            EXPECT_EQ(errors, std::vector<std::string>{message});
        m_File.Close();
        // Checked after failing rows too: a reader that gives up halfway must have freed the
        // blocks it had already loaded.
        EXPECT_EQ(Geo::MemGIAllocator::GetLiveBlockCount(), m_LiveBlocksAtStart);
    }
}

TEST_F(GIStreamTest, ASectionMaskLoadsItsBlocksAndSkipsTheOthers)
{
    const Bytes header(48, 0x5A);
    Write("rsc", EncodeKitObject(
                     Enlighten::kDataObjectMagic, Enlighten::kRadSystemCoreVersion, header,
                     {{Filled(12, 10), 1, 2}, {Filled(20, 20), 3, 4}, {Filled(24, 30), 5, 6}, {Filled(28, 40), 7, 8}}));
    // 8 bytes at the start, the 48-byte header, 8 bytes of framing for each of four blocks and 84
    // bytes of block data: 172 in total.
    const int64_t fileSize = 8 + 48 + 4 * 8 + 12 + 20 + 24 + 28;
    Open("rsc");
    QuarnGeoStream stream(m_File);
    Enlighten::RadSystemCore* core = ReadRadSystemCore(stream, Enlighten::kSection4);
    ASSERT_NE(core, nullptr);
    // Skipped blocks still move the stream on, so it must stand at the end of the file whatever
    // the mask was.
    EXPECT_EQ(stream.GetPosition(), fileSize);
    EXPECT_EQ(std::memcmp(core->m_Header, header.data(), header.size()), 0);
    // Block order: always, bit 8, bit 4, bit 1.
    ASSERT_NE(core->m_Blocks[0].m_Data, nullptr);
    EXPECT_EQ(core->m_Blocks[0].m_Length, 12);
    EXPECT_EQ(core->m_Blocks[0].m_WordA, 1);
    EXPECT_EQ(core->m_Blocks[0].m_WordB, 2);
    EXPECT_EQ(core->m_Blocks[1].m_Data, nullptr);
    // A skipped block reports length 0, not the 20 stored in the file, so null data and a zero
    // length go together.
    EXPECT_EQ(core->m_Blocks[1].m_Length, 0);
    ASSERT_NE(core->m_Blocks[2].m_Data, nullptr);
    EXPECT_EQ(core->m_Blocks[2].m_Length, 24);
    // The first byte is 30, not 20, which shows that the skipped block's data was stepped over
    // before this block was read.
    EXPECT_EQ(static_cast<uint8_t*>(core->m_Blocks[2].m_Data)[0], 30);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(core->m_Blocks[2].m_Data) % 16, 0u);
    EXPECT_EQ(core->m_Blocks[3].m_Data, nullptr);
    ReleaseRadSystemCore(core);
}

TEST_F(GIStreamTest, ABlockOfLengthZeroHasNoData)
{
    Write("iws", EncodeKitObject(Enlighten::kDataObjectMagic, Enlighten::kInputWorkspaceVersion, Filled(16, 0),
                                 {{Bytes(), 9, 9}, {Filled(4, 0)}, {}, {}}));
    Open("iws");
    QuarnGeoStream stream(m_File);
    Enlighten::InputWorkspace* workspace = ReadInputWorkspace(stream, Enlighten::kAllSections);
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->m_Blocks[0].m_Data, nullptr);
    EXPECT_EQ(workspace->m_Blocks[0].m_Length, 0);
    // Only the data is absent: the block's own words are still read from the file, and the block
    // after it loads as usual.
    EXPECT_EQ(workspace->m_Blocks[0].m_WordA, 9);
    EXPECT_NE(workspace->m_Blocks[1].m_Data, nullptr);
    // The 16 header bytes were filled with 0 to 15, so the last ID byte shows that the whole
    // header was copied.
    EXPECT_EQ(workspace->m_Id[15], 15);
    ReleaseInputWorkspace(workspace);
}
} // namespace
