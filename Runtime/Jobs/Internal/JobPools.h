#pragma once
// The process-wide pools of free job nodes and job groups, shared by every JobQueue. Nodes and
// groups are made on demand and recycled for as long as any queue exists; the last queue to go
// frees them all (a thread's own chains of free nodes: at AllocateNode). Retain and Release: the
// thread that creates or destroys a queue. The rest: any thread, lock-free.
#include "Runtime/Jobs/Internal/JobGroup.h"

namespace JobPools
{
void Retain();
void Release();
// Whether any queue exists (and with it every group a fence may point to).
bool IsAlive();

// Every thread keeps a small chain of free nodes and of free groups of its own: what it frees goes
// there, and it allocates from there first, refilling from the shared pool a whole chain at a time
// with one operation. A thread that schedules many jobs, or runs them, thus seldom touches the
// shared pools' heads, which all threads would otherwise fight over once per node or group. Nodes
// and groups are made in slabs that belong to the pools, so what a thread still caches when the
// last queue goes is freed with its slab.
JobNode* AllocateNode();
// count nodes linked first to last; first and last receive the ends (null for count 0).
void AllocateNodes(uint32_t count, JobNode*& first, JobNode*& last);
void FreeNode(JobNode* node);
// A chain linked through the nodes' next links.
void FreeNodes(JobNode* first, JobNode* last);

// While the outermost one lives on a thread, that thread's cached nodes and groups stay with it;
// when it ends they go back to the shared pools, so nothing stays cached on a thread that stops using the
// queue. Workers hold one for their life, waiting threads while they wait.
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
