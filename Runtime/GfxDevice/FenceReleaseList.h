#pragma once
// The versions of one resource that the GPU may still read: the newest is current, each older one
// was superseded after a CPU fence and can go once the GPU has passed it. The owner pushes a new
// version each time it replaces the resource; the deferred release queue calls ReleaseUpTo with the
// last completed fence and drops its reference once the owner abandoned the list or only the current
// version is left. Reference counted: the owner and the queue share it, the last reference destroys it.
//
// Threads: any thread; the versions are guarded by the list's mutex.
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <atomic>
#include <cstdint>

// One version in a FenceReleaseList. Its third virtual operation, Release, frees the resource and
// the version itself.
class FenceReleaseVersion
{
public:
    explicit FenceReleaseVersion(uint64_t fence) : m_Fence(fence) {}
    virtual ~FenceReleaseVersion() = default;
    virtual void Release() = 0;

    uint64_t m_Fence;                      // the CPU fence after which this version became current
    FenceReleaseVersion* m_Next = nullptr; // the next older version
};

class FenceReleaseList
{
public:
    // A list on the graphics-device label with one reference, its creator's.
    static FenceReleaseList* Create();
    FenceReleaseList() = default;
    // Releases every version, the current one last.
    ~FenceReleaseList();
    FenceReleaseList(const FenceReleaseList&) = delete;
    FenceReleaseList& operator=(const FenceReleaseList&) = delete;

    // The version becomes current; the one before becomes its next older version.
    void PushVersion(FenceReleaseVersion* version);
    FenceReleaseVersion* GetHead() const;
    // A flag the owner keeps in the head pointer's lowest bit; new heads keep it.
    bool GetHeadFlag() const;
    void SetHeadFlag(bool flag);

    // Releases, newest first, every version older than the newest one whose fence is at or below
    // the given fence (the oldest stays when none is). True when only the current version is left
    // (or none).
    bool ReleaseUpTo(uint64_t fence);

    void AddReference() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // The last reference destroys a list made by Create.
    void DropReference();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }
    // The owner let go of the list; the queue drops its reference at its next pass.
    void Abandon() { m_Abandoned.store(1, std::memory_order_release); }
    bool IsAbandoned() const { return m_Abandoned.load(std::memory_order_acquire) != 0; }

private:
    static constexpr uintptr_t kHeadFlag = 0x1;

    FenceReleaseVersion* HeadLocked() const { return reinterpret_cast<FenceReleaseVersion*>(m_Head & ~kHeadFlag); }

    uintptr_t m_Head = 0; // the newest version, with kHeadFlag; guarded by m_Mutex
    std::atomic<int32_t> m_ReferenceCount{1};
    std::atomic<int32_t> m_Abandoned{0};
    mutable Mutex m_Mutex;
};
