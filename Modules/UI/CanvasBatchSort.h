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
    // The overlap test's part of the instruction's packed rectangle: min x, min y, -max x, -max y.
    float packedRect[4] = {};
    // The highest depth of this entry and the ones added to its cell before it: a scan from the newest
    // entry stops where nothing older could raise the depth found.
    int32_t highest = 0;
};

// The cells an instruction covers: [x0, x1) by [y0, y1) in cells of the grid's size.
struct DepthGridRange
{
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
};
DepthGridRange GetDepthGridRange(const BatchSortInput& input, int32_t cellSize);

// The most cells a grid keeps in one array; a wider spread of instructions keeps its cells in a map.
constexpr int64_t kMaxFlatDepthGridCells = 1 << 16;

struct DepthGrid
{
    // When every instruction lies in the flat span (flatWidth x flatHeight cells from flatX, flatY,
    // column by column), its cells are slices of one entry array: cell c holds flatFill[c] entries
    // from flatStart[c], room made for every instruction that covers it. Otherwise the map.
    std::vector<DepthGridEntry> flatEntries;
    std::vector<uint32_t> flatStart;
    std::vector<uint32_t> flatFill;
    int32_t flatX = 0;
    int32_t flatY = 0;
    int32_t flatWidth = 0;
    int32_t flatHeight = 0;
    std::map<std::pair<int32_t, int32_t>, std::vector<DepthGridEntry>> cells;
    int32_t depthBase = 0;
    std::vector<std::vector<DepthGridEntry>*> touched; // AssignDepth's map cells of one instruction

    // Spans the flat cells over the given ranges when they are few enough, each cell's slice sized
    // for the ranges that cover it.
    void SpanFlat(const DepthGridRange& bounds, const std::vector<DepthGridRange>& ranges);
    bool IsFlat() const { return flatWidth > 0; }
    // Empties every cell (the flat ones keep their room).
    void Clear();
};

// An instruction's depth and what orders it within its depth: material, texture, then position.
struct BatchSortKey
{
    int32_t position = 0;
    int32_t depth = 0;
    int32_t material = 0;
    uint32_t texture = 0;
};

// The sort's inputs of an instruction (every byte written).
void WriteBatchSortInput(BatchSortInput& out, const RenderInstruction& instruction);
BatchSortInput MakeBatchSortInput(const RenderInstruction& instruction);
// Can b join the batch of a (recorded before it)?
bool AreBatchCompatible(const RenderInstruction& a, const RenderInstruction& b);
// The same for two other instructions' inputs.
bool AreBatchCompatible(const BatchSortInput& a, const BatchSortInput& b);
// The depth the input takes from the cell's entries (oldest first), or atLeast (>= 0) when that is
// more; inputs are every instruction's, by position.
int32_t GetCellDepth(const DepthGridEntry* entries, uint32_t count, const BatchSortInput& input,
                     const BatchSortInput* inputs, int32_t atLeast);
int32_t AssignDepth(DepthGrid& grid, int32_t position, const BatchSortInput* inputs, const DepthGridRange& range);
// The depth of every instruction in keysOut (by position, when given), then the instructions'
// positions in key order into orderOut. An instruction's position is its index.
void SortForBatching(const BatchSortInput* inputs, uint32_t count, uint32_t* orderOut, int32_t cellSize,
                     BatchSortKey* keysOut = nullptr);
// The same from the instructions' records (each at its index).
void SortForBatching(const RenderInstruction* instructions, uint32_t count, uint32_t* orderOut, int32_t cellSize,
                     BatchSortKey* keysOut = nullptr);
// 120 for no instructions or empty bounds, else the larger side times the bucket size; never below
// the minimum.
int32_t GetBatchSortCellSize(uint32_t count, const MinMaxAABB& bounds, float bucketSize, int32_t minCellSize);
