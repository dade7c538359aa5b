#pragma once
// The process-wide pools of free job nodes and job groups, shared by every JobQueue. Nodes and
// groups are made on demand and recycled for as long as any queue exists; the last queue to go
// frees them all. Retain and Release: the thread that creates or destroys a queue. The rest: any
// thread, lock-free.
#include "Runtime/Jobs/Internal/JobGroup.h"

namespace JobPools
{
void Retain();
void Release();
// Whether any queue exists (and with it every group a fence may point to).
bool IsAlive();

JobNode* AllocateNode();
// count nodes linked first to last; first and last receive the ends (null for count 0).
void AllocateNodes(uint32_t count, JobNode*& first, JobNode*& last);
void FreeNode(JobNode* node);
// A chain linked through the nodes' next links.
void FreeNodes(JobNode* first, JobNode* last);

// While one lives on a thread, the nodes that thread frees gather in a local chain and go back to
// the pool together (and the thread's own allocations take from that chain first), so threads that
// run many jobs do not contend on the pool's head for every one. Nothing stays cached when it ends.
// Scopes nest; only the outermost one gathers. Workers hold one for their life, waiting threads
// while they wait.
class ScopedNodeBatch
{
public:
    ScopedNodeBatch();
    ~ScopedNodeBatch();
    ScopedNodeBatch(const ScopedNodeBatch&) = delete;
    ScopedNodeBatch& operator=(const ScopedNodeBatch&) = delete;

private:
    bool m_Owner;
};

// A group with its own queue node. Its state keeps the tag of its last use.
JobGroup* AllocateGroup();
// Frees the group's dependency array and returns it to the pool.
void FreeGroup(JobGroup* group);
} // namespace JobPools
