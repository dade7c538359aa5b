#include "Runtime/Jobs/Internal/JobPools.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <atomic>
#include <new>

namespace JobPoolsImpl
{
// Nodes made at once when the pool runs dry: one 4 KB allocation.
constexpr uint32_t kSlabNodes = 63;
// A thread's cache goes back to the shared pool whole once it holds this many: enough to spare
// the pool most operations, few enough that other threads are not starved of nodes.
constexpr uint32_t kCacheLimit = 256;

// Groups made at once, and how many a thread's cache holds before it goes back to the pool.
constexpr uint32_t kSlabGroups = 16;
constexpr uint32_t kGroupCacheLimit = 32;

struct alignas(64) NodeSlab
{
    AtomicNode link;  // in s_Slabs; payload word 0 points back to the slab
    JobNode nodes[kSlabNodes];
};

struct alignas(64) GroupSlab
{
    AtomicNode link;  // in s_GroupSlabs; payload word 0 points back to the slab
    JobGroup groups[kSlabGroups];
};

Mutex s_LifetimeMutex;
int s_RetainCount = 0;  // guarded by s_LifetimeMutex
std::atomic<bool> s_IsAlive{false};
// Raised each time the pools are made anew: a thread's cache from an earlier life is dropped, its
// nodes having gone with their slabs.
std::atomic<uint64_t> s_Generation{0};
// Set and cleared under s_LifetimeMutex while no queue exists, so no other thread reads them then.
// Free nodes travel in whole chains, a thread's cache at a time: one push or pop moves a chain, and
// nobody walks nodes that other cores last touched to count them out. A chain's first node is the
// stack entry; its payload words hold the chain's last node, length and second node (its own link
// serves the stack meanwhile).
AtomicStack* s_FreeNodes = nullptr;
// Free groups travel the same way: a chain's first group's queue node is the stack entry (payload
// word 0: that group), the chain is linked through m_PoolNext and its length is in m_PoolCount.
AtomicStack* s_FreeGroups = nullptr;
AtomicStack* s_Slabs = nullptr;
AtomicStack* s_GroupSlabs = nullptr;

// The calling thread's free nodes, linked first to last, and free groups.
struct NodeCache
{
    uint64_t generation = 0;
    bool scoped = false;
    JobNode* first = nullptr;
    JobNode* last = nullptr;
    uint32_t count = 0;
    JobGroup* firstGroup = nullptr;
    uint32_t groupCount = 0;
};
thread_local NodeCache t_Cache;

NodeCache& ThreadCache()
{
    NodeCache& cache = t_Cache;
    const uint64_t generation = s_Generation.load(std::memory_order_relaxed);
    if (cache.generation != generation)
    {
        cache.first = nullptr;
        cache.last = nullptr;
        cache.count = 0;
        cache.firstGroup = nullptr;
        cache.groupCount = 0;
        cache.generation = generation;
    }
    return cache;
}

// Puts the chain first..last (count nodes) in front of the cache.
void Prepend(NodeCache& cache, JobNode* first, JobNode* last, uint32_t count)
{
    last->m_Next.store(cache.first, std::memory_order_release);
    if (cache.first == nullptr)
        cache.last = last;
    cache.first = first;
    cache.count += count;
}

void PushChain(JobNode* first, JobNode* last, uint32_t count)
{
    first->SetData(0, last);
    first->SetData(1, reinterpret_cast<void*>(static_cast<uintptr_t>(count)));
    first->SetData(2, first->Next());
    s_FreeNodes->Push(first);
}

void Flush(NodeCache& cache)
{
    if (cache.first != nullptr)
        PushChain(cache.first, cache.last, cache.count);
    cache.first = nullptr;
    cache.last = nullptr;
    cache.count = 0;
}

// Brings the cache up to at least 'needed' nodes: from the shared pool, else from a new slab.
void Refill(NodeCache& cache, uint32_t needed)
{
    while (cache.count < needed)
    {
        if (AtomicNode* entry = s_FreeNodes->Pop())
        {
            JobNode* first = static_cast<JobNode*>(entry);
            first->m_Next.store(static_cast<AtomicNode*>(first->GetData(2)), std::memory_order_release);
            const uint32_t count = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(first->GetData(1)));
            Prepend(cache, first, static_cast<JobNode*>(first->GetData(0)), count);
            continue;
        }
        void* memory = AllocateWithLabel(sizeof(NodeSlab), kMemJobScheduler, 64, __FILE__, __LINE__);
        NodeSlab* slab = new (memory) NodeSlab();
        for (uint32_t i = 0; i + 1 < kSlabNodes; ++i)
            slab->nodes[i].m_Next.store(&slab->nodes[i + 1], std::memory_order_release);
        Prepend(cache, &slab->nodes[0], &slab->nodes[kSlabNodes - 1], kSlabNodes);
        slab->link.SetData(0, slab);
        s_Slabs->Push(&slab->link);
    }
}

void FlushGroups(NodeCache& cache)
{
    JobGroup* head = cache.firstGroup;
    if (head == nullptr)
        return;
    head->m_PoolCount = cache.groupCount;
    head->m_QueueNode->SetData(0, head);
    s_FreeGroups->Push(head->m_QueueNode);
    cache.firstGroup = nullptr;
    cache.groupCount = 0;
}

// Fills an empty group cache: a chain from the shared pool, else a new slab of groups.
void RefillGroups(NodeCache& cache)
{
    if (AtomicNode* entry = s_FreeGroups->Pop())
    {
        JobGroup* head = static_cast<JobGroup*>(entry->GetData(0));
        head->m_QueueNode = entry;
        cache.firstGroup = head;
        cache.groupCount = head->m_PoolCount;
        return;
    }
    void* memory = AllocateWithLabel(sizeof(GroupSlab), kMemJobScheduler, 64, __FILE__, __LINE__);
    GroupSlab* slab = new (memory) GroupSlab();
    for (uint32_t i = 0; i < kSlabGroups; ++i)
    {
        JobGroup* group = &slab->groups[i];
        // The same size and label as a group queue's own dummy: queue nodes trade places with it,
        // so each is an allocation of its own.
        void* nodeMemory =
            AllocateWithLabel(sizeof(AtomicNode), kMemJobScheduler, alignof(AtomicNode), __FILE__, __LINE__);
        group->m_QueueNode = new (nodeMemory) AtomicNode();
        group->m_PoolNext = i + 1 < kSlabGroups ? &slab->groups[i + 1] : nullptr;
    }
    slab->link.SetData(0, slab);
    s_GroupSlabs->Push(&slab->link);
    cache.firstGroup = &slab->groups[0];
    cache.groupCount = kSlabGroups;
}

void FreeDependencyArray(JobGroup* group)
{
    if (group->m_DependencyFences == nullptr)
        return;
    FreeWithLabel(group->m_DependencyFences, group->m_DependencyLabel);
    group->m_DependencyFences = nullptr;
    group->m_DependencyFenceCount = 0;
}
} // namespace JobPoolsImpl

void JobPools::Retain()
{
    using namespace JobPoolsImpl;
    Mutex::AutoLock lock(s_LifetimeMutex);
    if (s_RetainCount++ == 0)
    {
        s_FreeNodes = CreateAtomicStack();
        s_FreeGroups = CreateAtomicStack();
        s_Slabs = CreateAtomicStack();
        s_GroupSlabs = CreateAtomicStack();
        s_Generation.fetch_add(1, std::memory_order_relaxed);
        s_IsAlive.store(true, std::memory_order_release);
    }
}

void JobPools::Release()
{
    using namespace JobPoolsImpl;
    Mutex::AutoLock lock(s_LifetimeMutex);
    if (--s_RetainCount > 0)
        return;
    s_IsAlive.store(false, std::memory_order_release);
    // Every group, free or cached by a thread (or left incomplete by a quit-at-once shutdown),
    // lives in a slab and holds one queue node of its own: with no queue left, no node is in a
    // group queue.
    while (AtomicNode* link = s_GroupSlabs->Pop())
    {
        GroupSlab* slab = static_cast<GroupSlab*>(link->GetData(0));
        for (JobGroup& group : slab->groups)
        {
            FreeDependencyArray(&group);
            group.m_QueueNode->~AtomicNode();
            FreeWithLabel(group.m_QueueNode, kMemJobScheduler);
        }
        slab->~GroupSlab();
        FreeWithLabel(slab, kMemJobScheduler);
    }
    // Free nodes, cached ones included, all live in the slabs.
    while (AtomicNode* link = s_Slabs->Pop())
    {
        NodeSlab* slab = static_cast<NodeSlab*>(link->GetData(0));
        slab->~NodeSlab();
        FreeWithLabel(slab, kMemJobScheduler);
    }
    DestroyAtomicStack(s_GroupSlabs);
    DestroyAtomicStack(s_Slabs);
    DestroyAtomicStack(s_FreeGroups);
    DestroyAtomicStack(s_FreeNodes);
    s_Slabs = nullptr;
    s_GroupSlabs = nullptr;
    s_FreeGroups = nullptr;
    s_FreeNodes = nullptr;
}

bool JobPools::IsAlive()
{
    return JobPoolsImpl::s_IsAlive.load(std::memory_order_acquire);
}

JobPools::ScopedNodeBatch::ScopedNodeBatch() : m_Owner(!JobPoolsImpl::t_Cache.scoped)
{
    JobPoolsImpl::t_Cache.scoped = true;
}

JobPools::ScopedNodeBatch::~ScopedNodeBatch()
{
    if (!m_Owner)
        return;
    JobPoolsImpl::NodeCache& cache = JobPoolsImpl::ThreadCache();
    JobPoolsImpl::Flush(cache);
    JobPoolsImpl::FlushGroups(cache);
    JobPoolsImpl::t_Cache.scoped = false;
}

JobNode* JobPools::AllocateNode()
{
    using namespace JobPoolsImpl;
    NodeCache& cache = ThreadCache();
    if (cache.first == nullptr)
        Refill(cache, 1);
    JobNode* node = cache.first;
    cache.first = static_cast<JobNode*>(node->Next());
    if (cache.first == nullptr)
        cache.last = nullptr;
    --cache.count;
    return node;
}

void JobPools::AllocateNodes(uint32_t count, JobNode*& first, JobNode*& last)
{
    using namespace JobPoolsImpl;
    first = nullptr;
    last = nullptr;
    if (count == 0)
        return;
    NodeCache& cache = ThreadCache();
    if (cache.count < count)
        Refill(cache, count);
    first = cache.first;
    last = first;
    for (uint32_t i = 1; i < count; ++i)
        last = static_cast<JobNode*>(last->Next());
    cache.first = static_cast<JobNode*>(last->Next());
    if (cache.first == nullptr)
        cache.last = nullptr;
    cache.count -= count;
    last->m_Next.store(nullptr, std::memory_order_release);
}

void JobPools::FreeNode(JobNode* node)
{
    using namespace JobPoolsImpl;
    NodeCache& cache = ThreadCache();
    Prepend(cache, node, node, 1);
    if (cache.count >= kCacheLimit)
        Flush(cache);
}

void JobPools::FreeNodes(JobNode* first, JobNode* last)
{
    uint32_t count = 1;
    for (const JobNode* node = first; node != last; node = static_cast<const JobNode*>(node->Next()))
        ++count;
    JobPoolsImpl::PushChain(first, last, count);
}

JobGroup* JobPools::AllocateGroup()
{
    using namespace JobPoolsImpl;
    NodeCache& cache = ThreadCache();
    if (cache.firstGroup == nullptr)
        RefillGroups(cache);
    JobGroup* group = cache.firstGroup;
    cache.firstGroup = group->m_PoolNext;
    --cache.groupCount;
    return group;
}

void JobPools::FreeGroup(JobGroup* group)
{
    using namespace JobPoolsImpl;
    FreeDependencyArray(group);
    NodeCache& cache = ThreadCache();
    group->m_PoolNext = cache.firstGroup;
    cache.firstGroup = group;
    if (++cache.groupCount >= kGroupCacheLimit)
        FlushGroups(cache);
}
