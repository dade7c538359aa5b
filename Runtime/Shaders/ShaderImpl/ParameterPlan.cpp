/*
 * Fills a GPU program's parameter buffer from property sheets by way of plans that can be used
 * again. Build lays out the bytes once, with zeros where values go, and lists which sheet or
 * device table each value and texture comes from. Prepare looks for a plan made for the same
 * parameters, device and sheet layouts, builds one if there is none, appends its bytes to the
 * output and copies the current values over the zeros. Sheets are searched in the order local,
 * global, defaults, and the device's built-in values come last. Programs whose buffers are
 * supplied by properties are refused, and the caller has to prepare those another way.
 */
#include "Runtime/Shaders/ShaderImpl/ParameterPlan.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

namespace ParameterPlanCpp
{
// The parameter buffer's words, as GpuProgramParams::PrepareValues writes them.
constexpr uint32_t kSectionEnd = 0xFFFF;
constexpr int32_t kRandomWriteEnd = -1;
// The value kind is the index: a float takes 4 bytes, a vector 16, a matrix 64.
constexpr int32_t kElementSizes[3] = {4, 16, 64}; // by ShaderValueKind

struct Found
{
    int32_t source = -1; // a ParameterPlans::Source, -1 for none
    int32_t index = -1;
    const void* builtin = nullptr;
};

// The first of the three sheets holding the name as the kind, in the sources' order.
Found FindInSheets(const ParameterSources& sources, int32_t nameID, ShaderPropertyKind kind)
{
    // The position here is the source number stored in the plan; SheetOf and the base pointers in
    // Prepare must keep the same order.
    const ShaderPropertySheet* sheets[3] = {sources.local, sources.global, sources.defaults};
    for (int32_t s = 0; s < 3; ++s)
    {
        if (sheets[s] == nullptr)
            continue;
        const int32_t index = sheets[s]->FindPropertyIndex(nameID, kind);
        if (index >= 0)
            return Found{s, index, nullptr};
    }
    return Found{};
}

// A built-in name's vector or matrix in the device's tables (the material lookup's last place).
Found FindBuiltin(const ParameterSources& sources, int32_t nameID, ShaderValueKind kind)
{
    const uint32_t id = static_cast<uint32_t>(nameID);
    const uint32_t tag = id & FastPropertyName::kTagMask;
    const bool vector = kind == ShaderValueKind::Vector && tag == FastPropertyName::kBuiltinVectorTag;
    const bool matrix = kind == ShaderValueKind::Matrix && tag == FastPropertyName::kBuiltinMatrixTag;
    // An id of -1 has all its bits set, so it is ruled out by itself before its low bits could
    // serve as an index.
    if (nameID == -1 || (!vector && !matrix) || sources.device == nullptr)
        return Found{};
    const int32_t index = static_cast<int32_t>(id & FastPropertyName::kIndexMask);
    Found found;
    // Must equal Source::Builtin, which Build compares against to tell device values from sheet
    // values.
    found.source = 3;
    found.index = index;
    // Keeps an address inside the device's table, not the value. The plan is therefore tied to
    // this device, and later calls read whatever the table holds then.
    found.builtin = vector ? static_cast<const void*>(&sources.device->GetBuiltinParamVector(index))
                           : static_cast<const void*>(&sources.device->GetBuiltinParamMatrix(index));
    return found;
}

// Anything but 0 and 1 gives the defaults, so a built-in source must be sorted out before calling
// this.
const ShaderPropertySheet* SheetOf(const ParameterSources& sources, int32_t source)
{
    return source == 0 ? sources.local : source == 1 ? sources.global : sources.defaults;
}

void Append(dynamic_array<uint8_t>& bytes, const void* data, size_t size)
{
    if (size != 0)
        std::memcpy(bytes.push_back_uninitialized(size), data, size);
}

void AppendWord(dynamic_array<uint8_t>& bytes, uint32_t word)
{
    Append(bytes, &word, sizeof(word));
}

void AppendZeros(dynamic_array<uint8_t>& bytes, size_t size)
{
    if (size != 0)
        std::memset(bytes.push_back_uninitialized(size), 0, size);
}
} // namespace ParameterPlanCpp

// Only unmarks the plans; their bytes stay until Build reuses the slot. As plans are matched by
// the address of the parameters, they must be dropped before that address can belong to other
// parameters.
void ParameterPlans::Clear()
{
    for (Plan& plan : m_Plans)
    {
        plan.used = false;
        plan.params = nullptr;
    }
    m_Next = 0;
}

// On false the plan is left half filled; Prepare notes the result in `planned` and does not read
// such a plan.
bool ParameterPlans::Build(const GpuProgramParams& params, const ParameterSources& sources, Plan& plan)
{
    using namespace ParameterPlanCpp;
    plan.bytes.clear();
    plan.values.clear();
    plan.textures.clear();
    dynamic_array<uint8_t>& bytes = plan.bytes;
    // A value list's section: per value found, its header and elements (those the property lacks
    // up to the array size zero), then the end word.
    auto valueList = [&](const GpuProgramParams::ValueList& list)
    {
        const int32_t count = static_cast<int32_t>(list.values.size());
        for (int32_t i = 0; i < count; ++i)
        {
            const GpuProgramParams::ValueParameter& value = list.values[i];
            // The list holds floats first, then vectors, then matrices. With 2 scalars and 3
            // vectors, entries 0 and 1 are floats, 2 to 4 vectors and the rest matrices.
            const ShaderValueKind kind = i < list.scalarCount                      ? ShaderValueKind::Float
                                         : i < list.scalarCount + list.vectorCount ? ShaderValueKind::Vector
                                                                                   : ShaderValueKind::Matrix;
            Found found = FindInSheets(sources, value.nameID, static_cast<ShaderPropertyKind>(kind));
            if (found.source < 0)
                found = FindBuiltin(sources, value.nameID, kind);
            // A value found nowhere gets no entry at all; the index in each header lets the reader
            // tell which values are there.
            if (found.source < 0)
                continue;
            const int32_t elements = value.arraySize > 0 ? value.arraySize : 1;
            const size_t elementSize = kElementSizes[static_cast<int32_t>(kind)];
            int32_t held = 1;
            int32_t offset = 0;
            if (found.source != static_cast<int32_t>(Source::Builtin))
            {
                const ShaderPropertySheet& sheet = *SheetOf(sources, found.source);
                held = ShaderPropertySheet::GetArraySize(sheet.GetDescriptor(found.index));
                offset = static_cast<int32_t>(sheet.GetDescriptor(found.index) & ShaderPropertySheet::kOffsetMask);
            }
            // A property holding 2 matrices for an array of 4 copies 2 * 64 = 128 bytes and leaves
            // the other 128 zero; one holding 8 is cut to 4.
            const int32_t copied = std::clamp(held, 0, elements);
            // Index in the low half, element count in the high half: index 3 with 4 elements gives
            // 0x00040003. The count is at least 1, so for counts below 65536 the word cannot be
            // taken for kSectionEnd.
            AppendWord(bytes, static_cast<uint32_t>(i & 0xFFFF) | static_cast<uint32_t>(elements) << 16);
            ValueCopy copy;
            // Taken after the header is written, so it points at the first element. It is an
            // offset because the array may move as it grows.
            copy.position = static_cast<uint32_t>(bytes.size());
            copy.bytes = static_cast<uint32_t>(copied * elementSize);
            copy.offset = offset;
            copy.source = static_cast<Source>(found.source);
            copy.builtin = found.builtin;
            if (copy.bytes != 0)
                plan.values.push_back(copy);
            AppendZeros(bytes, static_cast<size_t>(elements) * elementSize);
        }
        AppendWord(bytes, kSectionEnd);
    };

    valueList(params.GetDefaultValues());
    for (const GpuProgramParams::ConstantBuffer& buffer : params.GetConstantBuffers())
    {
        // A buffer a property supplies whole is bound by its handle at draw time: left to the full way.
        if (FindInSheets(sources, buffer.nameID, ShaderPropertyKind::ConstantBuffer).source >= 0)
            return false;
        // A buffer bound whole still gets an empty section, which keeps the sections in step with
        // the list of constant buffers.
        if (buffer.boundWhole)
            AppendWord(bytes, kSectionEnd);
        else
            valueList(buffer.valueList);
    }

    // Textures that are not found are skipped, so the count is known only after the loop; a zero
    // holds its place and is overwritten below.
    const size_t textureCountPosition = bytes.size();
    AppendWord(bytes, 0);
    uint32_t textureCount = 0;
    for (const GpuProgramParams::TextureParameter& texture : params.GetTextureParams())
    {
        const Found found = FindInSheets(sources, texture.nameID, ShaderPropertyKind::Texture);
        if (found.source < 0)
            continue;
        TextureCopy copy;
        copy.position = static_cast<uint32_t>(bytes.size());
        copy.index = found.index;
        copy.source = static_cast<Source>(found.source);
        plan.textures.push_back(copy);
        // The texture itself is left for Prepare to fill in; name index, sampler and dimension
        // come from the program and do not change with the sheets.
        GfxTextureBinding binding;
        binding.nameIndex = texture.index;
        binding.samplerIndex = texture.samplerIndex;
        binding.dimension = texture.dimension;
        Append(bytes, &binding, sizeof(binding));
        ++textureCount;
    }
    std::memcpy(bytes.data() + textureCountPosition, &textureCount, sizeof(textureCount));

    // A target that a property supplies as a buffer is refused; without one the section is just
    // its end word.
    for (const GpuProgramParams::RandomWriteParameter& target : params.GetRandomWriteParams())
        if (FindInSheets(sources, target.nameID, ShaderPropertyKind::Buffer).source >= 0)
            return false;
    AppendWord(bytes, static_cast<uint32_t>(kRandomWriteEnd));

    const dynamic_array<const void*>& pointers = params.GetExtraPointers();
    AppendWord(bytes, static_cast<uint32_t>(pointers.size()));
    for (const void* pointer : pointers)
    {
        // Widened to 64 bits so that an entry has the same size whatever the platform's pointer
        // size.
        const uint64_t value = reinterpret_cast<uintptr_t>(pointer);
        Append(bytes, &value, sizeof(value));
    }
    // No buffer is supplied whole, so no overrides.
    AppendWord(bytes, 0);
    return true;
}

// Appends to `out` and leaves what is already there. When it returns false, nothing has been
// appended.
bool ParameterPlans::Prepare(const GpuProgramParams& params, const ParameterSources& sources,
                             dynamic_array<uint8_t>& out)
{
    using namespace ParameterPlanCpp;
    // The stamps stand for where properties lie in the sheets, so a plan is right only if a
    // sheet's stamp changes whenever an index or offset in it does. A missing sheet counts as 0.
    const uint64_t layouts[3] = {sources.local != nullptr ? sources.local->GetLayoutStamp() : 0,
                                 sources.global != nullptr ? sources.global->GetLayoutStamp() : 0,
                                 sources.defaults != nullptr ? sources.defaults->GetLayoutStamp() : 0};
    Plan* plan = nullptr;
    for (Plan& kept : m_Plans)
        if (kept.used && kept.params == &params && kept.device == sources.device && kept.layouts[0] == layouts[0] &&
            kept.layouts[1] == layouts[1] && kept.layouts[2] == layouts[2])
        {
            plan = &kept;
            break;
        }
    if (plan == nullptr)
    {
        // Slots are taken in turn, so once all are in use the plan built longest ago is replaced.
        plan = &m_Plans[m_Next];
        m_Next = (m_Next + 1) % kKeptPlans;
        plan->used = true;
        plan->params = &params;
        plan->device = sources.device;
        std::copy(layouts, layouts + 3, plan->layouts);
        // A refusal is kept as well, so the same program and layouts are turned down next time
        // without another Build.
        plan->planned = Build(params, sources, *plan);
    }
    if (!plan->planned)
        return false;
    const size_t size = plan->bytes.size();
    uint8_t* written = out.push_back_uninitialized(size);
    std::memcpy(written, plan->bytes.data(), size);
    // Fetched on every call, since the plan keeps offsets only; values can change between calls
    // while the layout stays the same.
    const uint8_t* bases[3] = {sources.local != nullptr ? sources.local->GetValues() : nullptr,
                               sources.global != nullptr ? sources.global->GetValues() : nullptr,
                               sources.defaults != nullptr ? sources.defaults->GetValues() : nullptr};
    for (const ValueCopy& copy : plan->values)
    {
        const void* from =
            copy.source == Source::Builtin ? copy.builtin : bases[static_cast<int32_t>(copy.source)] + copy.offset;
        // A float, a vector and a matrix, the usual values, copy at a fixed size kept inline.
        switch (copy.bytes)
        {
        case 4:
            std::memcpy(written + copy.position, from, 4);
            break;
        case 16:
            std::memcpy(written + copy.position, from, 16);
            break;
        case 64:
            std::memcpy(written + copy.position, from, 64);
            break;
        default:
            std::memcpy(written + copy.position, from, copy.bytes);
            break;
        }
    }
    for (const TextureCopy& copy : plan->textures)
    {
        // The texture is read anew each time and only its field is overwritten, leaving the rest
        // of the binding as planned.
        const TextureID texture = SheetOf(sources, static_cast<int32_t>(copy.source))->GetBindingTexture(copy.index);
        std::memcpy(written + copy.position + offsetof(GfxTextureBinding, texture), &texture, sizeof(texture));
    }
    return true;
}
