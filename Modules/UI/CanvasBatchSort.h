#pragma once
// Depths on an overlap grid, then the sort for batching: an instruction sinks to the depth of what
// it overlaps when it could join that batch and goes one above otherwise, so instructions that
// share material and texture come together while overlapping ones keep their order. Non-flat
// instructions and nested-canvas placeholders are barriers nothing sorts across. Runs in one job.
#include "Modules/UI/CanvasBatchTypes.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

constexpr int32_t kDefaultDepthGridCellSize = 120;

struct DepthGridEntry
{
    int32_t position = 0;
    int32_t depth = 0;
    int32_t material = 0;
    int32_t texture = 0;
    float packedRect[8] = {};
};

struct DepthGrid
{
    std::map<std::pair<int32_t, int32_t>, std::vector<DepthGridEntry>> cells;
    int32_t depthBase = 0;
    std::vector<std::vector<DepthGridEntry>*> touched; // AssignDepth's cells of one instruction
};

struct BatchSortKey
{
    int32_t position = 0;
    int32_t depth = 0;
    int32_t material = 0;
    uint32_t texture = 0;
};

// Can b join the batch of a (recorded before it)?
bool AreBatchCompatible(const RenderInstruction& a, const RenderInstruction& b);
int32_t GetCellDepth(const std::vector<DepthGridEntry>& cell, const RenderInstruction& instruction,
                     const RenderInstruction* instructions);
void AddToCell(std::vector<DepthGridEntry>& cell, const RenderInstruction& instruction, int32_t relativeDepth);
int32_t AssignDepth(DepthGrid& grid, const RenderInstruction& instruction, const RenderInstruction* instructions,
                    int32_t cellSize);
// The depth of every instruction in keysOut (by position), then the instructions copied into sortedOut
// in key order.
void SortForBatching(const RenderInstruction* instructions, uint32_t count, RenderInstruction* sortedOut,
                     int32_t cellSize, BatchSortKey* keysOut = nullptr);
// 120 for no instructions or empty bounds, else the larger side times the bucket size; never below
// the minimum.
int32_t GetBatchSortCellSize(uint32_t count, const MinMaxAABB& bounds, float bucketSize, int32_t minCellSize);
