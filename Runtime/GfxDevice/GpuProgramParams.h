#pragma once
// What one stage of a GPU program reads: its plain values (by default and per constant buffer, with struct members of
// instanced buffers), constant buffers, textures, buffers, random-write targets, the per-object matrices it names and
// the extra pointers it hands SetShaderBuffers. The device's reflection fills it with the Add operations (names
// resolved to property IDs through the property-name hook), then Finalize lays the value lists out; before each draw
// PrepareValues gathers the property values into one byte buffer (its sections are at PrepareValues) that the device
// walks when it binds the program.
//
// Threads: built on the thread that owns the device; PrepareValues on the thread that draws.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ShaderPropertyLookup;
struct GpuProgramCreationRecord;

// Bits of a value parameter's flags.
enum GpuProgramParamFlags : uint8_t
{
    kGpuParamMatrix = 0x1,
    kGpuParamVectorizedMatrix = 0x2, // delivered as an array of column vectors
};

// A value a display list being recorded must patch when it is called (32 bytes).
struct GpuProgramPatchRecord
{
    // One element recorded, one in the sheet (16-bit counts).
    static constexpr uint32_t kSingleElement = 0x00010001u;

    uint64_t position = 0; // byte position in the prepared buffer plus the context's base
    int32_t key = -1;      // the property's name ID; a built-in texture's 0xC0000000 | index
    int32_t index = -1;    // where the lookup found it
    const void* source = nullptr;
    uint32_t sizes = kSingleElement; // elements recorded (low 16 bits), elements the property had (high)
    int32_t sheetOffset = -1;        // the value's offset in its sheet's value block, -1 when none
};
static_assert(sizeof(GpuProgramPatchRecord) == 32, "display lists copy patch records as 32 bytes");

// What PrepareValues notes while a display list records.
struct GpuProgramPatchContext
{
    uint64_t base = 0;                                          // where the prepared buffer starts in the recording
    dynamic_array<GpuProgramPatchRecord> values{kMemGfxDevice}; // texture bindings
    dynamic_array<GpuProgramPatchRecord> randomWrites{kMemGfxDevice}; // random-write values
    // The plain values, by kind (ShaderValueKind: floats, vectors, matrices): each record's position
    // is its first element's.
    dynamic_array<GpuProgramPatchRecord> plainValues[3] = {dynamic_array<GpuProgramPatchRecord>(kMemGfxDevice),
                                                           dynamic_array<GpuProgramPatchRecord>(kMemGfxDevice),
                                                           dynamic_array<GpuProgramPatchRecord>(kMemGfxDevice)};
    bool perDrawValues = false; // a value made for the draw itself was written
};

class GpuProgramParams
{
public:
    struct ValueParameter
    {
        int32_t nameID = -1;
        int32_t index = -1;    // a location, or a byte offset inside its constant buffer
        int32_t arraySize = 0; // 0 for a single value
        int32_t baseType = 0;
        uint8_t rows = 1;
        uint8_t columns = 1;
        uint8_t flags = 0; // GpuProgramParamFlags
    };
    // A value list laid out by Finalize: scalars, then vectors, then matrices, with the size its
    // section of the prepared buffer may take.
    struct ValueList
    {
        dynamic_array<ValueParameter> values{kMemGfxDevice};
        int32_t scalarCount = 0;
        int32_t vectorCount = 0;
        int32_t matrixCount = 0;
        int32_t preparedSize = 0;
    };
    struct StructMember
    {
        int32_t nameID = -1;
        int32_t offset = 0; // bytes from the struct's start
        int32_t baseType = 0;
        uint8_t rows = 1;
        uint8_t columns = 1;
        uint8_t flags = 0;
    };
    // An array of structs inside a constant buffer (the instancing buffers' per-instance data).
    struct StructParameter
    {
        int32_t nameID = -1;
        int32_t offset = 0; // bytes, of element 0's first member
        int32_t stride = 0; // bytes between elements
        int32_t elementCount = 0;
        dynamic_array<StructMember> members{kMemGfxDevice};
    };
    struct ConstantBuffer
    {
        int32_t nameID = -1;
        int32_t size = 0;
        int32_t binding = -1;
        ValueList valueList;
        dynamic_array<StructParameter> structs{kMemGfxDevice};
        bool boundWhole = false; // a whole property feeds it (instancing buffers): no value section
    };
    struct TextureParameter
    {
        int32_t nameID = -1;
        int32_t index = -1;
        int32_t samplerIndex = -1;
        int32_t dimension = 0;
        int32_t option = 0;
    };
    struct BufferParameter
    {
        int32_t nameID = -1;
        int32_t index = -1;
        int32_t value = 0;
    };
    struct RandomWriteParameter
    {
        int32_t nameID = -1;
        int32_t index = -1;
        int32_t value0 = 0;
        int32_t value1 = 0;
    };
    // A per-object matrix the program reads, by built-in object-matrix index; index -1: not read.
    struct BuiltinMatrixSlot
    {
        int32_t index = -1;
        uint8_t rows = 0;
        uint8_t columns = 0;
        uint8_t flags = 0;
        int32_t constantBuffer = -1;
    };
    static constexpr int32_t kBuiltinMatrixSlotCount = 6;
    // Name IDs from here on are the device's built-in parameters (BuiltinShaderParamNames.h).
    static constexpr uint32_t kFirstBuiltinNameID = 0x40000000u;

    GpuProgramParams() = default;
    GpuProgramParams(const GpuProgramParams&) = delete;
    GpuProgramParams& operator=(const GpuProgramParams&) = delete;
    virtual ~GpuProgramParams();

    // --- building; each Add appends the name's property ID to `names` (when given) unless it is a
    // built-in one. A constant buffer or struct index the params lack is reported and nothing is
    // added. ---
    // Rows 1; into constant buffer `constantBuffer` (-1: the default list), or with `structIndex`
    // into that struct's members.
    void AddValueParam(const char* name, int32_t index, int32_t arraySize, int32_t baseType, int32_t columns,
                       int32_t constantBuffer, int32_t structIndex, dynamic_array<int32_t>* names);
    // A per-object matrix fills its built-in slot, and is also a value unless it is one of the
    // first two (object-to-world, world-to-object), which the device sets per draw.
    void AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t baseType, int32_t rows,
                        int32_t columns, int32_t constantBuffer, int32_t structIndex, uint8_t flags,
                        dynamic_array<int32_t>* names);
    // Its index in the constant-buffer list.
    int32_t AddConstantBuffer(const char* name, int32_t size, int32_t binding, bool boundWhole,
                              dynamic_array<int32_t>* names);
    // Its index in the buffer's struct list; -1 when the buffer is missing.
    int32_t AddStructParam(const char* name, int32_t constantBuffer, int32_t offset, int32_t stride,
                           int32_t elementCount, dynamic_array<int32_t>* names);
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension, int32_t option,
                         dynamic_array<int32_t>* names);
    void AddBufferParam(const char* name, int32_t index, int32_t value, dynamic_array<int32_t>* names);
    void AddRandomWriteParam(const char* name, int32_t index, dynamic_array<int32_t>* names, int32_t value0,
                             int32_t value1);
    void AddExtraPointer(const void* pointer);

    // Sorts every value list by rows, then columns, matrices after plain values of the same shape,
    // then counts its scalars (one column), vectors and matrices and sizes its section: 4 + 4, 16 or
    // 64 bytes per element, plus the end word; a buffer bound whole counts 4.
    void Finalize();

    // The parameter buffer's sections, all integers 32-bit little-endian without padding:
    // 1. default values: per value found, a header (entry ordinal | element count << 16), the elements
    //    (4, 16 or 64 bytes; those the property lacks up to the array size are zero); then 0xFFFF;
    // 2. per constant buffer: 0xFFFF when a property supplies it whole (it goes to the overrides) or it
    //    is bound whole, else its values as in 1;
    // 3. textures: their count, then one 16-byte binding per texture found;
    // 4. random-write targets: (ordinal, value) per target found, then -1;
    // 5. extra pointers: their count, then the 64-bit pointers;
    // 6. overrides: their count, then {buffer ordinal, value, 64-bit buffer} records of 16 bytes.
    //
    // Appends the parameter buffer (the sections above) to `out`, each value looked up in `local`,
    // then `global` (either may be null). With a patch context (a display list records), plain, texture
    // and random-write values from the global sheet or the built-in tables add patch records, and
    // values made per draw set the context's flag; perDrawValues receives that flag (false without
    // one).
    void PrepareValues(const ShaderPropertyLookup* local, const ShaderPropertyLookup* global,
                       dynamic_array<uint8_t>& out, ShaderStage stage, GpuProgramPatchContext* patch,
                       bool& perDrawValues) const;

    const ValueList& GetDefaultValues() const { return m_DefaultValues; }
    const dynamic_array<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    // For the reflection that grows struct parameters as it meets their members; null outside the list.
    ConstantBuffer* EditConstantBuffer(int32_t index)
    {
        return index >= 0 && static_cast<size_t>(index) < m_ConstantBuffers.size() ? &m_ConstantBuffers[index] : nullptr;
    }
    const dynamic_array<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const dynamic_array<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const dynamic_array<RandomWriteParameter>& GetRandomWriteParams() const { return m_RandomWriteParams; }
    const BuiltinMatrixSlot& GetBuiltinMatrixSlot(int32_t slot) const { return m_BuiltinMatrices[slot]; }
    // Bit 1 << slot for each built-in object matrix the program reads (its slot's index set).
    uint32_t GetBuiltinMatrixMask() const { return m_BuiltinMatrixMask; }
    const dynamic_array<const void*>& GetExtraPointers() const { return m_ExtraPointers; }
    // The value sections' sizes added up (after Finalize).
    int32_t GetValuesSize() const { return m_ValuesSize; }
    // The most bytes PrepareValues can write for these parameters (every value, texture, target,
    // pointer and override found), so a caller can reserve the buffer before it knows what is found.
    size_t GetPreparedSizeBound() const;

private:
    void AddValue(const char* name, int32_t index, int32_t arraySize, int32_t baseType, int32_t rows, int32_t columns,
                  int32_t constantBuffer, int32_t structIndex, uint8_t flags, bool matrix,
                  dynamic_array<int32_t>* names);
    // Null, reported, for an index the params lack.
    ConstantBuffer* FindConstantBuffer(int32_t constantBuffer);
    ValueList* FindValueList(int32_t constantBuffer);
    StructParameter* FindStruct(int32_t constantBuffer, int32_t structIndex);

    ValueList m_DefaultValues;
    dynamic_array<ConstantBuffer> m_ConstantBuffers{kMemGfxDevice};
    dynamic_array<TextureParameter> m_TextureParams{kMemGfxDevice};
    dynamic_array<BufferParameter> m_BufferParams{kMemGfxDevice};
    dynamic_array<RandomWriteParameter> m_RandomWriteParams{kMemGfxDevice};
    BuiltinMatrixSlot m_BuiltinMatrices[kBuiltinMatrixSlotCount];
    uint32_t m_BuiltinMatrixMask = 0;
    dynamic_array<const void*> m_ExtraPointers{kMemGfxDevice};
    int32_t m_ValuesSize = 0;
};
static_assert(sizeof(GpuProgramParams::ValueParameter) == 20, "value parameters are 20-byte records");
static_assert(sizeof(GpuProgramParams::TextureParameter) == 20, "texture parameters are 20-byte records");
static_assert(sizeof(GpuProgramParams::BufferParameter) == 12, "buffer parameters are 12-byte records");
static_assert(sizeof(GpuProgramParams::RandomWriteParameter) == 16, "random-write parameters are 16-byte records");

// An empty parameters object, stored in the record (and returned); the device destroys it
// (GfxDevice::DestroyGpuProgramParams) with the label it was made with.
GpuProgramParams* CreateGpuProgramParameters(GpuProgramCreationRecord& record, MemLabelId label = kMemGfxDevice);

// PrepareValues over one sheet, without patching (the device's ApplyPropertySheet).
void FillParamValuesFromPropertySheet(const GpuProgramParams& params, const ShaderPropertyLookup& sheet,
                                      dynamic_array<uint8_t>& out, ShaderStage stage);
