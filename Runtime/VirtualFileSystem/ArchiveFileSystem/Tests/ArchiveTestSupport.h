/*
 * A test makes a ReaderHandle, feeds its reader assembled bytes through one of the ReadHeader
 * helpers, then pulls data back with ReadAllData or ReadNode and compares it with what went in.
 * The byte buffer is borrowed along the whole path, so it has to stay alive and unresized while
 * the reader can still read. CountingFile stands in for the physical file when a test cares how
 * many reads reach storage and where they began.
 */
#pragma once
// Helpers of the archive tests: readers over assembled bytes (in memory, through a counting file
// object, or in a file on disk), and whole-node reads. Header-only.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Runtime/VirtualFileSystem/IFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace ArchiveTestSupport
{
using ArchiveTestAssembler::Bytes;

// A reader released at the end of the scope.
class ReaderHandle
{
public:
    ReaderHandle() : m_Reader(QUARN_NEW_ARGS(ArchiveStorageReader, kMemFile, kMemFile)) {}
    ~ReaderHandle()
    {
        if (m_Reader != nullptr)
            m_Reader->Release();
    }
    // A copy would call Release a second time for the single reader made in the constructor.
    ReaderHandle(const ReaderHandle&) = delete;
    ReaderHandle& operator=(const ReaderHandle&) = delete;
    ArchiveStorageReader* operator->() const { return m_Reader; }
    ArchiveStorageReader& operator*() const { return *m_Reader; }
    ArchiveStorageReader* get() const { return m_Reader; }

private:
    ArchiveStorageReader* m_Reader;
};

// Reads the archive in bytes (which must outlive the reader) from memory.
inline int ReadHeaderFromMemory(ArchiveStorageReader& reader, Bytes& bytes, uint64_t archiveStart = 0,
                                bool reportErrors = true, bool closeWhenIdle = true)
{
    // ReadHeader takes closeWhenIdle before reportErrors, the reverse of this helper's own
    // parameter order; both are bool, so a swap would compile silently.
    return reader.ReadHeader(
        CreateEntryForMemoryBlock(kMemFile, FileOpenMode::Read, bytes.data(), bytes.size(), false), archiveStart,
        closeWhenIdle, reportErrors);
}

// A file object over bytes that counts its physical reads and the bytes they covered.
class CountingFile : public IFile
{
public:
    explicit CountingFile(const Bytes& bytes) : m_Bytes(bytes) {}

    std::atomic<int> reads{0};
    std::atomic<uint64_t> bytesRead{0};
    // Reads that began inside [begin, end).
    std::atomic<int> readsInRange{0};
    // Both zero by default, an empty range that counts nothing. They are plain integers, so set
    // them before reading starts.
    uint64_t rangeBegin = 0, rangeEnd = 0;

    bool Open(FileEntry&, FileOpenMode, uint32_t) override { return true; }
    bool Close() override { return true; }
    // A read beginning exactly at the end succeeds with got 0; one beginning past the end fails. A
    // read crossing the end is shortened: 100 bytes held, position 90, size 20 gives got 10.
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& got) override
    {
        // Counted before the bounds check, so failed reads show up here but add nothing to
        // bytesRead.
        ++reads;
        // Only the start position decides. With the range [100, 200), a 50-byte read at 90 is not
        // counted although it overlaps, while one at 199 is.
        if (position >= rangeBegin && position < rangeEnd)
            ++readsInRange;
        got = 0;
        if (position > m_Bytes.size())
            return false;
        got = std::min<uint64_t>(size, m_Bytes.size() - position);
        memcpy(buffer, m_Bytes.data() + position, size_t(got));
        bytesRead += got;
        // Positioned reads move the cursor too, which is what lets Read simply forward to ReadAt.
        m_Position = position + got;
        return true;
    }
    bool Read(uint64_t size, void* buffer, uint64_t& got) override { return ReadAt(m_Position, size, buffer, got); }
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t& written) override
    {
        written = 0;
        return false;
    }
    bool Write(uint64_t, const void*, uint64_t& written) override
    {
        written = 0;
        return false;
    }
    bool Seek(int64_t offset, FileSeekOrigin origin) override
    {
        const int64_t base = origin == FileSeekOrigin::Begin     ? 0
                             : origin == FileSeekOrigin::Current ? int64_t(m_Position)
                                                                 : int64_t(m_Bytes.size());
        // From the end, the offset counts backwards: offset 10 in 100 bytes lands on 90. A
        // rejected target leaves the position unchanged.
        const int64_t target = origin == FileSeekOrigin::End ? base - offset : base + offset;
        if (target < 0 || uint64_t(target) > m_Bytes.size())
            return false;
        m_Position = uint64_t(target);
        return true;
    }
    uint64_t GetPosition() override { return m_Position; }
    bool SetSize(uint64_t) override { return false; }
    uint64_t GetSize() override { return m_Bytes.size(); }
    bool IsAvailable() override { return true; }

private:
    const Bytes& m_Bytes;
    uint64_t m_Position = 0;
};

inline int ReadHeaderFromCountingFile(ArchiveStorageReader& reader, CountingFile& file)
{
    return reader.ReadHeader(CreateEntryForFile(kMemFile, &file, false), 0, true, true);
}

// The whole uncompressed data stream, read in pieces of pieceSize.
inline Bytes ReadAllData(ArchiveStorageReader& reader, uint64_t pieceSize = 1 << 20)
{
    Bytes out;
    const uint64_t total = reader.GetUncompressedDataSize();
    Bytes piece(size_t(std::min<uint64_t>(pieceSize, total == 0 ? 1 : total)));
    for (uint64_t offset = 0; offset < total;)
    {
        uint64_t got = 0;
        // The last request is cut to what remains: total 10 with pieces of 4 asks for 4, 4 and 2.
        // A failure or a read without progress ends the loop, so the caller sees a result shorter
        // than the total.
        if (!reader.Read(offset, std::min<uint64_t>(piece.size(), total - offset), piece.data(), got) || got == 0)
            break;
        out.insert(out.end(), piece.begin(), piece.begin() + long(got));
        offset += got;
    }
    return out;
}

inline Bytes ReadNode(ArchiveStorageReader& reader, const ArchiveNode& node)
{
    Bytes out(size_t(node.size));
    uint64_t got = 0;
    // An empty node never reaches Read and yields empty bytes; a failed read yields the marker
    // text instead, so a comparison can tell the two apart.
    if (node.size != 0 && !reader.Read(node.offset, node.size, out.data(), got))
        return Bytes{'<', 'f', 'a', 'i', 'l', '>'};
    out.resize(size_t(got));
    return out;
}

inline Bytes Slice(const Bytes& bytes, uint64_t offset, uint64_t size)
{
    // The range must lie within bytes; nothing is clamped.
    return Bytes(bytes.begin() + long(offset), bytes.begin() + long(offset + size));
}

inline std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}
} // namespace ArchiveTestSupport
