#pragma once
// Allocators and managers the memory manager tests build for themselves.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

namespace MemoryManagerTestSupport
{
// Serves from the system heap (or fails on request) and remembers the last request it saw, to be
// bound to a custom label.
class RecordingAllocator : public BaseAllocator
{
public:
    explicit RecordingAllocator(const char* name, bool fails = false) : BaseAllocator(name), m_Fails(fails) {}

    void* Allocate(size_t size, size_t alignment) override
    {
        m_LastSize = size;
        m_LastAlignment = alignment;
        void* ptr = nullptr;
        if (m_Fails || posix_memalign(&ptr, alignment, size) != 0)
            return nullptr;
        m_Live = ptr;
        return ptr;
    }
    void* Reallocate(void*, size_t size, size_t alignment) override { return Allocate(size, alignment); }
    void Deallocate(void* ptr) override
    {
        if (ptr == m_Live)
            m_Live = nullptr;
        free(ptr);
    }
    bool Contains(const void* ptr) const override { return ptr != nullptr && ptr == m_Live; }
    size_t GetPtrSize(const void*) const override { return m_LastSize; }

    size_t GetLastSize() const { return m_LastSize; }
    size_t GetLastAlignment() const { return m_LastAlignment; }

private:
    bool m_Fails;
    size_t m_LastSize = 0;
    size_t m_LastAlignment = 0;
    void* m_Live = nullptr; // the one block it hands out at a time
};

// A memory manager of the test's own, so activation and shutdown can be exercised without touching
// the process's manager. Destroys its allocators at the end (the test frees its blocks first).
class PrivateMemoryManager
{
public:
    PrivateMemoryManager()
    {
        m_Storage = static_cast<unsigned char*>(aligned_alloc(64, kManagerBytes + MemoryManager::kAllocatorArenaSize));
        m_Manager = new (m_Storage) MemoryManager(m_Storage + kManagerBytes, MemoryManager::kAllocatorArenaSize);
    }
    ~PrivateMemoryManager()
    {
        m_Manager->ThreadCleanup();
        // The process's manager never gives its bootstrap allocator up; this one goes with its
        // storage, and with it the bookkeeping the allocator keeps from the system heap.
        m_Manager->GetBootstrapAllocator()->~BaseAllocator();
        free(m_Storage);
    }
    PrivateMemoryManager(const PrivateMemoryManager&) = delete;
    PrivateMemoryManager& operator=(const PrivateMemoryManager&) = delete;

    MemoryManager& operator*() { return *m_Manager; }
    MemoryManager* operator->() { return m_Manager; }

private:
    static constexpr size_t kManagerBytes = (sizeof(MemoryManager) + 63) & ~size_t(63);
    unsigned char* m_Storage;
    MemoryManager* m_Manager;
};

// Death tests match what the child writes to stderr; the console goes to stdout.
inline void SendConsoleToStderr()
{
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}
} // namespace MemoryManagerTestSupport
