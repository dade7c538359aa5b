#include "Modules/UI/CanvasBatchSort.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void WriteBatchSortInput(BatchSortInput& out, const RenderInstruction& instruction)
{
    // Field by field into place: a record made on the stack and copied whole stalls the copy's wide
    // loads on the byte stores before them.
    memcpy(out.packedRect, instruction.packedRect, sizeof(out.packedRect));
    out.material = instruction.material;
    out.texture = instruction.texture;
    out.barrier = instruction.flat == 0 || instruction.nestedCanvas != 0 ? 1 : 0;
    out.rectClipping = instruction.rectClipping;
    out.alphaOnlyTexture = instruction.alphaOnlyTexture;
    memset(out.unused, 0, sizeof(out.unused));
    if (instruction.rectClipping != 0)
        memcpy(out.clipRect, instruction.clipRect, sizeof(out.clipRect));
    else
        memset(out.clipRect, 0, sizeof(out.clipRect));
}

BatchSortInput MakeBatchSortInput(const RenderInstruction& instruction)
{
    BatchSortInput input;
    WriteBatchSortInput(input, instruction);
    return input;
}

bool AreBatchCompatible(const BatchSortInput& a, const BatchSortInput& b)
{
    if (b.barrier != 0)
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

bool AreBatchCompatible(const RenderInstruction& a, const RenderInstruction& b)
{
    return a.position == b.position || AreBatchCompatible(MakeBatchSortInput(a), MakeBatchSortInput(b));
}

int32_t GetCellDepth(const DepthGridEntry* entries, uint32_t count, const BatchSortInput& instruction,
                     const BatchSortInput* inputs, int32_t atLeast)
{
    // The highest depth among the overlapped entries, then whether the new one may join all of them at
    // it. The answer does not depend on the order the entries are read in, so they are read newest
    // first: an entry whose cell held nothing above the highest depth yet seen ends the scan (nothing
    // older can raise it), entries below it are skipped before their overlap test, and the entry's own
    // material and texture rule out a batch before the full record is read. The depth the other cells
    // gave starts the scan as if an entry joining at it had been seen: only what could pass it counts.
    const float minX = instruction.packedRect[0], minY = instruction.packedRect[1];
    const float maxX = -instruction.packedRect[2], maxY = -instruction.packedRect[3];
    const int32_t material = instruction.material, texture = instruction.texture;
    int32_t top = atLeast;
    bool raise = false;
    for (uint32_t k = count; k-- > 0;)
    {
        const DepthGridEntry& entry = entries[k];
        if (entry.highest < top || (entry.highest == top && raise))
            break;
        if (entry.depth < top || (entry.depth == top && raise))
            continue;
        // Touching edges do not overlap; the four tests without a branch each.
        const bool overlaps = (maxX > entry.packedRect[0]) & (maxY > entry.packedRect[1]) &
                              (minX < -entry.packedRect[2]) & (minY < -entry.packedRect[3]);
        if (!overlaps)
            continue;
        const bool joins = entry.material == material && entry.texture == texture &&
                           AreBatchCompatible(inputs[entry.position], instruction);
        top = entry.depth;
        raise = !joins;
    }
    return raise ? top + 1 : top;
}

DepthGridRange GetDepthGridRange(const BatchSortInput& instruction, int32_t cellSize)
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
    // Each cell's entries counted first: its slice then starts after the ones before it.
    const size_t cellCount = static_cast<size_t>(width * height);
    flatStart.assign(cellCount + 1, 0);
    flatFill.assign(cellCount, 0);
    for (const DepthGridRange& range : ranges)
        for (int64_t x = range.x0; x < range.x1; ++x)
            for (int64_t y = range.y0; y < range.y1; ++y)
                ++flatStart[static_cast<size_t>((x - flatX) * flatHeight + (y - flatY)) + 1];
    for (size_t c = 0; c < cellCount; ++c)
        flatStart[c + 1] += flatStart[c];
    flatEntries.resize(flatStart[cellCount]);
}

void DepthGrid::Clear()
{
    std::fill(flatFill.begin(), flatFill.end(), 0u);
    cells.clear();
}

int32_t AssignDepth(DepthGrid& grid, int32_t position, const BatchSortInput* inputs, const DepthGridRange& range)
{
    const BatchSortInput& instruction = inputs[position];
    int32_t depth = 0;
    DepthGridEntry entry;
    entry.position = position;
    entry.material = instruction.material;
    entry.texture = instruction.texture;
    memcpy(entry.packedRect, instruction.packedRect, sizeof(entry.packedRect));
    if (grid.IsFlat())
    {
        // Every instruction's cells lie in the span (it was made over all of them).
        const int32_t height = grid.flatHeight;
        for (int32_t x = range.x0; x < range.x1; ++x)
        {
            const size_t column = static_cast<size_t>(x - grid.flatX) * static_cast<size_t>(height);
            for (int32_t y = range.y0; y < range.y1; ++y)
            {
                const size_t c = column + static_cast<size_t>(y - grid.flatY);
                depth = GetCellDepth(grid.flatEntries.data() + grid.flatStart[c], grid.flatFill[c], instruction,
                                     inputs, depth);
            }
        }
        entry.depth = depth;
        for (int32_t x = range.x0; x < range.x1; ++x)
        {
            const size_t column = static_cast<size_t>(x - grid.flatX) * static_cast<size_t>(height);
            for (int32_t y = range.y0; y < range.y1; ++y)
            {
                const size_t c = column + static_cast<size_t>(y - grid.flatY);
                DepthGridEntry* cell = grid.flatEntries.data() + grid.flatStart[c];
                uint32_t& fill = grid.flatFill[c];
                entry.highest = fill > 0 ? std::max(depth, cell[fill - 1].highest) : depth;
                cell[fill++] = entry;
            }
        }
        return depth + grid.depthBase;
    }
    std::vector<std::vector<DepthGridEntry>*>& touched = grid.touched;
    touched.clear();
    for (int32_t x = range.x0; x < range.x1; ++x)
        for (int32_t y = range.y0; y < range.y1; ++y)
        {
            std::vector<DepthGridEntry>& cell = grid.cells[{x, y}];
            depth = GetCellDepth(cell.data(), static_cast<uint32_t>(cell.size()), instruction, inputs, depth);
            touched.push_back(&cell);
        }
    entry.depth = depth;
    for (std::vector<DepthGridEntry>* cell : touched)
    {
        entry.highest = cell->empty() ? depth : std::max(depth, cell->back().highest);
        cell->push_back(entry);
    }
    return depth + grid.depthBase;
}

void SortForBatching(const RenderInstruction* instructions, uint32_t count, uint32_t* orderOut, int32_t cellSize,
                     BatchSortKey* keysOut)
{
    std::vector<BatchSortInput> inputs(count);
    for (uint32_t i = 0; i < count; ++i)
        inputs[i] = MakeBatchSortInput(instructions[i]);
    SortForBatching(inputs.data(), count, orderOut, cellSize, keysOut);
}

void SortForBatching(const BatchSortInput* inputs, uint32_t count, uint32_t* orderOut, int32_t cellSize,
                     BatchSortKey* keysOut)
{
    // Each key packed into two words that compare as the order does: depth and material in the
    // first, texture and position in the second (the signed ones offset to order as unsigned).
    struct PackedKey
    {
        uint64_t high;
        uint64_t low;
    };
    PackedKey* const keys = static_cast<PackedKey*>(
        QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(PackedKey) * std::max<uint32_t>(count, 1), alignof(PackedKey)));
    DepthGrid grid;
    // The cells every flat instruction covers, so that they are found by index; found once, for the
    // span and for the depths (a barrier's stay empty).
    DepthGridRange span{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    std::vector<DepthGridRange> ranges(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (inputs[i].barrier != 0)
            continue;
        const DepthGridRange range = GetDepthGridRange(inputs[i], cellSize);
        ranges[i] = range;
        if (range.x0 >= range.x1 || range.y0 >= range.y1)
            continue;
        span.x0 = std::min(span.x0, range.x0);
        span.y0 = std::min(span.y0, range.y0);
        span.x1 = std::max(span.x1, range.x1);
        span.y1 = std::max(span.y1, range.y1);
    }
    grid.SpanFlat(span, ranges);
    constexpr uint32_t kSignFlip = 0x80000000u;
    int32_t running = 0;
    bool afterBarrier = false;
    bool inOrder = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BatchSortInput& instruction = inputs[i];
        BatchSortKey key;
        key.position = static_cast<int32_t>(i);
        if (instruction.barrier != 0)
        {
            ++running;
            key.depth = running;
            afterBarrier = true;
        }
        else
        {
            if (afterBarrier)
            {
                grid.Clear();
                grid.depthBase = running + 1;
                afterBarrier = false;
            }
            key.depth = AssignDepth(grid, static_cast<int32_t>(i), inputs, ranges[i]);
            key.material = instruction.material;
            key.texture = static_cast<uint32_t>(instruction.texture);
            running = std::max(running, key.depth);
        }
        if (keysOut != nullptr)
            keysOut[i] = key;
        PackedKey& packed = keys[i];
        packed.high = (uint64_t(uint32_t(key.depth) ^ kSignFlip) << 32) | (uint32_t(key.material) ^ kSignFlip);
        packed.low = (uint64_t(key.texture) << 32) | (uint32_t(key.position) ^ kSignFlip);
        if (i > 0)
        {
            const PackedKey& before = keys[i - 1];
            inOrder = inOrder && (before.high < packed.high || (before.high == packed.high && before.low < packed.low));
        }
    }
    // A canvas drawn back to front often leaves its keys in order already. Otherwise the instructions
    // are counted out by depth, each depth's run in their order, and each run is ordered by its keys:
    // there are at most two more depths than instructions, and a run is mostly short.
    if (inOrder)
    {
        for (uint32_t k = 0; k < count; ++k)
            orderOut[k] = uint32_t(keys[k].low) ^ kSignFlip;
    }
    else
    {
        const uint32_t depths = static_cast<uint32_t>(running) + 2;
        std::vector<uint32_t> starts(size_t(depths) + 1, 0);
        for (uint32_t i = 0; i < count; ++i)
            ++starts[size_t(uint32_t(keys[i].high >> 32) ^ kSignFlip) + 1];
        for (uint32_t d = 0; d < depths; ++d)
            starts[d + 1] += starts[d];
        std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
        for (uint32_t i = 0; i < count; ++i)
            orderOut[next[size_t(uint32_t(keys[i].high >> 32) ^ kSignFlip)]++] = i;
        auto before = [keys](uint32_t a, uint32_t b)
        { return keys[a].high != keys[b].high ? keys[a].high < keys[b].high : keys[a].low < keys[b].low; };
        constexpr uint32_t kInsertionRun = 16;
        for (uint32_t d = 0; d < depths; ++d)
        {
            uint32_t* const first = orderOut + starts[d];
            const uint32_t run = starts[d + 1] - starts[d];
            if (run <= 1)
                continue;
            if (run > kInsertionRun)
            {
                std::sort(first, first + run, before);
                continue;
            }
            for (uint32_t k = 1; k < run; ++k)
            {
                const uint32_t moving = first[k];
                uint32_t at = k;
                for (; at > 0 && before(moving, first[at - 1]); --at)
                    first[at] = first[at - 1];
                first[at] = moving;
            }
        }
        for (uint32_t k = 0; k < count; ++k)
            orderOut[k] = uint32_t(keys[orderOut[k]].low) ^ kSignFlip;
    }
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
