#include "Runtime/Jobs/Internal/JobPools.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <new>

namespace JobPoolsImpl
{
// Nodes made at once when the pool runs dry: one 4 KB allocation.
constexpr uint32_t kSlabNodes = 63;
// A refill takes at least this many nodes from the shared pool.
constexpr uint32_t kRefillCount = 64;
// A thread's cache goes back to the shared pool whole once it holds this many: enough to spare
// the pool most operations, few enough that other threads are not starved of nodes.
constexpr uint32_t kCacheLimit = 256;

struct alignas(64) NodeSlab
{
    AtomicNode link;  // in s_Slabs; payload word 0 points back to the slab
    JobNode nodes[kSlabNodes];
};

Mutex s_LifetimeMutex;
int s_RetainCount = 0;  // guarded by s_LifetimeMutex
std::atomic<bool> s_IsAlive{false};
// Raised each time the pools are made anew: a thread's cache from an earlier life is dropped, its
// nodes having gone with their slabs.
std::atomic<uint64_t> s_Generation{0};
// Set and cleared under s_LifetimeMutex while no queue exists, so no other thread reads them then.
AtomicStack* s_FreeNodes = nullptr;
AtomicStack* s_FreeGroups = nullptr;  // of the groups' queue nodes
AtomicStack* s_Slabs = nullptr;

JobGroup* NewGroup()
{
    void* memory = AllocateWithLabel(sizeof(JobGroup), kMemJobScheduler, 64, __FILE__, __LINE__);
    JobGroup* group = new (memory) JobGroup();
    // The same size and label as a group queue's own dummy: queue nodes trade places with it.
    void* nodeMemory = AllocateWithLabel(sizeof(AtomicNode), kMemJobScheduler, alignof(AtomicNode), __FILE__, __LINE__);
    group->m_QueueNode = new (nodeMemory) AtomicNode();
    return group;
}

// The calling thread's free nodes, linked first to last.
struct NodeCache
{
    uint64_t generation = 0;
    bool scoped = false;
    JobNode* first = nullptr;
    JobNode* last = nullptr;
    uint32_t count = 0;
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
        cache.generation = generation;
    }
    return cache;
}

// Puts the chain first..last (count nodes) in front of the cache.
void Prepend(NodeCache& cache, JobNode* first, JobNode* last, uint32_t count)
{
    last->m_Next.store(cache.first, std::memory_order_relaxed);
    if (cache.first == nullptr)
        cache.last = last;
    cache.first = first;
    cache.count += count;
}

void Flush(NodeCache& cache)
{
    if (cache.first != nullptr)
        s_FreeNodes->PushAll(cache.first, cache.last);
    cache.first = nullptr;
    cache.last = nullptr;
    cache.count = 0;
}

// Brings the cache up to at least 'needed' nodes: from the shared pool, else from a new slab.
void Refill(NodeCache& cache, uint32_t needed)
{
    while (cache.count < needed)
    {
        AtomicNode* last = nullptr;
        uint32_t count = 0;
        const uint32_t want = needed - cache.count > kRefillCount ? needed - cache.count : kRefillCount;
        if (AtomicNode* first = s_FreeNodes->PopUpTo(want, last, count))
        {
            Prepend(cache, static_cast<JobNode*>(first), static_cast<JobNode*>(last), count);
            continue;
        }
        void* memory = AllocateWithLabel(sizeof(NodeSlab), kMemJobScheduler, 64, __FILE__, __LINE__);
        NodeSlab* slab = new (memory) NodeSlab();
        for (uint32_t i = 0; i + 1 < kSlabNodes; ++i)
            slab->nodes[i].m_Next.store(&slab->nodes[i + 1], std::memory_order_relaxed);
        Prepend(cache, &slab->nodes[0], &slab->nodes[kSlabNodes - 1], kSlabNodes);
        slab->link.SetData(0, slab);
        s_Slabs->Push(&slab->link);
    }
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
    while (AtomicNode* node = s_FreeGroups->Pop())
    {
        JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
        FreeDependencyArray(group);
        group->~JobGroup();
        FreeWithLabel(group, kMemJobScheduler);
        node->~AtomicNode();
        FreeWithLabel(node, kMemJobScheduler);
    }
    // Free nodes, cached ones included, all live in the slabs.
    while (AtomicNode* link = s_Slabs->Pop())
    {
        NodeSlab* slab = static_cast<NodeSlab*>(link->GetData(0));
        slab->~NodeSlab();
        FreeWithLabel(slab, kMemJobScheduler);
    }
    DestroyAtomicStack(s_Slabs);
    DestroyAtomicStack(s_FreeGroups);
    DestroyAtomicStack(s_FreeNodes);
    s_Slabs = nullptr;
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
    JobPoolsImpl::Flush(JobPoolsImpl::ThreadCache());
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
    last->m_Next.store(nullptr, std::memory_order_relaxed);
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
    JobPoolsImpl::s_FreeNodes->PushAll(first, last);
}

JobGroup* JobPools::AllocateGroup()
{
    AtomicNode* node = JobPoolsImpl::s_FreeGroups->Pop();
    if (node == nullptr)
        return JobPoolsImpl::NewGroup();
    JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
    group->m_QueueNode = node;
    return group;
}

void JobPools::FreeGroup(JobGroup* group)
{
    JobPoolsImpl::FreeDependencyArray(group);
    AtomicNode* node = group->m_QueueNode;
    node->SetData(0, group);
    JobPoolsImpl::s_FreeGroups->Push(node);
}
