#include "Modules/UI/CanvasBatchSort.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CanvasBatchSortCpp
{

bool IsBarrier(const RenderInstruction& instruction)
{
    return instruction.flat == 0 || instruction.nestedCanvas != 0;
}

// Touching edges do not overlap.
bool Overlaps(const float* a, const float* b)
{
    const float aMaxX = -a[2], aMaxY = -a[3], bMaxX = -b[2], bMaxY = -b[3];
    return aMaxX > b[0] && aMaxY > b[1] && a[0] < bMaxX && a[1] < bMaxY;
}
} // namespace CanvasBatchSortCpp

using namespace CanvasBatchSortCpp;

bool AreBatchCompatible(const RenderInstruction& a, const RenderInstruction& b)
{
    if (a.position == b.position)
        return true;
    if (b.flat == 0 || b.nestedCanvas != 0)
        return false;
    if (a.material != b.material || a.rectClipping != b.rectClipping || a.texture != b.texture ||
        a.alphaOnlyTexture != b.alphaOnlyTexture)
        return false;
    if (a.rectClipping != 0)
        for (int i = 0; i < 4; ++i)
            if (std::fabs(a.clipRect[i] - b.clipRect[i]) > kCanvasClipRectTolerance)
                return false;
    return true;
}

int32_t GetCellDepth(const std::vector<DepthGridEntry>& cell, const RenderInstruction& instruction,
                     const RenderInstruction* instructions)
{
    // The highest depth among the overlapped entries, then whether the new one may join all of them at
    // it: one pass, entries below the highest depth yet seen skipped before their overlap test, and the
    // entry's own material and texture ruling out a batch before the full record is read.
    int32_t top = -1;
    bool raise = false;
    for (const DepthGridEntry& entry : cell)
    {
        if (entry.depth < top || (entry.depth == top && raise) || !Overlaps(instruction.packedRect, entry.packedRect))
            continue;
        const bool joins = entry.material == instruction.material && entry.texture == instruction.texture &&
                           AreBatchCompatible(instructions[entry.position], instruction);
        if (entry.depth > top)
        {
            top = entry.depth;
            raise = !joins;
        }
        else
            raise = !joins;
    }
    if (top < 0)
        return 0;
    return raise ? top + 1 : top;
}

void AddToCell(std::vector<DepthGridEntry>& cell, const RenderInstruction& instruction, int32_t relativeDepth)
{
    DepthGridEntry entry;
    entry.position = instruction.position;
    entry.depth = relativeDepth;
    entry.material = instruction.material;
    entry.texture = instruction.texture;
    memcpy(entry.packedRect, instruction.packedRect, sizeof(entry.packedRect));
    cell.push_back(entry);
}

DepthGridRange GetDepthGridRange(const RenderInstruction& instruction, int32_t cellSize)
{
    const float size = static_cast<float>(cellSize);
    DepthGridRange range;
    range.x0 = static_cast<int32_t>(std::floor(instruction.packedRect[0] / size));
    range.y0 = static_cast<int32_t>(std::floor(instruction.packedRect[1] / size));
    range.x1 = static_cast<int32_t>(-std::floor(instruction.packedRect[2] / size));
    range.y1 = static_cast<int32_t>(-std::floor(instruction.packedRect[3] / size));
    return range;
}

void DepthGrid::SpanFlat(const DepthGridRange& bounds, const std::vector<DepthGridRange>& ranges)
{
    const int64_t width = int64_t(bounds.x1) - bounds.x0;
    const int64_t height = int64_t(bounds.y1) - bounds.y0;
    // Each side tested first, so the product of two 32-bit spans cannot overflow.
    if (width <= 0 || height <= 0 || width > kMaxFlatDepthGridCells || height > kMaxFlatDepthGridCells ||
        width * height > kMaxFlatDepthGridCells)
        return;
    flatX = bounds.x0;
    flatY = bounds.y0;
    flatWidth = static_cast<int32_t>(width);
    flatHeight = static_cast<int32_t>(height);
    // Each cell's entries counted first: the cells then grow once instead of doubling.
    std::vector<uint32_t> counts(static_cast<size_t>(width * height), 0);
    for (const DepthGridRange& range : ranges)
        for (int64_t x = range.x0; x < range.x1; ++x)
            for (int64_t y = range.y0; y < range.y1; ++y)
                ++counts[static_cast<size_t>((x - flatX) * flatHeight + (y - flatY))];
    flatCells.resize(counts.size());
    for (size_t c = 0; c < counts.size(); ++c)
        flatCells[c].reserve(counts[c]);
}

std::vector<DepthGridEntry>& DepthGrid::Cell(int32_t x, int32_t y)
{
    const int64_t column = int64_t(x) - flatX, row = int64_t(y) - flatY;
    if (column >= 0 && column < flatWidth && row >= 0 && row < flatHeight)
        return flatCells[static_cast<size_t>(column * flatHeight + row)];
    return cells[{x, y}];
}

void DepthGrid::Clear()
{
    for (std::vector<DepthGridEntry>& cell : flatCells)
        cell.clear();
    cells.clear();
}

int32_t AssignDepth(DepthGrid& grid, const RenderInstruction& instruction, const RenderInstruction* instructions,
                    int32_t cellSize)
{
    return AssignDepth(grid, instruction, instructions, GetDepthGridRange(instruction, cellSize));
}

int32_t AssignDepth(DepthGrid& grid, const RenderInstruction& instruction, const RenderInstruction* instructions,
                    const DepthGridRange& range)
{
    int32_t depth = 0;
    std::vector<std::vector<DepthGridEntry>*>& touched = grid.touched;
    touched.clear();
    for (int32_t x = range.x0; x < range.x1; ++x)
        for (int32_t y = range.y0; y < range.y1; ++y)
        {
            std::vector<DepthGridEntry>& cell = grid.Cell(x, y);
            depth = std::max(depth, GetCellDepth(cell, instruction, instructions));
            touched.push_back(&cell);
        }
    for (std::vector<DepthGridEntry>* cell : touched)
        AddToCell(*cell, instruction, depth);
    return depth + grid.depthBase;
}

void SortForBatching(const RenderInstruction* instructions, uint32_t count, RenderInstruction* sortedOut,
                     int32_t cellSize, BatchSortKey* keysOut)
{
    BatchSortKey* const keys = static_cast<BatchSortKey*>(QUARN_MALLOC_ALIGNED(
        kMemTempJobAlloc, sizeof(BatchSortKey) * std::max<uint32_t>(count, 1), alignof(BatchSortKey)));
    std::fill(keys, keys + count, BatchSortKey());
    DepthGrid grid;
    // The cells every flat instruction covers, so that they are found by index; found once, for the
    // span and for the depths (a barrier's stay empty).
    DepthGridRange span{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    std::vector<DepthGridRange> ranges(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (IsBarrier(instructions[i]))
            continue;
        const DepthGridRange range = GetDepthGridRange(instructions[i], cellSize);
        ranges[i] = range;
        if (range.x0 >= range.x1 || range.y0 >= range.y1)
            continue;
        span.x0 = std::min(span.x0, range.x0);
        span.y0 = std::min(span.y0, range.y0);
        span.x1 = std::max(span.x1, range.x1);
        span.y1 = std::max(span.y1, range.y1);
    }
    grid.SpanFlat(span, ranges);
    int32_t running = 0;
    bool afterBarrier = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const RenderInstruction& instruction = instructions[i];
        BatchSortKey& key = keys[i];
        key.position = instruction.position;
        if (IsBarrier(instruction))
        {
            ++running;
            key.depth = running;
            afterBarrier = true;
            continue;
        }
        if (afterBarrier)
        {
            grid.Clear();
            grid.depthBase = running + 1;
            afterBarrier = false;
        }
        key.depth = AssignDepth(grid, instruction, instructions, ranges[i]);
        key.material = instruction.material;
        key.texture = static_cast<uint32_t>(instruction.texture);
        running = std::max(running, key.depth);
    }
    if (keysOut != nullptr)
        std::copy(keys, keys + count, keysOut);
    std::sort(keys, keys + count,
              [](const BatchSortKey& a, const BatchSortKey& b)
              {
                  if (a.depth != b.depth)
                      return a.depth < b.depth;
                  if (a.material != b.material)
                      return a.material < b.material;
                  if (a.texture != b.texture)
                      return a.texture < b.texture;
                  return a.position < b.position;
              });
    for (uint32_t k = 0; k < count; ++k)
        sortedOut[k] = instructions[keys[k].position];
    QUARN_FREE(kMemTempJobAlloc, keys);
}

int32_t GetBatchSortCellSize(uint32_t count, const MinMaxAABB& bounds, float bucketSize, int32_t minCellSize)
{
    int32_t cell = kDefaultDepthGridCellSize;
    const bool minEmpty = std::isinf(bounds.m_Min.x) && bounds.m_Min.x > 0 && std::isinf(bounds.m_Min.y) &&
                          bounds.m_Min.y > 0 && std::isinf(bounds.m_Min.z) && bounds.m_Min.z > 0;
    const bool maxEmpty = std::isinf(bounds.m_Max.x) && bounds.m_Max.x < 0 && std::isinf(bounds.m_Max.y) &&
                          bounds.m_Max.y < 0 && std::isinf(bounds.m_Max.z) && bounds.m_Max.z < 0;
    if (count != 0 && !minEmpty && !maxEmpty)
    {
        const float w = bounds.m_Max.x - bounds.m_Min.x;
        const float h = bounds.m_Max.y - bounds.m_Min.y;
        cell = static_cast<int32_t>(std::min(std::fabs(std::max(w, h)) * bucketSize, kCanvasMaxCellSize));
    }
    return std::max(cell, std::max(minCellSize, 1));
}
