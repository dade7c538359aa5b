/*
 * Collects the parameters a GPU program reads and, for a draw, turns them into one flat byte
 * stream of property values. The Add calls append to lists and hand back indexes that later Add
 * calls use to name a constant buffer or struct. Finalize then sorts each value list and counts
 * its kinds; PrepareValues tells a value's kind from its place in that order, so it must run after
 * Finalize, with no value added in between. Its lookups try the local sheet before the global one,
 * and what neither has is left out of the stream. With a patch context, the same pass also notes
 * the byte positions of values to look up again.
 */
#include "Runtime/GfxDevice/GpuProgramParams.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Word, Pointer and PatchWord copy integers straight from memory, so on a big-endian host the
// stream would not be the little-endian one the header promises.
static_assert(std::endian::native == std::endian::little, "the parameter buffer is written in host byte order");

namespace GpuProgramParamsCpp
{
// Cannot be mistaken for a value header while element counts stay below 65536: a header keeps the
// count, at least 1, in its high half, and here the high half is 0.
constexpr uint32_t kSectionEnd = 0xFFFF;
// Stands where the next target's ordinal would be; ordinals are list indexes and start at 0.
constexpr int32_t kRandomWriteEnd = -1;
// Sets the top two bits of a patch key, so index 5 gives 0xC0000005, which is negative once stored
// as int32_t.
constexpr uint32_t kBuiltinTextureTag = 0xC0000000u;
// Bytes of one Word: a value's header and a section's end word both take this much.
constexpr int32_t kHeaderSize = 4;
// A vector takes 16 bytes and a matrix 64 whatever its rows and columns, so a two-column value
// still fills 16.
constexpr int32_t kElementSizes[3] = {4, 16, 64}; // by ShaderValueKind
// The object matrices the device sets per draw itself: they fill their slots only.
constexpr int32_t kPerDrawObjectMatrices = 2;

// The name's property ID, appended to the caller's list unless it names a built-in parameter.
int32_t ResolveName(const char* name, dynamic_array<int32_t>* names)
{
    // May be -1, which callers store like any other ID.
    const int32_t nameID = ResolveGfxPropertyName(name);
    // -1 needs its own test because as unsigned it is 0xFFFFFFFF, above kFirstBuiltinNameID. It is
    // appended like an ordinary ID: 0x3FFFFFFF and -1 go into the list, 0x40000000 does not.
    if (names != nullptr && (nameID == -1 || static_cast<uint32_t>(nameID) < GpuProgramParams::kFirstBuiltinNameID))
        names->push_back(nameID);
    return nameID;
}

// Rows, then columns, then plain values before matrices of the same shape.
bool ValueOrder(const GpuProgramParams::ValueParameter& a, const GpuProgramParams::ValueParameter& b)
{
    if (a.rows != b.rows)
        return a.rows < b.rows;
    if (a.columns != b.columns)
        return a.columns < b.columns;
    // Compares only the matrix bit, so the vectorized flag does not affect the order; values equal
    // in all three keys keep the order they were added in, since the sort is stable.
    return (a.flags & kGpuParamMatrix) < (b.flags & kGpuParamMatrix);
}

// An arraySize of 0 marks a single value, which still takes one element in the stream.
int32_t ElementCount(const GpuProgramParams::ValueParameter& value)
{
    return value.arraySize > 0 ? value.arraySize : 1;
}

// Orders one list and derives its counts and section size. A float, a four-column vector and a 4x4
// matrix array of 2 give counts 1, 1, 1 and a size of 4 + (4 + 4) + (4 + 16) + (4 + 128) = 164
// bytes.
void LayOut(GpuProgramParams::ValueList& list)
{
    // The counting below takes runs from the front, so it depends on this sort. Sorting also fixes
    // each value's ordinal, the number its header carries.
    std::stable_sort(list.values.begin(), list.values.end(), &ValueOrder);
    const int32_t count = static_cast<int32_t>(list.values.size());
    int32_t i = 0;
    while (i < count && list.values[i].columns == 1)
        ++i;
    list.scalarCount = i;
    // Plain values have one row, so they come before matrices of two or more rows, and the run of
    // vectors ends at the first entry with the matrix bit.
    while (i < count && (list.values[i].flags & kGpuParamMatrix) == 0)
        ++i;
    list.vectorCount = i - list.scalarCount;
    list.matrixCount = count - i;
    int32_t size = kHeaderSize; // the end word
    for (int32_t k = 0; k < count; ++k)
    {
        // The numbers 0, 1 and 2 index kElementSizes and must agree with the kind WriteValues
        // picks from the same counts, or preparedSize no longer bounds what is written.
        const int32_t kind = k < list.scalarCount ? 0 : k < list.scalarCount + list.vectorCount ? 1 : 2;
        size += kHeaderSize + kElementSizes[kind] * ElementCount(list.values[k]);
    }
    list.preparedSize = size;
}

// Appends to the prepared buffer; positions are from the buffer's start.
class Writer
{
public:
    // Does not clear the buffer: bytes already in it stay, and Position counts them too.
    explicit Writer(dynamic_array<uint8_t>& out) : m_Out(out) {}
    size_t Position() const { return m_Out.size(); }
    void Word(uint32_t word) { Bytes(&word, sizeof(word)); }
    void Pointer(const void* pointer)
    {
        // Widened to 64 bits first, so a pointer takes 8 bytes on 32-bit platforms as well, the
        // size GetPreparedSizeBound counts.
        const uint64_t value = reinterpret_cast<uintptr_t>(pointer);
        Bytes(&value, sizeof(value));
    }
    void Bytes(const void* data, size_t size)
    {
        // A size of 0 may come with a null pointer, from a property without data or an empty
        // override list, and memcpy must not be given one.
        if (size != 0)
            std::memcpy(m_Out.push_back_uninitialized(size), data, size);
    }
    void Zeros(size_t size)
    {
        if (size != 0)
            std::memset(m_Out.push_back_uninitialized(size), 0, size);
    }
    // Takes a position, not a pointer, since the buffer may have moved as it grew. The word must
    // already have been written.
    void PatchWord(size_t position, uint32_t word) { std::memcpy(m_Out.data() + position, &word, sizeof(word)); }

private:
    dynamic_array<uint8_t>& m_Out;
};

// The local sheet first, then the global one; `find` fills `found` from one sheet.
template <class Find>
bool FindInSheets(const ShaderPropertyLookup* local, const ShaderPropertyLookup* global, ShaderPropertyFound& found,
                  Find find)
{
    // The first sheet that has the property wins, so a local value hides a global one of the same
    // name.
    for (const ShaderPropertyLookup* sheet : {local, global})
    {
        // Reset for each sheet, so nothing a failed local lookup left behind is taken for part of
        // the global result.
        found = ShaderPropertyFound();
        if (sheet != nullptr && find(*sheet))
            return true;
    }
    return false;
}

// A value a display list must look up again when it is called: one from the global sheet (by its
// name) or from the built-in tables (by its index).
bool IsPatchedSource(ShaderPropertySource source)
{
    return source == ShaderPropertySource::Global || source == ShaderPropertySource::Builtin;
}

// Writes one section: a header and elements for each value found, then the end word. A value in
// neither sheet leaves no trace, so a reader must match entries by the ordinal in the header, not
// by counting them.
void WriteValues(const GpuProgramParams::ValueList& list, const ShaderPropertyLookup* local,
                 const ShaderPropertyLookup* global, Writer& writer, GpuProgramPatchContext* patch)
{
    const int32_t count = static_cast<int32_t>(list.values.size());
    for (int32_t i = 0; i < count; ++i)
    {
        const GpuProgramParams::ValueParameter& value = list.values[i];
        // Uses the counts from LayOut; before Finalize they are all 0 and every value would be
        // looked up as a matrix.
        const ShaderValueKind kind = i < list.scalarCount                      ? ShaderValueKind::Float
                                     : i < list.scalarCount + list.vectorCount ? ShaderValueKind::Vector
                                                                               : ShaderValueKind::Matrix;
        ShaderPropertyFound found;
        if (!FindInSheets(local, global, found,
                          [&](const ShaderPropertyLookup& sheet)
                          { return sheet.FindValues(kind, value.nameID, found); }))
            continue;
        const int32_t elements = ElementCount(value);
        const size_t elementSize = kElementSizes[static_cast<int32_t>(kind)];
        // Limits the copy to what both sides have. For a vector array of 4 whose property holds 2,
        // 32 bytes are copied and 32 zeroed; a longer property is cut to the declared size, and
        // one without data becomes all zeros.
        const int32_t copied = found.data == nullptr ? 0 : std::clamp(found.count, 0, elements);
        // Entry 2 with 3 elements gives 0x00030002.
        writer.Word(static_cast<uint32_t>(i & 0xFFFF) | static_cast<uint32_t>(elements) << 16);
        if (patch != nullptr)
        {
            if (IsPatchedSource(found.source))
            {
                GpuProgramPatchRecord& record = patch->plainValues[static_cast<int32_t>(kind)].emplace_back();
                // Read after the header is written, so it points at the first element.
                record.position = writer.Position() + patch->base;
                record.key = value.nameID;
                record.index = found.index;
                record.source = found.data;
                // Keeps the property's own count, not the clamped one: 4 elements recorded from a
                // property of 2 give 0x00020004.
                record.sizes = (static_cast<uint32_t>(elements) & 0xFFFF) |
                               (static_cast<uint32_t>(std::clamp(found.count, 0, 0xFFFF)) << 16);
            }
            else if (found.source == ShaderPropertySource::PerDraw)
                patch->perDrawValues = true;
        }
        // The declared number of elements is filled in full, so the next header is found from this
        // one's count alone.
        writer.Bytes(found.data, copied * elementSize);
        writer.Zeros((elements - copied) * elementSize);
    }
    writer.Word(kSectionEnd);
}

// Copied into the stream as raw bytes, so the members and their order are the format: 4 + 4 + 8
// bytes, with no padding between them.
struct Override
{
    // Index into m_ConstantBuffers.
    int32_t bufferOrdinal;
    uint32_t value;
    // The address the lookup found, held in 64 bits on every platform.
    uint64_t buffer;
};
static_assert(sizeof(Override) == 16, "overrides are 16-byte records");
} // namespace GpuProgramParamsCpp

GpuProgramParams::~GpuProgramParams() = default;

GpuProgramParams::ConstantBuffer* GpuProgramParams::FindConstantBuffer(int32_t constantBuffer)
{
    // The negative test comes first, as the cast to size_t would turn a negative index into a huge
    // one.
    QUARN_FAIL_RETURN_IF(constantBuffer < 0 || static_cast<size_t>(constantBuffer) >= m_ConstantBuffers.size(), nullptr,
                         Format("GPU program parameters: no constant buffer %d", constantBuffer).c_str());
    return &m_ConstantBuffers[constantBuffer];
}

GpuProgramParams::ValueList* GpuProgramParams::FindValueList(int32_t constantBuffer)
{
    // -1 means the default list and is not an error here; other negative indexes are reported by
    // FindConstantBuffer.
    if (constantBuffer == -1)
        return &m_DefaultValues;
    ConstantBuffer* buffer = FindConstantBuffer(constantBuffer);
    return buffer != nullptr ? &buffer->valueList : nullptr;
}

GpuProgramParams::StructParameter* GpuProgramParams::FindStruct(int32_t constantBuffer, int32_t structIndex)
{
    // Has no default-list case: structs live in constant buffers, so -1 is reported here.
    ConstantBuffer* buffer = FindConstantBuffer(constantBuffer);
    if (buffer == nullptr)
        return nullptr;
    QUARN_FAIL_RETURN_IF(
        structIndex < 0 || static_cast<size_t>(structIndex) >= buffer->structs.size(), nullptr,
        Format("GPU program parameters: no struct %d in constant buffer %d", structIndex, constantBuffer).c_str());
    return &buffer->structs[structIndex];
}

void GpuProgramParams::AddValueParam(const char* name, int32_t index, int32_t arraySize, int32_t baseType,
                                     int32_t columns, int32_t constantBuffer, int32_t structIndex,
                                     dynamic_array<int32_t>* names)
{
    AddValue(name, index, arraySize, baseType, 1, columns, constantBuffer, structIndex, 0, false, names);
}

void GpuProgramParams::AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t baseType,
                                      int32_t rows, int32_t columns, int32_t constantBuffer, int32_t structIndex,
                                      uint8_t flags, dynamic_array<int32_t>* names)
{
    // The true only opens the built-in slot lookup in AddValue. Layout goes by the kGpuParamMatrix
    // bit, so the caller must have set it in flags.
    AddValue(name, index, arraySize, baseType, rows, columns, constantBuffer, structIndex, flags, true, names);
}

void GpuProgramParams::AddValue(const char* name, int32_t index, int32_t arraySize, int32_t baseType, int32_t rows,
                                int32_t columns, int32_t constantBuffer, int32_t structIndex, uint8_t flags,
                                bool matrix, dynamic_array<int32_t>* names)
{
    using namespace GpuProgramParamsCpp;
    // Struct members go to the struct alone: they take no part in Finalize's layout, and an object
    // matrix among them fills no built-in slot.
    if (structIndex >= 0)
    {
        // Checked before the name is resolved, so a failed add leaves the caller's name list
        // unchanged too.
        StructParameter* owner = FindStruct(constantBuffer, structIndex);
        if (owner == nullptr)
            return;
        StructMember member;
        member.nameID = ResolveName(name, names);
        member.offset = index;
        member.baseType = baseType;
        member.rows = static_cast<uint8_t>(rows);
        member.columns = static_cast<uint8_t>(columns);
        member.flags = flags;
        owner->members.push_back(member);
        return;
    }
    ValueList* list = FindValueList(constantBuffer);
    if (list == nullptr)
        return;
    const int32_t nameID = ResolveName(name, names);
    int32_t slot = -1;
    // The slot number is range-checked because it indexes m_BuiltinMatrices and is used as a shift
    // count.
    if (matrix && FindBuiltinObjectMatrixParam(name, &slot) && slot >= 0 && slot < kBuiltinMatrixSlotCount)
    {
        BuiltinMatrixSlot& builtin = m_BuiltinMatrices[slot];
        builtin.index = index;
        builtin.rows = static_cast<uint8_t>(rows);
        builtin.columns = static_cast<uint8_t>(columns);
        builtin.flags = flags;
        builtin.constantBuffer = constantBuffer;
        // Keeps the mask in step with the slot, whose last add wins: slot 3 with index 0 sets bit
        // 0x8, and a later add with index -1 clears it.
        if (index >= 0)
            m_BuiltinMatrixMask |= 1u << slot;
        else
            m_BuiltinMatrixMask &= ~(1u << slot);
        // Slots 0 and 1 stop here and never reach the stream; slots 2 to 5 go on and become
        // ordinary values as well.
        if (slot < kPerDrawObjectMatrices)
            return;
    }
    ValueParameter value;
    value.nameID = nameID;
    value.index = index;
    value.arraySize = arraySize;
    value.baseType = baseType;
    value.rows = static_cast<uint8_t>(rows);
    value.columns = static_cast<uint8_t>(columns);
    value.flags = flags;
    list->values.push_back(value);
}

int32_t GpuProgramParams::AddConstantBuffer(const char* name, int32_t size, int32_t binding, bool boundWhole,
                                            dynamic_array<int32_t>* names)
{
    ConstantBuffer& buffer = m_ConstantBuffers.emplace_back();
    buffer.nameID = GpuProgramParamsCpp::ResolveName(name, names);
    buffer.size = size;
    buffer.binding = binding;
    buffer.boundWhole = boundWhole;
    // This index is what later calls pass as constantBuffer, and the ordinal an override record
    // carries.
    return static_cast<int32_t>(m_ConstantBuffers.size() - 1);
}

int32_t GpuProgramParams::AddStructParam(const char* name, int32_t constantBuffer, int32_t offset, int32_t stride,
                                         int32_t elementCount, dynamic_array<int32_t>* names)
{
    ConstantBuffer* buffer = FindConstantBuffer(constantBuffer);
    // The -1 must not be passed on as a structIndex: AddValue reads a negative one as no struct
    // and would add the member to a plain value list.
    if (buffer == nullptr)
        return -1;
    dynamic_array<StructParameter>& structs = buffer->structs;
    StructParameter& added = structs.emplace_back();
    added.nameID = GpuProgramParamsCpp::ResolveName(name, names);
    added.offset = offset;
    added.stride = stride;
    added.elementCount = elementCount;
    return static_cast<int32_t>(structs.size() - 1);
}

void GpuProgramParams::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension,
                                       int32_t option, dynamic_array<int32_t>* names)
{
    m_TextureParams.push_back({GpuProgramParamsCpp::ResolveName(name, names), index, samplerIndex, dimension, option});
}

void GpuProgramParams::AddBufferParam(const char* name, int32_t index, int32_t value, dynamic_array<int32_t>* names)
{
    m_BufferParams.push_back({GpuProgramParamsCpp::ResolveName(name, names), index, value});
}

void GpuProgramParams::AddRandomWriteParam(const char* name, int32_t index, dynamic_array<int32_t>* names,
                                           int32_t value0, int32_t value1)
{
    m_RandomWriteParams.push_back({GpuProgramParamsCpp::ResolveName(name, names), index, value0, value1});
}

void GpuProgramParams::AddExtraPointer(const void* pointer)
{
    m_ExtraPointers.push_back(pointer);
}

void GpuProgramParams::Finalize()
{
    using namespace GpuProgramParamsCpp;
    // Assigns the total anew below, so a second call after more adds gives correct sizes and does
    // not add to the old ones.
    LayOut(m_DefaultValues);
    m_ValuesSize = m_DefaultValues.preparedSize;
    for (ConstantBuffer& buffer : m_ConstantBuffers)
    {
        LayOut(buffer.valueList);
        // Must follow LayOut, which sets preparedSize from the values; PrepareValues writes just
        // the end word for such a buffer.
        if (buffer.boundWhole)
            buffer.valueList.preparedSize = kHeaderSize;
        m_ValuesSize += buffer.valueList.preparedSize;
    }
}

void GpuProgramParams::PrepareValues(const ShaderPropertyLookup* local, const ShaderPropertyLookup* global,
                                     dynamic_array<uint8_t>& out, ShaderStage stage, GpuProgramPatchContext* patch,
                                     bool& perDrawValues) const
{
    using namespace GpuProgramParamsCpp;
    Writer writer(out);
    WriteValues(m_DefaultValues, local, global, writer, patch);

    // Overrides are found while the constant-buffer sections are written but belong at the end of
    // the stream, so they wait here.
    dynamic_array<Override> overrides(kMemTempAlloc);
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
    {
        const ConstantBuffer& buffer = m_ConstantBuffers[i];
        uint32_t value = 0;
        ShaderPropertyFound found;
        if (FindInSheets(local, global, found,
                         [&](const ShaderPropertyLookup& sheet)
                         { return sheet.FindConstantBuffer(buffer.nameID, value, found); }))
        {
            overrides.push_back({static_cast<int32_t>(i), value, reinterpret_cast<uintptr_t>(found.data)});
            // A buffer that writes no values still writes its end word. Sections carry no buffer
            // number, so a reader pairs them with the buffers by order, and a missing one would
            // shift all that follow.
            writer.Word(kSectionEnd);
        }
        else if (buffer.boundWhole)
            writer.Word(kSectionEnd);
        else
            WriteValues(buffer.valueList, local, global, writer, patch);
    }

    const size_t textureCountPosition = writer.Position();
    // Holds the place of the count, which is known only after every lookup and patched in below.
    writer.Word(0);
    uint32_t textureCount = 0;
    for (const TextureParameter& texture : m_TextureParams)
    {
        GfxTextureBinding binding;
        ShaderPropertyFound found;
        if (!FindInSheets(local, global, found,
                          [&](const ShaderPropertyLookup& sheet)
                          {
                              return sheet.FindTexture(texture.nameID, texture.index, texture.samplerIndex,
                                                       texture.dimension, stage, binding, found);
                          }))
            continue;
        // Taken before the binding is written, so the patch record points at its first byte.
        const size_t position = writer.Position();
        writer.Bytes(&binding, sizeof(binding));
        ++textureCount;
        if (patch == nullptr)
            continue;
        if (found.source == ShaderPropertySource::Global || found.source == ShaderPropertySource::Builtin)
        {
            GpuProgramPatchRecord& record = patch->values.emplace_back();
            record.position = position + patch->base;
            // A built-in texture is found again by its table index, a global one by its name ID;
            // the tag bits tell the two kinds of key apart.
            record.key = found.source == ShaderPropertySource::Builtin
                             ? static_cast<int32_t>(static_cast<uint32_t>(found.index) | kBuiltinTextureTag)
                             : texture.nameID;
            record.index = found.index;
            record.source = found.data;
            // The offset has meaning only within the global sheet; a built-in texture gets -1.
            record.sheetOffset = found.source == ShaderPropertySource::Global ? found.offset : -1;
        }
        else if (found.source == ShaderPropertySource::PerDraw)
            patch->perDrawValues = true;
    }
    writer.PatchWord(textureCountPosition, textureCount);

    for (size_t i = 0; i < m_RandomWriteParams.size(); ++i)
    {
        const RandomWriteParameter& target = m_RandomWriteParams[i];
        int32_t value = 0;
        ShaderPropertyFound found;
        if (!FindInSheets(local, global, found,
                          [&](const ShaderPropertyLookup& sheet)
                          { return sheet.FindRandomWrite(target.nameID, value, found); }))
            continue;
        // The ordinal is needed because targets that were not found are skipped. If only target 2
        // is found with value 7, the section is 2, 7, -1.
        writer.Word(static_cast<uint32_t>(i));
        // Points at the value, past the ordinal, so a patch replaces the value alone.
        const size_t position = writer.Position();
        writer.Word(static_cast<uint32_t>(value));
        if (patch != nullptr && found.source != ShaderPropertySource::Local)
        {
            GpuProgramPatchRecord& record = patch->randomWrites.emplace_back();
            record.position = position + patch->base;
            record.key = target.nameID;
            record.index = found.index;
        }
    }
    writer.Word(static_cast<uint32_t>(kRandomWriteEnd));

    writer.Word(static_cast<uint32_t>(m_ExtraPointers.size()));
    for (const void* pointer : m_ExtraPointers)
        writer.Pointer(pointer);

    writer.Word(static_cast<uint32_t>(overrides.size()));
    writer.Bytes(overrides.data(), overrides.size() * sizeof(Override));

    // The context's flag is raised during the pass but never cleared, so a context used for
    // several calls still reports true from an earlier one.
    perDrawValues = patch != nullptr && patch->perDrawValues;
}

size_t GpuProgramParams::GetPreparedSizeBound() const
{
    // The value sections, the texture count and bindings, a (ordinal, value) pair per target and the
    // end word, the pointer count and pointers, the override count and one override per buffer.
    return static_cast<size_t>(m_ValuesSize) + 4 + m_TextureParams.size() * sizeof(GfxTextureBinding) +
           m_RandomWriteParams.size() * 8 + 4 + 4 + m_ExtraPointers.size() * 8 + 4 +
           m_ConstantBuffers.size() * sizeof(GpuProgramParamsCpp::Override);
}

GpuProgramParams* CreateGpuProgramParameters(GpuProgramCreationRecord& record, MemLabelId label)
{
    // The record only points at the object and does not own it.
    record.params = QUARN_NEW(GpuProgramParams, label);
    return record.params;
}

void FillParamValuesFromPropertySheet(const GpuProgramParams& params, const ShaderPropertyLookup& sheet,
                                      dynamic_array<uint8_t>& out, ShaderStage stage)
{
    bool perDrawValues = false;
    // With no patch context the flag comes back false, so it is dropped. The null global sheet
    // means properties missing from the given sheet are left out.
    params.PrepareValues(&sheet, nullptr, out, stage, nullptr, perDrawValues);
}
