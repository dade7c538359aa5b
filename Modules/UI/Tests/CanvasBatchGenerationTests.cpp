// Batch generation from sorted instructions: batch and sub-batch cuts, draw ranges, the per-draw
// properties, colours in linear space and the recycling of property sheets.
#include "Modules/UI/CanvasBatchGeneration.h"
#include "Modules/UI/Tests/CanvasBatchTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

using CanvasBatchTests::CanvasBatchTest;
using CanvasBatchTests::Instruction;

namespace
{
// Stands in for a nested canvas in a sorted list. Only the position and two flags are set, so the
// batch it produces is expected with material 0 and no sub-batches.
RenderInstruction Placeholder(int32_t position)
{
    RenderInstruction r;
    r.position = position;
    r.nestedCanvas = 1;
    r.used = 1;
    return r;
}

struct Generated
{
    std::vector<CanvasBatch> batches;
    std::vector<CanvasSubBatch> subBatches;
    std::vector<CanvasDrawItem> items;
};

// Runs one generation over a list that is already in draw order, since `order` is simply 0, 1, 2
// and so on. The lists in these tests keep each instruction's position equal to its index. The
// returned sub-batches are copies that still point at the sheets held through `data`, so `data`
// must outlive any reading of them, and a later call on the same `data` may refill those sheets.
Generated Generate(CanvasBatchData& data, const std::vector<RenderInstruction>& sorted, bool linear = false)
{
    // Only the batch list and the used count are reset. The old sub-batch entries stay, because
    // their sheets are what the next generation recycles.
    data.batches.clear();
    data.subBatchesUsed = 0;
    Generated out;
    out.items.resize(sorted.size());
    std::vector<uint32_t> order(sorted.size());
    std::iota(order.begin(), order.end(), 0u);
    GenerateBatches(data, sorted.data(), order.data(), out.items.data(), static_cast<uint32_t>(sorted.size()), linear,
                    "Canvas");
    out.batches.assign(data.batches.begin(), data.batches.end());
    // Entries past subBatchesUsed can be left over from an earlier, longer run, so the copy stops
    // at the used count.
    out.subBatches.assign(data.subBatches.begin(), data.subBatches.begin() + data.subBatchesUsed);
    return out;
}

// A missing property reads as -1 in all four parts, which keeps it apart from a property that is
// present and zero.
Vector4f VectorOf(const ShaderPropertySheet& sheet, const char* name)
{
    const int32_t index = sheet.FindPropertyIndex(FastPropertyName::ToID(name), ShaderPropertyKind::Vector);
    return index >= 0 ? sheet.GetVector(index) : Vector4f(-1, -1, -1, -1);
}

float FloatOf(const ShaderPropertySheet& sheet, const char* name)
{
    const int32_t index = sheet.FindPropertyIndex(FastPropertyName::ToID(name), ShaderPropertyKind::Float);
    return index >= 0 ? sheet.GetFloat(index) : -1.0f;
}
} // namespace

class CanvasBatchGenerationTest : public CanvasBatchTest
{
};

TEST_F(CanvasBatchGenerationTest, BatchAndSubBatchCutsTable)
{
    struct Expected
    {
        int32_t nested, material, firstSubBatch, subBatchCount;
    };
    // Offsets into the shared buffers: the index start is in bytes at two bytes an index, while
    // the base vertex counts vertices.
    struct Range
    {
        uint32_t firstIndexByte, indexCount, baseVertex, vertexCount;
    };
    struct Case
    {
        const char* name;
        std::vector<RenderInstruction> sorted;
        std::vector<Expected> batches;
        std::vector<Range> ranges;
    };
    // In the first row the two M1 instructions merge into 12 indices and 8 vertices. M2 therefore
    // starts at byte 12 x 2 = 24 and vertex 8, and the last M1 at byte 24 + 6 x 2 = 36 and vertex
    // 12. In the third row two instructions make 60,000 vertices; a third would make 90,000, more
    // than a two-byte index can reach, so it opens a sub-batch at byte 120 x 2 = 240. In the last
    // row the placeholder owns no range, and the equal materials on either side of it stay
    // separate batches.
    const Case cases[] = {
        {"materials M1, M1, M2, M1 give three batches",
         {Instruction(0, 1, 5, 0, 0, 1, 1), Instruction(1, 1, 5, 0, 0, 1, 1), Instruction(2, 2, 5, 0, 0, 1, 1),
          Instruction(3, 1, 5, 0, 0, 1, 1)},
         {{0, 1, 0, 1}, {0, 2, 1, 1}, {0, 1, 2, 1}},
         {{0, 12, 0, 8}, {24, 6, 8, 4}, {36, 6, 12, 4}}},
        {"textures T1, T2 give two sub-batches, the second at the first's index end",
         {Instruction(0, 1, 5, 0, 0, 1, 1), Instruction(1, 1, 6, 0, 0, 1, 1)},
         {{0, 1, 0, 2}},
         {{0, 6, 0, 4}, {12, 6, 4, 4}}},
        {"three 30,000-vertex instructions give 60,000 and 30,000",
         {Instruction(0, 1, 5, 0, 0, 1, 1, 30000, 60), Instruction(1, 1, 5, 0, 0, 1, 1, 30000, 60),
          Instruction(2, 1, 5, 0, 0, 1, 1, 30000, 60)},
         {{0, 1, 0, 2}},
         {{0, 120, 0, 60000}, {240, 60, 60000, 30000}}},
        {"a nested placeholder splits a material run",
         {Instruction(0, 1, 5, 0, 0, 1, 1), Placeholder(1), Instruction(2, 1, 5, 0, 0, 1, 1)},
         {{0, 1, 0, 1}, {1, 0, 0, 0}, {0, 1, 1, 1}},
         {{0, 6, 0, 4}, {12, 6, 4, 4}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Fresh data for each row, so that no sheet or count from the row before can affect the
        // result.
        CanvasBatchData data;
        const Generated out = Generate(data, c.sorted);
        // The sizes are asserted rather than expected, because the loop below indexes both lists
        // and must not run past the shorter one.
        ASSERT_EQ(out.batches.size(), c.batches.size());
        for (size_t i = 0; i < c.batches.size(); ++i)
        {
            EXPECT_EQ(out.batches[i].nestedCanvas, c.batches[i].nested) << i;
            EXPECT_EQ(out.batches[i].material, c.batches[i].material) << i;
            EXPECT_EQ(out.batches[i].firstSubBatch, c.batches[i].firstSubBatch) << i;
            EXPECT_EQ(out.batches[i].subBatchCount, c.batches[i].subBatchCount) << i;
        }
        ASSERT_EQ(out.subBatches.size(), c.ranges.size());
        for (size_t i = 0; i < c.ranges.size(); ++i)
        {
            const DrawBuffersRange& range = out.subBatches[i].range;
            EXPECT_EQ(out.subBatches[i].primitiveType, 0);
            EXPECT_EQ(range.firstIndexByte, c.ranges[i].firstIndexByte) << i;
            EXPECT_EQ(range.indexCount, c.ranges[i].indexCount) << i;
            EXPECT_EQ(range.baseVertex, c.ranges[i].baseVertex) << i;
            EXPECT_EQ(range.vertexCount, c.ranges[i].vertexCount) << i;
        }
        // Draw items are looked up by the same index as the instructions. A placeholder must leave
        // its item inactive, as it draws nothing itself.
        for (size_t i = 0; i < c.sorted.size(); ++i)
            EXPECT_EQ(out.items[i].active, c.sorted[i].nestedCanvas ? 0 : 1) << i;
    }
}

// The two instructions share material 1 but use textures 5 and 6, so they land in one batch with
// two sub-batches: sheet 0 describes the unclipped one and sheet 1 the clipped one.
TEST_F(CanvasBatchGenerationTest, ColoursAndPerDrawPropertiesTable)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    RenderInstruction grey = Instruction(0, 1, 5, 0, 0, 1, 1);
    for (int c = 0; c < 4; ++c)
        grey.colour[c] = 0.5f;
    grey.inheritedAlpha = 0.5f;
    RenderInstruction clipped = Instruction(1, 1, 6, 0, 0, 1, 1);
    clipped.rectClipping = 1;
    // Only the upper corner is written. The lower one keeps its default, which the check on
    // clipRect.x below expects to be 0.
    clipped.clipRect[2] = 100.0f;
    clipped.clipRect[3] = 50.0f;
    clipped.alphaOnlyTexture = 1;
    clipped.textureInfo[0] = 0.25f;

    CanvasBatchData data;
    const Generated linear = Generate(data, {grey, clipped}, true);
    // An sRGB value of 0.5 becomes ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214. Alpha is not
    // converted, only multiplied by the inherited alpha: 0.5 x 0.5 = 0.25.
    EXPECT_NEAR(linear.items[0].colour[0], 0.214f, 0.001f);
    EXPECT_NEAR(linear.items[0].colour[2], 0.214f, 0.001f);
    EXPECT_FLOAT_EQ(linear.items[0].colour[3], 0.25f);
    // The same data is used again, so the sheets of the linear run may be refilled here. From that
    // run only the items, which it owns by value, are checked.
    const Generated gamma = Generate(data, {grey, clipped}, false);
    EXPECT_FLOAT_EQ(gamma.items[0].colour[0], 0.5f);

    ASSERT_EQ(gamma.subBatches.size(), 2u);
    const ShaderPropertySheet& open = *gamma.subBatches[0].sheet;
    const ShaderPropertySheet& clip = *gamma.subBatches[1].sheet;
    // The six are the vectors _MainTex_TexelSize, _TextureSampleAdd and _ClipRect, the float
    // _UseClipRect and the textures _MainTex and _AlphaTex.
    EXPECT_EQ(open.GetPropertyCount(), 6);
    const Vector4f openRect = VectorOf(open, "_ClipRect");
    // Without clipping the rectangle is infinite, so it contains every point. Exact equality works
    // for infinities, whereas a tolerance test would subtract them and get NaN.
    EXPECT_EQ(openRect.x, -kInf);
    EXPECT_EQ(openRect.w, kInf);
    EXPECT_EQ(FloatOf(open, "_UseClipRect"), 0.0f);
    EXPECT_EQ(VectorOf(open, "_TextureSampleAdd").x, 0.0f);
    const Vector4f clipRect = VectorOf(clip, "_ClipRect");
    EXPECT_EQ(clipRect.x, 0.0f);
    EXPECT_EQ(clipRect.z, 100.0f);
    EXPECT_EQ(clipRect.w, 50.0f);
    EXPECT_EQ(FloatOf(clip, "_UseClipRect"), 1.0f);
    // The alpha-only flag is what turns this from 0 to 1; the first instruction, without the flag,
    // gives 0 above.
    EXPECT_EQ(VectorOf(clip, "_TextureSampleAdd").x, 1.0f);
    EXPECT_EQ(VectorOf(clip, "_MainTex_TexelSize").x, 0.25f);
    const ShaderTextureProperty* texture = clip.GetTextureProperty(FastPropertyName::ToID("_MainTex"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->textureID, 6u);
}

// A sheet can be refilled in place only while the batch data holds its sole reference. Copying
// sub-batches into a Generated adds no reference, otherwise the steady run could not return the
// same pointers.
TEST_F(CanvasBatchGenerationTest, ASteadyFrameAllocatesNoSheetAndAHeldSheetIsReplaced)
{
    const std::vector<RenderInstruction> sorted = {Instruction(0, 1, 5, 0, 0, 1, 1), Instruction(1, 1, 6, 0, 0, 1, 1)};
    CanvasBatchData data;
    const Generated first = Generate(data, sorted);
    const Generated steady = Generate(data, sorted);
    EXPECT_EQ(steady.subBatches[0].sheet, first.subBatches[0].sheet);
    EXPECT_EQ(steady.subBatches[1].sheet, first.subBatches[1].sheet);

    ShaderPropertySheet* held = data.subBatches[0].sheet; // a render node of the last frame
    // The extra reference has to be taken before the next run, as that is when generation decides
    // between reuse and replacement.
    held->AddRef();
    const Generated next = Generate(data, sorted);
    EXPECT_NE(next.subBatches[0].sheet, held);
    EXPECT_EQ(next.subBatches[1].sheet, first.subBatches[1].sheet);
    // The batch data gave up its own reference on replacing the sheet, which leaves the test's as
    // the last one, dropped at the end.
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(VectorOf(*held, "_ClipRect").z, std::numeric_limits<float>::infinity()) << "the holder's sheet unchanged";
    held->Release();
}

// A recycled sheet refilled for other instructions holds what a fresh sheet filled for them holds; one
// that gained a property since is emptied back to the six.
TEST_F(CanvasBatchGenerationTest, ARefilledSheetMatchesAFreshOne)
{
    // The two instructions differ in texture, texel size, clipping, alpha-only flag and alpha
    // texture. Once they swap places, a value left over from the first run shows up as a
    // difference.
    RenderInstruction open = Instruction(0, 1, 5, 0, 0, 1, 1);
    open.textureInfo[1] = 0.5f;
    RenderInstruction clipped = Instruction(1, 1, 6, 0, 0, 1, 1);
    clipped.rectClipping = 1;
    clipped.clipRect[2] = 100.0f;
    clipped.clipRect[3] = 50.0f;
    clipped.alphaOnlyTexture = 1;
    clipped.alphaTexture = 9;
    CanvasBatchData recycled;
    Generate(recycled, {open, clipped});
    const int32_t extra = FastPropertyName::ToID("_CanvasTestExtra");
    // Sheet 1 now has seven properties. In the second run it serves the unclipped instruction and
    // must come back with six.
    recycled.subBatches[1].sheet->SetVector(extra, Vector4f(1, 2, 3, 4), 0);
    // Positions are renumbered along with the swap, so that they still match the indices in the
    // list.
    clipped.position = 0;
    open.position = 1;
    const Generated again = Generate(recycled, {clipped, open});
    // Separate batch data has no earlier sheets to recycle, which makes its result the reference.
    CanvasBatchData freshData;
    const Generated fresh = Generate(freshData, {clipped, open});
    ASSERT_EQ(again.subBatches.size(), 2u);
    ASSERT_EQ(fresh.subBatches.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const ShaderPropertySheet& a = *again.subBatches[i].sheet;
        const ShaderPropertySheet& b = *fresh.subBatches[i].sheet;
        EXPECT_EQ(a.GetPropertyCount(), 6);
        EXPECT_EQ(a.FindPropertyIndex(extra, ShaderPropertyKind::Vector), -1);
        for (const char* name : {"_MainTex_TexelSize", "_TextureSampleAdd", "_ClipRect"})
        {
            const Vector4f x = VectorOf(a, name), y = VectorOf(b, name);
            EXPECT_EQ(std::memcmp(&x, &y, sizeof(x)), 0) << name;
        }
        EXPECT_EQ(FloatOf(a, "_UseClipRect"), FloatOf(b, "_UseClipRect"));
        for (const char* name : {"_MainTex", "_AlphaTex"})
        {
            const ShaderTextureProperty* x = a.GetTextureProperty(FastPropertyName::ToID(name));
            const ShaderTextureProperty* y = b.GetTextureProperty(FastPropertyName::ToID(name));
            ASSERT_NE(x, nullptr) << name;
            ASSERT_NE(y, nullptr) << name;
            EXPECT_EQ(std::memcmp(x, y, sizeof(*x)), 0) << name;
        }
    }
}

// Each dropped instruction asks for 70,000 vertices, more than a two-byte index can address even
// in a sub-batch of its own, so cutting cannot help.
TEST_F(CanvasBatchGenerationTest, AnInstructionAboveTheVertexLimitIsDroppedWithOneWarning)
{
    // The mesh is there for its reference count. The 70,000 comes from the counts given to
    // Instruction, not from these three vertices.
    SharedMeshData& mesh = MakeMeshData(3, {0, 1, 2});
    std::vector<RenderInstruction> sorted = {Instruction(0, 1, 5, 0, 0, 1, 1, 70000, 6),
                                             Instruction(1, 1, 5, 0, 0, 1, 1, 70000, 6),
                                             Instruction(2, 1, 5, 0, 0, 1, 1)};
    for (RenderInstruction& r : sorted)
    {
        // One reference for each instruction, which generation must release for those it drops.
        mesh.Acquire();
        r.meshData = &mesh;
    }
    const int32_t references = mesh.GetRefCount();
    CanvasBatchData data;
    // Has to exist before Generate runs, or the warning would not be captured.
    LogCapture log;
    const Generated out = Generate(data, sorted);
    int warnings = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        if (strstr(entry.message.c_str(), "Canvas \"Canvas\": an element of 70000 vertices") != nullptr)
            ++warnings;
    EXPECT_EQ(warnings, 1);
    // The surviving third instruction takes the first sub-batch, so dropped ones leave no empty
    // range.
    ASSERT_EQ(out.subBatches.size(), 1u);
    EXPECT_EQ(out.subBatches[0].range.vertexCount, 4u);
    EXPECT_EQ(out.items[2].active, 1);
    EXPECT_EQ(mesh.GetRefCount(), references - 2) << "the dropped instructions' references went";
    // Returns the third instruction's reference, which generation left alone. The one taken by
    // MakeMeshData goes in TearDown.
    mesh.Release();
}
