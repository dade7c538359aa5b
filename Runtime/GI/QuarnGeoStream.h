#pragma once
// The kit's stream over an open FileAccessor (borrowed: the caller opens and closes it), with a
// 4096-byte window for the many small reads of GI data files and direct reads for large blocks. The
// destructor neither closes the accessor nor writes window bytes still pending. One thread.
#include "StandIns/LightingKit/LightingKit.h"

#include <cstdint>

class FileAccessor;

class QuarnGeoStream : public Geo::IGeoStream
{
public:
    static constexpr uint64_t kWindowSize = 4096;
    static constexpr uint64_t kDirectChunkSize = 0x20000000; // 512 MiB

    explicit QuarnGeoStream(FileAccessor& file) : m_File(file) {}
    ~QuarnGeoStream() override {}

    size_t Read(void* buffer, size_t elementSize, size_t count) override;
    int64_t GetPosition() const override { return static_cast<int64_t>(m_Position); }
    bool SetPosition(int64_t offset) override
    {
        m_Position = static_cast<uint64_t>(offset);
        return true;
    }
    bool IsEof() const override { return m_End; }
    bool IsOk() const override { return m_Good; }
    size_t Write(const void* buffer, size_t elementSize, size_t count) override;
    int64_t GetLength() const override;

    // How many reads went straight to the file (tests tell window hits from direct reads).
    uint64_t GetDirectReadCount() const { return m_DirectReads; }

private:
    bool InWindow(uint64_t total) const;

    FileAccessor& m_File;
    bool m_Good = true;
    bool m_End = false;
    uint64_t m_Position = 0;
    uint64_t m_WindowStart = 0;
    uint64_t m_WindowFill = 0;
    uint64_t m_DirectReads = 0;
    uint8_t m_Window[kWindowSize];
};
