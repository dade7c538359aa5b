#pragma once
// Shared pieces of the GI tests: a memory file system mounted for one test, files written into it,
// and a check that the kit's allocator got back every block it gave out.
#include "Runtime/GI/QuarnGeoStream.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "StandIns/LightingKit/LightingKit.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class GIFileTest : public ::testing::Test
{
protected:
    static constexpr const char* kRoot = "gimem:/";

    GIFileTest() : m_FileSystem(kRoot) { EXPECT_TRUE(GetFileSystem().Mount(&m_FileSystem)); }
    ~GIFileTest() override
    {
        GetFileSystem().Unmount(&m_FileSystem);
        EXPECT_EQ(Geo::MemGIAllocator::GetLiveBlockCount(), m_LiveBlocksAtStart);
    }

    static std::string Path(const std::string& name) { return std::string(kRoot) + name; }

    void Write(const std::string& name, const GIDataWriter::Bytes& bytes)
    {
        ASSERT_TRUE(GIDataWriter::WriteFile(Path(name), bytes)) << name;
    }

    // Opens name for reading into m_File.
    void Open(const std::string& name) { ASSERT_TRUE(m_File.Open(Path(name).c_str(), FileOpenMode::Read)) << name; }

    // Error messages logged since the capture started, in order.
    static std::vector<std::string> Errors(const LogCapture& log)
    {
        std::vector<std::string> out;
        for (const CapturedLogEntry& entry : log.GetEntries())
            out.emplace_back(entry.message.c_str());
        return out;
    }

    MemoryFileSystem m_FileSystem;
    FileAccessor m_File;
    int64_t m_LiveBlocksAtStart = Geo::MemGIAllocator::GetLiveBlockCount();
};
