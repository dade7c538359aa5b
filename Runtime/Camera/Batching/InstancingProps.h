#pragma once
// Per-instance properties: where each property of an instanced pass lies in its instancing buffers (layout entries,
// sorted by buffer and offset), the sixteen built-in per-instance properties the engine fills itself (matrices, light
// probes, lightmap offsets, LOD fade, sprite colour and flip, rendering layer), and the two fills that pack a batch of
// instances into the buffers: from render nodes (their sheets, else the material's) and from explicit arrays of a
// draw's instance sheet. Values are converted to the buffer's type (float copied, integer truncated, half through the
// engine's table); a property a fill cannot write logs a warning and its memory is left as it was. Threads: the
// built-in table is written once at start-up (InitializeInstancedBuiltins, main thread) before any fill runs; the fills
// run on job workers over copies (InstancingBatcher.h) and write only the batch's buffer memory.
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ShaderPropertySheet;

// The built-in per-instance properties, by their index in the table.
namespace InstancedBuiltin
{
constexpr uint8_t kRenderingLayer = 0;
constexpr uint8_t kLODFade = 1;
constexpr uint8_t kSpriteFlip = 2;
constexpr uint8_t kSpriteColor = 3;
constexpr uint8_t kSHAr = 4;
constexpr uint8_t kSHBr = 7;
constexpr uint8_t kSHC = 10;
constexpr uint8_t kProbesOcclusion = 11;
constexpr uint8_t kLightmapST = 12;
constexpr uint8_t kDynamicLightmapST = 13;
constexpr uint8_t kObjectToWorld = 14;
constexpr uint8_t kWorldToObject = 15;
constexpr uint8_t kCount = 16;
constexpr uint8_t kNone = 255; // an ordinary property
} // namespace InstancedBuiltin

// One row of the table: the plain name's ID, the array name's ID (what shaders declare), the
// component count in the low byte with 0x100 for the flagged rows, how many consecutive built-ins
// from here may be written as one block, and the type's text.
struct InstancedBuiltinProperty
{
    int32_t nameID = -1;
    int32_t arrayNameID = -1;
    uint16_t componentsAndFlag = 0;
    uint8_t groupCount = 0;
    const char* typeText = "";
};
static constexpr uint16_t kInstancedBuiltinFlag = 0x100;

// Fills the table with the names' IDs and registers the marker "RenderLoopDevice.Idle"; again after
// the property names were reset. Main thread.
void InitializeInstancedBuiltins();
bool AreInstancedBuiltinsInitialized();
const InstancedBuiltinProperty& GetInstancedBuiltin(uint8_t index);

// Bits of InstancedPropertyLayout::typeFlags: the base type in the low four bits, the shape above.
namespace InstancedPropertyType
{
constexpr uint8_t kFloat = 0;
constexpr uint8_t kHalf = 1;
constexpr uint8_t kInteger = 2;
constexpr uint8_t kBaseMask = 0xF;
constexpr uint8_t kScalar = 0 << 4;
constexpr uint8_t kVector = 1 << 4;
constexpr uint8_t kMatrix = 2 << 4;
constexpr uint8_t kShapeMask = 0xF0;
} // namespace InstancedPropertyType

// Where one per-instance property lies: instance k's element is at buffer + offset + k * stride.
struct InstancedPropertyLayout
{
    int32_t nameID = -1;       // the built-in's plain name for built-ins
    uint8_t bufferIndex = 0;   // into the batcher's buffer keys
    uint8_t builtinIndex = InstancedBuiltin::kNone;
    uint8_t typeFlags = 0;     // InstancedPropertyType
    uint8_t components = 0;    // rows x columns
    uint16_t offset = 0;       // of instance 0's element
    uint16_t stride = 0;

    uint8_t GetBaseType() const { return typeFlags & InstancedPropertyType::kBaseMask; }
    uint8_t GetShape() const { return typeFlags & InstancedPropertyType::kShapeMask; }
    // Base size (float 4, half 2, integer 4) times the components.
    uint32_t GetSize() const;
};
static_assert(sizeof(InstancedPropertyLayout) == 12, "a layout entry is 12 bytes");

// The element of the per-instance data the caller supplies (16 bytes). Each instance takes `stride`
// consecutive units: a header (node index, sub-mesh index and 8 bytes of the caller's, the layout of
// a RenderNodeRunEntry), then the SH, occlusion and lightmap units the layout prescribes.
struct InstanceUnit
{
    uint32_t words[4] = {};

    static InstanceUnit Header(uint32_t nodeIndex, int32_t subMeshIndex);
    static InstanceUnit Value(const Vector4f& value);
    uint32_t GetNodeIndex() const { return words[0]; }
    int32_t GetSubMeshIndex() const { return static_cast<int32_t>(words[1]); }
    const float* GetValues() const { return reinterpret_cast<const float*>(words); }
};
static_assert(sizeof(InstanceUnit) == 16 && sizeof(InstanceUnit) == sizeof(RenderNodeRunEntry),
              "an instance unit is 16 bytes, its header a run entry");

// What the render-node fill receives: the built-ins it must skip, the batch's units (its first
// instance first), the stride and unit offsets, and the frame's render nodes.
struct InstanceDataSet
{
    uint32_t skipMask = 0;
    const InstanceUnit* units = nullptr;
    uint32_t stride = 1;
    uint32_t shOffset = 0;
    uint32_t occlusionOffset = 0;
    uint32_t lightmapOffset = 0;
    const RenderNode* nodes = nullptr;
};

// Bits of InstancedDrawData::presence.
namespace InstancedDrawPresence
{
constexpr uint8_t kFirstSHBand = 1u << 0;
constexpr uint8_t kSecondSHBand = 1u << 1;
constexpr uint8_t kOcclusion = 1u << 2;
} // namespace InstancedDrawPresence

// The per-draw data of explicit-array drawing. The flags double as the array fill's group-skip mask:
// the sprite and lightmap groups always (0x1004), a SH band's group when the band is not given. A copy
// takes its own reference on the instance sheet; destruction drops it.
struct InstancedDrawData
{
    static constexpr uint32_t kAlwaysSkippedGroups = 0x1004;
    static constexpr uint32_t kFirstBandGroup = 0x10;
    static constexpr uint32_t kSecondBandGroup = 0x80;

    InstancedDrawData() = default;
    InstancedDrawData(const InstancedDrawData& other);
    InstancedDrawData& operator=(const InstancedDrawData& other);
    ~InstancedDrawData();
    // Holds a new reference on the sheet (null allowed), dropping the old one.
    void SetInstanceSheet(const ShaderPropertySheet* sheet);
    const ShaderPropertySheet* GetInstanceSheet() const { return m_InstanceSheet; }

    uint32_t flags = kAlwaysSkippedGroups | kFirstBandGroup | kSecondBandGroup;
    Vector4f firstBand[3];
    Vector4f secondBand[4];
    Vector4f occlusion{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t occlusionChannel = -1; // -1 when the occlusion vector is given
    uint8_t presence = 0;          // InstancedDrawPresence
    int32_t indexCount = -1;       // -1: no index list
    const int32_t* indices = nullptr;

private:
    const ShaderPropertySheet* m_InstanceSheet = nullptr;
};

// What a fill writes: the layout and its group mask, one buffer pointer per buffer index, the batch's
// first instance and count, and the material's sheet (null allowed).
struct InstancingFillFrame
{
    const InstancedPropertyLayout* layout = nullptr;
    uint32_t layoutCount = 0;
    uint32_t groupMask = 0;
    void* const* buffers = nullptr;
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
    const ShaderPropertySheet* materialSheet = nullptr;
};

// Where FindValue found a property.
enum class InstancedValueSource : uint8_t
{
    InstanceSheet = 0,
    MaterialSheet = 1,
    Nowhere = 2,
};

// Recognises sprite nodes and reads their colour and flips; the sprite renderers install theirs.
struct InstancedSpriteSource
{
    RenderNodeDrawCallback drawCallback = nullptr;
    void (*read)(const RenderNode& node, Vector4f& colour, bool& flipX, bool& flipY) = nullptr;
};
void SetInstancedSpriteSource(const InstancedSpriteSource& source);

namespace InstancingProps
{
// Inserts an entry for a struct member at its (buffer, offset) place; null when nothing was added (a
// data type other than float 0, integer 1 and 5, half 3; or the place is taken).
InstancedPropertyLayout* AddLayoutEntry(dynamic_array<InstancedPropertyLayout>& layout, int32_t nameID,
                                        uint32_t bufferIndex, int32_t dataType, int32_t rows, int32_t columns,
                                        int32_t structStride, int32_t offset);
// Sets bit b of the group mask for each built-in group (its first built-in b) laid out as one block.
void MarkContiguousGroups(const dynamic_array<InstancedPropertyLayout>& layout, uint32_t& groupMask);
void FillFromRenderNodes(const InstancingFillFrame& frame, const InstanceDataSet& data);
void FillFromArrays(const InstancingFillFrame& frame, const InstancedDrawData& data);
// The property among the sheets' values of the shape (scalar: floats, vector: vectors, matrix:
// matrices): the instance sheet first, then the material's; valueOffset is into that sheet's values.
InstancedValueSource FindValue(int32_t nameID, uint8_t shape, const ShaderPropertySheet* instanceSheet,
                               const ShaderPropertySheet* materialSheet, int32_t& valueOffset);
} // namespace InstancingProps
