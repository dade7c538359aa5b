#pragma once
// Helpers of the memory-file tests: a reference holder that releases a data object when the test
// ends, a deterministic byte pattern, an engine thread running a lambda, and a memory file system
// mounted into the process's file system for one test.
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace MemoryFileTestSupport
{
// Owns the maker's reference of a data object.
template <class T> class DataRef
{
public:
    explicit DataRef(T* data) : m_Data(data) {}
    ~DataRef()
    {
        if (m_Data != nullptr)
            m_Data->Release();
    }
    DataRef(const DataRef&) = delete;
    DataRef& operator=(const DataRef&) = delete;
    T* operator->() const { return m_Data; }
    T* get() const { return m_Data; }

private:
    T* m_Data;
};

// Bytes that differ from their neighbours and from any other seed's, so a misplaced block shows.
inline std::vector<uint8_t> Pattern(size_t size, uint32_t seed = 1)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}

inline std::vector<uint8_t> ReadAll(MemoryFileData& data)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(data.GetSize()));
    if (!bytes.empty())
    {
        EXPECT_EQ(data.Read(0, bytes.size(), bytes.data()), bytes.size());
    }
    return bytes;
}

// Runs a function on an engine thread; joined by Join or the destructor.
class TestThread
{
public:
    explicit TestThread(std::function<void()> body) : m_Body(std::move(body)) { m_Thread.Run(&Entry, this); }
    ~TestThread() { Join(); }
    void Join()
    {
        if (!m_Joined)
            m_Thread.WaitForExit(false);
        m_Joined = true;
    }

private:
    static void* Entry(void* self)
    {
        static_cast<TestThread*>(self)->m_Body();
        return nullptr;
    }
    std::function<void()> m_Body;
    Thread m_Thread;
    bool m_Joined = false;
};

// Writes a whole file through the file system (any handler).
inline bool WriteFile(const std::string& path, const std::string& contents, FileOpenMode mode = FileOpenMode::Write)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), mode))
        return false;
    uint64_t written = 0;
    return file.Write(contents.size(), contents.data(), written) && written == contents.size() && file.Close();
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& contents)
{
    return WriteFile(path, std::string(contents.begin(), contents.end()));
}

// Whole contents through the file system, or "<unreadable>".
inline std::string ReadFile(const std::string& path)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), FileOpenMode::Read))
        return "<unreadable>";
    std::string contents(static_cast<size_t>(file.GetSize()), '\0');
    uint64_t got = 0;
    if (!contents.empty() && (!file.Read(contents.size(), contents.data(), got) || got != contents.size()))
        return "<unreadable>";
    return contents;
}

// A handler mounted into the process's file system for one scope.
class ScopedMount
{
public:
    explicit ScopedMount(FileSystemHandler* handler) : m_Handler(handler)
    {
        EXPECT_TRUE(GetFileSystem().Mount(handler));
    }
    ~ScopedMount() { GetFileSystem().Unmount(m_Handler); }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

private:
    FileSystemHandler* m_Handler;
};

// A fresh "mem:/" memory file system serving every "mem:/" path during one test.
class MountedMemoryFileSystem : public testing::Test
{
protected:
    MemoryFileSystem m_Memory{VirtualFileSystem::kMemoryMountPoint};
    ScopedMount m_Mount{&m_Memory};
};
} // namespace MemoryFileTestSupport
