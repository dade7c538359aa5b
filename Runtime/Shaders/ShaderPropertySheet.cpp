/*
 * Stores shader property values by name and kind in parallel name and descriptor arrays, grouped
 * into one contiguous range per kind, with the values in a single byte array. A descriptor packs a
 * value's byte offset, array size and flags, so an add shifts property indices but leaves offsets
 * alone. Setters find or add the property, then write its bytes; lookups go through a hash table
 * once a sheet is large enough. Adds can also be queued and merged in one commit. A sheet can be
 * hashed, written to a flat block, and read back in place, borrowing that block's memory.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"
#include "Runtime/Utilities/ByteCopy.h"

#include <xxhash.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace ShaderPropertySheetCpp
{
constexpr uint32_t kHashSeed = 0x8f37154bu;
// Scale and offset pairs this close to the identity are stored as exactly the identity.
constexpr float kScaleOffsetSnap = 1e-6f;
// Bytes per element, indexed by ShaderPropertyKind. The texture and constant buffer entries must
// equal the sizes of ShaderTextureProperty and ShaderConstantBufferBinding, because those records
// are copied whole into space reserved from this table.
constexpr int32_t kElementSizes[kShaderPropertyKindCount] = {4, 16, 64, 36, 12, 4};
// The value a texture without companions reads for its scale and offset.
const Vector4f kIdentityScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
// Texel size stored when a texture slot is created or unbound, so the companion vector holds
// defined values before a texture is assigned.
const Vector4f kUnitTexelSize(1.0f, 1.0f, 1.0f, 1.0f);
// Sheets change layout on the main thread, in jobs and read flat blocks on the render thread: each
// thread takes its stamps from a block of its own, so a sheet's add pays no atomic operation.
constexpr uint64_t kLayoutStampBlock = 4096;
std::atomic<uint64_t> s_LayoutStampBlocks{0};
// Both thread counters start at 0 and are therefore equal, which makes a thread's first
// TakeNewLayoutStamp fetch a block.
thread_local uint64_t t_NextLayoutStamp = 0;
thread_local uint64_t t_LayoutStampEnd = 0;

bool IsLinear()
{
    return GetActiveColorSpace() == 1;
}

// Used for error text only. Dimensions 0 and 1 both read as "any", and so does a value outside 0
// to 6, so a bad dimension cannot index past the table.
const char* DimensionName(int32_t dimension)
{
    static const char* const kNames[] = {"any", "any", "2D", "3D", "CUBE", "2DArray", "CubeArray"};
    return dimension >= 0 && dimension < 7 ? kNames[dimension] : "any";
}

// Converts x, y and z and passes w through, since alpha is not gamma encoded. ToGamma mirrors
// this, which lets GetVector undo what AddOrSetVector stored.
Vector4f ToLinear(const Vector4f& v)
{
    return Vector4f(GammaToLinearSpace(v.x), GammaToLinearSpace(v.y), GammaToLinearSpace(v.z), v.w);
}

Vector4f ToGamma(const Vector4f& v)
{
    return Vector4f(LinearToGammaSpace(v.x), LinearToGammaSpace(v.y), LinearToGammaSpace(v.z), v.w);
}
} // namespace ShaderPropertySheetCpp
using namespace ShaderPropertySheetCpp;

bool ShaderPropertySheet::ConvertsColors()
{
    return IsLinear();
}

// Stores the binding in the record. A dimension mismatch is logged but does not stop the
// assignment: the ID and dimension are already written when the check runs.
void ShaderTextureProperty::SetTexture(uint32_t id, int32_t givenDimension, int32_t value, int32_t givenFlag,
                                       int32_t propertyName)
{
    textureID = id;
    dimension = givenDimension;
    // Unbinding passes ID 0 with dimension 0 and skips the check, and a declared dimension of 1
    // accepts anything. A cube texture (4) given to a property declared 2D (2) logs "Error
    // assigning CUBE texture to 2D texture property".
    if ((id != 0 || givenDimension != 0) && declaredDimension != 1 && declaredDimension != givenDimension)
        ErrorString(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                           DimensionName(givenDimension), DimensionName(declaredDimension),
                           FastPropertyName::GetName(propertyName))
                        .c_str());
    auxiliary = value;
    flag = givenFlag == 1 ? 1 : 0;
}

// Builds the vector kept in the "_HDR" companion: the decode multiplier in x, then constants. RGBM
// starts from 5, double LDR from 2 and any other kind from 1.
Vector4f GetHDRDecodeValues(int32_t kind, int32_t linearKind)
{
    float multiplier = 1.0f;
    if (kind == kHDRDecodeRGBM)
        multiplier = 5.0f;
    else if (kind == kHDRDecodeDoubleLDR)
        multiplier = 2.0f;
    // The multiplier goes through the same curve as colors when the caller asks for the linear
    // variant; AssignTexture asks for it only while the linear color space is active.
    if (linearKind == 1)
        multiplier = GammaToLinearSpace(multiplier);
    return Vector4f(multiplier, 1.0f, 0.0f, 0.0f);
}

ShaderPropertySheet::ShaderPropertySheet(MemLabelId label)
    : ThreadSharedObject<ShaderPropertySheet>(label), m_Names(label), m_Descriptors(label), m_Values(label),
      m_Pending(label), m_Index(label)
{
}

ShaderPropertySheet::ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& other)
    : ShaderPropertySheet(label)
{
    CopyFrom(other);
}

ShaderPropertySheet::~ShaderPropertySheet() = default;

// Gives the sheet a stamp that no other layout change has received. CopyFrom copies the stamp, so
// equal stamps mean equal layouts. The first block is number 1 and covers stamps 4096 to 8191; the
// next covers 8192 to 12287. Stamp 0 is left to empty sheets.
void ShaderPropertySheet::TakeNewLayoutStamp()
{
    if (t_NextLayoutStamp == t_LayoutStampEnd)
    {
        // Block 0 would hand out the empty sheet's stamp.
        const uint64_t block = s_LayoutStampBlocks.fetch_add(1, std::memory_order_relaxed) + 1;
        t_NextLayoutStamp = block * kLayoutStampBlock;
        t_LayoutStampEnd = t_NextLayoutStamp + kLayoutStampBlock;
    }
    m_LayoutStamp = t_NextLayoutStamp++;
}

// Returns 0 for a kind outside the table, so size computations on such a kind give 0 bytes instead
// of reading past the array.
int32_t ShaderPropertySheet::GetElementSize(ShaderPropertyKind kind)
{
    const int32_t k = static_cast<int32_t>(kind);
    return k >= 0 && k < kShaderPropertyKindCount ? kElementSizes[k] : 0;
}

// Scans the names of all kinds. The hash table cannot answer this, because its keys combine the
// name with a kind. Properties queued by AddPropertyDeferred are not seen until they are
// committed.
bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    for (int32_t id : m_Names)
        if (id == name)
            return true;
    return false;
}

// Inserts by linear probing. The table size must be a nonzero power of two for the mask to work,
// and a free slot must exist or a new key would probe forever; IndexAdded and RebuildIndex keep
// the table at most half full for that reason.
void ShaderPropertySheet::InsertIndexSlot(int32_t name, int32_t kind, int32_t relativeIndex, int32_t offset)
{
    const uint32_t mask = static_cast<uint32_t>(m_Index.size()) - 1;
    for (uint32_t s = IndexHash(name, static_cast<uint32_t>(kind)) & mask;; s = (s + 1) & mask)
    {
        IndexSlot& slot = m_Index[s];
        if (slot.entry < 0)
        {
            slot.name = name;
            // The index is stored relative to its kind's range. Adding a float shifts the absolute
            // index of each vector, matrix and so on, but not its relative index, so existing
            // slots stay valid without a rebuild. Used entries are non-negative, which leaves
            // negative values to mark free slots.
            slot.entry = (kind << kIndexKindShift) | relativeIndex;
            slot.offset = offset;
            return;
        }
        // A second property of the same name and kind: finds keep answering the first.
        if (slot.name == name && slot.entry >> kIndexKindShift == kind)
            return;
    }
}

// Rebuilds the table from the arrays, or drops it when the sheet is small and a linear scan will
// do. Names, descriptors and boundaries must already be in their final state.
void ShaderPropertySheet::RebuildIndex()
{
    const int32_t count = GetPropertyCount();
    if (count < kIndexMinProperties)
    {
        m_Index.clear();
        return;
    }
    // At least two slots per property, rounded up to a power of two: 40 properties ask for 80
    // slots and get 128.
    m_Index.assign(std::bit_ceil(static_cast<size_t>(count) * 2), IndexSlot{0, -1, -1});
    // Walking each range in ascending order inserts the first of several duplicates first, so the
    // table answers the same property a linear scan would.
    for (int32_t k = 0; k < kShaderPropertyKindCount; ++k)
        for (int32_t i = m_Boundaries[k]; i < m_Boundaries[k + 1]; ++i)
            InsertIndexSlot(m_Names[i], k, i - m_Boundaries[k], static_cast<int32_t>(m_Descriptors[i] & kOffsetMask));
}

// Call after the arrays and boundaries include the new property, since the rebuild reads them. An
// empty table also takes the rebuild path, which is how the table first appears when the count
// reaches the minimum. With 128 slots, the 64th property is still inserted directly and the 65th
// causes a rebuild to 256.
void ShaderPropertySheet::IndexAdded(int32_t name, int32_t kind, int32_t relativeIndex, int32_t offset)
{
    if (m_Index.empty() || static_cast<size_t>(GetPropertyCount()) * 2 > m_Index.size())
        RebuildIndex();
    else
        InsertIndexSlot(name, kind, relativeIndex, offset);
}

// Appends a property at the end of its kind's range and returns its absolute index. The value
// bytes are left uninitialized, so the caller must write them. Growing the value array can
// reallocate it, so pointers and references into the values must be fetched again afterwards.
int32_t ShaderPropertySheet::AddProperty(int32_t name, ShaderPropertyKind kind, int32_t arraySize)
{
    const int32_t k = static_cast<int32_t>(kind);
    const int32_t index = m_Boundaries[k + 1];
    // The ends of this kind and of the kinds after it move up by one. With boundaries {0, 2, 5, 5,
    // 6, 6, 6}, a new vector (kind 1) goes in at index 5 and the boundaries become {0, 2, 6, 6, 7,
    // 7, 7}.
    for (int32_t b = k + 1; b < kBoundaryCount; ++b)
        ++m_Boundaries[b];
    // The value starts at the current end of the value array, so this must be computed before the
    // array grows. Values are appended in the order of adding, not grouped by kind as the names
    // are.
    const uint32_t descriptor = static_cast<uint32_t>(m_Values.size()) |
                                (static_cast<uint32_t>(arraySize) << kArraySizeShift);
    m_Names.insert(m_Names.begin() + index, name);
    m_Descriptors.insert(m_Descriptors.begin() + index, descriptor);
    m_Values.resize_uninitialized(m_Values.size() + static_cast<size_t>(arraySize) * GetElementSize(kind));
    TakeNewLayoutStamp();
    IndexAdded(name, k, index - m_Boundaries[k], static_cast<int32_t>(descriptor & kOffsetMask));
    return index;
}

// A property that is found keeps its stored array size even if another one is requested; callers
// writing arrays must check it, as SetArrayProperty does. With kShaderPropertyAlwaysAdd the search
// is skipped and a duplicate may result, while finds by name keep answering the first one.
int32_t ShaderPropertySheet::GetOrAddProperty(int32_t name, ShaderPropertyKind kind, int32_t arraySize,
                                              uint32_t flags)
{
    if ((flags & kShaderPropertyAlwaysAdd) == 0)
    {
        const int32_t found = FindPropertyIndex(name, kind);
        if (found >= 0)
            return found;
    }
    return AddProperty(name, kind, arraySize);
}

// Queues a property without shifting the arrays and returns the byte offset for its value. An
// existing property is answered directly with its index; otherwise the index is -1 and the
// property stays invisible to finds until CommitPendingProperties runs.
int32_t ShaderPropertySheet::AddPropertyDeferred(int32_t name, ShaderPropertyKind kind, int32_t arraySize,
                                                 uint32_t flags, int32_t* index)
{
    if ((flags & kShaderPropertyAlwaysAdd) == 0)
    {
        const int32_t found = FindPropertyIndex(name, kind);
        if (found >= 0)
        {
            if ((flags & kShaderPropertyColor) != 0)
                m_Descriptors[found] |= kColorFlag;
            if (index != nullptr)
                *index = found;
            return static_cast<int32_t>(m_Descriptors[found] & kOffsetMask);
        }
    }
    if (index != nullptr)
        *index = -1;
    const int32_t pending = FindPendingProperty(name, kind);
    if (pending >= 0)
        return static_cast<int32_t>(m_Pending[pending].descriptor & kOffsetMask);
    // The offset is the current end of the values, but no space is reserved here. The caller must
    // append the value's bytes, for example with AppendValueBytes, before queueing another new
    // property, or both would get the same offset.
    const uint32_t descriptor = (static_cast<uint32_t>(arraySize) << kArraySizeShift) |
                                ((flags & kShaderPropertyColor) != 0 ? kColorFlag : 0) |
                                static_cast<uint32_t>(m_Values.size());
    m_Pending.push_back(PendingProperty{static_cast<int32_t>(kind), name, descriptor});
    return static_cast<int32_t>(descriptor & kOffsetMask);
}

int32_t ShaderPropertySheet::FindPendingProperty(int32_t name, ShaderPropertyKind kind) const
{
    for (size_t i = 0; i < m_Pending.size(); ++i)
        if (m_Pending[i].name == name && m_Pending[i].kind == static_cast<int32_t>(kind))
            return static_cast<int32_t>(i);
    return -1;
}

// Merges the queued properties into the kind ranges in one pass, so a batch costs one shift of the
// arrays, one stamp and one index rebuild instead of one per property. Values are not touched,
// because each queued descriptor already holds its offset. With nothing queued the layout stamp
// stays as it is.
void ShaderPropertySheet::CommitPendingProperties()
{
    if (m_Pending.empty())
        return;
    int32_t counts[kShaderPropertyKindCount] = {};
    for (const PendingProperty& p : m_Pending)
        ++counts[p.kind];
    const int32_t oldCount = GetPropertyCount();
    const int32_t added = static_cast<int32_t>(m_Pending.size());
    m_Names.resize_uninitialized(oldCount + added);
    m_Descriptors.resize_uninitialized(oldCount + added);
    // From the last kind down, move each range up by the pending entries of the kinds before it
    // and those of its own kind sit at its end.
    int32_t shiftBefore[kShaderPropertyKindCount];
    // Example: two floats and one vector give boundaries {0, 2, 3, 3, ...}. Queueing one float and
    // one vector makes the counts {1, 1, 0, ...} and the shifts {0, 1, 2, 2, ...}: the old vector
    // moves from 2 to 3, the new float lands at 2 and the new vector at 4.
    int32_t running = 0;
    for (int32_t k = 0; k < kShaderPropertyKindCount; ++k)
    {
        shiftBefore[k] = running;
        running += counts[k];
    }
    for (int32_t k = kShaderPropertyKindCount - 1; k >= 0; --k)
    {
        const int32_t shift = shiftBefore[k];
        if (shift == 0)
            continue;
        // Runs from the end of the range downwards because source and destination overlap; going
        // upwards would overwrite entries not yet moved.
        for (int32_t i = m_Boundaries[k + 1] - 1; i >= m_Boundaries[k]; --i)
        {
            m_Names[i + shift] = m_Names[i];
            m_Descriptors[i + shift] = m_Descriptors[i];
        }
    }
    int32_t newBoundaries[kBoundaryCount];
    newBoundaries[0] = 0;
    // Computed into a separate array, since the old boundaries are still needed for the fill
    // positions below. In the example above the result is {0, 3, 5, 5, ...}.
    for (int32_t k = 0; k < kShaderPropertyKindCount; ++k)
        newBoundaries[k + 1] = m_Boundaries[k + 1] + shiftBefore[k] + counts[k];
    int32_t fill[kShaderPropertyKindCount];
    for (int32_t k = 0; k < kShaderPropertyKindCount; ++k)
        fill[k] = m_Boundaries[k + 1] + shiftBefore[k];
    // Within a kind, new entries follow the old ones in the order they were queued, so relative
    // indices of existing properties, including the companion indices held by texture records,
    // stay valid.
    for (const PendingProperty& p : m_Pending)
    {
        m_Names[fill[p.kind]] = p.name;
        m_Descriptors[fill[p.kind]] = p.descriptor;
        ++fill[p.kind];
    }
    std::memcpy(m_Boundaries, newBoundaries, sizeof(m_Boundaries));
    m_Pending.clear();
    TakeNewLayoutStamp();
    RebuildIndex();
}

void ShaderPropertySheet::ReserveProperties(size_t count)
{
    m_Names.reserve(count);
    m_Descriptors.reserve(count);
}

void ShaderPropertySheet::ReserveValueBytes(size_t count)
{
    m_Values.reserve(count);
}

// The returned bytes are uninitialized, and the pointer holds only until the value array grows
// again. Its offset from the start of the values remains usable after that.
uint8_t* ShaderPropertySheet::AppendValueBytes(size_t count)
{
    const size_t start = m_Values.size();
    m_Values.resize_uninitialized(start + count);
    return m_Values.data() + start;
}

// The color flag is sticky: once a property has it, later writes without the flag are converted
// too. Color values are stored in linear form while the linear color space is active, and GetFloat
// converts them back.
void ShaderPropertySheet::AddOrSetFloat(int32_t name, uint32_t flags, float value)
{
    const int32_t index = GetOrAddProperty(name, ShaderPropertyKind::Float, 1, flags & kShaderPropertyAlwaysAdd);
    if ((flags & kShaderPropertyColor) != 0)
        m_Descriptors[index] |= kColorFlag;
    if ((m_Descriptors[index] & kColorFlag) != 0 && IsLinear())
        value = GammaToLinearSpace(value);
    std::memcpy(ValueAt(index), &value, sizeof(value));
}

// Writes through an offset, as returned by AddPropertyDeferred, and converts without looking at
// the descriptor. The caller must know that the property is a color and that its bytes already
// exist, since the offset is not checked.
void ShaderPropertySheet::SetColorFloatAt(int32_t offset, float value)
{
    const float stored = IsLinear() ? GammaToLinearSpace(value) : value;
    std::memcpy(m_Values.data() + offset, &stored, sizeof(stored));
}

void ShaderPropertySheet::SetColorVectorAt(int32_t offset, const Vector4f& value)
{
    const Vector4f stored = IsLinear() ? ToLinear(value) : value;
    std::memcpy(m_Values.data() + offset, &stored, sizeof(stored));
}

float ShaderPropertySheet::GetFloat(int32_t index) const
{
    float value;
    std::memcpy(&value, GetValueData(index), sizeof(value));
    if ((m_Descriptors[index] & kColorFlag) != 0 && IsLinear())
        value = LinearToGammaSpace(value);
    return value;
}

void ShaderPropertySheet::AddOrSetVector(int32_t name, const Vector4f& value, uint32_t flags)
{
    const int32_t index = GetOrAddProperty(name, ShaderPropertyKind::Vector, 1, flags & kShaderPropertyAlwaysAdd);
    if ((flags & kShaderPropertyColor) != 0)
        m_Descriptors[index] |= kColorFlag;
    const Vector4f stored = (m_Descriptors[index] & kColorFlag) != 0 && IsLinear() ? ToLinear(value) : value;
    std::memcpy(ValueAt(index), &stored, sizeof(stored));
}

Vector4f ShaderPropertySheet::GetVector(int32_t index) const
{
    Vector4f value;
    std::memcpy(&value, GetValueData(index), sizeof(value));
    return (m_Descriptors[index] & kColorFlag) != 0 && IsLinear() ? ToGamma(value) : value;
}

// Changes one component of a vector. A component outside 0 to 3 is ignored before anything is
// added to the sheet.
void ShaderPropertySheet::SetVectorComponent(int32_t name, int32_t component, const Vector4f& baseVector,
                                             uint32_t flags, float value)
{
    if (component < 0 || component > 3)
        return;
    // Component 3 is stored as given even for colors, in line with ToLinear, which leaves w alone.
    const bool convert = component != 3 && IsLinear();
    int32_t index = FindPropertyIndex(name, ShaderPropertyKind::Vector);
    if (index < 0)
    {
        // A new property has uninitialized bytes, so all four components are filled from
        // baseVector before the single one is replaced. For an existing property baseVector is not
        // used.
        index = AddProperty(name, ShaderPropertyKind::Vector, 1);
        const Vector4f start =
            (flags & kShaderPropertyColor) != 0 && convert ? ToLinear(baseVector) : baseVector;
        std::memcpy(ValueAt(index), &start, sizeof(start));
    }
    if ((flags & kShaderPropertyColor) != 0)
        m_Descriptors[index] |= kColorFlag;
    if ((m_Descriptors[index] & kColorFlag) != 0 && convert)
        value = GammaToLinearSpace(value);
    std::memcpy(ValueAt(index) + component * sizeof(float), &value, sizeof(value));
}

void ShaderPropertySheet::SetMatrix(int32_t name, const Matrix4x4f& value, uint32_t flags)
{
    const int32_t index = GetOrAddProperty(name, ShaderPropertyKind::Matrix, 1, flags & kShaderPropertyAlwaysAdd);
    std::memcpy(ValueAt(index), value.m_Data, sizeof(value.m_Data));
}

// Writes a float, vector or matrix array and returns the property's index, or -1 for a count of 0
// or less or a kind beyond Matrix. No color conversion takes place, so color data must arrive in
// the form it should be stored in.
int32_t ShaderPropertySheet::SetArrayProperty(int32_t name, ShaderPropertyKind kind, const void* source, int32_t count)
{
    if (count <= 0 || static_cast<int32_t>(kind) > static_cast<int32_t>(ShaderPropertyKind::Matrix))
        return -1;
    if (count > kMaxArraySize)
    {
        WarningString(Format("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).",
                             FastPropertyName::GetName(name), count, kMaxArraySize)
                          .c_str());
        count = kMaxArraySize;
    }
    const int32_t index = GetOrAddProperty(name, kind, count, 0);
    // The array size is fixed when the property is first added, because other values may follow
    // directly after it. Writing 10 elements to a property created with 4 warns and writes 4;
    // writing 3 to it replaces the first three and leaves the fourth as it was.
    const int32_t stored = GetArraySize(m_Descriptors[index]);
    if (stored < count)
    {
        WarningString(Format("Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
                             FastPropertyName::GetName(name), count, stored)
                          .c_str());
        count = stored;
    }
    const size_t bytes = (static_cast<size_t>(count) * GetElementSize(kind)) & ~size_t(3);
    if (source != nullptr)
        std::memcpy(ValueAt(index), source, bytes);
    else
        std::memset(ValueAt(index), 0, bytes);
    return index;
}

// Returns a copy in temporary memory, empty when the property does not exist. Its length is the
// size the property was created with, not the count of the latest write.
dynamic_array<Matrix4x4f> ShaderPropertySheet::GetMatrixArray(int32_t name) const
{
    dynamic_array<Matrix4x4f> result(kMemTempAlloc);
    const int32_t index = FindPropertyIndex(name, ShaderPropertyKind::Matrix);
    if (index < 0)
        return result;
    const int32_t count = GetArraySize(m_Descriptors[index]);
    result.resize_uninitialized(count);
    std::memcpy(static_cast<void*>(result.data()), GetValueData(index), static_cast<size_t>(count) * 64);
    return result;
}

void ShaderPropertySheet::SetBuffer(int32_t name, uint32_t handle, uint32_t flags)
{
    const int32_t index = GetOrAddProperty(name, ShaderPropertyKind::Buffer, 1, flags & kShaderPropertyAlwaysAdd);
    std::memcpy(ValueAt(index), &handle, sizeof(handle));
}

// Binds a range of a constant buffer. When a check fails, the sheet is left unchanged and -1 is
// returned.
int32_t ShaderPropertySheet::SetConstantBuffer(int32_t name, uint32_t handle, int32_t offset, int32_t size,
                                               uint32_t flags)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t alignment = caps.m_MinConstantBufferOffsetAlignment;
    QUARN_WARN_RETURN_IF(!caps.m_HasConstantBuffers, -1,
                         "SetConstantBuffer: The current renderer does not support constant buffers. This call will "
                         "have no effect.");
    // Offset 0 passes even without an alignment. This check must stay ahead of the modulo below,
    // which would otherwise divide by zero.
    QUARN_WARN_RETURN_IF(offset != 0 && alignment == 0, -1,
                         "SetConstantBuffer: The current renderer does not support binding constant buffers with "
                         "non-zero offset. This call will have no effect.");
    // With an alignment of 256, offset 512 is accepted and offset 300 is refused, as 300 % 256
    // leaves 44.
    QUARN_WARN_RETURN_IF(offset != 0 && offset % alignment != 0, -1,
                         "SetConstantBuffer: The offset must be a multiple of "
                         "SystemInfo.minConstantBufferOffsetAlignment. This call will have no effect.");
    const int32_t index =
        GetOrAddProperty(name, ShaderPropertyKind::ConstantBuffer, 1, flags & kShaderPropertyAlwaysAdd);
    const ShaderConstantBufferBinding binding{handle, offset, size};
    std::memcpy(ValueAt(index), &binding, sizeof(binding));
    return index;
}

// Finds or creates a vector that belongs to a texture, such as "_MainTex_ST" for "_MainTex", and
// returns its index relative to the vector range. A non-negative `stored` is the cached answer and
// skips the name lookup. An existing vector of that name is adopted.
int32_t ShaderPropertySheet::GetOrAddCompanion(int32_t textureName, int32_t& companionName, const char* suffix,
                                               int32_t& stored)
{
    if (stored >= 0)
        return stored;
    // The companion's ID is resolved once and kept in the caller's ShaderTextureName, so later
    // calls with the same object do not build the string again.
    if (companionName == -1)
    {
        core::string name(FastPropertyName::GetName(textureName), kMemTempAlloc);
        name += suffix;
        companionName = FastPropertyName::ToID(name.c_str());
    }
    // Adding a vector moves the ranges after it (the texture range among them), so the record is
    // written by the caller through its offset, which never moves.
    const int32_t index = GetOrAddProperty(companionName, ShaderPropertyKind::Vector, 1, 0);
    m_Descriptors[index] |= kCompanionFlag;
    // Relative, because adding a float shifts the whole vector range, while vectors themselves are
    // appended at its end.
    stored = index - m_Boundaries[static_cast<int32_t>(ShaderPropertyKind::Vector)];
    return stored;
}

// Writes the vector as it is, without color conversion: these are sizes, scales and decode
// factors.
void ShaderPropertySheet::WriteCompanion(int32_t relativeIndex, const Vector4f& value)
{
    const int32_t index = m_Boundaries[static_cast<int32_t>(ShaderPropertyKind::Vector)] + relativeIndex;
    std::memcpy(ValueAt(index), &value, sizeof(value));
}

// Updates the texel size and HDR companions of the texture record at `offset`, creating them if
// the record has none. The scale and offset companion is not touched, so assigning another texture
// keeps the tiling.
void ShaderPropertySheet::SetTextureCompanions(int32_t offset, ShaderTextureName& textureName,
                                               const Vector4f& texelSize, const Vector4f& hdrDecode)
{
    // The index goes through a local and TextureAt is called again after the add. A reference into
    // the record could dangle, since creating the vector may reallocate the values.
    int32_t texel = TextureAt(offset).texelSizeIndex;
    GetOrAddCompanion(textureName.name, textureName.texelSizeName, "_TexelSize", texel);
    TextureAt(offset).texelSizeIndex = texel;
    WriteCompanion(texel, texelSize);
    int32_t hdr = TextureAt(offset).hdrDecodeIndex;
    GetOrAddCompanion(textureName.name, textureName.hdrDecodeName, "_HDR", hdr);
    TextureAt(offset).hdrDecodeIndex = hdr;
    WriteCompanion(hdr, hdrDecode);
}

void ShaderPropertySheet::WriteTextureDefaults(int32_t offset, ShaderTextureName& textureName)
{
    int32_t st = TextureAt(offset).scaleOffsetIndex;
    GetOrAddCompanion(textureName.name, textureName.scaleOffsetName, "_ST", st);
    TextureAt(offset).scaleOffsetIndex = st;
    WriteCompanion(st, kIdentityScaleOffset);
    SetTextureCompanions(offset, textureName, kUnitTexelSize, GetHDRDecodeValues(kHDRDecodePlain, 0));
}

// Returns the texture's byte offset, not its index, creating the property with its three
// companions if needed. The declared dimension and default texture name take effect only on
// creation; an existing record keeps its own.
int32_t ShaderPropertySheet::GetOrAddTexture(ShaderTextureName& textureName, int32_t declaredDimension,
                                             int32_t defaultTextureName)
{
    const int32_t found = FindPropertyOffset(textureName.name, ShaderPropertyKind::Texture);
    if (found >= 0)
        return found;
    const int32_t index = AddProperty(textureName.name, ShaderPropertyKind::Texture, 1);
    // Taken before the companions are added: they are vectors, so they shift the texture's index
    // but not its offset.
    const int32_t offset = static_cast<int32_t>(m_Descriptors[index] & kOffsetMask);
    ShaderTextureProperty record;
    record.declaredDimension = declaredDimension;
    record.defaultTextureName = defaultTextureName;
    TextureAt(offset) = record;
    WriteTextureDefaults(offset, textureName);
    return offset;
}

// Binds a texture from its facts and refreshes the size and HDR companions. A null or unusable
// texture clears the binding and puts both companions back to their defaults, so no size of the
// previous texture remains.
void ShaderPropertySheet::AssignTexture(int32_t offset, ShaderTextureName& textureName,
                                        const ShaderTextureFacts* texture, bool useDataSize, TextureID idOverride)
{
    if (texture == nullptr || texture->unusable)
    {
        TextureAt(offset).SetTexture(0, 0, 0, 0, textureName.name);
        SetTextureCompanions(offset, textureName, kUnitTexelSize, GetHDRDecodeValues(kHDRDecodePlain, 0));
        return;
    }
    uint32_t id;
    int32_t width;
    int32_t height;
    if (useDataSize)
    {
        id = idOverride.IsValid() ? idOverride.m_ID : texture->textureID.m_ID;
        width = texture->dataWidth;
        height = texture->dataHeight;
    }
    else
    {
        id = texture->gpuTextureID.m_ID;
        width = texture->gpuWidth;
        height = texture->gpuHeight;
    }
    TextureAt(offset).SetTexture(id, texture->dimension, texture->auxiliary, texture->flag, textureName.name);
    const Vector4f texel(texture->texelSizeX, texture->texelSizeY, static_cast<float>(width),
                         static_cast<float>(height));
    // The linear HDR variant counts only while the linear color space is active, so this companion
    // reflects the color space at the time of assignment.
    const Vector4f hdr = GetHDRDecodeValues(texture->hdrKind, IsLinear() ? texture->linearHdrKind : 0);
    SetTextureCompanions(offset, textureName, texel, hdr);
}

void ShaderPropertySheet::SetTexture(ShaderTextureName& textureName, const ShaderTextureFacts* texture)
{
    AssignTexture(GetOrAddTexture(textureName), textureName, texture, true, TextureID());
}

void ShaderPropertySheet::SetTextureOverrideId(ShaderTextureName& textureName, const ShaderTextureFacts* texture,
                                               TextureID idOverride)
{
    AssignTexture(GetOrAddTexture(textureName), textureName, texture, false, idOverride);
}

void ShaderPropertySheet::SetTextureWithScaleOffset(ShaderTextureName& textureName, const ShaderTextureFacts* texture,
                                                    const Vector4f& scaleOffset)
{
    SetTexture(textureName, texture);
    SetTextureScaleOffset(textureName, scaleOffset);
}

// Binds a texture ID for which the caller supplies the size. A valid ID is treated as a 2D texture
// (dimension 2); an invalid one is stored with dimension 0 and the unit texel size, and the given
// sizes are ignored.
void ShaderPropertySheet::SetTextureWithExplicitSize(ShaderTextureName& textureName, TextureID textureID,
                                                     int32_t width, int32_t height, float texelX, float texelY)
{
    const int32_t offset = GetOrAddTexture(textureName);
    const bool bound = textureID.IsValid();
    TextureAt(offset).SetTexture(textureID.m_ID, bound ? 2 : 0, 0, 0, textureName.name);
    const Vector4f texel = bound ? Vector4f(texelX, texelY, static_cast<float>(width), static_cast<float>(height))
                                 : kUnitTexelSize;
    SetTextureCompanions(offset, textureName, texel, GetHDRDecodeValues(kHDRDecodePlain, 0));
}

// Binds from a prepared record whose texel size and HDR vector are copied without recomputation. A
// null record or one with an invalid ID unbinds the texture.
void ShaderPropertySheet::SetTextureFromRecord(ShaderTextureName& textureName, const ShaderTextureBindingRecord* record)
{
    const int32_t offset = GetOrAddTexture(textureName);
    if (record == nullptr || !record->textureID.IsValid())
    {
        TextureAt(offset).SetTexture(0, 0, 0, 0, textureName.name);
        SetTextureCompanions(offset, textureName, kUnitTexelSize, GetHDRDecodeValues(kHDRDecodePlain, 0));
        return;
    }
    TextureAt(offset).SetTexture(record->textureID.m_ID, record->dimension, record->auxiliary, record->flag,
                                 textureName.name);
    SetTextureCompanions(offset, textureName, record->texelSize, record->hdrDecode);
}

// Takes a plain property ID, so it has no companion names to work with: a new texture gets no
// companion vectors, and those of an existing texture keep their values.
void ShaderPropertySheet::SetTextureWithDimension(int32_t name, TextureID textureID, int32_t dimension,
                                                  int32_t auxiliary)
{
    int32_t offset = FindPropertyOffset(name, ShaderPropertyKind::Texture);
    if (offset < 0)
    {
        const int32_t index = AddProperty(name, ShaderPropertyKind::Texture, 1);
        offset = static_cast<int32_t>(m_Descriptors[index] & kOffsetMask);
        // The added bytes are uninitialized. SetTexture fills only some of the fields and reads
        // declaredDimension, so the record must be put into its default state first.
        TextureAt(offset) = ShaderTextureProperty();
    }
    TextureAt(offset).SetTexture(textureID.m_ID, dimension, auxiliary, 0, name);
}

// Scale and offset snap as separate pairs, and both members of a pair must be close. (1.0000005,
// 1, 0.25, 0) becomes exactly (1, 1, 0.25, 0): the scale snaps, while the offset stays because
// 0.25 is far from 0.
void ShaderPropertySheet::SetTextureScaleOffset(ShaderTextureName& textureName, const Vector4f& scaleOffset)
{
    Vector4f value = scaleOffset;
    if (std::fabs(value.x - 1.0f) <= kScaleOffsetSnap && std::fabs(value.y - 1.0f) <= kScaleOffsetSnap)
    {
        value.x = 1.0f;
        value.y = 1.0f;
    }
    if (std::fabs(value.z) <= kScaleOffsetSnap && std::fabs(value.w) <= kScaleOffsetSnap)
    {
        value.z = 0.0f;
        value.w = 0.0f;
    }
    const int32_t offset = GetOrAddTexture(textureName);
    int32_t st = TextureAt(offset).scaleOffsetIndex;
    GetOrAddCompanion(textureName.name, textureName.scaleOffsetName, "_ST", st);
    TextureAt(offset).scaleOffsetIndex = st;
    WriteCompanion(st, value);
}

// Reads the current vector, replaces one component and writes it back. Unlike
// SetTextureScaleOffset it does not snap values near the identity.
void ShaderPropertySheet::SetTextureScaleOffsetComponent(ShaderTextureName& textureName, int32_t component,
                                                         float value)
{
    if (component < 0 || component > 3)
        return;
    const int32_t offset = GetOrAddTexture(textureName);
    Vector4f current = GetTextureScaleOffset(TextureAt(offset).scaleOffsetIndex);
    (&current.x)[component] = value;
    int32_t st = TextureAt(offset).scaleOffsetIndex;
    GetOrAddCompanion(textureName.name, textureName.scaleOffsetName, "_ST", st);
    TextureAt(offset).scaleOffsetIndex = st;
    WriteCompanion(st, current);
}

// Takes the relative index from a texture record. A negative index means the texture has no such
// companion and reads as the identity.
Vector4f ShaderPropertySheet::GetTextureScaleOffset(int32_t scaleOffsetIndex) const
{
    if (scaleOffsetIndex < 0)
        return kIdentityScaleOffset;
    Vector4f value;
    std::memcpy(&value, GetValueData(m_Boundaries[static_cast<int32_t>(ShaderPropertyKind::Vector)] + scaleOffsetIndex),
                sizeof(value));
    return value;
}

// Copies the record whole, including its companion indices, so these must already refer to this
// sheet's vector range. CopyTextureFrom is the way to bring a record over from another sheet.
void ShaderPropertySheet::SetTextureValue(int32_t name, const ShaderTextureProperty& record)
{
    const int32_t index = GetOrAddProperty(name, ShaderPropertyKind::Texture, 1, 0);
    std::memcpy(ValueAt(index), &record, sizeof(record));
}

// Returns a pointer into the value array, or null when the texture is missing. The pointer must
// not be kept across an add, which may move the values.
const ShaderTextureProperty* ShaderPropertySheet::GetTextureProperty(int32_t name) const
{
    const int32_t offset = FindPropertyOffset(name, ShaderPropertyKind::Texture);
    return offset >= 0 ? reinterpret_cast<const ShaderTextureProperty*>(m_Values.data() + offset) : nullptr;
}

// Zeroes the ID in each texture record that holds it. Dimension and companions keep their values,
// and neither the layout stamp nor the hashes change.
void ShaderPropertySheet::ClearTextureId(TextureID textureID)
{
    const int32_t k = static_cast<int32_t>(ShaderPropertyKind::Texture);
    for (int32_t i = m_Boundaries[k]; i < m_Boundaries[k + 1]; ++i)
    {
        ShaderTextureProperty& record = TextureAt(static_cast<int32_t>(m_Descriptors[i] & kOffsetMask));
        if (record.textureID == textureID.m_ID)
            record.textureID = 0;
    }
}

// Replaces arrays that borrow a flat block with empty ones of the sheet's own; arrays it already
// owns keep their contents and capacity. Borrowed contents are dropped, not copied, so the caller
// must refill the arrays or reset the boundaries.
void ShaderPropertySheet::DetachExternalArrays()
{
    const MemLabelId label = GetMemLabel();
    if (!m_Names.owns_data())
        m_Names = dynamic_array<int32_t>(label);
    if (!m_Descriptors.owns_data())
        m_Descriptors = dynamic_array<uint32_t>(label);
    if (!m_Values.owns_data())
        m_Values = dynamic_array<uint8_t>(label);
}

// Makes this sheet equal to the other one, including hashes and layout stamp, so a match by stamp
// also holds for the copy. The other sheet's queued properties are not copied, and those queued
// here are discarded.
void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& other)
{
    if (&other == this)
        return;
    // A sheet read from a flat block must not copy into that block.
    DetachExternalArrays();
    std::memcpy(m_Boundaries, other.m_Boundaries, sizeof(m_Boundaries));
    m_Names.assign(other.m_Names.begin(), other.m_Names.end());
    m_Descriptors.assign(other.m_Descriptors.begin(), other.m_Descriptors.end());
    m_Values.assign(other.m_Values.begin(), other.m_Values.end());
    m_Pending.clear();
    m_FullHash = other.m_FullHash;
    m_LayoutHash = other.m_LayoutHash;
    m_LayoutStamp = other.m_LayoutStamp;
    // A sheet read from a flat block has no table of its own.
    if (!other.m_Index.empty() || GetPropertyCount() < kIndexMinProperties)
        m_Index.assign(other.m_Index.begin(), other.m_Index.end());
    else
        RebuildIndex();
}

// Copies one vector, given by its absolute index in the other sheet. The bytes are already in
// stored form, so they are copied raw together with the color flag; going through AddOrSetVector
// would convert a color twice.
void ShaderPropertySheet::CopyVectorFrom(const ShaderPropertySheet& other, int32_t index)
{
    const int32_t target = GetOrAddProperty(other.m_Names[index], ShaderPropertyKind::Vector, 1, 0);
    m_Descriptors[target] |= other.m_Descriptors[index] & (kColorFlag | kCompanionFlag);
    std::memcpy(ValueAt(target), other.GetValueData(index), sizeof(Vector4f));
}

// Copies a texture with its companions and translates the companion indices, which are relative to
// the other sheet's vectors. If those start at 5, companion 2 is property 7 there; if the copy
// lands at property 4 here and this sheet's vectors start at 1, the stored index becomes 3.
void ShaderPropertySheet::CopyTextureFrom(const ShaderPropertySheet& other, int32_t textureName)
{
    const ShaderTextureProperty* source = other.GetTextureProperty(textureName);
    if (source == nullptr)
        return;
    const ShaderTextureProperty copied = *source;
    const int32_t index = GetOrAddProperty(textureName, ShaderPropertyKind::Texture, 1, 0);
    const int32_t offset = static_cast<int32_t>(m_Descriptors[index] & kOffsetMask);
    ShaderTextureProperty record = copied;
    // Until the companions exist here, the record must not carry indices that point at unrelated
    // vectors of this sheet.
    record.scaleOffsetIndex = record.texelSizeIndex = record.hdrDecodeIndex = -1;
    TextureAt(offset) = record;
    const int32_t otherVectors = other.m_Boundaries[static_cast<int32_t>(ShaderPropertyKind::Vector)];
    const int32_t companions[3] = {copied.scaleOffsetIndex, copied.texelSizeIndex, copied.hdrDecodeIndex};
    int32_t copiedIndices[3] = {-1, -1, -1};
    for (int32_t c = 0; c < 3; ++c)
    {
        if (companions[c] < 0)
            continue;
        CopyVectorFrom(other, otherVectors + companions[c]);
        copiedIndices[c] = FindPropertyIndex(other.m_Names[otherVectors + companions[c]], ShaderPropertyKind::Vector) -
                           m_Boundaries[static_cast<int32_t>(ShaderPropertyKind::Vector)];
    }
    // Fetched only after all companions are added, because each add may reallocate the values.
    ShaderTextureProperty& stored = TextureAt(offset);
    stored.scaleOffsetIndex = copiedIndices[0];
    stored.texelSizeIndex = copiedIndices[1];
    stored.hdrDecodeIndex = copiedIndices[2];
}

// Empties the sheet. With keepMemory the sheet's own arrays keep their capacity for refilling;
// borrowed arrays are detached first, so later adds do not write into the flat block. Without it,
// the storage is released.
void ShaderPropertySheet::Clear(bool keepMemory)
{
    std::memset(m_Boundaries, 0, sizeof(m_Boundaries));
    m_FullHash = 0;
    m_LayoutStamp = 0;
    if (keepMemory)
    {
        DetachExternalArrays();
        m_Names.clear();
        m_Descriptors.clear();
        m_Values.clear();
        m_Pending.clear();
        m_Index.clear();
        return;
    }
    const MemLabelId label = GetMemLabel();
    m_Names = dynamic_array<int32_t>(label);
    m_Descriptors = dynamic_array<uint32_t>(label);
    m_Values = dynamic_array<uint8_t>(label);
    m_Pending = dynamic_array<PendingProperty>(label);
    m_Index = dynamic_array<IndexSlot>(label);
}

// Chains three hashes, each seeding the next: names, descriptors, values. The layout hash stops
// before the values, so sheets that differ only in values share it. Setters do not update the
// hashes, so this must run again after changes, and after CommitPendingProperties for queued
// properties to count.
void ShaderPropertySheet::ComputeHash()
{
    if (GetPropertyCount() == 0)
    {
        m_FullHash = 0;
        m_LayoutHash = 0;
        return;
    }
    const uint32_t names = XXH32(m_Names.data(), m_Names.size() * sizeof(int32_t), kHashSeed);
    m_LayoutHash = XXH32(m_Descriptors.data(), m_Descriptors.size() * sizeof(uint32_t), names);
    m_FullHash = XXH32(m_Values.data(), m_Values.size(), m_LayoutHash);
}

// Example: three properties with 24 bytes of values need 24 + 4 * (3 + 3) = 48 bytes plus the
// fixed part, which covers the boundaries and the two hashes.
size_t ShaderPropertySheet::GetFlatSize() const
{
    return m_Values.size() + 4 * (m_Names.size() + m_Descriptors.size()) + kFlatFixedBytes;
}

// The buffer must hold GetFlatSize() bytes. The order is boundaries, names, descriptors, values,
// full hash, layout hash, and ReadFlat depends on it. Queued properties are not written, and the
// hashes go out as last computed.
void ShaderPropertySheet::WriteFlat(void* buffer) const
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    std::memcpy(out, m_Boundaries, sizeof(m_Boundaries));
    out += sizeof(m_Boundaries);
    CopyBytes(out, m_Names.data(), m_Names.size() * 4);
    out += m_Names.size() * 4;
    CopyBytes(out, m_Descriptors.data(), m_Descriptors.size() * 4);
    out += m_Descriptors.size() * 4;
    CopyBytes(out, m_Values.data(), m_Values.size());
    out += m_Values.size();
    std::memcpy(out, &m_FullHash, 4);
    std::memcpy(out + 4, &m_LayoutHash, 4);
}

// Points the arrays into the block instead of copying, so the block must outlive the sheet or its
// next CopyFrom or Clear. Returns false and leaves the sheet as it was when the block does not
// validate.
bool ShaderPropertySheet::ReadFlat(const void* buffer, size_t size)
{
    if (buffer == nullptr || size < kFlatFixedBytes)
        return false;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    int32_t boundaries[kBoundaryCount];
    std::memcpy(boundaries, in, sizeof(boundaries));
    // Validated before anything changes: ascending boundaries that fit the block.
    if (boundaries[0] != 0)
        return false;
    // Starting at 0 and ascending also rules out negative boundaries, so the count below converts
    // to size_t without wrapping.
    for (int32_t k = 0; k < kShaderPropertyKindCount; ++k)
        if (boundaries[k + 1] < boundaries[k])
            return false;
    const size_t count = static_cast<size_t>(boundaries[kShaderPropertyKindCount]);
    // Each property takes 8 bytes, 4 for its name and 4 for its descriptor. Dividing the available
    // size avoids a multiplication that could overflow and keeps the subtraction below from
    // wrapping.
    if (count > (size - kFlatFixedBytes) / 8)
        return false;
    const size_t valueBytes = size - kFlatFixedBytes - 8 * count;
    if (valueBytes > kOffsetMask + 1)
        return false;
    const int32_t* names = reinterpret_cast<const int32_t*>(in + sizeof(boundaries));
    const uint32_t* descriptors = reinterpret_cast<const uint32_t*>(in + sizeof(boundaries) + 4 * count);
    const uint8_t* values = in + sizeof(boundaries) + 8 * count;
    for (size_t i = 0; i < count; ++i)
    {
        int32_t kind = 0;
        // Finds the kind whose range holds property i, stepping over empty ranges. With boundaries
        // {0, 2, 2, 5, ...}, i = 2 passes kinds 0 and 1 and stops at 2. The loop ends because i is
        // below the last boundary.
        while (boundaries[kind + 1] <= static_cast<int32_t>(i))
            ++kind;
        // The end of the value, from offset, array size and element size. Checking it for each
        // property is what allows later reads to use the offsets without a bounds check.
        const size_t end = (descriptors[i] & kOffsetMask) +
                           static_cast<size_t>(GetArraySize(descriptors[i])) *
                               GetElementSize(static_cast<ShaderPropertyKind>(kind));
        if (end > valueBytes)
            return false;
    }
    std::memcpy(m_Boundaries, boundaries, sizeof(boundaries));
    m_Names.wrap_external(const_cast<int32_t*>(names), const_cast<int32_t*>(names) + count);
    m_Descriptors.wrap_external(const_cast<uint32_t*>(descriptors), const_cast<uint32_t*>(descriptors) + count);
    m_Values.wrap_external(const_cast<uint8_t*>(values), const_cast<uint8_t*>(values) + valueBytes);
    m_Pending.clear();
    // The layout came from outside this sheet's own changes, so it gets a fresh stamp instead of
    // keeping the previous one.
    TakeNewLayoutStamp();
    // The block is read once per draw on the render thread: finds stay linear rather than pay for
    // a table.
    m_Index.clear();
    std::memcpy(&m_FullHash, values + valueBytes, 4);
    std::memcpy(&m_LayoutHash, values + valueBytes + 4, 4);
    return true;
}

// Fills in a lookup result. The data pointer refers to this sheet's values, so it is good only
// while they stay in place; the offset lets a caller come back to the value without a search.
void ShaderPropertySheet::Report(ShaderPropertyFound& found, int32_t index, const void* data, int32_t count) const
{
    found.data = data;
    found.count = count;
    found.source = m_LookupSource;
    found.index = index;
    found.offset = static_cast<int32_t>(m_Descriptors[index] & kOffsetMask);
}

const void* ShaderPropertySheet::FindValueAt(int32_t offset, size_t size) const
{
    // Comparing against the size minus the request avoids an overflowing sum, and the middle test
    // keeps that subtraction from wrapping. With 64 value bytes and a 16-byte request, the last
    // accepted offset is 48.
    if (offset < 0 || size > m_Values.size() || static_cast<size_t>(offset) > m_Values.size() - size)
        return nullptr;
    return m_Values.data() + offset;
}

// Only an offset some texture property has: another sheet's offsets may point anywhere.
int32_t ShaderPropertySheet::FindTextureIDOffset(int32_t offset) const
{
    const int32_t end = GetKindEnd(ShaderPropertyKind::Texture);
    // A linear scan over the texture range alone; a match returns the position of the ID field
    // inside the record, so the caller can read just the ID.
    for (int32_t i = GetKindStart(ShaderPropertyKind::Texture); i < end; ++i)
        if (static_cast<int32_t>(m_Descriptors[i] & kOffsetMask) == offset)
            return offset + static_cast<int32_t>(offsetof(ShaderTextureProperty, textureID));
    return -1;
}

// Yields the ID stored in the record without falling back to the default texture, unlike
// GetBindingTexture. On failure `texture` is left unchanged.
bool ShaderPropertySheet::FindTextureAt(int32_t offset, TextureID& texture) const
{
    const int32_t at = FindTextureIDOffset(offset);
    if (at < 0)
        return false;
    std::memcpy(&texture.m_ID, m_Values.data() + at, sizeof(texture.m_ID));
    return true;
}

// The value kind is cast straight to a property kind, so the two enumerations must keep matching
// numbers. The data is reported as stored, meaning that colors are in linear form when they were
// converted on writing.
bool ShaderPropertySheet::FindValues(ShaderValueKind kind, int32_t nameID, ShaderPropertyFound& found) const
{
    const int32_t index = FindPropertyIndex(nameID, static_cast<ShaderPropertyKind>(kind));
    if (index < 0)
        return false;
    Report(found, index, GetValueData(index), GetArraySize(m_Descriptors[index]));
    return true;
}

// Falls back to the named default texture when the record has no valid ID of its own. Without a
// default name (-1) the invalid ID is returned.
TextureID ShaderPropertySheet::GetBindingTexture(int32_t index) const
{
    const auto* record = reinterpret_cast<const ShaderTextureProperty*>(GetValueData(index));
    const TextureID own(record->textureID);
    if (!own.IsValid() && record->defaultTextureName != -1)
        return GetNamedDefaultTexture(record->defaultTextureName);
    return own;
}

// Combines the sheet's texture with the slot data passed in. The binding's dimension is the one
// the caller asks for, not the one stored in the record. When the name is missing, neither output
// is written.
bool ShaderPropertySheet::FindTexture(int32_t nameID, int32_t textureIndex, int32_t samplerIndex, int32_t dimension,
                                      ShaderStage, GfxTextureBinding& binding, ShaderPropertyFound& found) const
{
    const int32_t index = FindPropertyIndex(nameID, ShaderPropertyKind::Texture);
    if (index < 0)
        return false;
    const auto* record = reinterpret_cast<const ShaderTextureProperty*>(GetValueData(index));
    binding.texture = GetBindingTexture(index);
    binding.nameIndex = textureIndex;
    binding.samplerIndex = samplerIndex;
    binding.dimension = dimension;
    Report(found, index, record, 1);
    return true;
}

// Returns only the handle through `value`; the bound offset and size are reached through the
// reported data pointer, which addresses the whole binding record.
bool ShaderPropertySheet::FindConstantBuffer(int32_t nameID, uint32_t& value, ShaderPropertyFound& found) const
{
    const int32_t index = FindPropertyIndex(nameID, ShaderPropertyKind::ConstantBuffer);
    if (index < 0)
        return false;
    const auto* binding = reinterpret_cast<const ShaderConstantBufferBinding*>(GetValueData(index));
    value = binding->handle;
    Report(found, index, binding, 1);
    return true;
}

// Random write targets are looked up among the Buffer properties; the unsigned handle is passed on
// as a signed integer.
bool ShaderPropertySheet::FindRandomWrite(int32_t nameID, int32_t& value, ShaderPropertyFound& found) const
{
    const int32_t index = FindPropertyIndex(nameID, ShaderPropertyKind::Buffer);
    if (index < 0)
        return false;
    uint32_t handle;
    std::memcpy(&handle, GetValueData(index), sizeof(handle));
    value = static_cast<int32_t>(handle);
    Report(found, index, GetValueData(index), 1);
    return true;
}

// The temporary sheet borrows `data` and is destroyed on return, so `use` must not keep a
// reference to it. When the block does not validate, `use` is not called and the result is false.
bool ReadShaderPropertySheetFlatForDevice(const void* data, size_t size, ShaderPropertySheetUse use, void* context)
{
    ShaderPropertySheet sheet(kMemTempAlloc);
    if (!sheet.ReadFlat(data, size))
        return false;
    use(sheet, context);
    return true;
}
