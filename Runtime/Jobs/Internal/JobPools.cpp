#include "Runtime/Jobs/Internal/JobPools.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <new>

namespace JobPoolsImpl
{
Mutex s_LifetimeMutex;
int s_RetainCount = 0;  // guarded by s_LifetimeMutex
std::atomic<bool> s_IsAlive{false};
// Set and cleared under s_LifetimeMutex while no queue exists, so no other thread reads them then.
AtomicStack* s_FreeNodes = nullptr;
AtomicStack* s_FreeGroups = nullptr;  // of the groups' queue nodes

JobNode* NewNode()
{
    void* memory = AllocateWithLabel(sizeof(JobNode), kMemJobScheduler, 64, __FILE__, __LINE__);
    return new (memory) JobNode();
}

JobGroup* NewGroup()
{
    void* memory = AllocateWithLabel(sizeof(JobGroup), kMemJobScheduler, 64, __FILE__, __LINE__);
    JobGroup* group = new (memory) JobGroup();
    // The same size and label as a group queue's own dummy: queue nodes trade places with it.
    void* nodeMemory = AllocateWithLabel(sizeof(AtomicNode), kMemJobScheduler, alignof(AtomicNode), __FILE__, __LINE__);
    group->m_QueueNode = new (nodeMemory) AtomicNode();
    return group;
}

// The calling thread's gathered nodes (see ScopedNodeBatch).
struct NodeBatch
{
    bool active = false;
    JobNode* first = nullptr;
    JobNode* last = nullptr;
    uint32_t count = 0;
};
thread_local NodeBatch t_Batch;
// Enough to spare the pool most pushes, few enough that other threads are not starved of nodes.
constexpr uint32_t kBatchFlushCount = 64;

void FlushBatch(NodeBatch& batch)
{
    if (batch.first != nullptr)
        s_FreeNodes->PushAll(batch.first, batch.last);
    batch.first = nullptr;
    batch.last = nullptr;
    batch.count = 0;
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
    while (AtomicNode* node = s_FreeNodes->Pop())
    {
        JobNode* jobNode = static_cast<JobNode*>(node);
        jobNode->~JobNode();
        FreeWithLabel(jobNode, kMemJobScheduler);
    }
    DestroyAtomicStack(s_FreeGroups);
    DestroyAtomicStack(s_FreeNodes);
    s_FreeGroups = nullptr;
    s_FreeNodes = nullptr;
}

bool JobPools::IsAlive()
{
    return JobPoolsImpl::s_IsAlive.load(std::memory_order_acquire);
}

JobPools::ScopedNodeBatch::ScopedNodeBatch() : m_Owner(!JobPoolsImpl::t_Batch.active)
{
    JobPoolsImpl::t_Batch.active = true;
}

JobPools::ScopedNodeBatch::~ScopedNodeBatch()
{
    if (!m_Owner)
        return;
    JobPoolsImpl::FlushBatch(JobPoolsImpl::t_Batch);
    JobPoolsImpl::t_Batch.active = false;
}

JobNode* JobPools::AllocateNode()
{
    JobPoolsImpl::NodeBatch& batch = JobPoolsImpl::t_Batch;
    if (batch.first != nullptr)
    {
        JobNode* node = batch.first;
        batch.first = static_cast<JobNode*>(node->Next());
        if (batch.first == nullptr)
            batch.last = nullptr;
        --batch.count;
        return node;
    }
    AtomicNode* node = JobPoolsImpl::s_FreeNodes->Pop();
    return node != nullptr ? static_cast<JobNode*>(node) : JobPoolsImpl::NewNode();
}

void JobPools::AllocateNodes(uint32_t count, JobNode*& first, JobNode*& last)
{
    first = nullptr;
    last = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        JobNode* node = AllocateNode();
        node->m_Next.store(nullptr, std::memory_order_relaxed);
        if (last != nullptr)
            last->m_Next.store(node, std::memory_order_relaxed);
        else
            first = node;
        last = node;
    }
}

void JobPools::FreeNode(JobNode* node)
{
    JobPoolsImpl::NodeBatch& batch = JobPoolsImpl::t_Batch;
    if (!batch.active)
    {
        JobPoolsImpl::s_FreeNodes->Push(node);
        return;
    }
    node->m_Next.store(batch.first, std::memory_order_relaxed);
    if (batch.first == nullptr)
        batch.last = node;
    batch.first = node;
    if (++batch.count >= JobPoolsImpl::kBatchFlushCount)
        JobPoolsImpl::FlushBatch(batch);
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
