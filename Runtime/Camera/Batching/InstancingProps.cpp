/*
 * Packs per-instance shader values into the constant-buffer memory of an instanced draw.
 * AddLayoutEntry builds a list of properties sorted by buffer and offset, and MarkContiguousGroups
 * finds built-ins that lie back to back and can be written in one copy. At draw time
 * FillFromRenderNodes or FillFromArrays walks that list through ForEachFillEntry, writing one
 * property for the whole batch at a time. The built-in table links both phases and is read without
 * a lock, so InitializeInstancedBuiltins has to run before layouts are built or fills start.
 * Ordinary properties fall back from instance sheet to material sheet to a constant.
 */
#include "Runtime/Camera/Batching/InstancingProps.h"

#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/HalfFloat.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace InstancingPropsCpp
{
// The place the fills' warnings name, as the rest of the engine's logs know the instancing code.
constexpr const char* kLogFile = "./Runtime/GfxDevice/InstancingProps.cpp";

struct BuiltinRow
{
    const char* name;
    const char* arrayName;
    // Floats in one instance's value; a group's total is the sum over its rows, such as 2 + 4 = 6
    // for flip and colour.
    uint8_t components;
    bool flag;
    // On the first row of a group, how many consecutive rows may be joined into one write; 0 on
    // rows that start none.
    uint8_t groupCount;
    const char* typeText;
};
// Indexed by the InstancedBuiltin constants, so the row order must follow them. The members of a
// group must also stay adjacent: the code reaches them as b + k, and the SH and lightmap units by
// the distance from the group's first row.
constexpr BuiltinRow kBuiltinRows[InstancedBuiltin::kCount] = {
    {"quarn_RenderingLayer", "quarn_RenderingLayerArray", 1, false, 0, "float"},
    {"quarn_LODFade", "quarn_LODFadeArray", 2, false, 0, "float2"},
    {"quarn_SpriteFlipArray", "quarn_SpriteFlipArray", 2, true, 2, "float2"},
    {"quarn_SpriteRendererColorArray", "quarn_SpriteRendererColorArray", 4, true, 0, "float4"},
    {"quarn_SHAr", "quarn_SHArArray", 4, true, 3, "float4"},
    {"quarn_SHAg", "quarn_SHAgArray", 4, true, 0, "float4"},
    {"quarn_SHAb", "quarn_SHAbArray", 4, true, 0, "float4"},
    {"quarn_SHBr", "quarn_SHBrArray", 4, true, 4, "float4"},
    {"quarn_SHBg", "quarn_SHBgArray", 4, true, 0, "float4"},
    {"quarn_SHBb", "quarn_SHBbArray", 4, true, 0, "float4"},
    {"quarn_SHC", "quarn_SHCArray", 4, true, 0, "float4"},
    {"quarn_ProbesOcclusion", "quarn_ProbesOcclusionArray", 4, true, 0, "float4"},
    {"quarn_LightmapST", "quarn_LightmapSTArray", 4, false, 2, "float4"},
    {"quarn_DynamicLightmapST", "quarn_DynamicLightmapSTArray", 4, false, 0, "float4"},
    {"quarn_ObjectToWorldArray", "quarn_ObjectToWorldArray", 16, false, 2, "float4x4"},
    {"quarn_WorldToObjectArray", "quarn_WorldToObjectArray", 16, false, 0, "float4x4"},
};

InstancedBuiltinProperty s_Builtins[InstancedBuiltin::kCount];
bool s_BuiltinsInitialized = false;
ProfilerMarker s_IdleMarker;
bool s_IdleMarkerCreated = false;
// Until SetInstancedSpriteSource stores a reader here, no node counts as a sprite and the sprite
// built-ins are left unwritten with a warning.
InstancedSpriteSource s_SpriteSource;

// Bytes per component, indexed by base type; a half takes 2, the others 4.
constexpr uint32_t kBaseSizes[3] = {4, 2, 4};
const float kZeros[32] = {};
// A fallback handed to WriteSheetValue must have at least four readable floats, which is why this
// one has exactly four.
const float kOnes[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// A sheet looks values up by name and kind together, so the layout's shape has to be turned into
// the kind under which the value was stored. Integer properties go the same way, since the base
// type plays no part here.
ShaderPropertyKind KindOfShape(uint8_t shape)
{
    if (shape == InstancedPropertyType::kMatrix)
        return ShaderPropertyKind::Matrix;
    return shape == InstancedPropertyType::kVector ? ShaderPropertyKind::Vector : ShaderPropertyKind::Float;
}

// Floats that one array element takes in a sheet, which can differ from what the shader declares:
// a float3 property has 3 components but its elements lie 4 floats apart.
uint32_t ElementFloats(uint8_t shape)
{
    if (shape == InstancedPropertyType::kMatrix)
        return 16;
    return shape == InstancedPropertyType::kVector ? 4 : 1;
}

const char* NameOf(int32_t nameID)
{
    return FastPropertyName::GetName(nameID);
}

int32_t TruncateToInteger(float value)
{
    // Property sheets hold integers as floats: cut toward zero, out-of-range values held at the ends.
    if (!(value == value))
        return 0;
    // The largest int32_t has no exact float, so the test is against 2^31 itself. Casting a float
    // at or beyond that value would be undefined behaviour, hence the clamp before the cast.
    // Within range, -3.7 becomes -3.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Writes count values converted to the base type at destination.
void WriteConverted(uint8_t* destination, uint8_t baseType, const float* values, uint32_t count)
{
    // The copies go through memcpy so that the destination needs no particular alignment. The
    // default branch handles integers; ForEachFillEntry has already dropped any base type above
    // kInteger.
    switch (baseType)
    {
    case InstancedPropertyType::kFloat:
        memcpy(destination, values, count * sizeof(float));
        break;
    case InstancedPropertyType::kHalf:
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint16_t half = FloatToHalf(values[i]);
            memcpy(destination + i * 2, &half, 2);
        }
        break;
    default:
        for (uint32_t i = 0; i < count; ++i)
        {
            const int32_t integer = TruncateToInteger(values[i]);
            memcpy(destination + i * 4, &integer, 4);
        }
        break;
    }
}

// One property of a fill as the frame sees it: a single entry, or a contiguous built-in group.
struct FillEntry
{
    const InstancedPropertyLayout* entry;
    // For a group, the sum over all joined entries, so one write of this many components covers
    // the whole group.
    uint32_t components;
    bool grouped;
    uint8_t* base;     // instance 0's element
    // Bytes from one instance's element to the next, taken from the first entry. A group shares it
    // because MarkContiguousGroups demands equal strides.
    uint32_t stride;
    uint8_t baseType;
    uint8_t builtin;   // kNone for an ordinary property
};

// The larger counts exist for matrices and joined groups: 6 is flip plus colour, 8 two lightmap
// vectors, 12 and 16 the two SH bands, 32 a matrix with its inverse. Integers stop at one vector
// of 4.
bool IsSupportedCount(uint8_t baseType, uint32_t components)
{
    if (baseType == InstancedPropertyType::kInteger)
        return components >= 1 && components <= 4;
    switch (components)
    {
    case 1: case 2: case 3: case 4: case 6: case 8: case 12: case 16: case 32:
        return true;
    default:
        return false;
    }
}

void WarnUnhandled(const FillEntry& fill)
{
    LogWithMode(kModeWarning,
                Format("Instancing: Unhandled property '%s'. Values are undefined.", NameOf(fill.entry->nameID)).c_str(),
                kLogFile, __LINE__);
}

// The frame's walk: groups joined, unsupported counts reported, the rest handed to `write` (which
// returns false for a property its handler does not cover).
template <class Write> void ForEachFillEntry(const InstancingFillFrame& frame, uint32_t skipMask, Write&& write)
{
    // The index is advanced inside the body, by one entry or by a whole group, and before any
    // continue; otherwise a skipped entry would loop for ever.
    for (uint32_t e = 0; e < frame.layoutCount;)
    {
        const InstancedPropertyLayout& entry = frame.layout[e];
        FillEntry fill{&entry, entry.components, false, nullptr, entry.stride, entry.GetBaseType(), entry.builtinIndex};
        uint32_t advance = 1;
        const uint8_t b = entry.builtinIndex;
        // Joining needs the group bit found when the layout was built and no skip bit for this
        // draw. Both masks use the built-in index as bit number. A skipped group is then written
        // member by member.
        if (b < InstancedBuiltin::kCount && (frame.groupMask >> b & 1u) != 0 && (skipMask >> b & 1u) == 0 &&
            s_Builtins[b].groupCount >= 2 && e + s_Builtins[b].groupCount <= frame.layoutCount)
        {
            advance = s_Builtins[b].groupCount;
            fill.components = 0;
            // For the first SH band this gives 4 + 4 + 4 = 12 components, starting at the first
            // entry's offset.
            for (uint32_t i = 0; i < advance; ++i)
                fill.components += frame.layout[e + i].components;
            fill.grouped = true;
        }
        e += advance;
        // Index 255 stands for no buffer. An entry without memory is passed over silently, and a
        // joined group goes with it as a whole.
        void* buffer = entry.bufferIndex < 255 ? frame.buffers[entry.bufferIndex] : nullptr;
        if (buffer == nullptr || fill.baseType > InstancedPropertyType::kInteger)
            continue;
        fill.base = static_cast<uint8_t*>(buffer) + entry.offset;
        if (!IsSupportedCount(fill.baseType, fill.components))
        {
            LogWithMode(kModeWarning,
                        Format("Instancing: Ignore property '%s' because the data type is not supported. Values are "
                               "undefined.",
                               NameOf(entry.nameID))
                            .c_str(),
                        kLogFile, __LINE__);
            continue;
        }
        // Only the object matrix pair can fill 32 components. Any other 32-wide entry is reported
        // by the test below without calling write, so the handlers need not expect one.
        const bool objectMatrices = fill.grouped && b == InstancedBuiltin::kObjectToWorld &&
                                    fill.baseType == InstancedPropertyType::kFloat;
        if ((fill.components == 32 && !objectMatrices) || !write(fill))
            WarnUnhandled(fill);
    }
}

// The matrix and its affine inverse (zero when it has none), as 32 floats.
void MatrixAndInverse(const Matrix4x4f& matrix, float out[32])
{
    // The matrix comes first and the inverse 16 floats later, the order of the grouped pair in the
    // buffer. A caller that wants just the inverse starts at out + 16.
    memcpy(out, matrix.m_Data, 64);
    Matrix4x4f inverse;
    // A singular matrix, such as one with a zero scale, gives a zero inverse instead of
    // uninitialised floats.
    if (!InvertAffineMatrix(matrix, &inverse))
        inverse.SetZero();
    memcpy(out + 16, inverse.m_Data, 64);
}

// Writes an ordinary property's value of one sheet for instances [from, to) of the batch: the first
// `components` floats of element `element` (the rest of a short element zero).
void WriteSheetValue(const FillEntry& fill, const ShaderPropertySheet* sheet, int32_t valueOffset, uint32_t element,
                     uint32_t from, uint32_t to, const float* fallback)
{
    // Starting from zeros gives defined values to components the source lacks. A property of 6
    // floats with vector shape takes 4 from the sheet and keeps 2 zeros.
    float values[32] = {};
    const uint32_t count = std::min<uint32_t>(fill.components, 32);
    if (sheet != nullptr && valueOffset >= 0)
    {
        const uint32_t floats = std::min(count, ElementFloats(fill.entry->GetShape()));
        // GetValues is addressed in bytes, hence the factor 4: element 3 of a vector array starts
        // 3 * 4 * 4 = 48 bytes after valueOffset.
        memcpy(values, sheet->GetValues() + valueOffset + element * ElementFloats(fill.entry->GetShape()) * 4,
               floats * sizeof(float));
    }
    else
        memcpy(values, fallback, std::min<uint32_t>(count, 4) * sizeof(float));
    // The value is read once and converted for each slot, so one call can fill a whole range with
    // the same value. Slots count from the batch's start, not from the draw's.
    for (uint32_t k = from; k < to; ++k)
        WriteConverted(fill.base + static_cast<size_t>(k) * fill.stride, fill.baseType, values, count);
}

const InstanceUnit& UnitOf(const InstanceDataSet& data, uint32_t instance, uint32_t unit)
{
    // Units lie flat, stride per instance with the header first: with a stride of 4, unit 2 of
    // instance 5 is units[22]. The widening to size_t comes before the multiplication so that it
    // cannot wrap in 32 bits.
    return data.units[static_cast<size_t>(instance) * data.stride + unit];
}

// `count` consecutive units of each instance from unit offset + index (zeros where the instances
// carry no such units: an offset of 0 is the header's).
void WriteUnits(const FillEntry& fill, const InstanceDataSet& data, uint32_t instances, uint32_t offset,
                uint32_t index, uint32_t count)
{
    // Room for four units, the longest run requested (the second SH band).
    float values[16];
    for (uint32_t k = 0; k < instances; ++k)
    {
        for (uint32_t u = 0; u < count; ++u)
        {
            const uint32_t unit = offset + index + u;
            // An instance that carries fewer units gets zeros for the rest, and the bound on
            // stride keeps the read from running into the next instance's header.
            const bool present = offset != 0 && unit < data.stride;
            memcpy(values + u * 4, present ? UnitOf(data, k, unit).GetValues() : kZeros, 16);
        }
        WriteConverted(fill.base + static_cast<size_t>(k) * fill.stride, fill.baseType, values, count * 4);
    }
}

// A node is recognised by its draw callback, which must equal the one registered with the reader.
// The null tests keep nodes without a callback from matching an unset source.
bool IsSpriteNode(const RenderNode& node)
{
    return s_SpriteSource.read != nullptr && node.drawCallback != nullptr &&
           node.drawCallback == s_SpriteSource.drawCallback;
}

// The render-node fill's built-ins, by the table of their sources; false for a built-in the table
// does not list with this base type and count.
bool WriteNodeBuiltin(const FillEntry& fill, const InstanceDataSet& data, uint32_t instances)
{
    using namespace InstancedBuiltin;
    const uint8_t b = fill.builtin;
    const bool isFloat = fill.baseType == InstancedPropertyType::kFloat;
    const bool floatOrHalf = isFloat || fill.baseType == InstancedPropertyType::kHalf;
    const uint32_t n = fill.components;
    // Unit 0 of an instance is its header, whose node index leads to the render node.
    auto nodeOf = [&](uint32_t k) -> const RenderNode& { return data.nodes[UnitOf(data, k, 0).GetNodeIndex()]; };
    float values[32];
    if (b == kRenderingLayer && n == 1 && isFloat)
    {
        // The word's bits are copied unchanged although the property is declared float. Passing it
        // through WriteConverted would treat it as a number and change the bits, which is also why
        // half is not accepted.
        for (uint32_t k = 0; k < instances; ++k)
            memcpy(fill.base + static_cast<size_t>(k) * fill.stride, &nodeOf(k).blockWord1, 4);
        return true;
    }
    if (b == kLODFade && n == 2 && isFloat)
    {
        for (uint32_t k = 0; k < instances; ++k)
        {
            const RenderNode& node = nodeOf(k);
            const float sign = node.lodFadeMode == 3 ? -1.0f : 1.0f;
            // The first value is the fade over the full 16-bit range, the second the same fade cut
            // to its top four bits, in 16 steps. A fade of 0x5555 gives 21845 / 65535 = 0.333 and
            // 0x5000 / 65535 = 0.3125; mode 3 negates both.
            values[0] = sign * (static_cast<float>(node.lodFade) / 65535.0f);
            values[1] = sign * (static_cast<float>(node.lodFade & 0xF000u) / 65535.0f);
            WriteConverted(fill.base + static_cast<size_t>(k) * fill.stride, fill.baseType, values, 2);
        }
        return true;
    }
    if ((b == kSpriteFlip && (n == 2 || (fill.grouped && n == 6))) || (b == kSpriteColor && n == 4 && !fill.grouped))
    {
        if (!floatOrHalf)
            return false;
        // The first node decides for the batch. Returning true after the warning keeps
        // ForEachFillEntry from adding its own message for the same property.
        const RenderNode& first = nodeOf(0);
        QUARN_LOG_RETURN_IF(!IsSpriteNode(first), true, kModeWarning,
                            "Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. "
                            "Values are undefined.",
                            kLogFile, __LINE__, static_cast<int32_t>(first.instanceID));
        for (uint32_t k = 0; k < instances; ++k)
        {
            Vector4f colour;
            bool flipX = false, flipY = false;
            s_SpriteSource.read(nodeOf(k), colour, flipX, flipY);
            const float flip[2] = {flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f};
            // In a group the two flip floats come first and the colour starts at float 2, giving 6
            // in all. A lone colour starts at 0, and a lone flip leaves the colour out.
            uint32_t at = 0;
            if (b == kSpriteFlip)
            {
                memcpy(values, flip, sizeof(flip));
                at = 2;
            }
            if (b == kSpriteColor || fill.grouped)
                memcpy(values + at, &colour.x, 16);
            WriteConverted(fill.base + static_cast<size_t>(k) * fill.stride, fill.baseType, values, n);
        }
        return true;
    }
    // The instances carry seven SH units in table order. A single property takes unit b - kSHAr,
    // so SHC takes unit 6; the grouped first band takes units 0 to 2 and the grouped second band
    // units 3 to 6.
    if (b >= kSHAr && b <= kSHC && floatOrHalf)
    {
        if (!fill.grouped && n == 4)
            WriteUnits(fill, data, instances, data.shOffset, b - kSHAr, 1);
        else if (fill.grouped && b == kSHAr && n == 12)
            WriteUnits(fill, data, instances, data.shOffset, 0, 3);
        else if (fill.grouped && b == kSHBr && n == 16)
            WriteUnits(fill, data, instances, data.shOffset, 3, 4);
        else
            return false;
        return true;
    }
    if (b == kProbesOcclusion && n == 4 && floatOrHalf)
    {
        WriteUnits(fill, data, instances, data.occlusionOffset, 0, 1);
        return true;
    }
    // Two units may follow lightmapOffset, the static one and then the dynamic one. Float alone is
    // accepted here, unlike the SH and occlusion vectors.
    if ((b == kLightmapST || b == kDynamicLightmapST) && isFloat)
    {
        if (!fill.grouped && n == 4)
            WriteUnits(fill, data, instances, data.lightmapOffset, b - kLightmapST, 1);
        else if (fill.grouped && b == kLightmapST && n == 8)
            WriteUnits(fill, data, instances, data.lightmapOffset, 0, 2);
        else
            return false;
        return true;
    }
    if ((b == kObjectToWorld || b == kWorldToObject) && isFloat && (n == 16 || (fill.grouped && n == 32)))
    {
        for (uint32_t k = 0; k < instances; ++k)
        {
            // Both matrices are computed from the node each time. A grouped write then sends all
            // 32 floats in one go, while a separate kWorldToObject entry starts at the second
            // half.
            MatrixAndInverse(nodeOf(k).localToWorld, values);
            const float* source = b == kWorldToObject ? values + 16 : values;
            WriteConverted(fill.base + static_cast<size_t>(k) * fill.stride, fill.baseType, source, n);
        }
        return true;
    }
    return false;
}

// Where an ordinary property of a sheet lies and how many elements it has.
struct SheetArray
{
    // Negative means not found, which WriteSheetValue takes as the signal to use the fallback.
    int32_t valueOffset = -1;
    uint32_t size = 0;
};
SheetArray FindArray(const ShaderPropertySheet* sheet, int32_t nameID, uint8_t shape)
{
    SheetArray found;
    if (sheet == nullptr)
        return found;
    const int32_t index = sheet->FindPropertyIndex(nameID, KindOfShape(shape));
    if (index < 0)
        return found;
    const uint32_t descriptor = sheet->GetDescriptor(index);
    found.valueOffset = static_cast<int32_t>(descriptor & ShaderPropertySheet::kOffsetMask);
    // A plain value counts as an array of one element, so WriteArrayProperty gives it to instance
    // 0 and not to the whole draw.
    found.size = static_cast<uint32_t>(std::max(ShaderPropertySheet::GetArraySize(descriptor), 1));
    return found;
}

// The array rule of the array fill: instances up to the instance array's size take its elements,
// the rest the material's value, else the fallback.
void WriteArrayProperty(const FillEntry& fill, int32_t nameID, const InstancingFillFrame& frame,
                        const ShaderPropertySheet* instanceSheet, const float* fallback, uint32_t& arrayEnd)
{
    const uint8_t shape = fill.entry->GetShape();
    const SheetArray instance = FindArray(instanceSheet, nameID, shape);
    const uint32_t first = frame.firstInstance;
    const uint32_t end = first + frame.instanceCount;
    uint32_t covered = first;
    if (instance.valueOffset >= 0)
    {
        // Clamping also covers a chunk that starts past the array's end. With first 100, 50
        // instances and an array of 120, covered is 120: elements 100 to 119 go to slots 0 to 19
        // and slots 20 to 49 get the material's value. With an array of 80, covered is 100 and no
        // element is read.
        covered = std::clamp(instance.size, first, end);
        for (uint32_t k = first; k < covered; ++k)
            WriteSheetValue(fill, instanceSheet, instance.valueOffset, k, k - first, k - first + 1, fallback);
    }
    // Reports the draw-wide index where the instance array stopped, which FillFromArrays needs to
    // limit the occlusion channel.
    arrayEnd = covered;
    if (covered >= end)
        return;
    // Only element 0 of the material's property is used, repeated for all remaining slots.
    const SheetArray material = FindArray(frame.materialSheet, nameID, shape);
    WriteSheetValue(fill, material.valueOffset >= 0 ? frame.materialSheet : nullptr, material.valueOffset, 0,
                    covered - first, end - first, fallback);
}

void WriteForAll(const FillEntry& fill, uint32_t instances, const float* values)
{
    for (uint32_t k = 0; k < instances; ++k)
        WriteConverted(fill.base + static_cast<size_t>(k) * fill.stride, fill.baseType, values, fill.components);
}
} // namespace InstancingPropsCpp

using namespace InstancingPropsCpp;

void InitializeInstancedBuiltins()
{
    // Calling this again refills the table with the same rows; only the marker has to be kept from
    // being created twice.
    for (uint8_t i = 0; i < InstancedBuiltin::kCount; ++i)
    {
        const BuiltinRow& row = kBuiltinRows[i];
        InstancedBuiltinProperty& entry = s_Builtins[i];
        entry.nameID = FastPropertyName::ToID(row.name);
        entry.arrayNameID = FastPropertyName::ToID(row.arrayName);
        entry.componentsAndFlag = static_cast<uint16_t>(row.components | (row.flag ? kInstancedBuiltinFlag : 0));
        entry.groupCount = row.groupCount;
        entry.typeText = row.typeText;
    }
    s_BuiltinsInitialized = true;
    // A marker linked twice would tie the global marker list into a cycle.
    if (!s_IdleMarkerCreated)
    {
        s_IdleMarkerCreated = true;
        ProfilerMarker::Create(s_IdleMarker, kProfilerCategoryRender, "RenderLoopDevice.Idle", 0);
    }
}

bool AreInstancedBuiltinsInitialized()
{
    return s_BuiltinsInitialized;
}

const InstancedBuiltinProperty& GetInstancedBuiltin(uint8_t index)
{
    // An index out of range yields entry 0, so the returned reference is valid for any argument,
    // kNone included.
    return s_Builtins[index < InstancedBuiltin::kCount ? index : 0];
}

void SetInstancedSpriteSource(const InstancedSpriteSource& source)
{
    s_SpriteSource = source;
}

// Bytes that one instance's value occupies, without padding: a half4 takes 2 * 4 = 8. This can be
// less than the stride when the property sits in a struct.
uint32_t InstancedPropertyLayout::GetSize() const
{
    const uint8_t base = GetBaseType();
    return (base <= InstancedPropertyType::kInteger ? kBaseSizes[base] : 4) * components;
}

InstanceUnit InstanceUnit::Header(uint32_t nodeIndex, int32_t subMeshIndex)
{
    InstanceUnit unit;
    unit.words[0] = nodeIndex;
    unit.words[1] = static_cast<uint32_t>(subMeshIndex);
    return unit;
}

InstanceUnit InstanceUnit::Value(const Vector4f& value)
{
    InstanceUnit unit;
    memcpy(unit.words, &value.x, 16);
    return unit;
}

// The assignment goes through SetInstanceSheet, so the copy holds its own reference on the sheet
// and can outlive the source.
InstancedDrawData::InstancedDrawData(const InstancedDrawData& other)
{
    *this = other;
}

InstancedDrawData& InstancedDrawData::operator=(const InstancedDrawData& other)
{
    if (this == &other)
        return *this;
    SetInstanceSheet(other.m_InstanceSheet);
    flags = other.flags;
    memcpy(firstBand, other.firstBand, sizeof(firstBand));
    memcpy(secondBand, other.secondBand, sizeof(secondBand));
    occlusion = other.occlusion;
    occlusionChannel = other.occlusionChannel;
    presence = other.presence;
    indexCount = other.indexCount;
    // The pointer is copied, not the list, so the indices must stay alive until the last fill that
    // uses a copy has finished.
    indices = other.indices;
    return *this;
}

InstancedDrawData::~InstancedDrawData()
{
    SetInstanceSheet(nullptr);
}

void InstancedDrawData::SetInstanceSheet(const ShaderPropertySheet* sheet)
{
    // The new reference is taken before the old one is dropped. If both are the same sheet, the
    // other order could free it in between.
    if (sheet != nullptr)
        sheet->AddRef();
    if (m_InstanceSheet != nullptr)
        m_InstanceSheet->Release();
    m_InstanceSheet = sheet;
}

namespace InstancingProps
{
// Returns null when the property cannot be described or its place is already taken, and then
// leaves the layout unchanged. The returned pointer is good only until the next insertion, which
// may shift the entries.
InstancedPropertyLayout* AddLayoutEntry(dynamic_array<InstancedPropertyLayout>& layout, int32_t nameID,
                                        uint32_t bufferIndex, int32_t dataType, int32_t rows, int32_t columns,
                                        int32_t structStride, int32_t offset)
{
    // These limits come from the entry's narrow fields: 8 bits for the buffer index, with 255 kept
    // for none, and 16 bits for the offset.
    if (bufferIndex >= 255 || offset < 0 || offset > 0xFFFF || structStride < 0 || rows < 1 || columns < 1)
        return nullptr;
    size_t position = 0;
    // Stops at the first entry that is not before the new one in order of buffer, then offset. The
    // order matters later: MarkContiguousGroups and the fills look for group members only in
    // neighbouring entries.
    while (position < layout.size() &&
           !(layout[position].bufferIndex > bufferIndex ||
             (layout[position].bufferIndex == bufferIndex && layout[position].offset >= offset)))
        ++position;
    uint8_t builtin = InstancedBuiltin::kNone;
    // The shader declares the array name, but the entry keeps the plain name's ID, so sheets are
    // searched under that name. For the SH vectors, quarn_SHArArray in the shader is looked up as
    // quarn_SHAr.
    for (uint8_t b = 0; b < InstancedBuiltin::kCount; ++b)
        if (s_Builtins[b].arrayNameID == nameID && nameID >= 0)
        {
            builtin = b;
            nameID = s_Builtins[b].nameID;
            break;
        }
    if (position < layout.size() && layout[position].bufferIndex == bufferIndex && layout[position].offset == offset)
        return nullptr;
    uint8_t base = 0;
    switch (dataType)
    {
    case 0: base = InstancedPropertyType::kFloat; break;
    case 1: case 5: base = InstancedPropertyType::kInteger; break;
    case 3: base = InstancedPropertyType::kHalf; break;
    default: return nullptr;
    }
    const uint8_t shape = rows >= 2 ? InstancedPropertyType::kMatrix
                                    : (columns != 1 ? InstancedPropertyType::kVector : InstancedPropertyType::kScalar);
    const int32_t components = rows * columns;
    // In a struct array the distance between instances is the struct's size. Without one the
    // values are packed, so a float4x4 gets 4 * 16 = 64 bytes.
    const int32_t stride = structStride != 0 ? structStride : static_cast<int32_t>(kBaseSizes[base]) * components;
    if (components > 255 || stride > 0xFFFF)
        return nullptr;
    InstancedPropertyLayout entry;
    entry.nameID = nameID;
    entry.bufferIndex = static_cast<uint8_t>(bufferIndex);
    entry.builtinIndex = builtin;
    // Base type and shape share one byte in separate bits; GetBaseType and GetShape take them
    // apart again.
    entry.typeFlags = static_cast<uint8_t>(base | shape);
    entry.components = static_cast<uint8_t>(components);
    entry.offset = static_cast<uint16_t>(offset);
    entry.stride = static_cast<uint16_t>(stride);
    layout.insert(layout.begin() + position, entry);
    return &layout[position];
}

// Bits are only added to groupMask, so the caller sets its starting value. It expects a layout
// already complete and sorted, because later insertions could separate members that were found
// adjacent.
void MarkContiguousGroups(const dynamic_array<InstancedPropertyLayout>& layout, uint32_t& groupMask)
{
    for (size_t i = 0; i < layout.size();)
    {
        const InstancedPropertyLayout& first = layout[i];
        const uint8_t b = first.builtinIndex;
        const uint32_t count = b < InstancedBuiltin::kCount ? s_Builtins[b].groupCount : 0;
        if (count < 2 || i + count > layout.size())
        {
            ++i;
            continue;
        }
        bool contiguous = true;
        for (uint32_t k = 1; k < count && contiguous; ++k)
        {
            const InstancedPropertyLayout& previous = layout[i + k - 1];
            const InstancedPropertyLayout& next = layout[i + k];
            // A joined write is one unbroken copy per instance, so each member must be the next
            // built-in in the same buffer, with the same stride and base type, and begin where the
            // previous one ends. For the first SH band as float4 at offset 32, the others must be
            // at 48 and 64.
            contiguous = next.builtinIndex == b + k && next.bufferIndex == first.bufferIndex &&
                         next.stride == first.stride && next.GetBaseType() == first.GetBaseType() &&
                         next.offset == previous.offset + previous.GetSize();
        }
        if (!contiguous)
        {
            // Moves on by one entry only, since a member of the broken group may itself start
            // another group.
            ++i;
            continue;
        }
        groupMask |= 1u << b;
        i += count;
    }
}

InstancedValueSource FindValue(int32_t nameID, uint8_t shape, const ShaderPropertySheet* instanceSheet,
                               const ShaderPropertySheet* materialSheet, int32_t& valueOffset)
{
    const ShaderPropertyKind kind = KindOfShape(shape);
    // The offset belongs to whichever sheet the result names, so the two must be used together. It
    // stays negative when neither sheet has the property under this name and kind.
    valueOffset = instanceSheet != nullptr ? instanceSheet->FindPropertyOffset(nameID, kind) : -1;
    if (valueOffset >= 0)
        return InstancedValueSource::InstanceSheet;
    valueOffset = materialSheet != nullptr ? materialSheet->FindPropertyOffset(nameID, kind) : -1;
    return valueOffset >= 0 ? InstancedValueSource::MaterialSheet : InstancedValueSource::Nowhere;
}

void FillFromRenderNodes(const InstancingFillFrame& frame, const InstanceDataSet& data)
{
    const uint32_t instances = frame.instanceCount;
    if (instances == 0 || data.units == nullptr || data.nodes == nullptr)
        return;
    // The skip mask comes with the instance data, so one layout can be written joined for one draw
    // and separately for another.
    ForEachFillEntry(frame, data.skipMask, [&](const FillEntry& fill) {
        if (fill.builtin != InstancedBuiltin::kNone)
            return WriteNodeBuiltin(fill, data, instances);
        // Consecutive instances with one sheet share a lookup.
        const ShaderPropertySheet* lastSheet = nullptr;
        const ShaderPropertySheet* lastSource = nullptr;
        int32_t lastOffset = -1;
        // Needed because a first instance without a sheet has a null pointer equal to lastSheet's
        // initial value; without this flag the material lookup would be missed and the instance
        // would get zeros.
        bool looked = false;
        for (uint32_t k = 0; k < instances; ++k)
        {
            const InstanceUnit& header = UnitOf(data, k, 0);
            const ShaderPropertySheet* sheet = GetRenderNodeCustomProps(data.nodes[header.GetNodeIndex()],
                                                                        header.GetSubMeshIndex());
            if (!looked || sheet != lastSheet)
            {
                int32_t offset = -1;
                const InstancedValueSource source =
                    FindValue(fill.entry->nameID, fill.entry->GetShape(), sheet, frame.materialSheet, offset);
                lastSource = source == InstancedValueSource::InstanceSheet
                                 ? sheet
                                 : (source == InstancedValueSource::MaterialSheet ? frame.materialSheet : nullptr);
                lastOffset = offset;
                lastSheet = sheet;
                looked = true;
            }
            // Element 0 is used since each node brings its own sheet. With neither source
            // lastSource is null, and the slot receives zeros.
            WriteSheetValue(fill, lastSource, lastOffset, 0, k, k + 1, kZeros);
        }
        return true;
    });
}

void FillFromArrays(const InstancingFillFrame& frame, const InstancedDrawData& data)
{
    using namespace InstancedBuiltin;
    const uint32_t instances = frame.instanceCount;
    if (instances == 0)
        return;
    const ShaderPropertySheet* sheet = data.GetInstanceSheet();
    ForEachFillEntry(frame, data.flags, [&](const FillEntry& fill) {
        const uint8_t b = fill.builtin;
        uint32_t arrayEnd = 0;
        if (b >= kSHAr && b <= kSHC)
        {
            // The bands are separate: SHAr, SHAg and SHAb lie below kSHBr and form the first, the
            // other four the second. A draw may supply one explicitly and leave the other to the
            // sheets.
            const bool first = b < kSHBr;
            const uint8_t bit = first ? InstancedDrawPresence::kFirstSHBand : InstancedDrawPresence::kSecondSHBand;
            if ((data.presence & bit) != 0)
            {
                const Vector4f* band = first ? data.firstBand : data.secondBand;
                // A single property picks its own vector, so SHBb takes secondBand[2]. A group
                // starts at 0 and copies 12 or 16 floats at once.
                const uint32_t at = fill.grouped ? 0 : static_cast<uint32_t>(b - (first ? kSHAr : kSHBr));
                float values[16];
                memcpy(values, &band[at].x, std::min<uint32_t>(fill.components, 16) * sizeof(float));
                if (fill.components > 16)
                    return false;
                WriteForAll(fill, instances, values);
                return true;
            }
            WriteArrayProperty(fill, fill.entry->nameID, frame, sheet, kZeros, arrayEnd);
            // The probes' occlusion channel rides in SHC's w where both arrays cover an instance.
            if (b == kSHC && !fill.grouped && data.occlusionChannel >= 0 && data.occlusionChannel < 4)
            {
                const SheetArray occlusion = FindArray(sheet, s_Builtins[kProbesOcclusion].nameID,
                                                       InstancedPropertyType::kVector);
                if (occlusion.valueOffset < 0)
                    return true;
                // Limited to instances that both arrays cover. If SHC has 10 elements and the
                // occlusion array 6, instances 0 to 5 get a new w. The max with firstInstance
                // leaves the range empty when the occlusion array ends before this chunk.
                const uint32_t end = std::min(arrayEnd, std::max(occlusion.size, frame.firstInstance));
                for (uint32_t k = frame.firstInstance; k < end && fill.components == 4; ++k)
                {
                    float w = 0.0f;
                    // Picks one channel of element k, 16 bytes per vector: channel 2 of element 3
                    // lies at byte 3 * 16 + 2 * 4 = 56.
                    memcpy(&w, sheet->GetValues() + occlusion.valueOffset + k * 16 + data.occlusionChannel * 4, 4);
                    // Overwrites the fourth component alone, at byte 12 of a float4 or byte 6 of a
                    // half4. It has to follow WriteArrayProperty, which writes the whole vector.
                    WriteConverted(fill.base + static_cast<size_t>(k - frame.firstInstance) * fill.stride +
                                       3 * kBaseSizes[fill.baseType],
                                   fill.baseType, &w, 1);
                }
            }
            return true;
        }
        if (b == kProbesOcclusion)
        {
            if ((data.presence & InstancedDrawPresence::kOcclusion) != 0 && fill.components <= 4)
            {
                WriteForAll(fill, instances, &data.occlusion.x);
                return true;
            }
            // Instances without an occlusion value get ones here, where the other properties fall
            // back to zeros.
            WriteArrayProperty(fill, fill.entry->nameID, frame, sheet, kOnes, arrayEnd);
            return true;
        }
        if ((b == kObjectToWorld || b == kWorldToObject) && (fill.components == 16 || fill.components == 32))
        {
            // Both matrix built-ins read the object-to-world array; the inverse is computed from
            // it, so a world-to-object array in the sheet is not consulted.
            const SheetArray matrices =
                FindArray(sheet, s_Builtins[kObjectToWorld].nameID, InstancedPropertyType::kMatrix);
            const bool listed = data.indexCount >= 0 && data.indices != nullptr;
            const uint32_t end = frame.firstInstance + instances;
            float values[32];
            for (uint32_t k = frame.firstInstance; k < end; ++k)
            {
                // Signed and 64 bits wide, so that a negative list entry stays negative and fails
                // the range test below.
                int64_t index = k;
                if (listed)
                    index = k < static_cast<uint32_t>(data.indexCount) ? data.indices[k] : -1;
                else if (k >= matrices.size)
                    break;
                // With a list, instance k uses matrix indices[k], stored in slot k -
                // firstInstance. If the list holds 7 at position 500 and the chunk starts at 500,
                // matrix 7 goes to slot 0. An index outside the array, or a position past the
                // list's end, writes zero matrices.
                if (matrices.valueOffset >= 0 && index >= 0 && index < static_cast<int64_t>(matrices.size))
                {
                    Matrix4x4f matrix;
                    memcpy(matrix.m_Data, sheet->GetValues() + matrices.valueOffset + index * 64, 64);
                    MatrixAndInverse(matrix, values);
                }
                else
                    memset(values, 0, sizeof(values));
                const float* source = b == kWorldToObject ? values + 16 : values;
                WriteConverted(fill.base + static_cast<size_t>(k - frame.firstInstance) * fill.stride, fill.baseType,
                               source, fill.components);
            }
            return true;
        }
        // Every other property, built-in or ordinary, follows the array rule. Returning true means
        // this handler never reports one of them as unhandled.
        WriteArrayProperty(fill, fill.entry->nameID, frame, sheet, kZeros, arrayEnd);
        return true;
    });
}
} // namespace InstancingProps
