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
bool Overlaps(const float (&a)[8], const float (&b)[8])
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

int32_t AssignDepth(DepthGrid& grid, const RenderInstruction& instruction, const RenderInstruction* instructions,
                    int32_t cellSize)
{
    const float size = static_cast<float>(cellSize);
    const auto x0 = static_cast<int32_t>(std::floor(instruction.packedRect[0] / size));
    const auto y0 = static_cast<int32_t>(std::floor(instruction.packedRect[1] / size));
    const auto x1 = static_cast<int32_t>(-std::floor(instruction.packedRect[2] / size));
    const auto y1 = static_cast<int32_t>(-std::floor(instruction.packedRect[3] / size));
    int32_t depth = 0;
    std::vector<std::vector<DepthGridEntry>*>& touched = grid.touched;
    touched.clear();
    for (int32_t x = x0; x < x1; ++x)
        for (int32_t y = y0; y < y1; ++y)
        {
            std::vector<DepthGridEntry>& cell = grid.cells[{x, y}];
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
            grid.cells.clear();
            grid.depthBase = running + 1;
            afterBarrier = false;
        }
        key.depth = AssignDepth(grid, instruction, instructions, cellSize);
        key.material = instruction.material;
        key.texture = static_cast<uint32_t>(instruction.texture);
        running = std::max(running, key.depth);
    }
    grid.cells.clear();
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
