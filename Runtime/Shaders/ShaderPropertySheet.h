#pragma once
// ShaderPropertySheet: the flat store of named shader values every draw reads: floats, vectors,
// matrices, textures (with their scale-offset, texel-size and HDR-decode companion vectors),
// constant-buffer bindings and buffers. The sheet can be written into one block for the threaded
// device, and it answers the device layer's property lookups. Reference-counted (the count is
// atomic), never locked: changed on one thread, shared only while nobody changes it.
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderTextureFacts.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>

// The property kinds, in the order of their ranges.
enum class ShaderPropertyKind : int32_t
{
    Float = 0,
    Vector = 1,
    Matrix = 2,
    Texture = 3,
    ConstantBuffer = 4,
    Buffer = 5,
};
constexpr int32_t kShaderPropertyKindCount = 6;

// Flags of the setters.
enum ShaderPropertyFlags : uint32_t
{
    kShaderPropertyColor = 1u << 0,     // the value is a colour: converted in linear space
    kShaderPropertyAlwaysAdd = 1u << 1, // skip the lookup, always add
};

// The 36-byte value of a texture property.
struct ShaderTextureProperty
{
    uint32_t textureID = 0;
    int32_t dimension = 0;
    int32_t declaredDimension = 1; // 1: any
    int32_t auxiliary = 0;
    int32_t flag = 0;
    int32_t defaultTextureName = -1; // a built-in default texture's property id, or -1
    int32_t scaleOffsetIndex = -1;   // companions, relative to the vector range's start; -1 while absent
    int32_t texelSizeIndex = -1;
    int32_t hdrDecodeIndex = -1;

    // Stores the id and dimension, logging a dimension the declared one (other than 1, any) does not
    // match but keeping it; then the value and the flag (as flag == 1).
    void SetTexture(uint32_t id, int32_t givenDimension, int32_t value, int32_t givenFlag, int32_t propertyName);
};
static_assert(sizeof(ShaderTextureProperty) == 36, "texture records are nine words");

// A texture property's name with its companions' ids ("_ST", "_TexelSize", "_HDR" appended), each
// -1 until known; unknown ones are made from the name when first needed.
struct ShaderTextureName
{
    int32_t name = -1;
    int32_t scaleOffsetName = -1;
    int32_t texelSizeName = -1;
    int32_t hdrDecodeName = -1;

    ShaderTextureName() = default;
    explicit ShaderTextureName(int32_t nameID) : name(nameID) {}
};

// A prepared binding (a render texture's or a command buffer's) for SetTextureFromRecord.
struct ShaderTextureBindingRecord
{
    TextureID textureID;
    int32_t dimension = 0;
    int32_t auxiliary = 0;
    int32_t flag = 0;
    Vector4f texelSize{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4f hdrDecode{1.0f, 1.0f, 0.0f, 0.0f};
};

// The 12-byte value of a constant-buffer property.
struct ShaderConstantBufferBinding
{
    uint32_t handle = 0;
    int32_t offset = 0;
    int32_t size = 0;
};

// Owned by a material's render snapshot, a shader's defaults, the shared pass context, or a
// temporary of a renderer or render loop.
class ShaderPropertySheet final : public ShaderPropertyLookup, public ThreadSharedObject<ShaderPropertySheet>
{
public:
    // Descriptor bits: offset (bits 0-19), array size (20-29), colour (30), companion (31).
    static constexpr uint32_t kOffsetMask = 0xFFFFFu;
    static constexpr int32_t kArraySizeShift = 20;
    static constexpr uint32_t kArraySizeMask = 0x3FFu;
    // Colour values are stored in linear space while the active colour space is linear.
    static constexpr uint32_t kColorFlag = 1u << 30;
    // Whether a kColorFlag value is converted now (the active colour space is linear): a writer that
    // keeps a colour's place asks it, and keeps it again when GetActiveColorSpaceChanges moves.
    static bool ConvertsColors();
    static constexpr uint32_t kCompanionFlag = 1u << 31;
    static constexpr int32_t kMaxArraySize = 1023;
    static constexpr int32_t kBoundaryCount = kShaderPropertyKindCount + 1;
    // Bytes of the flat form besides the arrays: seven boundaries and two hashes.
    static constexpr size_t kFlatFixedBytes = 36;

    explicit ShaderPropertySheet(MemLabelId label);
    // A deep copy under a new label.
    ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& other);
    ~ShaderPropertySheet() override;

    // --- find and add ---
    // The value's byte offset, or -1. Inline: every draw's parameter gathering runs it.
    int32_t FindPropertyOffset(int32_t name, ShaderPropertyKind kind) const
    {
        const uint32_t k = static_cast<uint32_t>(kind);
        if (k >= static_cast<uint32_t>(kShaderPropertyKindCount))
            return -1;
        if (UsesIndex(k))
        {
            const IndexSlot* slot = FindIndexSlot(name, k);
            return slot != nullptr ? slot->offset : -1;
        }
        const int32_t index = WalkRange(name, k);
        return index >= 0 ? static_cast<int32_t>(m_Descriptors[index] & kOffsetMask) : -1;
    }
    // The property's index in the name array (within its kind's range), or -1. Of two properties
    // of one name and kind (kShaderPropertyAlwaysAdd), the first.
    int32_t FindPropertyIndex(int32_t name, ShaderPropertyKind kind) const
    {
        const uint32_t k = static_cast<uint32_t>(kind);
        if (k >= static_cast<uint32_t>(kShaderPropertyKindCount))
            return -1;
        if (UsesIndex(k))
        {
            const IndexSlot* slot = FindIndexSlot(name, k);
            return slot != nullptr ? m_Boundaries[k] + (slot->entry & kIndexRelativeMask) : -1;
        }
        return WalkRange(name, k);
    }
    int32_t GetOrAddProperty(int32_t name, ShaderPropertyKind kind, int32_t arraySize, uint32_t flags);
    bool HasProperty(int32_t name) const;
    // A property not in the sheet is queued; gives the value offset, and the index (-1 when queued).
    int32_t AddPropertyDeferred(int32_t name, ShaderPropertyKind kind, int32_t arraySize, uint32_t flags,
                                int32_t* index);
    int32_t FindPendingProperty(int32_t name, ShaderPropertyKind kind) const;
    void CommitPendingProperties();
    void ReserveProperties(size_t count);
    void ReserveValueBytes(size_t count);
    // Grows the value buffer for a queued property's value; the new bytes, for the caller to write.
    uint8_t* AppendValueBytes(size_t count);

    // --- plain values ---
    // The usual write, a value of a property the sheet holds that is not a colour, is stored inline
    // (a material's setters come here on every call); any other goes through AddOrSet.
    void SetFloat(int32_t name, uint32_t flags, float value)
    {
        const int32_t index = flags == 0 ? FindPropertyIndex(name, ShaderPropertyKind::Float) : -1;
        if (index >= 0 && (m_Descriptors[index] & kColorFlag) == 0)
            std::memcpy(ValueAt(index), &value, sizeof(value));
        else
            AddOrSetFloat(name, flags, value);
    }
    float GetFloat(int32_t index) const; // index into the whole name array
    void SetVector(int32_t name, const Vector4f& value, uint32_t flags)
    {
        const int32_t index = flags == 0 ? FindPropertyIndex(name, ShaderPropertyKind::Vector) : -1;
        if (index >= 0 && (m_Descriptors[index] & kColorFlag) == 0)
            std::memcpy(ValueAt(index), &value, sizeof(value));
        else
            AddOrSetVector(name, value, flags);
    }
    Vector4f GetVector(int32_t index) const;
    // Stores at a value offset FindPropertyOffset gave for a float or a vector of this sheet, a
    // colour (`color`: its descriptor's kColorFlag) converted as SetFloat and SetVector convert it:
    // a writer that keeps the offset of the properties it writes sets without a find.
    void SetFloatAt(int32_t offset, bool color, float value)
    {
        if (color)
            SetColorFloatAt(offset, value);
        else
            std::memcpy(m_Values.data() + offset, &value, sizeof(value));
    }
    void SetVectorAt(int32_t offset, bool color, const Vector4f& value)
    {
        if (color)
            SetColorVectorAt(offset, value);
        else
            std::memcpy(m_Values.data() + offset, &value, sizeof(value));
    }
    // The same from four floats, stored from registers: a vector a caller built in memory by
    // narrower stores (a colour made component by component) waits for them before a 16-byte load.
    void SetVectorAt(int32_t offset, bool color, float x, float y, float z, float w)
    {
        if (color)
        {
            SetColorVectorAt(offset, Vector4f(x, y, z, w));
            return;
        }
        typedef float Lanes __attribute__((vector_size(16)));
        const Lanes lanes = {x, y, z, w};
        std::memcpy(m_Values.data() + offset, &lanes, sizeof(lanes));
    }
    void SetVectorComponent(int32_t name, int32_t component, const Vector4f& baseVector, uint32_t flags, float value);
    void SetMatrix(int32_t name, const Matrix4x4f& value, uint32_t flags);
    // Kinds Float, Vector and Matrix; a null source clears. The index, or -1 for count 0.
    int32_t SetArrayProperty(int32_t name, ShaderPropertyKind kind, const void* source, int32_t count);
    dynamic_array<Matrix4x4f> GetMatrixArray(int32_t name) const;
    void SetBuffer(int32_t name, uint32_t handle, uint32_t flags);
    // Checked against the capability record; the index, or -1 when nothing was stored.
    int32_t SetConstantBuffer(int32_t name, uint32_t handle, int32_t offset, int32_t size, uint32_t flags);

    // --- textures ---
    // The record's value offset, adding it with defaults (and its three companions) when missing.
    int32_t GetOrAddTexture(ShaderTextureName& textureName, int32_t declaredDimension = 1,
                            int32_t defaultTextureName = -1);
    // Null binds nothing and resets the companions to their defaults.
    void SetTexture(ShaderTextureName& textureName, const ShaderTextureFacts* texture);
    void SetTextureOverrideId(ShaderTextureName& textureName, const ShaderTextureFacts* texture, TextureID idOverride);
    void AssignTexture(int32_t offset, ShaderTextureName& textureName, const ShaderTextureFacts* texture,
                       bool useDataSize, TextureID idOverride);
    void SetTextureWithScaleOffset(ShaderTextureName& textureName, const ShaderTextureFacts* texture,
                                   const Vector4f& scaleOffset);
    void SetTextureWithExplicitSize(ShaderTextureName& textureName, TextureID textureID, int32_t width, int32_t height,
                                    float texelX, float texelY);
    // Null, or a record with texture id 0, binds nothing and writes the defaults.
    void SetTextureFromRecord(ShaderTextureName& textureName, const ShaderTextureBindingRecord* record);
    void SetTextureWithDimension(int32_t name, TextureID textureID, int32_t dimension, int32_t auxiliary);
    // Scale (x, y) and offset (z, w); near-identity pairs snap.
    void SetTextureScaleOffset(ShaderTextureName& textureName, const Vector4f& scaleOffset);
    void SetTextureScaleOffsetComponent(ShaderTextureName& textureName, int32_t component, float value);
    // (1, 1, 0, 0) for a negative index; the index is relative to the vector range.
    Vector4f GetTextureScaleOffset(int32_t scaleOffsetIndex) const;
    void SetTextureValue(int32_t name, const ShaderTextureProperty& record);
    const ShaderTextureProperty* GetTextureProperty(int32_t name) const;
    // The texture a binding of the texture property at `index` (of the whole name array) takes: its
    // own, else its named default's.
    TextureID GetBindingTexture(int32_t index) const;
    // Every record holding the id gets 0 (the texture is being destroyed).
    void ClearTextureId(TextureID textureID);

    // --- whole sheet ---
    void CopyFrom(const ShaderPropertySheet& other);
    void CopyVectorFrom(const ShaderPropertySheet& other, int32_t index);
    void CopyTextureFrom(const ShaderPropertySheet& other, int32_t textureName);
    void Clear(bool keepMemory);
    void ComputeHash();
    uint32_t GetFullHash() const { return m_FullHash; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }
    // Names the layout the finds answer from (names, kinds, offsets, array sizes): two sheets with
    // one stamp give every find the same index and offset. A copy takes its source's stamp, every
    // add, clear or flat read a new one (0: empty), so a reader may resolve places once per stamp.
    uint64_t GetLayoutStamp() const override { return m_LayoutStamp; }
    size_t GetFlatSize() const;
    void WriteFlat(void* buffer) const;
    // Points the arrays at the block (no copy); the block must outlive the sheet's use of it.
    bool ReadFlat(const void* buffer, size_t size);

    // --- layout ---
    int32_t GetPropertyCount() const { return m_Boundaries[kShaderPropertyKindCount]; }
    int32_t GetKindStart(ShaderPropertyKind kind) const { return m_Boundaries[static_cast<int32_t>(kind)]; }
    int32_t GetKindEnd(ShaderPropertyKind kind) const { return m_Boundaries[static_cast<int32_t>(kind) + 1]; }
    int32_t GetName(int32_t index) const { return m_Names[index]; }
    uint32_t GetDescriptor(int32_t index) const { return m_Descriptors[index]; }
    size_t GetValueBytes() const { return m_Values.size(); }
    // The value buffer: a FindPropertyOffset result is an offset into it.
    const uint8_t* GetValues() const { return m_Values.data(); }
    // The same for a writer storing plain floats and vectors at their offsets (a colour converts
    // through SetFloatAt and SetVectorAt); it holds until the sheet's next re-layout.
    uint8_t* GetValuesForWrite() { return m_Values.data(); }
    const uint8_t* GetValueData(int32_t index) const { return m_Values.data() + (m_Descriptors[index] & kOffsetMask); }
    static int32_t GetArraySize(uint32_t descriptor) { return (descriptor >> kArraySizeShift) & kArraySizeMask; }
    static int32_t GetElementSize(ShaderPropertyKind kind);

    // --- the device layer's lookups ---
    bool FindValues(ShaderValueKind kind, int32_t nameID, ShaderPropertyFound& found) const override;
    bool FindTexture(int32_t nameID, int32_t textureIndex, int32_t samplerIndex, int32_t dimension, ShaderStage stage,
                     GfxTextureBinding& binding, ShaderPropertyFound& found) const override;
    bool FindConstantBuffer(int32_t nameID, uint32_t& value, ShaderPropertyFound& found) const override;
    // Random-write targets are buffer properties.
    bool FindRandomWrite(int32_t nameID, int32_t& value, ShaderPropertyFound& found) const override;
    // The source the finds report (Local for a draw's sheet, Global for the pass context's).
    void SetLookupSource(ShaderPropertySource source) { m_LookupSource = source; }
    // The threaded device's transfer: the flat form, the reference count and the recorded offsets.
    int32_t GetTransferPropertyCount() const override { return GetPropertyCount(); }
    size_t GetTransferSize() const override { return GetFlatSize(); }
    void WriteTransfer(void* buffer) const override { WriteFlat(buffer); }
    void AddTransferReference() const override { AddRef(); }
    void ReleaseTransferReference() const override { Release(); }
    const void* FindValueAt(int32_t offset, size_t size) const override;
    bool FindTextureAt(int32_t offset, TextureID& texture) const override;
    int32_t FindTextureIDOffset(int32_t offset) const override;
    ShaderValueBlock GetValueBlock() const override { return {m_Values.data(), m_Values.size()}; }

    // From this many properties on the sheet keeps its index table; finds of a kind with at least
    // kIndexMinRange properties go through it (below that a walk of the range is as fast).
    static constexpr int32_t kIndexMinProperties = 16;
    static constexpr int32_t kIndexMinRange = 8;

private:
    // One slot of the index table: entry is the kind (top bits) and the index relative to the kind's
    // start, -1 for an empty slot. At most half the slots are used, so every probe ends.
    // The value's offset rides along, as it never changes once the property exists.
    struct IndexSlot
    {
        int32_t name;
        int32_t entry;
        int32_t offset;
    };
    static constexpr int32_t kIndexKindShift = 24;
    static constexpr int32_t kIndexRelativeMask = (1 << kIndexKindShift) - 1;
    // Property ids are handed out in sequence: multiplying by an odd constant keeps consecutive
    // ids in distinct low bits, so a run of ids fills a run of slots without collisions.
    static uint32_t IndexHash(int32_t name, uint32_t kind)
    {
        return static_cast<uint32_t>(name) * 0x9E3779B1u + kind * 0x7FEB352Du;
    }
    bool UsesIndex(uint32_t kind) const
    {
        return m_Boundaries[kind + 1] - m_Boundaries[kind] >= kIndexMinRange && !m_Index.empty();
    }
    const IndexSlot* FindIndexSlot(int32_t name, uint32_t kind) const
    {
        const uint32_t mask = static_cast<uint32_t>(m_Index.size()) - 1;
        for (uint32_t s = IndexHash(name, kind) & mask;; s = (s + 1) & mask)
        {
            const IndexSlot& slot = m_Index[s];
            if (slot.entry < 0)
                return nullptr;
            if (slot.name == name && static_cast<uint32_t>(slot.entry) >> kIndexKindShift == kind)
                return &slot;
        }
    }
    int32_t WalkRange(int32_t name, uint32_t kind) const
    {
        const int32_t* names = m_Names.data();
        for (int32_t i = m_Boundaries[kind], end = m_Boundaries[kind + 1]; i < end; ++i)
            if (names[i] == name)
                return i;
        return -1;
    }
    // A layout stamp no sheet had before.
    void TakeNewLayoutStamp();
    // Fills the table from the arrays, or empties it for a small sheet.
    void RebuildIndex();
    // Records a property just added at the end of its kind's range.
    void IndexAdded(int32_t name, int32_t kind, int32_t relativeIndex, int32_t offset);
    void InsertIndexSlot(int32_t name, int32_t kind, int32_t relativeIndex, int32_t offset);

    struct PendingProperty
    {
        int32_t kind;
        int32_t name;
        uint32_t descriptor;
    };

    int32_t AddProperty(int32_t name, ShaderPropertyKind kind, int32_t arraySize);
    // Arrays wrapping a flat block become empty owned ones (the block is left as it is).
    void DetachExternalArrays();
    // Fills a find's answer with this sheet's source.
    void Report(ShaderPropertyFound& found, int32_t index, const void* data, int32_t count) const;
    uint8_t* ValueAt(int32_t index) { return m_Values.data() + (m_Descriptors[index] & kOffsetMask); }
    // SetFloat and SetVector in every case: the property added when missing, the flags applied, a
    // colour converted to linear space when the project is.
    void AddOrSetFloat(int32_t name, uint32_t flags, float value);
    void AddOrSetVector(int32_t name, const Vector4f& value, uint32_t flags);
    void SetColorFloatAt(int32_t offset, float value);
    void SetColorVectorAt(int32_t offset, const Vector4f& value);
    // The companion vector's index relative to the vector range, creating it when missing.
    int32_t GetOrAddCompanion(int32_t textureName, int32_t& companionName, const char* suffix, int32_t& stored);
    void WriteCompanion(int32_t relativeIndex, const Vector4f& value);
    void WriteTextureDefaults(int32_t offset, ShaderTextureName& textureName);
    void SetTextureCompanions(int32_t offset, ShaderTextureName& textureName, const Vector4f& texelSize,
                              const Vector4f& hdrDecode);
    ShaderTextureProperty& TextureAt(int32_t offset)
    {
        return *reinterpret_cast<ShaderTextureProperty*>(m_Values.data() + offset);
    }

    // Three parallel arrays (name ids, descriptors, value bytes): names and descriptors are grouped
    // by kind in ranges [B[k], B[k+1]), values are packed in creation order, so indices relative to a
    // kind's start never change when properties are added.
    int32_t m_Boundaries[kBoundaryCount] = {};
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    dynamic_array<uint8_t> m_Values;
    dynamic_array<PendingProperty> m_Pending;
    // Empty, or a power-of-two open-addressing table covering every property of the arrays, mapping
    // (name, kind) to the relative index; kept beside the arrays, no part of the flat form.
    dynamic_array<IndexSlot> m_Index;
    uint32_t m_FullHash = 0;
    uint32_t m_LayoutHash = 0;
    uint64_t m_LayoutStamp = 0;
    ShaderPropertySource m_LookupSource = ShaderPropertySource::Local;
};

// The flat form a threaded device sent read back as a temporary sheet for the call of use (the
// device layer's flat reader, installed with the shader statics); false when the bytes are no sheet.
bool ReadShaderPropertySheetFlatForDevice(const void* data, size_t size, ShaderPropertySheetUse use, void* context);
