// The parameter values a shader pass prepares for the Metal device's programs (the sections
// GpuProgramParams::PrepareValues writes), applied to the bound programs' constant buffers,
// texture slots and buffers: when the programs are set and when a property sheet is applied.
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/ByteCopy.h"

#include <cstring>
#include <vector>

namespace GfxDeviceMetalParametersCpp
{
// Compared with the low 16 bits of a record's head, so 65535 can't serve as a parameter's ordinal.
constexpr uint32_t kSectionEnd = 0xFFFF;
// The buffer list has whole-word ordinals, hence a full 32-bit end mark.
constexpr uint32_t kRandomWriteEnd = 0xFFFFFFFFu;
constexpr size_t kScalarBytes = 4, kVectorBytes = 16, kMatrixBytes = 64;
constexpr size_t kVectorFloats = 4;
constexpr size_t kTextureRecordBytes = 16;
constexpr size_t kPointerBytes = 8;
constexpr size_t kOverrideBytes = 16;

// Reads the prepared bytes front to back; a read past the end stops the walk.
class Reader
{
public:
    // Null bytes count as size 0, so the first Word fails whatever size was passed.
    Reader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(bytes != nullptr ? size : 0) {}
    bool Word(uint32_t& value)
    {
        if (!Has(sizeof(value)))
            return false;
        std::memcpy(&value, m_Bytes + m_At, sizeof(value));
        m_At += sizeof(value);
        return true;
    }
    // Returns a pointer into the prepared bytes, not a copy. Taking 0 bytes succeeds and gives the
    // current position, so an empty texture list isn't mistaken for a failure.
    const uint8_t* Take(size_t bytes)
    {
        if (!Has(bytes))
            return nullptr;
        const uint8_t* at = m_Bytes + m_At;
        m_At += bytes;
        return at;
    }

private:
    // Compares with what is left instead of adding to the position, so a huge count can't wrap
    // around. With size 20 and position 16, 4 bytes pass and 8 fail.
    bool Has(size_t bytes) const { return m_At <= m_Size && bytes <= m_Size - m_At; }
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_At = 0;
};

uint64_t BindingKey(const GpuProgramParameters::ConstantBuffer& buffer)
{
    // The name sits in the low half and the size in the high half: name 5 with size 64 gives
    // 0x0000004000000005. The casts to uint32_t keep a negative name from spreading its sign bits
    // over the size.
    return static_cast<uint32_t>(buffer.nameID) | (static_cast<uint64_t>(static_cast<uint32_t>(buffer.size)) << 32);
}

MetalConstantType ConstantType(int32_t baseType)
{
    switch (baseType)
    {
    case 0:
        return MetalConstantType::Float;
    case 2:
        return MetalConstantType::Bool;
    case 3:
        return MetalConstantType::Half;
    case 4:
        return MetalConstantType::Short;
    // Base type 1 and every number not listed above end up as Int.
    default:
        return MetalConstantType::Int;
    }
}

// One value section: each record's elements converted and written at the parameter's offset in the
// binding (none: only walked). The prepared elements are 4, 16 or 64 bytes by the list's order
// (scalars, vectors, matrices); two-column vectors keep their first two floats, as Metal packs them.
bool ApplyValueSection(Reader& reader, const GpuProgramParameters::ValueList& list,
                       MetalConstantBufferState* constants, int32_t binding)
{
    // Both vectors live outside the loop so that their storage is reused from record to record.
    std::vector<float> floats;
    std::vector<uint8_t> bytes;
    for (;;)
    {
        uint32_t head = 0;
        if (!reader.Word(head))
            return false;
        // The head packs the ordinal low and the element count high: 0x00030002 is parameter 2
        // with 3 elements.
        const uint32_t ordinal = head & 0xFFFF;
        if (ordinal == kSectionEnd)
            return true;
        // False tells the caller to drop the rest: the element size depends on the parameter, so
        // the start of the next record can't be found.
        if (ordinal >= list.values.size())
            return false;
        const GpuProgramParameters::ValueParameter& value = list.values[ordinal];
        const uint32_t count = head >> 16;
        // The ordinal alone decides the kind. With 2 scalars and 3 vectors, ordinals 0 and 1 are
        // scalars, 2 to 4 vectors, and 5 onwards matrices.
        const bool scalar = static_cast<int32_t>(ordinal) < list.scalarCount;
        const bool matrix = static_cast<int32_t>(ordinal) >= list.scalarCount + list.vectorCount;
        const size_t elementBytes = scalar ? kScalarBytes : matrix ? kMatrixBytes : kVectorBytes;
        // Taken before the binding is looked at, so a section without a binding still moves the
        // reader to the next record.
        const uint8_t* data = reader.Take(elementBytes * count);
        if (data == nullptr)
            return false;
        if (constants == nullptr || binding < 0)
            continue;
        floats.resize(elementBytes / sizeof(float) * count);
        CopyBytes(floats.data(), data, floats.size() * sizeof(float));
        if (!scalar && !matrix && value.columns <= 2)
        {
            const size_t columns = value.columns < 1 ? 1 : value.columns;
            // Packs in place, front to back. With 2 columns and 3 elements, floats 0, 1, 4, 5, 8,
            // 9 move to 0 to 5; a target never lies past its source, so nothing is overwritten
            // before it is read. Vectors of three or four columns keep all four floats.
            for (size_t e = 0; e < count; ++e)
                for (size_t c = 0; c < columns; ++c)
                    floats[e * columns + c] = floats[e * kVectorFloats + c];
            floats.resize(columns * count);
        }
        bytes.clear();
        ConvertConstantValues(ConstantType(value.baseType), floats.data(), floats.size(), bytes);
        constants->WriteConstants(binding, static_cast<uint32_t>(value.index), bytes.data(), bytes.size());
    }
}
} // namespace GfxDeviceMetalParametersCpp

void GfxDeviceMetal::ApplyParameterValues(ShaderStage stage, const GpuProgramParameters& layout,
                                          const uint8_t* values, size_t size)
{
    using namespace GfxDeviceMetalParametersCpp;
    // The bytes carry no section names, so the reads below must follow the order they were written
    // in, with the same layout: default values, one section per constant buffer, textures, buffers
    // by ID, pointers, overrides. A failed read returns at once, and what was applied up to there
    // stays applied.
    MetalConstantBufferState* constants = m_Context.GetConstantBuffers();
    // Any stage other than Vertex is bound as Fragment.
    const MetalStage metalStage = stage == ShaderStage::Vertex ? MetalStage::Vertex : MetalStage::Fragment;
    Reader reader(values, size);
    // Values outside every constant buffer: the Metal programs keep none, the section is only walked.
    if (!ApplyValueSection(reader, layout.GetDefaultValues(), nullptr, -1))
        return;
    for (const GpuProgramParameters::ConstantBuffer& buffer : layout.GetConstantBuffers())
    {
        // A buffer the bound programs don't have gives a negative binding, and its section is
        // stepped over without a write.
        const int32_t binding = constants != nullptr ? constants->FindBinding(BindingKey(buffer)) : -1;
        if (!ApplyValueSection(reader, buffer.valueList, constants, binding))
            return;
    }
    uint32_t textureCount = 0;
    if (!reader.Word(textureCount))
        return;
    const uint8_t* textures = reader.Take(size_t{textureCount} * kTextureRecordBytes);
    if (textures == nullptr)
        return;
    // The records are copied as whole structures, so a change in the structure's size has to stop
    // the build.
    static_assert(sizeof(GfxTextureBinding) == kTextureRecordBytes, "prepared texture records");
    if (textureCount != 0)
    {
        // Copied out because the prepared bytes promise no alignment for the structure.
        std::vector<GfxTextureBinding> bindings(textureCount);
        std::memcpy(bindings.data(), textures, size_t{textureCount} * kTextureRecordBytes);
        SetTextures(stage, static_cast<int32_t>(textureCount), bindings.data());
    }
    // Buffers by ID at their parameters' slots.
    for (;;)
    {
        uint32_t ordinal = 0, id = 0;
        if (!reader.Word(ordinal))
            return;
        if (ordinal == kRandomWriteEnd)
            break;
        if (!reader.Word(id))
            return;
        // An ID of 0 or an ordinal past the list skips this entry alone; both its words are
        // already read, so the walk stays in step.
        if (ordinal < layout.GetRandomWriteParams().size() && id != 0)
            BindComputeBuffer(id, layout.GetRandomWriteParams()[ordinal].index, false, metalStage);
    }
    uint32_t pointerCount = 0;
    // The pointer records are stepped over to reach the overrides; nothing here applies them.
    if (!reader.Word(pointerCount) || reader.Take(size_t{pointerCount} * kPointerBytes) == nullptr)
        return;
    uint32_t overrideCount = 0;
    if (!reader.Word(overrideCount))
        return;
    // A compute buffer named by ID in place of a constant buffer, bound at the buffer's slot.
    for (uint32_t i = 0; i < overrideCount; ++i)
    {
        const uint8_t* record = reader.Take(kOverrideBytes);
        if (record == nullptr)
            return;
        // The first 8 of the record's 16 bytes are used: the constant buffer's ordinal, then the
        // compute buffer's ID.
        int32_t ordinal = 0;
        uint32_t id = 0;
        std::memcpy(&ordinal, record, sizeof(ordinal));
        std::memcpy(&id, record + sizeof(ordinal), sizeof(id));
        BufferMetal* buffer = id != 0 ? FindComputeBuffer(id) : nullptr;
        // The whole record has been taken by now, so skipping one override leaves the next
        // readable.
        if (buffer == nullptr || constants == nullptr || ordinal < 0 ||
            static_cast<size_t>(ordinal) >= layout.GetConstantBuffers().size())
            continue;
        const int32_t slot = layout.GetConstantBuffers()[ordinal].binding;
        buffer->StampUse();
        const MetalScratchAllocation& block = buffer->GetAllocation();
        // A compute buffer without storage binds null at offset 0 instead of a stale offset.
        constants->SetStageBuffer(metalStage, slot, block.buffer, block.buffer != nullptr ? block.offset : 0, false);
        constants->UnbindStageIndex(slot, static_cast<int32_t>(metalStage));
    }
}

void GfxDeviceMetal::ApplyPropertySheet(const ShaderPropertySheet& sheet)
{
    const ShaderPropertyLookup* lookup = GetShaderPropertySheetLookup(sheet);
    if (lookup == nullptr)
        return;
    for (const ShaderStage stage : {ShaderStage::Vertex, ShaderStage::Fragment})
    {
        const int32_t index = static_cast<int32_t>(stage);
        const auto* layout = static_cast<const GpuProgramParameters*>(m_Context.stageParameters[index]);
        // A stage without a program or a layout is passed over, and the other stage still gets its
        // values.
        if (m_Context.stagePrograms[index] == nullptr || layout == nullptr)
            continue;
        // Filled afresh for each stage: the layout that writes the bytes has to be the one
        // ApplyParameterValues walks them with, and the two stages have different layouts.
        dynamic_array<uint8_t> values(kMemTempAlloc);
        FillParamValuesFromPropertySheet(*layout, *lookup, values, stage);
        ApplyParameterValues(stage, *layout, values.data(), values.size());
    }
}
