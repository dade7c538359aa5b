// Depths on the overlap grid and the batching order: grouping of non-overlapping elements, depth
// steps on overlap, barriers, the cell size and the clip tolerance of the compatibility test.
#include "Modules/UI/CanvasBatchSort.h"
#include "Modules/UI/Tests/CanvasBatchTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using CanvasBatchTests::Instruction;

namespace
{
// Their order matters as well as their difference: within one depth and material the smaller
// texture sorts first, so kA comes before kB.
constexpr int32_t kA = 10;
constexpr int32_t kB = 20;

struct SortCase
{
    const char* name;
    std::vector<RenderInstruction> instructions;
    std::vector<int32_t> depths; // by position
    std::vector<int32_t> sortedPositions;
};

// Turns an instruction into a barrier: nothing after it may share a depth with anything before it.
RenderInstruction NotFlat(RenderInstruction r)
{
    r.flat = 0;
    return r;
}

std::vector<SortCase> SortCases()
{
    // In the second row B overlaps A with another texture and gets 0 + 1 = 1. The last A matches
    // the first but also overlaps B, so it must go above B, at 2. In the fifth row the barrier
    // takes 0 + 1 = 1 and what follows starts at 2, although nothing there overlaps; the last B
    // therefore cannot join the first one. In the final row material 3 sorts before 5 even though
    // its texture is the larger.
    return {
        {"textures A, B, A apart: one depth, the A's together",
         {Instruction(0, 1, kA, 0, 0, 10, 10), Instruction(1, 1, kB, 20, 0, 30, 10),
          Instruction(2, 1, kA, 40, 0, 50, 10)},
         {0, 0, 0},
         {0, 2, 1}},
        {"three overlapping A, B, A: three depths in hierarchy order",
         {Instruction(0, 1, kA, 0, 0, 10, 10), Instruction(1, 1, kB, 5, 5, 15, 15),
          Instruction(2, 1, kA, 2, 2, 12, 12)},
         {0, 1, 2},
         {0, 1, 2}},
        {"an overlapped element of equal material and texture shares the depth",
         {Instruction(0, 1, kA, 0, 0, 10, 10), Instruction(1, 1, kA, 5, 5, 15, 15)},
         {0, 0},
         {0, 1}},
        {"touching edges do not overlap",
         {Instruction(0, 1, kA, 0, 0, 10, 10), Instruction(1, 1, kB, 10, 0, 20, 10)},
         {0, 0},
         {0, 1}},
        {"a rotated element splits the groups before and after it",
         {Instruction(0, 1, kB, 0, 0, 10, 10), NotFlat(Instruction(1, 2, kA, 100, 100, 110, 110)),
          Instruction(2, 1, kA, 200, 0, 210, 10), Instruction(3, 1, kB, 300, 0, 310, 10)},
         {0, 1, 2, 2},
         {0, 1, 2, 3}},
        {"a barrier at the start gets depth 1, the rest start above it",
         {NotFlat(Instruction(0, 2, kA, 0, 0, 10, 10)), Instruction(1, 1, kB, 0, 0, 10, 10)},
         {1, 2},
         {0, 1}},
        {"materials order within a depth before textures",
         {Instruction(0, 5, kA, 0, 0, 10, 10), Instruction(1, 3, kB, 20, 0, 30, 10)},
         {0, 0},
         {1, 0}},
    };
}
} // namespace

TEST(CanvasBatchSort, DepthsAndOrderTable)
{
    for (const SortCase& c : SortCases())
    {
        SCOPED_TRACE(c.name);
        const uint32_t count = static_cast<uint32_t>(c.instructions.size());
        // The caller supplies both arrays with room for `count` entries. Depths are read from the
        // keys by input position, while the drawing order comes back as indices in `order`.
        std::vector<uint32_t> order(count);
        std::vector<BatchSortKey> keys(count);
        // With cells of 120 the small layouts fall into a single cell, while the quad at x = 300
        // in the barrier row lies in column 2.
        SortForBatching(c.instructions.data(), count, order.data(), 120, keys.data());
        std::vector<int32_t> depths, positions;
        for (const BatchSortKey& key : keys)
            depths.push_back(key.depth);
        for (uint32_t position : order)
            positions.push_back(c.instructions[position].position);
        EXPECT_EQ(depths, c.depths);
        EXPECT_EQ(positions, c.sortedPositions);
    }
}

TEST(CanvasBatchSort, AnOverlapFoundInAnotherCellStillRaisesTheDepth)
{
    // Cell size 10: the second element covers cells (0..1, 0..1), overlapping the first only in (1, 1).
    const std::vector<RenderInstruction> instructions = {Instruction(0, 1, kA, 15, 15, 19, 19),
                                                         Instruction(1, 1, kB, 5, 5, 17, 17)};
    std::vector<uint32_t> order(2);
    std::vector<BatchSortKey> keys(2);
    SortForBatching(instructions.data(), 2, order.data(), 10, keys.data());
    EXPECT_EQ(keys[0].depth, 0);
    // The shared area runs from 15 to 17 on both axes. A search of cell (0, 0) alone would find
    // nothing there and leave this depth at 0.
    EXPECT_EQ(keys[1].depth, 1);
}

// The size follows the longer side times the bucket, 1920 x 0.1 = 192, where the shorter side
// would give 108. With bucket 0 the product is 0 and the minimum decides. Empty bounds or a zero
// count fall back to 120, unless the minimum is larger.
TEST(CanvasBatchSort, CellSizeTable)
{
    const MinMaxAABB empty;
    MinMaxAABB hd;
    hd.m_Min = Vector3f(0, 0, 0);
    hd.m_Max = Vector3f(1920, 1080, 0);
    struct Case
    {
        const char* name;
        uint32_t count;
        MinMaxAABB bounds;
        float bucket;
        int32_t minimum;
        int32_t expected;
    };
    const Case cases[] = {
        {"empty bounds give 120", 3, empty, 0.1f, 1, 120},
        {"empty bounds under a larger minimum give the minimum", 3, empty, 0.1f, 200, 200},
        {"no instructions give 120", 0, hd, 0.1f, 1, 120},
        {"1920 x 1080 with bucket 0.1 gives 192", 5, hd, 0.1f, 1, 192},
        {"bucket 0 falls to the canvas's minimum", 5, hd, 0.0f, 192, 192},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBatchSortCellSize(c.count, c.bounds, c.bucket, c.minimum), c.expected) << c.name;
}

// Each row changes one field of a copy, so a failure points at that field.
TEST(CanvasBatchSort, CompatibilityTable)
{
    RenderInstruction a = Instruction(0, 1, kA, 0, 0, 10, 10);
    // Clipping is on so that the rectangles take part in the comparison. Near 1.0 floats are about
    // 1.2e-7 apart, so the 5e-7 step really changes the value and tests the tolerance.
    a.rectClipping = 1;
    a.clipRect[0] = 1.0f;
    struct Case
    {
        const char* name;
        void (*change)(RenderInstruction&);
        bool compatible;
    };
    const Case cases[] = {
        {"equal", [](RenderInstruction&) {}, true},
        {"clip rectangles 5e-7 apart", [](RenderInstruction& b) { b.clipRect[0] += 0.0000005f; }, true},
        {"clip rectangles 1e-5 apart", [](RenderInstruction& b) { b.clipRect[0] += 0.00001f; }, false},
        {"other material", [](RenderInstruction& b) { b.material = 2; }, false},
        {"other texture", [](RenderInstruction& b) { b.texture = kB; }, false},
        {"alpha-only texture", [](RenderInstruction& b) { b.alphaOnlyTexture = 1; }, false},
        {"clipping off", [](RenderInstruction& b) { b.rectClipping = 0; }, false},
        {"not flat", [](RenderInstruction& b) { b.flat = 0; }, false},
        {"alpha texture is not compared", [](RenderInstruction& b) { b.alphaTexture = 99; }, true},
    };
    for (const Case& c : cases)
    {
        RenderInstruction b = a;
        // The positions always differ, so the "equal" row also shows that position is not
        // compared.
        b.position = 1;
        c.change(b);
        EXPECT_EQ(AreBatchCompatible(a, b), c.compatible) << c.name;
    }
}

namespace
{
// Returns depths by input position, not in sorted order, so two runs can be compared element by
// element.
std::vector<int32_t> SortedDepths(const std::vector<RenderInstruction>& instructions, int32_t cellSize)
{
    const uint32_t count = static_cast<uint32_t>(instructions.size());
    std::vector<uint32_t> order(count);
    std::vector<BatchSortKey> keys(count);
    SortForBatching(instructions.data(), count, order.data(), cellSize, keys.data());
    std::vector<int32_t> depths;
    for (const BatchSortKey& key : keys)
        depths.push_back(key.depth);
    return depths;
}
} // namespace

TEST(CanvasBatchSort, ASpreadTooWideForTheCellArrayGivesTheSameDepths)
{
    // Overlapping quads of two materials and textures, a barrier among them; then the same quads with
    // one more far away, which spreads the grid past the cells one array holds.
    std::vector<RenderInstruction> instructions;
    // A fixed seed gives the same quads on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range)
    {
        // Unsigned arithmetic wraps modulo 2^32 by definition. The low bits of such a generator
        // repeat quickly, so the lowest eight are shifted out before the remainder gives a value
        // from 0 to range - 1.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) % range);
    };
    for (int32_t i = 0; i < 80; ++i)
    {
        // Declarators are evaluated from left to right, which fixes the order of the draws; calls
        // to next() as function arguments could be evaluated in any order. Corners lie in 0 to 199
        // and sides in 5 to 44, dense enough to overlap often.
        const float x = next(200), y = next(200), w = 5.0f + next(40), h = 5.0f + next(40);
        RenderInstruction r = Instruction(i, 1 + (i % 2), (i % 3) == 0 ? kA : kB, x, y, x + w, y + h);
        instructions.push_back(i == 40 ? NotFlat(r) : r);
    }
    const std::vector<int32_t> near = SortedDepths(instructions, 20);
    // Guards the test itself: with hardly any stacking, the comparison below would prove little.
    EXPECT_GT(*std::max_element(near.begin(), near.end()), 3);

    // At cell size 20 this lies at cell 2 x kMaxFlatDepthGridCells on each axis, so a single row
    // of the grid already exceeds the limit.
    const float far = 20.0f * static_cast<float>(kMaxFlatDepthGridCells) * 2.0f;
    instructions.push_back(Instruction(80, 1, kA, far, far, far + 10.0f, far + 10.0f));
    std::vector<int32_t> spread = SortedDepths(instructions, 20);
    ASSERT_EQ(spread.size(), near.size() + 1);
    // Overlapping nothing, it sits at the bottom of what follows the barrier.
    EXPECT_EQ(spread.back(), near[40] + 1);
    // With the far quad removed, the 80 depths must match the compact run exactly: how the cells
    // are stored must not affect the result.
    spread.pop_back();
    EXPECT_EQ(spread, near);
}
