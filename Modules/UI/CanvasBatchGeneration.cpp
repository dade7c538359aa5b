/*
 * Walks the instructions in sorted order and writes three things together: batches of neighbours
 * with one material, sub-batches of neighbours that can share one draw, and a draw item for each
 * instruction. Running vertex and index totals place each sub-batch straight after the one before
 * it in the shared buffers. Sub-batch records and their property sheets persist between builds, so
 * a sheet is refilled only when it no longer matches. A mesh reference taken for an instruction
 * moves on to its draw item or, for an element too large to draw, is released.
 */
#include "Modules/UI/CanvasBatchGeneration.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LookAheadLoop.h"
#include "Runtime/LogSink/Format.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace CanvasBatchGenerationCpp
{
// Has to equal the number of names HoldsSubBatchProperties looks for; otherwise its count test
// would fail for a filled sheet and each fill would start from a cleared one.
constexpr size_t kSubBatchPropertyCount = 6;
// How far ahead in sorted order an instruction's record is asked for: the order jumps about the
// records, and each of them is read whole for its draw item.
constexpr uint32_t kPrefetchDistance = 8;

void PrefetchInstruction(const RenderInstruction& instruction)
{
    KeepPrefetchingCall();
    PrefetchRecord(&instruction, sizeof(RenderInstruction));
}

// Whether r can join the draw that q starts. Since q is the first instruction of the sub-batch and
// not r's neighbour, clip differences within the tolerance cannot add up along a run.
bool SameDrawState(const RenderInstruction& q, const RenderInstruction& r)
{
    if (r.nestedCanvas != 0 || r.material != q.material || r.rectClipping != q.rectClipping || r.texture != q.texture ||
        r.alphaOnlyTexture != q.alphaOnlyTexture)
        return false;
    // Without clipping the rectangles are ignored, as FillSheet then writes an unbounded one.
    if (q.rectClipping != 0)
        for (int i = 0; i < 4; ++i)
            if (std::fabs(r.clipRect[i] - q.clipRect[i]) > kCanvasClipRectTolerance)
                return false;
    return true;
}

ShaderPropertySheet* NewSheet()
{
    void* memory = QUARN_MALLOC_ALIGNED(kMemShader, sizeof(ShaderPropertySheet), alignof(ShaderPropertySheet));
    return new (memory) ShaderPropertySheet(kMemShader);
}

// Whether the sheet holds the sub-batch properties and nothing else, as the last fill left it: the
// fill then writes the values in place instead of clearing it and adding the properties one by one.
bool HoldsSubBatchProperties(const ShaderPropertySheet& sheet, const CanvasSubBatchPropertyNames& names)
{
    return sheet.GetPropertyCount() == static_cast<int32_t>(kSubBatchPropertyCount) &&
           sheet.FindPropertyOffset(names.mainTex, ShaderPropertyKind::Texture) >= 0 &&
           sheet.FindPropertyOffset(names.alphaTex, ShaderPropertyKind::Texture) >= 0 &&
           sheet.FindPropertyIndex(names.mainTexTexelSize, ShaderPropertyKind::Vector) >= 0 &&
           sheet.FindPropertyIndex(names.textureSampleAdd, ShaderPropertyKind::Vector) >= 0 &&
           sheet.FindPropertyIndex(names.clipRect, ShaderPropertyKind::Vector) >= 0 &&
           sheet.FindPropertyIndex(names.useClipRect, ShaderPropertyKind::Float) >= 0;
}

// Writes the values of a sub-batch's first instruction. A field read here must also be copied in
// SheetValuesOf, or a change in it would not cause a refill.
void FillSheet(ShaderPropertySheet& sheet, const RenderInstruction& q)
{
    const CanvasSubBatchPropertyNames& names = GetCanvasSubBatchPropertyNames();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    if (!HoldsSubBatchProperties(sheet, names))
    {
        sheet.Clear(true);
        sheet.ReserveProperties(kSubBatchPropertyCount);
    }
    sheet.SetTextureWithDimension(names.mainTex, TextureID(static_cast<uint32_t>(q.texture)), kTexDim2D, 0);
    sheet.SetVector(names.mainTexTexelSize,
                    Vector4f(q.textureInfo[0], q.textureInfo[1], q.textureInfo[2], q.textureInfo[3]), 0);
    sheet.SetTextureWithDimension(names.alphaTex, TextureID(static_cast<uint32_t>(q.alphaTexture)), kTexDim2D, 0);
    sheet.SetVector(names.textureSampleAdd,
                    q.alphaOnlyTexture != 0 ? Vector4f(1.0f, 1.0f, 1.0f, 0.0f) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
    sheet.SetFloat(names.useClipRect, 0, q.rectClipping != 0 ? 1.0f : 0.0f);
    // The instruction holds x, y, width and height, the property two corners: (10, 20, 100, 50)
    // becomes (10, 20, 110, 70). An unclipped draw gets an infinite rectangle, which also replaces
    // one left in a reused sheet.
    const Vector4f clip = q.rectClipping != 0 ? Vector4f(q.clipRect[0], q.clipRect[1], q.clipRect[0] + q.clipRect[2],
                                                         q.clipRect[1] + q.clipRect[3])
                                              : Vector4f(-kInf, -kInf, kInf, kInf);
    sheet.SetVector(names.clipRect, clip, 0);
}

CanvasSheetValues SheetValuesOf(const RenderInstruction& q)
{
    // Every byte set, padding too, so that two records compare as bytes.
    CanvasSheetValues values;
    memset(static_cast<void*>(&values), 0, sizeof(values));
    values.texture = q.texture;
    values.alphaTexture = q.alphaTexture;
    memcpy(values.textureInfo, q.textureInfo, sizeof(values.textureInfo));
    memcpy(values.clipRect, q.clipRect, sizeof(values.clipRect));
    values.alphaOnlyTexture = q.alphaOnlyTexture;
    values.rectClipping = q.rectClipping;
    return values;
}

// Fills the sub-batch's sheet from the instruction, unless it is the one the last build filled, still
// holds just the six properties and was filled from the same values.
void FillSubBatchSheet(CanvasSubBatch& subBatch, ShaderPropertySheet& sheet, const RenderInstruction& q)
{
    const CanvasSheetValues values = SheetValuesOf(q);
    // The pointer test catches a sheet that SheetToFill has just replaced, the count test one
    // whose set of properties has changed size since the last fill.
    if (subBatch.filledSheet == &sheet && sheet.GetPropertyCount() == static_cast<int32_t>(kSubBatchPropertyCount) &&
        memcmp(&subBatch.filledFrom, &values, sizeof(values)) == 0)
        return;
    FillSheet(sheet, q);
    subBatch.filledSheet = &sheet;
    // Copied as bytes because a plain assignment need not carry over the padding that memcmp
    // compares.
    memcpy(static_cast<void*>(&subBatch.filledFrom), &values, sizeof(values));
}

// The record's own sheet, or a fresh one when it has none or shares it.
ShaderPropertySheet& SheetToFill(CanvasSubBatch& subBatch)
{
    // At a count of 2 or more someone besides this record holds the sheet, and filling it would
    // change the values they see. Only this record's reference is dropped.
    if (subBatch.sheet != nullptr && subBatch.sheet->GetRefCount() >= 2)
    {
        subBatch.sheet->Release();
        subBatch.sheet = nullptr;
    }
    if (subBatch.sheet == nullptr)
        subBatch.sheet = NewSheet();
    return *subBatch.sheet;
}
} // namespace CanvasBatchGenerationCpp

using namespace CanvasBatchGenerationCpp;

const CanvasSubBatchPropertyNames& GetCanvasSubBatchPropertyNames()
{
    // Initialised once, on the first call. ScheduleBatchBuild makes a call before it starts the
    // job that fills the sheets.
    static const CanvasSubBatchPropertyNames names{
        FastPropertyName::ToID("_MainTex"),     FastPropertyName::ToID("_MainTex_TexelSize"),
        FastPropertyName::ToID("_AlphaTex"),    FastPropertyName::ToID("_TextureSampleAdd"),
        FastPropertyName::ToID("_UseClipRect"), FastPropertyName::ToID("_ClipRect")};
    return names;
}

// Each pass of the outer loop makes one batch: a nested canvas alone, or a run of one material,
// cut into sub-batches where the draw state changes or the vertex limit would be passed. drawItems
// is indexed by sorted position and gets an item at each one, drawn or not, because its memory may
// arrive raw.
void GenerateBatches(CanvasBatchData& batchData, const RenderInstruction* instructions, const uint32_t* order,
                     CanvasDrawItem* drawItems, uint32_t count, bool linear, const char* canvasName)
{
    auto sorted = [instructions, order](uint32_t k) -> const RenderInstruction& { return instructions[order[k]]; };
    MinMaxAABB bounds;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    bool warnedOversized = false;
    uint32_t p = 0;
    while (p < count)
    {
        CanvasBatch& batch = batchData.batches.emplace_back();
        batch = CanvasBatch();
        // A placeholder ends the run before it, so elements on either side of a nested canvas
        // never share a batch.
        if (sorted(p).nestedCanvas != 0)
        {
            batch.nestedCanvas = 1;
            new (&drawItems[p]) CanvasDrawItem();
            ++p;
            continue;
        }
        batch.material = sorted(p).material;
        batch.firstSubBatch = batchData.subBatchesUsed;
        uint32_t q = p;
        while (q < count && (q == p || (sorted(q).nestedCanvas == 0 && sorted(q).material == sorted(p).material)))
        {
            const RenderInstruction& first = sorted(q);
            if (first.subMesh.vertexCount > kCanvasMaxSubBatchVertices)
            {
                // Too large for 16-bit indices from any base: not drawn, and its reference goes now.
                if (!warnedOversized)
                    WarningString(Format("Canvas \"%s\": an element of %u vertices is above the %u vertices one draw "
                                         "takes and is not drawn.",
                                         canvasName, first.subMesh.vertexCount, kCanvasMaxSubBatchVertices)
                                      .c_str());
                warnedOversized = true;
                new (&drawItems[q]) CanvasDrawItem();
                if (first.meshData != nullptr)
                    first.meshData->Release();
                // The totals are left alone, so the element takes no room in the buffers.
                ++q;
                continue;
            }
            // Grown before the reference below is taken, because emplace_back may move the
            // records. A record left from an earlier build is reused, which is why its range is
            // set anew.
            if (batchData.subBatchesUsed >= static_cast<int32_t>(batchData.subBatches.size()))
                batchData.subBatches.emplace_back();
            CanvasSubBatch& subBatch = batchData.subBatches[batchData.subBatchesUsed++];
            ++batch.subBatchCount;
            FillSubBatchSheet(subBatch, SheetToFill(subBatch), first);
            subBatch.primitiveType = 0;
            subBatch.range = DrawBuffersRange();
            subBatch.range.topology = GfxPrimitiveType::Triangles;
            // Two quads of 4 vertices and 6 indices bring the totals to 8 and 12, so the next
            // sub-batch starts at index byte 24 and base vertex 8.
            subBatch.range.firstIndexByte = 2 * indexTotal;
            subBatch.range.baseVertex = vertexTotal;
            uint32_t subBatchVertices = 0;
            uint32_t r = q;
            for (; r < count; ++r)
            {
                if (r + kPrefetchDistance < count)
                    PrefetchInstruction(sorted(r + kPrefetchDistance));
                const RenderInstruction& next = sorted(r);
                // The first instruction passes this test and the next, its size having been
                // checked above, so each sub-batch holds at least one item and q moves forward.
                if (r != q && !SameDrawState(first, next))
                    break;
                // The indices are 16-bit and count from the sub-batch's base vertex, which limits
                // its vertices. An element too large by itself also stops the run here and is
                // dealt with when it becomes q.
                if (subBatchVertices + next.subMesh.vertexCount > kCanvasMaxSubBatchVertices)
                    break;
                CanvasDrawItem& item = drawItems[r]; // every field written below
                // Handed over without a count change: the draw item now carries the reference
                // taken for the instruction.
                item.meshData = next.meshData;
                item.firstVertex = next.subMesh.firstVertex;
                item.vertexCount = next.subMesh.vertexCount;
                item.indexStart = next.subMesh.firstByte;
                item.indexCount = next.subMesh.indexCount;
                item.transform = next.transform;
                for (int c = 0; c < 3; ++c)
                    item.colour[c] = linear ? CanvasGammaToLinear(next.colour[c]) : next.colour[c];
                // Alpha is never converted, only scaled: 0.5 under an inherited 0.5 gives 0.25.
                item.colour[3] = next.colour[3] * next.inheritedAlpha;
                item.baseVertex = static_cast<int32_t>(subBatch.range.baseVertex);
                item.active = 1;
                vertexTotal += next.subMesh.vertexCount;
                indexTotal += next.subMesh.indexCount;
                subBatchVertices += next.subMesh.vertexCount;
                MergeBounds(bounds, next.canvasBounds);
            }
            // The totals now stand past this sub-batch, so its share is the difference. If a third
            // quad follows the two above in its own sub-batch, it gets 12 - 8 = 4 vertices and 18
            // - 24 / 2 = 6 indices.
            subBatch.range.vertexCount = vertexTotal - subBatch.range.baseVertex;
            subBatch.range.indexCount = indexTotal - subBatch.range.firstIndexByte / 2;
            q = r;
        }
        p = q;
    }
    // Merged from drawn items only, so placeholders and oversized elements do not widen it.
    batchData.bounds = bounds;
}
