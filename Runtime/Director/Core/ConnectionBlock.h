#pragma once
// A playable's connections: its inputs {source, weight, source port} and its output slots, in a block
// from a pool of five size classes (arrays of 4, 8, 16, 32 and 64 entries). Graphs are built and
// rewired in bulk, so blocks are recycled through one free list per class. An input that would fill a
// block's inputs array moves the playable to a larger class; past the largest, the arrays double in
// place. A class found empty makes a block and asks for a refill, which the director manager's
// time-sampling step carries out: every empty class that has made blocks gets as many again.
//
// Threads: blocks are taken, grown and released on any thread; the refill and free run on the main thread.
#include "Runtime/ThreadPrimitives/AtomicNode.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Playable;

struct PlayableInput
{
    Playable* m_Source = nullptr;
    float m_Weight = 0.0f;
    int32_t m_SourcePort = 0;
};

inline constexpr int32_t kConnectionBlockSizeClasses = 5;

struct ConnectionBlock
{
    AtomicNode m_PoolLink; // the free list's link, unused while the block is handed out
    int32_t m_SizeClass = 0;
    // Entries each array holds without reallocating: 4 << size class, doubled in place past the largest.
    size_t m_Capacity = 0;
    dynamic_array<PlayableInput> m_Inputs{kMemDirector};
    dynamic_array<Playable*> m_Outputs{kMemDirector};
};

// 4 << sizeClass.
size_t GetConnectionBlockClassCapacity(int32_t sizeClass);
// An empty block of the class (0 to 4), from its free list or newly made.
ConnectionBlock* AcquireConnectionBlock(int32_t sizeClass);
// Empties the block and returns it to its class's free list; null is ignored.
void ReleaseConnectionBlock(ConnectionBlock* block);
// The block that holds the connections once the inputs array is to hold inputCount entries without
// being full: the same block when it has room, else a block of the smallest class that has (contents
// copied, the old one released), or, past the largest class, the same block with its arrays doubled.
ConnectionBlock* GrowConnectionBlock(ConnectionBlock* block, size_t inputCount);
// The refill a class found empty asked for (the director manager's "EarlyUpdate/DirectorSampleTime").
void RefillConnectionBlockPool();
// Puts the free list of every class that got blocks back since its last ordering in address order, so
// that blocks many playables released at once go out together again (the time-sampling step too).
void OrderPooledConnectionBlocks();
// Frees the pooled blocks; blocks still handed out stay with their playables (shutdown, tests).
void FreeConnectionBlockPool();

struct ConnectionBlockPoolCounts
{
    uint32_t m_Allocated = 0; // made and not freed, handed out or pooled
    uint32_t m_InUse = 0;
    uint32_t m_Pooled = 0;
};
ConnectionBlockPoolCounts GetConnectionBlockPoolCounts(int32_t sizeClass);
bool IsConnectionBlockRefillRequested();
