/*
 * Checks the adapter that lets an IFile be used through a FileEntry and a FileAccessor.
 * CreateEntryForFile wraps a file in an adapter and returns an entry whose accessor is that
 * adapter; the FileAccessor then sends reads, writes and the close through it to the file. The
 * last argument says who owns the file: an owned one is destroyed on close, one that is not owned
 * outlives the adapter and can be wrapped again. StringFile keeps its bytes in memory and counts
 * its destruction, so both cases can be observed.
 */
#include "Runtime/VirtualFileSystem/IFileAdapter.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/IFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace IFileAdapterTests
{
// A file in a std::string. Counts its life so the tests can see who destroys it.
class StringFile : public IFile
{
public:
    // The counter belongs to the test and must outlive the file, because the destructor writes to
    // it. Null means nobody is counting.
    explicit StringFile(int* destroyed = nullptr) : m_Destroyed(destroyed) {}
    ~StringFile() override
    {
        if (m_Destroyed != nullptr)
            ++*m_Destroyed;
    }

    std::string data;
    // Decides what Open returns. IsAvailable does not look at it and answers true either way.
    bool available = true;
    int closeCount = 0;
    uint64_t position = 0;

    bool Open(FileEntry&, FileOpenMode, uint32_t) override { return available; }
    bool Close() override
    {
        ++closeCount;
        return true;
    }
    bool ReadAt(uint64_t at, uint64_t size, void* buffer, uint64_t& bytesRead) override
    {
        // A positioned read moves the shared position too, so a following Read goes on from the
        // end of this one.
        position = at;
        return Read(size, buffer, bytesRead);
    }
    bool Read(uint64_t size, void* buffer, uint64_t& bytesRead) override
    {
        // The position is compared first because the subtraction is unsigned and would wrap past
        // the end. For "hello" at position 1 with size 3, it is min(3, 5 - 1) = 3 bytes.
        bytesRead = position < data.size() ? std::min<uint64_t>(size, data.size() - position) : 0;
        memcpy(buffer, data.data() + position, bytesRead);
        position += bytesRead;
        // Reading at or past the end gives zero bytes and false, so a loop over Read stops there.
        return bytesRead > 0;
    }
    bool WriteAt(uint64_t at, uint64_t size, const void* source, uint64_t& bytesWritten) override
    {
        position = at;
        return Write(size, source, bytesWritten);
    }
    bool Write(uint64_t size, const void* source, uint64_t& bytesWritten) override
    {
        // The string grows only when the write passes its end; a write inside it keeps the bytes
        // that follow. Resizing fills a gap before the position with zero bytes.
        if (data.size() < position + size)
            data.resize(position + size);
        memcpy(data.data() + position, source, size);
        position += size;
        bytesWritten = size;
        return true;
    }
    bool Seek(int64_t offset, FileSeekOrigin) override
    {
        // The origin is not used: the offset counts from the start of the file, which matches the
        // one origin these tests pass, Begin.
        position = static_cast<uint64_t>(offset);
        return true;
    }
    uint64_t GetPosition() override { return position; }
    bool SetSize(uint64_t size) override
    {
        data.resize(size);
        return true;
    }
    uint64_t GetSize() override { return data.size(); }
    bool IsAvailable() override { return true; }

private:
    int* m_Destroyed;
};

// A second base in front of IFile, so the file's block does not start where its IFile part does.
struct Padding
{
    virtual ~Padding() = default;
    char bytes[24] = {};
};
// Converting an OffsetFile pointer to IFile moves the address past Padding. Destroying the file
// through IFile must therefore find the real start of the block before freeing it.
class OffsetFile : public Padding, public StringFile
{
public:
    using StringFile::StringFile;
};
} // namespace IFileAdapterTests

using IFileAdapterTests::OffsetFile;
using IFileAdapterTests::StringFile;

TEST(IFileAdapter, LeavesAFileItDoesNotOwnAliveForANewEntry)
{
    int destroyed = 0;
    StringFile file(&destroyed);
    file.data = "hello";
    {
        // The inner scope ends the accessor's life before the counts are checked, so a file
        // wrongly destroyed by its destructor would be noticed.
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(CreateEntryForFile(kMemFile, &file, false), FileOpenMode::Read));
        char buffer[8] = {};
        uint64_t read = 0;
        ASSERT_TRUE(accessor.ReadAt(1, 3, buffer, read));
        EXPECT_EQ(std::string(buffer, read), "ell");
        EXPECT_EQ(accessor.GetSize(), 5u);
        EXPECT_TRUE(accessor.Close());
        // After the close the entry has no accessor: everything answers false or 0.
        EXPECT_EQ(accessor.GetEntry().GetAccessor(), nullptr);
        EXPECT_FALSE(accessor.Close());
        EXPECT_EQ(accessor.GetSize(), 0u);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(file.closeCount, 0); // not owned: the adapter leaves the file's hold alone

    // A second adapter around the same object shows that the first close left the file usable.
    FileAccessor again;
    ASSERT_TRUE(again.Open(CreateEntryForFile(kMemFile, &file, false), FileOpenMode::Read));
    EXPECT_EQ(again.GetSize(), 5u);
}

TEST(IFileAdapter, DestroysAnOwnedFileWhenTheEntryCloses)
{
    int destroyed = 0;
    // An owned file has to come from the heap, since the adapter frees it; the same memory label
    // is passed to the allocation and to CreateEntryForFile.
    OffsetFile* file = QUARN_NEW_ARGS(OffsetFile, kMemFile, &destroyed);
    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(CreateEntryForFile(kMemFile, file, true), FileOpenMode::Write));
        uint64_t written = 0;
        ASSERT_TRUE(accessor.Write(3, "abc", written));
        EXPECT_EQ(destroyed, 0);
    } // the accessor's destructor closes
    EXPECT_EQ(destroyed, 1);
}

TEST(IFileAdapter, WritesAtTheGivenPosition)
{
    StringFile file;
    file.data = "0123456789";
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(CreateEntryForFile(kMemFile, &file, false), FileOpenMode::ReadWrite));
    uint64_t written = 0;
    // Writing two bytes at 4 replaces "45" and leaves the position at 4 + 2 = 6.
    ASSERT_TRUE(accessor.WriteAt(4, 2, "ab", written));
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(file.data, "0123ab6789");
    EXPECT_EQ(accessor.GetPosition(), 6u);
    EXPECT_TRUE(accessor.Seek(1, FileSeekOrigin::Begin));
    EXPECT_TRUE(accessor.SetSize(2));
    EXPECT_EQ(file.data, "01");
}

TEST(IFileAdapter, LeavesTheEntryUnopenedWhenTheFileRefuses)
{
    int destroyed = 0;
    StringFile* file = QUARN_NEW_ARGS(StringFile, kMemFile, &destroyed);
    file->available = false;
    {
        FileAccessor accessor;
        EXPECT_FALSE(accessor.Open(CreateEntryForFile(kMemFile, file, true), FileOpenMode::Read));
        EXPECT_EQ(accessor.GetEntry().GetOpenHandle(), nullptr);
        char byte;
        // Starts at 3 so that the 0 below must have been written by the refused Read.
        uint64_t read = 3;
        EXPECT_FALSE(accessor.Read(1, &byte, read)); // no open file: answered, not dereferenced
        EXPECT_EQ(read, 0u);
    } // the open flag was set, so the destructor's close still frees adapter and file
    EXPECT_EQ(destroyed, 1);
}

TEST(IFileAdapter, BuildsAnEntryWithoutPathOrHandler)
{
    StringFile file;
    FileEntry entry = CreateEntryForFile(kMemFile, &file, false);
    EXPECT_STREQ(entry.GetPath(), "");
    EXPECT_EQ(entry.GetHandler(), nullptr);
    ASSERT_NE(entry.GetAccessor(), nullptr);
    // The cast relies on CreateEntryForFile having set an IFileAdapter as the entry's accessor.
    IFileAdapter* adapter = static_cast<IFileAdapter*>(entry.GetAccessor());
    EXPECT_EQ(adapter->GetFile(), &file);
    EXPECT_FALSE(adapter->OwnsFile());
    EXPECT_FALSE(entry.Exists()); // no handler: path operations answer false
    adapter->Close(entry);        // frees the adapter of an entry that was never opened
    EXPECT_EQ(entry.GetAccessor(), nullptr);
}
