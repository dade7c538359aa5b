#pragma once
// The records that handles of graphs and playables point at. A handle {node, version} stays
// usable while the node's version equals the handle's version with bit 0 cleared; the owner
// invalidates every handle it issued by advancing the version by 2. Nodes are pooled (playables,
// graphs and outputs each in a pool of their own) and never freed while the pools live, so a stale
// handle always points at readable memory and only its version tells it is dead.
//
// Threads: nodes are taken and returned on any thread (lock-free stacks); a node's version is
// atomic, since a handle may be checked on one thread while another destroys its target.
#include "Runtime/ThreadPrimitives/AtomicNode.h"

#include <atomic>
#include <cstdint>

// Apart, so a burst of playables (made by the hundred while graphs are built) drains no node that
// graphs and outputs wait for.
enum class HandleNodePool : uint8_t
{
    kPlayables = 0,
    kGraphs = 1,
    kOutputs = 2,
};
inline constexpr int32_t kHandleNodePoolCount = 3;

struct HandleNode
{
    AtomicNode m_PoolLink; // the pool's free-list link, unused while the node is handed out
    std::atomic<uint32_t> m_Version{0}; // always even
    void* m_Target = nullptr;
    HandleNodePool m_Pool = HandleNodePool::kPlayables; // the pool it returns to
};

// A node of the pool for a new target: a recycled one keeps its advanced version.
HandleNode* AcquireHandleNode(HandleNodePool pool, void* target);
// Puts count fresh nodes in the pool (the director manager's start: playables are made in bulk).
void PreallocateHandleNodes(HandleNodePool pool, uint32_t count);
// Advances the version (issued handles die) and returns the node to its pool.
void ReleaseHandleNode(HandleNode* node);
// Puts the free list of every pool that got nodes back since its last ordering in address order, so
// that nodes many graphs released at once go out together again (the director's time-sampling step).
void OrderPooledHandleNodes();
// Frees the pooled nodes of every pool; only when no handle can be used any more (shutdown, tests).
void FreeHandleNodePool();
uint32_t GetPooledHandleNodeCount(HandleNodePool pool);

template <class Tag> struct DirectorHandle
{
    HandleNode* m_Node = nullptr;
    uint32_t m_Version = 0;

    bool IsValid() const { return m_Node != nullptr && m_Node->m_Version == (m_Version & ~1u); }
    bool IsNull() const { return m_Node == nullptr && m_Version == 0; }
    // The object named, or null for a dead or null handle.
    void* GetTarget() const { return IsValid() ? m_Node->m_Target : nullptr; }

    friend bool operator==(const DirectorHandle& a, const DirectorHandle& b)
    {
        return a.m_Node == b.m_Node && a.m_Version == b.m_Version;
    }
};

struct PlayableHandleTag;
struct PlayableGraphHandleTag;
struct PlayableOutputHandleTag;
using PlayableHandle = DirectorHandle<PlayableHandleTag>;
using PlayableGraphHandle = DirectorHandle<PlayableGraphHandleTag>;
using PlayableOutputHandle = DirectorHandle<PlayableOutputHandleTag>;
