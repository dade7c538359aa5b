/*
 * Loads compute shaders, binds values to their kernels and dispatches them. AwakeFromLoad picks
 * the variant for the running renderer and builds one state record per kernel, plus a single block
 * of constant data shared by all kernels. The Set functions write into that state and take the
 * name off the fallback lists. PrepareDispatch fills names still on those lists from the global
 * properties, validates the bindings, uploads constants and hands the resources to the device;
 * FinishDispatch then clears dirty bits. Kernel indices run in parallel through the active
 * variant's kernels, m_Kernels and m_FallbackResources.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/GfxDevice/ComputeProgramResources.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"

#include <algorithm>
#include <cstring>
#include <string_view>

QUARN_IMPLEMENT_OBJECT(ComputeShader, 72, "", TypeFlags::None)

namespace ComputeShaderCpp
{
constexpr int32_t kThreadGroupAxes = 3;
constexpr int32_t kMaxThreadGroupCount = 65535;
// Parameter types whose float globals are written as integers.
constexpr int32_t kParamTypeInt = 1;
constexpr int32_t kParamTypeShort = 4;
constexpr int32_t kParamTypeUnsigned = 5;
// Array elements and matrix columns each take one slot of this size in a constant buffer, whatever
// they fill of it.
constexpr size_t kVectorBytes = 16;
constexpr size_t kMatrixBytes = 64;
// An output buffer with this text in its name may stay unbound; ValidateKernelBindings lets it
// through.
constexpr const char* kCounterBufferSuffix = "_counterBuf";

// A property name id stored as its text; reading registers the text. The current name is the
// starting text, so a safe read of data without the field keeps the id.
template <class TransferFunction> void TransferPropertyName(int32_t& id, TransferFunction& transfer, const char* name)
{
    core::string text(FastPropertyName::GetName(id));
    transfer.Transfer(text, name);
    transfer.Align();
    // Only a read changes the id; while writing, the text is a temporary copy and the id stays as
    // it was.
    if constexpr (TransferFunction::IsReadingAny())
    {
        FastPropertyName property;
        property.Init(text.c_str());
        id = property.index;
    }
}

bool IsOpenGLFamily(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES2 || renderer == kGfxRendererOpenGLES3 ||
           renderer == ComputeShader::kRendererOpenGLCore;
}

// Levels 1 to 5 are OpenGL ES's, 6 to 13 desktop OpenGL's.
constexpr int32_t kLastESLevel = 5;
// Levels 3 and 5 match, as do 6 and 9, but 5 and 6 do not. A value outside 1 to 5, 0 included,
// counts as desktop.
bool SameLevelFamily(int32_t a, int32_t b)
{
    const bool aES = a >= 1 && a <= kLastESLevel;
    const bool bES = b >= 1 && b <= kLastESLevel;
    return aES == bES;
}

bool HasCompute()
{
    return GetGraphicsCaps().m_HasComputeShaders;
}

// The parameter's bytes in its constant buffer.
size_t ParamByteSize(const ComputeShaderParam& param)
{
    // A negative column count is taken as 0, which makes the size of a matrix or a single vector 0
    // instead of a huge unsigned number.
    const size_t columns = static_cast<size_t>(std::max(param.colCount, 0));
    // Rows do not enter the size: a matrix with 4 columns takes 16 * 4 = 64 bytes with 3 rows or
    // with 4, and an array of two such takes 128.
    if (param.rowCount >= 2)
        return kVectorBytes * columns * (param.arraySize > 0 ? static_cast<size_t>(param.arraySize) : 1);
    // A lone scalar or vector is packed tightly, so 3 columns take 12 bytes.
    if (param.arraySize <= 0)
        return 4 * columns;
    // In an array each element fills a whole slot, the last one too: five floats take 80 bytes,
    // not 20.
    return kVectorBytes * static_cast<size_t>(param.arraySize);
}

// Kernel state keeps its bindings in arrays of fixed length, so a list longer than the limit is
// reported and cut to the limit. The kernel still gets built, with the entries past the limit left
// out.
template <class Resources> uint32_t ClampCount(const Resources& list, int32_t limit, const char* what,
                                               const ComputeShader& shader, const char* kernelName)
{
    const int32_t count = static_cast<int32_t>(list.size());
    QUARN_FAIL_RETURN_IF(count > limit, static_cast<uint32_t>(limit),
                         Format("There are more %s (%d) than the maximum supported (%d) in ComputeShader '%s' kernel "
                                "'%s'.",
                                what, count, limit, shader.GetName(), kernelName)
                             .c_str(),
                         shader.GetInstanceID());
    return static_cast<uint32_t>(count);
}

// The result points into the sheet's own value storage, so use it at once and do not keep it
// across a change to the sheet. Null means the sheet has no constant buffer by that name.
const ShaderConstantBufferBinding* FindConstantBuffer(const ShaderPropertySheet& sheet, int32_t name)
{
    const int32_t offset = sheet.FindPropertyOffset(name, ShaderPropertyKind::ConstantBuffer);
    return offset >= 0 ? reinterpret_cast<const ShaderConstantBufferBinding*>(sheet.GetValues() + offset) : nullptr;
}
} // namespace ComputeShaderCpp

// --- stored form ---

template <> struct TransferValueTraits<ComputeShaderResource> : DefaultTransferTraits<ComputeShaderResource>
{
    static constexpr bool kMayHoldReferences = false;
    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template <class TransferFunction> static void Transfer(ComputeShaderResource& value, TransferFunction& transfer)
    {
        ComputeShaderCpp::TransferPropertyName(value.name, transfer, "name");
        ComputeShaderCpp::TransferPropertyName(value.generatedName, transfer, "generatedName");
        // counterBinding and counterOffset, which CreateKernels also reads from a resource, are
        // not among the stored fields.
        transfer.Transfer(value.bindPoint, "bindPoint");
        transfer.Transfer(value.samplerBindPoint, "samplerBindPoint");
        transfer.Transfer(value.texDimension, "texDimension");
    }
};

template <>
struct TransferValueTraits<ComputeShaderBuiltinSampler> : DefaultTransferTraits<ComputeShaderBuiltinSampler>
{
    static constexpr bool kMayHoldReferences = false;
    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template <class TransferFunction>
    static void Transfer(ComputeShaderBuiltinSampler& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.sampler, "sampler");
        transfer.Transfer(value.bindPoint, "bindPoint");
    }
};

template <> struct TransferValueTraits<ComputeShaderParam> : DefaultTransferTraits<ComputeShaderParam>
{
    static constexpr bool kMayHoldReferences = false;
    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template <class TransferFunction> static void Transfer(ComputeShaderParam& value, TransferFunction& transfer)
    {
        ComputeShaderCpp::TransferPropertyName(value.name, transfer, "name");
        transfer.Transfer(value.type, "type");
        // Counted from the start of the parameter's own constant buffer; SetValueParam adds the
        // buffer's place in the shared data block.
        transfer.Transfer(value.offset, "offset");
        transfer.Transfer(value.arraySize, "arraySize");
        transfer.Transfer(value.rowCount, "rowCount");
        transfer.Transfer(value.colCount, "colCount");
    }
};

template <> struct TransferValueTraits<ComputeShaderCB> : DefaultTransferTraits<ComputeShaderCB>
{
    static constexpr bool kMayHoldReferences = false;
    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template <class TransferFunction> static void Transfer(ComputeShaderCB& value, TransferFunction& transfer)
    {
        ComputeShaderCpp::TransferPropertyName(value.name, transfer, "name");
        // CreateKernels reserves this many bytes for the buffer, and SetValueParam drops whatever
        // would land beyond them.
        transfer.Transfer(value.byteSize, "byteSize");
        transfer.Transfer(value.params, "params");
        transfer.Align();
    }
};

template <> struct TransferValueTraits<ComputeShaderKernel> : DefaultTransferTraits<ComputeShaderKernel>
{
    static constexpr bool kMayHoldReferences = false;
    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template <class TransferFunction> static void Transfer(ComputeShaderKernel& value, TransferFunction& transfer)
    {
        ComputeShaderCpp::TransferPropertyName(value.name, transfer, "name");
        transfer.Transfer(value.cbs, "cbs");
        transfer.Align();
        transfer.Transfer(value.textures, "textures");
        transfer.Align();
        transfer.Transfer(value.builtinSamplers, "builtinSamplers");
        transfer.Align();
        transfer.Transfer(value.inBuffers, "inBuffers");
        transfer.Align();
        transfer.Transfer(value.outBuffers, "outBuffers");
        transfer.Align();
        transfer.Transfer(value.code, "code", kMetaHidden);
        transfer.Align();
        // Always three values stored; a read keeps the first three.
        dynamic_array<uint32_t> groupSize(kMemTempAlloc);
        groupSize.assign(value.threadGroupSize, value.threadGroupSize + ComputeShaderCpp::kThreadGroupAxes);
        transfer.TransferWithTypeString(groupSize, "threadGroupSize", "staticvector");
        if constexpr (TransferFunction::IsReadingAny())
        {
            // Data with fewer than three values changes only the leading axes; the others keep
            // what they held before the read.
            const size_t kept = std::min<size_t>(groupSize.size(), ComputeShaderCpp::kThreadGroupAxes);
            for (size_t axis = 0; axis < kept; ++axis)
                value.threadGroupSize[axis] = groupSize[axis];
        }
    }
};

template <> struct TransferValueTraits<ComputeShaderVariant> : DefaultTransferTraits<ComputeShaderVariant>
{
    static constexpr bool kMayHoldReferences = false;
    static const char* GetTypeString() { return "ComputeShaderVariant"; }
    template <class TransferFunction> static void Transfer(ComputeShaderVariant& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.targetRenderer, "targetRenderer");
        transfer.Transfer(value.targetLevel, "targetLevel");
        transfer.Transfer(value.kernels, "kernels");
        transfer.Align();
        // The inner array is passed directly, so the struct around it leaves no node of its own in
        // the stored form.
        transfer.Transfer(value.constantBuffers.buffers, "constantBuffers");
        transfer.Align();
        transfer.Transfer(value.resourcesResolved, "resourcesResolved");
        transfer.Align();
    }
};

template <class TransferFunction> void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Variants hold no object references, as their traits declare, so a remapping pass has nothing
    // to visit in them.
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Variants, "variants");
        transfer.Align();
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(ComputeShader)

// --- kernels and variants ---

ComputeShaderKernelState::ComputeShaderKernelState()
{
    // -1 marks a constant buffer the kernel does not use. FillFromGlobals and FinishDispatch both
    // test the sign, so 0 cannot serve as the empty value: it is a valid bind point.
    std::fill(std::begin(cbBindPoints), std::end(cbBindPoints), -1);
}

ComputeShader::ComputeShader(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

ComputeShader::~ComputeShader()
{
    // This drops only the shader's own records; device programs and constant buffers are released
    // in PreDestroyCleanup.
    DestroyKernels();
}

GfxDevice& ComputeShader::Device() const
{
    return GetGfxDevice();
}

void ComputeShader::PreDestroyCleanup()
{
    ReleaseGpuResources();
    Super::PreDestroyCleanup();
}

void ComputeShader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The release has to come first: it reads the program pointers and buffer handles that
    // DestroyKernels wipes. CreateKernels then starts from empty state, which it relies on because
    // it adds to the fallback map and the dirty mask without clearing them.
    ReleaseGpuResources();
    DestroyKernels();
    CreateKernels();
}

// Finds the variant for a renderer and level, makes it the active one and returns it. It never
// fails, because a missing variant is added empty. The reference points into m_Variants, so a
// later call that adds a variant can leave it dangling.
ComputeShaderVariant& ComputeShader::GetVariant(int32_t renderer, int32_t level)
{
    using namespace ComputeShaderCpp;
    bool fallback = false;
    // Asking for the running renderer takes renderer and level from the device. Only this path on
    // an OpenGL renderer may settle for a lower level; a caller that names an OpenGL renderer
    // itself gets an exact match or an empty variant.
    if (renderer == kRunningRenderer)
    {
        GfxDevice& device = Device();
        renderer = device.GetRenderer();
        level = 0;
        if (IsOpenGLFamily(renderer))
        {
            level = device.GetDeviceLevel();
            fallback = true;
        }
    }
    int32_t chosen = -1;
    if (IsOpenGLFamily(renderer))
    {
        for (size_t i = 0; i < m_Variants.size(); ++i)
        {
            const ComputeShaderVariant& variant = m_Variants[i];
            if (variant.targetRenderer != renderer)
                continue;
            // An exact level ends the search at once, even if a lower candidate was noted earlier.
            if (variant.targetLevel == level)
            {
                chosen = static_cast<int32_t>(i);
                break;
            }
            // Keeps the highest level below the device's within the same family. For device level
            // 9 and variants at 3, 6, 8 and 10, 6 is noted first and then 8 replaces it; 3 belongs
            // to the other family and 10 is above the device.
            if (fallback && SameLevelFamily(variant.targetLevel, level) && variant.targetLevel < level &&
                (chosen < 0 || variant.targetLevel > m_Variants[chosen].targetLevel))
                chosen = static_cast<int32_t>(i);
        }
    }
    else
    {
        // Other renderers have no levels to compare, so the first variant for the renderer is
        // taken.
        for (size_t i = 0; i < m_Variants.size() && chosen < 0; ++i)
            if (m_Variants[i].targetRenderer == renderer)
                chosen = static_cast<int32_t>(i);
    }
    // The empty variant has no kernels, so every kernel index is out of range for it and
    // dispatches are refused instead of reaching a null variant.
    if (chosen < 0)
    {
        ComputeShaderVariant empty;
        empty.targetRenderer = renderer;
        empty.targetLevel = level;
        m_Variants.push_back(std::move(empty));
        chosen = static_cast<int32_t>(m_Variants.size()) - 1;
    }
    m_ActiveVariant = chosen;
    return m_Variants[chosen];
}

// The active variant is held as an index because m_Variants may move its elements when it grows.
// The range check gives null before a variant is chosen and when the list has become shorter than
// the index.
const ComputeShaderVariant* ComputeShader::GetActiveVariant() const
{
    return m_ActiveVariant >= 0 && m_ActiveVariant < static_cast<int32_t>(m_Variants.size()) ? &m_Variants[m_ActiveVariant]
                                                                                           : nullptr;
}

int32_t ComputeShader::FindKernel(int32_t nameID) const
{
    if (const ComputeShaderVariant* variant = GetActiveVariant())
    {
        // Bounded by both lists, so a returned index is good for the stored record and for its
        // runtime state.
        for (size_t k = 0; k < variant->kernels.size() && k < m_Kernels.size(); ++k)
            if (variant->kernels[k].name == nameID)
                return static_cast<int32_t>(k);
    }
    ErrorStringObject(Format("Kernel '%s' not found", FastPropertyName::GetName(nameID)).c_str(), GetInstanceID());
    return -1;
}

// Capped at the length of the fixed arrays, so the loops over slots, handles and bind points stay
// in bounds even when the variant lists more buffers. Without an active variant it is 0 and those
// loops do nothing.
int32_t ComputeShader::ConstantBufferCount() const
{
    const ComputeShaderVariant* variant = GetActiveVariant();
    if (variant == nullptr)
        return 0;
    return std::min(static_cast<int32_t>(variant->constantBuffers.buffers.size()),
                    ComputeShaderKernelState::kMaxConstantBuffers);
}

// Builds the runtime state in three passes: each kernel's program and bindings, then the layout
// and device objects of the constant buffers, then the list of parameters that may be filled from
// globals. The later passes read the variant's buffer list, so they run after the programs are
// resolved.
void ComputeShader::CreateKernels()
{
    using namespace ComputeShaderCpp;
    GfxDevice& device = Device();
    ComputeShaderVariant& variant = GetVariant(kRunningRenderer, 0);
    // On OpenGL renderers the stored list is dropped, so the buffers used below can come only from
    // ResolveComputeProgramResources.
    if (IsOpenGLFamily(device.GetRenderer()))
        variant.constantBuffers.buffers.clear();

    // Both lists get one entry per kernel, so one range check against the kernel count covers them
    // together.
    m_Kernels.assign(variant.kernels.size(), ComputeShaderKernelState());
    m_FallbackResources.assign(variant.kernels.size(), {});
    for (size_t k = 0; k < variant.kernels.size(); ++k)
    {
        ComputeShaderKernel& kernel = variant.kernels[k];
        ComputeShaderKernelState& state = m_Kernels[k];
        const char* kernelName = FastPropertyName::GetName(kernel.name);
        const core::string programName = Format("%s.%s", GetName(), kernelName);
        state.program = device.CreateComputeProgram(kernel.code.data(), kernel.code.size(), programName.c_str());
        // Runs before the counts and bind points are read, as it is handed the kernel record and
        // the buffer list they are taken from.
        device.ResolveComputeProgramResources(state.program, &kernel, &variant.constantBuffers, &state.uniforms,
                                              variant.resourcesResolved);

        const uint32_t cbCount =
            ClampCount(kernel.cbs, ComputeShaderKernelState::kMaxConstantBuffers, "constant buffers", *this, kernelName);
        state.textureCount =
            ClampCount(kernel.textures, ComputeShaderKernelState::kMaxTextures, "textures", *this, kernelName);
        state.samplerCount = ClampCount(kernel.builtinSamplers, ComputeShaderKernelState::kMaxSamplers,
                                        "texture samplers", *this, kernelName);
        state.bufferCount =
            ClampCount(kernel.inBuffers, ComputeShaderKernelState::kMaxBuffers, "buffers", *this, kernelName);
        state.targetCount =
            ClampCount(kernel.outBuffers, ComputeShaderKernelState::kMaxTargets, "uavs", *this, kernelName);

        const dynamic_array<ComputeShaderCB>& buffers = variant.constantBuffers.buffers;
        for (uint32_t j = 0; j < cbCount; ++j)
        {
            // Bind points are kept in the variant's buffer order, not the kernel's. With variant
            // buffers A and B and a kernel that uses only B at bind point 3, the array starts -1,
            // 3. That lets one index serve the slots, the dirty bits and the bind points.
            for (size_t i = 0; i < buffers.size() && i < ComputeShaderKernelState::kMaxConstantBuffers; ++i)
            {
                if (buffers[i].name == kernel.cbs[j].name)
                {
                    state.cbBindPoints[i] = kernel.cbs[j].bindPoint;
                    break;
                }
            }
        }
        std::map<int32_t, FallbackKind>& fallback = m_FallbackResources[k];
        for (uint32_t j = 0; j < state.textureCount; ++j)
        {
            state.textureBindPoints[j] = static_cast<uint32_t>(kernel.textures[j].bindPoint);
            state.textureSamplerBindPoints[j] = static_cast<uint32_t>(kernel.textures[j].samplerBindPoint);
            state.textureIDs[j] = 0;
            state.textureDimensions[j] = ComputeShaderKernelState::kUnsetDimension;
            // Each resource starts out as one to be filled from globals, and stays so until it is
            // set directly. emplace keeps the first entry when a name comes up again.
            fallback.emplace(kernel.textures[j].name, FallbackKind::Texture);
        }
        for (uint32_t j = 0; j < state.samplerCount; ++j)
        {
            state.samplers[j] = kernel.builtinSamplers[j].sampler;
            state.samplerBindPoints[j] = static_cast<uint32_t>(kernel.builtinSamplers[j].bindPoint);
        }
        for (uint32_t j = 0; j < state.bufferCount; ++j)
        {
            const ComputeShaderResource& resource = kernel.inBuffers[j];
            state.bufferBindPoints[j] = static_cast<uint32_t>(resource.bindPoint);
            // Counter data lies in pairs: buffer j has its binding at 2 * j and its offset at 2 *
            // j + 1, so buffer 3 uses elements 6 and 7.
            state.bufferCounters[2 * j] = static_cast<uint32_t>(resource.counterBinding);
            state.bufferCounters[2 * j + 1] = static_cast<uint32_t>(resource.counterOffset);
            state.bufferIDs[j] = 0;
            fallback.emplace(resource.name, FallbackKind::Buffer);
        }
        for (uint32_t j = 0; j < state.targetCount; ++j)
        {
            const ComputeShaderResource& resource = kernel.outBuffers[j];
            state.targetBindPoints[j] = static_cast<uint32_t>(resource.bindPoint);
            state.targetCounters[2 * j] = static_cast<uint32_t>(resource.counterBinding);
            state.targetCounters[2 * j + 1] = static_cast<uint32_t>(resource.counterOffset);
            state.targetBufferIDs[j] = 0;
            state.targetTextureIDs[j] = 0;
            state.targetDimensions[j] = ComputeShaderKernelState::kUnsetDimension;
            state.targetMipLevels[j] = 0;
            // Outputs are noted as buffers, so a global texture reaches an output only when an
            // input texture of the same name was noted first.
            fallback.emplace(resource.name, FallbackKind::Buffer);
        }
    }

    const int32_t cbCount = ConstantBufferCount();
    uint32_t total = 0;
    uint32_t sizes[ComputeShaderKernelState::kMaxConstantBuffers] = {};
    uint64_t handles[ComputeShaderKernelState::kMaxConstantBuffers] = {};
    for (int32_t i = 0; i < cbCount; ++i)
    {
        // Buffers lie end to end in one block: sizes 64 and 32 give offsets 0 and 64 and a total
        // of 96. A negative stored size counts as 0, which keeps the running total from wrapping.
        const uint32_t size = static_cast<uint32_t>(std::max(variant.constantBuffers.buffers[i].byteSize, 0));
        m_ConstantBuffers[i] = ConstantBufferSlot{total, size, 0};
        sizes[i] = size;
        total += size;
        // Marked dirty from the start, so the zeroed contents count as not yet uploaded even if no
        // value is ever set.
        m_DirtyMask |= 1u << i;
    }
    m_ConstantData.assign(total, 0);
    if (cbCount > 0)
    {
        device.CreateComputeConstantBuffers(cbCount, sizes, handles);
        for (int32_t i = 0; i < cbCount; ++i)
            m_ConstantBuffers[i].handle = handles[i];
    }
    for (int32_t i = 0; i < cbCount; ++i)
    {
        for (const ComputeShaderParam& param : variant.constantBuffers.buffers[i].params)
        {
            FallbackParam entry;
            // One column means a float, one row with more columns a vector, and anything else a
            // matrix. The column test comes first, so a parameter with several rows and one column
            // also counts as a float.
            entry.kind = param.colCount == 1 ? FallbackKind::Float
                                             : (param.rowCount == 1 ? FallbackKind::Vector : FallbackKind::Matrix);
            entry.arrayCount = param.arraySize < 2 ? 1 : param.arraySize;
            entry.constantBuffer = i;
            // If two buffers hold the same name, the first one is kept, which is also the one
            // SetValueParam writes to.
            m_FallbackParams.emplace(param.name, entry);
        }
    }
}

void ComputeShader::ReleaseGpuResources()
{
    // With no kernels and no constant buffers there is nothing to release, so the device is not
    // asked for.
    if (m_Kernels.empty() && ConstantBufferCount() == 0)
        return;
    GfxDevice& device = Device();
    for (ComputeShaderKernelState& state : m_Kernels)
    {
        if (state.program != nullptr)
            device.DestroyComputeProgram(state.program);
        state.uniforms.params.clear();
    }
    const int32_t cbCount = ConstantBufferCount();
    uint64_t handles[ComputeShaderKernelState::kMaxConstantBuffers] = {};
    bool any = false;
    for (int32_t i = 0; i < cbCount; ++i)
    {
        handles[i] = m_ConstantBuffers[i].handle;
        any = any || handles[i] != 0;
    }
    // Skipped when all handles are 0; otherwise the whole array is passed, in the same order in
    // which CreateKernels received it.
    if (any)
        device.DestroyComputeConstantBuffers(cbCount, handles);
    for (ConstantBufferSlot& slot : m_ConstantBuffers)
        slot.handle = 0;
}

// Frees no device objects: call ReleaseGpuResources first, since the pointers and handles it needs
// are lost here.
void ComputeShader::DestroyKernels()
{
    m_Kernels.clear();
    m_ConstantData.clear();
    m_DirtyMask = 0;
    for (ConstantBufferSlot& slot : m_ConstantBuffers)
        slot = ConstantBufferSlot();
    m_FallbackParams.clear();
    m_FallbackResources.clear();
}

// --- binding and dispatch ---

bool ComputeShader::SetValueParam(int32_t nameID, size_t size, const void* data, bool fromGlobals)
{
    using namespace ComputeShaderCpp;
    // A direct set takes the name off the fallback list, so later dispatches no longer overwrite
    // it with a global. CreateKernels puts it back when the kernels are rebuilt.
    if (!fromGlobals)
        m_FallbackParams.erase(nameID);
    const ComputeShaderVariant* variant = GetActiveVariant();
    if (variant == nullptr || data == nullptr)
        return true;
    const int32_t cbCount = ConstantBufferCount();
    // The first constant buffer that holds the name takes the value and ends the call. The
    // uniforms further down are reached only when no buffer has it.
    for (int32_t i = 0; i < cbCount; ++i)
    {
        for (const ComputeShaderParam& param : variant->constantBuffers.buffers[i].params)
        {
            if (param.name != nameID)
                continue;
            uint8_t converted[4];
            const void* source = data;
            // Globals are stored as floats, so an integer parameter needs its value converted, not
            // its bits copied: 2.0f has the bits 0x40000000, which would read as 1073741824. The
            // fraction is cut off, so 3.7 becomes 3. Direct sets are written as given.
            if (fromGlobals && size >= sizeof(float) &&
                (param.type == kParamTypeInt || param.type == kParamTypeShort || param.type == kParamTypeUnsigned))
            {
                float value = 0.0f;
                std::memcpy(&value, data, sizeof(value));
                if (param.type == kParamTypeUnsigned)
                {
                    const uint32_t word = static_cast<uint32_t>(value);
                    std::memcpy(converted, &word, sizeof(word));
                }
                else
                {
                    const int32_t word = static_cast<int32_t>(value);
                    std::memcpy(converted, &word, sizeof(word));
                }
                // Only the first value is converted: the rest of the data is written as given.
                size = std::min(size, sizeof(converted));
                source = converted;
            }
            const ConstantBufferSlot& slot = m_ConstantBuffers[i];
            const size_t offset = static_cast<size_t>(std::max(param.offset, 0));
            const size_t start = slot.offset + offset;
            size_t count = std::min(size, ParamByteSize(param));
            // A parameter that starts past the end of its buffer is dropped, and the call still
            // reports success.
            if (offset >= slot.size)
                return true;
            // Keeps the write inside this buffer's part of the shared block, so it cannot spill
            // into the next one. A 16-byte value at offset 56 of a 64-byte buffer writes 8 bytes.
            count = std::min(count, static_cast<size_t>(slot.size) - offset);
            uint8_t* destination = m_ConstantData.data() + start;
            // An unchanged value does not mark a clean buffer dirty. When the buffer is dirty
            // already, the comparison would save nothing and is skipped.
            if ((m_DirtyMask & (1u << i)) != 0 || std::memcmp(destination, source, count) != 0)
            {
                std::memcpy(destination, source, count);
                m_DirtyMask |= 1u << i;
            }
            return true;
        }
    }
    GfxDevice& device = Device();
    // Names outside the constant buffers go straight to the device for each kernel program that
    // has such a uniform. They are neither stored here nor tracked by the dirty mask, and they get
    // the data as passed in, without the integer conversion.
    for (ComputeShaderKernelState& state : m_Kernels)
        for (const ComputeShaderParam& uniform : state.uniforms.params)
            if (uniform.name == nameID)
                device.SetComputeUniform(state.program, uniform, size, data);
    return true;
}

bool ComputeShader::SetTextureParam(int32_t kernel, int32_t nameID, uint32_t textureID, int32_t dimension,
                                    int32_t mipLevel, bool fromGlobals, bool checkRandomWrite)
{
    // Returns false without a message, unlike SetBufferParam, which reports a bad index.
    if (kernel < 0 || kernel >= GetKernelCount())
        return false;
    if (!fromGlobals)
        m_FallbackResources[kernel].erase(nameID);
    const ComputeShaderKernel& record = GetActiveVariant()->kernels[kernel];
    ComputeShaderKernelState& state = m_Kernels[kernel];
    // Goes on after a match, so every input entry with this name is set, and the outputs are still
    // searched afterwards.
    for (uint32_t j = 0; j < state.textureCount; ++j)
    {
        if (record.textures[j].name != nameID)
            continue;
        state.textureIDs[j] = textureID;
        state.textureDimensions[j] = static_cast<uint32_t>(dimension);
    }
    for (uint32_t j = 0; j < state.targetCount; ++j)
    {
        if (record.outBuffers[j].name != nameID)
            continue;
        // checkRandomWrite being true is itself the refusal: the caller passes it when the texture
        // lacks the usage an output needs. It matters only if the name belongs to an output, so a
        // plain input binding succeeds either way.
        QUARN_FAIL_RETURN_IF(checkRandomWrite, false,
                             Format("Attempting to bind Texture ID %d as UAV, the texture wasn't created with the UAV "
                                    "usage flag set!",
                                    static_cast<int32_t>(textureID))
                                 .c_str());
        state.targetTextureIDs[j] = textureID;
        // The bit says that this output now holds a texture, which decides whether
        // ValidateKernelBindings looks at the texture ID or the buffer ID. SetBufferParam clears
        // it again, so the last binding wins.
        state.targetBindPoints[j] |= ComputeShaderKernelState::kTargetTextureBit;
        state.targetDimensions[j] = static_cast<uint32_t>(dimension);
        state.targetMipLevels[j] = static_cast<uint8_t>(mipLevel);
        return true;
    }
    return true;
}

bool ComputeShader::SetBufferParam(int32_t kernel, int32_t nameID, ComputeBufferID* buffer, bool fromGlobals)
{
    QUARN_FAIL_RETURN_IF(kernel < 0 || kernel >= GetKernelCount(), false,
                         Format("Kernel index (%i) out of range", kernel).c_str(), GetInstanceID());
    if (!fromGlobals)
        m_FallbackResources[kernel].erase(nameID);
    const ComputeShaderKernel& record = GetActiveVariant()->kernels[kernel];
    ComputeShaderKernelState& state = m_Kernels[kernel];
    // An ID of 0 is stored like any other and then counts as not set when the kernel is validated.
    const uint32_t id = GetComputeBufferIDValue(buffer);
    for (uint32_t j = 0; j < state.bufferCount; ++j)
    {
        if (record.inBuffers[j].name == nameID)
        {
            state.bufferIDs[j] = id;
            break;
        }
    }
    // Searched even after an input matched, because one name may be both an input and an output of
    // the kernel.
    for (uint32_t j = 0; j < state.targetCount; ++j)
    {
        if (record.outBuffers[j].name == nameID)
        {
            state.targetBufferIDs[j] = id;
            state.targetBindPoints[j] &= ~ComputeShaderKernelState::kTargetTextureBit;
            break;
        }
    }
    return true;
}

// Copies global values into the names nobody has set directly. It passes fromGlobals to the Set
// functions so the names stay on the fallback lists and are looked up again at the next dispatch.
void ComputeShader::FillFromGlobals(int32_t kernel, const ShaderPassContext& context, const bool* replaced)
{
    using namespace ComputeShaderCpp;
    const ShaderPropertySheet& sheet = context.properties;
    const ComputeShaderKernelState& state = m_Kernels[kernel];
    // Copied: SetValueParam with fromGlobals leaves the map as it is, but the walk must not depend on it.
    const std::map<int32_t, FallbackParam> params = m_FallbackParams;
    for (const auto& [name, entry] : params)
    {
        const int32_t buffer = entry.constantBuffer;
        // Skips buffers this kernel does not use, and buffers replaced whole by a global one,
        // whose contents do not come from m_ConstantData.
        if (state.cbBindPoints[buffer] < 0 || replaced[buffer])
            continue;
        // Built-in values are the device's own, never on a sheet.
        if (name == FastPropertyName::kNoProperty || (static_cast<uint32_t>(name) & FastPropertyName::kTagMask) != 0)
            continue;
        FallbackKind kind = entry.kind;
        int32_t index = -1;
        if (kind == FallbackKind::Float)
            index = sheet.FindPropertyIndex(name, ShaderPropertyKind::Float);
        else if (kind == FallbackKind::Vector)
        {
            index = sheet.FindPropertyIndex(name, ShaderPropertyKind::Vector);
            // A vector parameter may also be fed from a global matrix. SetValueParam cuts the 64
            // bytes to the parameter's size, so a single four-column vector gets the first 16
            // bytes.
            if (index < 0)
            {
                index = sheet.FindPropertyIndex(name, ShaderPropertyKind::Matrix);
                kind = FallbackKind::Matrix;
            }
        }
        else
            index = sheet.FindPropertyIndex(name, ShaderPropertyKind::Matrix);
        if (index < 0)
            continue;
        const int32_t stored = std::max(ShaderPropertySheet::GetArraySize(sheet.GetDescriptor(index)), 1);
        // The smaller of the two lengths is used, so neither array is overrun: a parameter of 8
        // elements and a global of 5 copies 5 and leaves the last 3 as they were.
        const int32_t count = std::min(entry.arrayCount, stored);
        const uint8_t* value = sheet.GetValueData(index);
        if (kind == FallbackKind::Vector)
            SetValueParam(name, kVectorBytes * static_cast<size_t>(count), value, true);
        else if (kind == FallbackKind::Matrix)
            SetValueParam(name, kMatrixBytes * static_cast<size_t>(count), value, true);
        else if (count == 1)
            SetValueParam(name, sizeof(float), value, true);
        else
        {
            // An array of floats takes one 16-byte slot per element.
            dynamic_array<float> spread(static_cast<size_t>(count) * 4, 0.0f, kMemTempAlloc);
            // Float i goes to element 4 * i, which is byte 16 * i; three floats become 48 bytes
            // with values at 0, 16 and 32 and zeros between them.
            for (int32_t i = 0; i < count; ++i)
                std::memcpy(&spread[static_cast<size_t>(i) * 4], value + sizeof(float) * i, sizeof(float));
            SetValueParam(name, kVectorBytes * static_cast<size_t>(count), spread.data(), true);
        }
    }
    const std::map<int32_t, FallbackKind> resources = m_FallbackResources[kernel];
    for (const auto& [name, kind] : resources)
    {
        if (kind == FallbackKind::Buffer)
        {
            const int32_t offset = sheet.FindPropertyOffset(name, ShaderPropertyKind::Buffer);
            // A name missing from the sheet keeps whatever an earlier dispatch bound to it.
            if (offset < 0)
                continue;
            uint32_t handle = 0;
            std::memcpy(&handle, sheet.GetValues() + offset, sizeof(handle));
            SetBufferParam(kernel, name, MakeComputeBufferID(handle), true);
            continue;
        }
        const ShaderTextureProperty* texture = sheet.GetTextureProperty(name);
        if (texture != nullptr)
            SetTextureParam(kernel, name, texture->textureID, texture->dimension, 0, true, false);
    }
}

// Readies the device for a dispatch, or returns false with a report. The order counts: replaced
// buffers are found first because FillFromGlobals skips them, globals are filled in before
// validation because they may supply a missing binding, and upload comes last so that invalid
// bindings upload nothing.
bool ComputeShader::PrepareDispatch(int32_t kernel, const ShaderPassContext* context, GfxDevice* target)
{
    using namespace ComputeShaderCpp;
    QUARN_FAIL_RETURN_IF(!HasCompute(), false, "Platform does not support compute shaders", GetInstanceID());
    QUARN_FAIL_RETURN_IF(kernel < 0 || kernel >= GetKernelCount(), false,
                         Format("Kernel index (%i) out of range", kernel).c_str(), GetInstanceID());
    ComputeShaderKernelState& state = m_Kernels[kernel];
    QUARN_FAIL_RETURN_IF(state.program == nullptr, false, Format("Kernel at index (%i) is invalid", kernel).c_str(),
                         GetInstanceID());
    GfxDevice& device = target != nullptr ? *target : Device();
    device.SetComputeProgram(state.program);

    const int32_t cbCount = ConstantBufferCount();
    uint64_t handles[ComputeShaderKernelState::kMaxConstantBuffers] = {};
    int32_t bindPoints[ComputeShaderKernelState::kMaxConstantBuffers] = {};
    uint32_t offsets[ComputeShaderKernelState::kMaxConstantBuffers] = {};
    uint32_t sizes[ComputeShaderKernelState::kMaxConstantBuffers] = {};
    bool replaced[ComputeShaderKernelState::kMaxConstantBuffers] = {};
    for (int32_t i = 0; i < cbCount; ++i)
    {
        handles[i] = m_ConstantBuffers[i].handle;
        bindPoints[i] = state.cbBindPoints[i];
        offsets[i] = m_ConstantBuffers[i].offset;
        sizes[i] = m_ConstantBuffers[i].size;
    }
    // Without a context from the caller, the current one or its fallback supplies the global
    // properties.
    const ShaderPassContext& globals = context != nullptr ? *context : GetShaderPassContextOrFallback();
    const ComputeShaderVariant& variant = *GetActiveVariant();
    for (int32_t i = 0; i < cbCount; ++i)
    {
        const ShaderConstantBufferBinding* bound = FindConstantBuffer(globals.properties, variant.constantBuffers.buffers[i].name);
        // A binding with handle 0 is ignored, so the shader keeps its own buffer.
        if (bound == nullptr || bound->handle == 0)
            continue;
        handles[i] = bound->handle;
        offsets[i] = static_cast<uint32_t>(bound->offset);
        sizes[i] = static_cast<uint32_t>(bound->size);
        // The top bit marks a buffer that came from globals: bind point 2 becomes 0x80000002. An
        // unused buffer's -1 has that bit set already and stays -1.
        bindPoints[i] = static_cast<int32_t>(static_cast<uint32_t>(bindPoints[i]) | 0x80000000u);
        replaced[i] = true;
        // The shader's own values did not reach the device under this handle, so the buffer is
        // counted as changed.
        m_DirtyMask |= 1u << i;
    }
    FillFromGlobals(kernel, globals, replaced);
    if (!ValidateKernelBindings(kernel))
        return false;
    device.UploadComputeConstants(cbCount, handles, m_DirtyMask, m_ConstantData.size(), m_ConstantData.data(), sizes,
                                  offsets, bindPoints);

    // The resources refer to the kernel state's arrays; nothing is copied here, so that state has
    // to stay in place during the call below.
    ComputeProgramResources resources;
    resources.textureCount = state.textureCount;
    resources.textureIDs = state.textureIDs;
    resources.textureDimensions = state.textureDimensions;
    resources.textureUnits = state.textureBindPoints;
    resources.textureSamplers = state.textureSamplerBindPoints;
    resources.samplerCount = state.samplerCount;
    resources.samplers = state.samplers;
    resources.samplerBindPoints = state.samplerBindPoints;
    resources.bufferCount = state.bufferCount;
    resources.bufferIDs = state.bufferIDs;
    resources.bufferBindings = state.bufferBindPoints;
    resources.bufferCounters = state.bufferCounters;
    resources.targetCount = state.targetCount;
    resources.targetBufferIDs = state.targetBufferIDs;
    resources.targetTextureIDs = state.targetTextureIDs;
    resources.targetDimensions = state.targetDimensions;
    resources.targetMipLevels = state.targetMipLevels;
    resources.targetBindCodes = state.targetBindPoints;
    resources.targetCounters = state.targetCounters;
    device.SetComputeResources(resources);
    return true;
}

// Checks inputs, then buffers, then outputs, and stops at the first problem, so one call reports
// one message at most. It changes no bindings.
bool ComputeShader::ValidateKernelBindings(int32_t kernel) const
{
    using namespace ComputeShaderCpp;
    const ComputeShaderKernel& record = GetActiveVariant()->kernels[kernel];
    const ComputeShaderKernelState& state = m_Kernels[kernel];
    const auto report = [&](const core::string& message)
    {
        // Reported once per message, since a kernel dispatched every frame would otherwise fill
        // the log. The false it returns lets a caller report and fail in one statement.
        ReportLogEntryOnce(message, kModeError, GetInstanceID());
        return false;
    };
    const auto notSet = [&](int32_t name)
    {
        return report(Format("Compute shader (%s): Property (%s) at kernel index (%i) is not set", GetName(),
                             FastPropertyName::GetName(name), kernel));
    };
    for (uint32_t j = 0; j < state.textureCount; ++j)
    {
        const ComputeShaderResource& resource = record.textures[j];
        if (state.textureIDs[j] == 0)
            return notSet(resource.name);
        // A stored dimension of -1 accepts any texture; otherwise the bound one must match
        // exactly.
        if (resource.texDimension != -1 && static_cast<uint32_t>(resource.texDimension) != state.textureDimensions[j])
            return report(Format("Compute shader (%s): Property (%s) at kernel index (%i) has mismatching texture "
                                 "dimension (expected %d, got %d)",
                                 GetName(), FastPropertyName::GetName(resource.name), kernel, resource.texDimension,
                                 static_cast<int32_t>(state.textureDimensions[j])));
    }
    for (uint32_t j = 0; j < state.bufferCount; ++j)
        if (state.bufferIDs[j] == 0)
            return notSet(record.inBuffers[j].name);
    for (uint32_t j = 0; j < state.targetCount; ++j)
    {
        const ComputeShaderResource& resource = record.outBuffers[j];
        // Each output is checked for the kind bound to it last, so a leftover ID of the other kind
        // is not looked at.
        if ((state.targetBindPoints[j] & ComputeShaderKernelState::kTargetTextureBit) != 0)
        {
            if (state.targetTextureIDs[j] == 0)
                return notSet(resource.name);
            if (resource.texDimension != -1 && static_cast<uint32_t>(resource.texDimension) != state.targetDimensions[j])
                return report(Format("Compute shader (%s): Property (%s) at kernel index (%i) has mismatching output "
                                     "texture dimension (expected %d, got %d)",
                                     GetName(), FastPropertyName::GetName(resource.name), kernel,
                                     resource.texDimension, static_cast<int32_t>(state.targetDimensions[j])));
            continue;
        }
        // Hidden counter buffers are exempt: an output named Result_counterBuf passes without a
        // buffer, while one named Result is reported.
        if (state.targetBufferIDs[j] == 0 &&
            std::string_view(FastPropertyName::GetName(resource.name)).find(kCounterBufferSuffix) == std::string_view::npos)
            return notSet(resource.name);
    }
    return true;
}

// Clears the dirty bits of the buffers this kernel uses and leaves the rest for a kernel that
// does. With mask 11 in binary and bind points 0 and -1, the mask becomes 10. Call it only after a
// dispatch was issued, or changed constants would be taken as uploaded.
void ComputeShader::FinishDispatch(int32_t kernel)
{
    const ComputeShaderKernelState& state = m_Kernels[kernel];
    const int32_t cbCount = ConstantBufferCount();
    for (int32_t i = 0; i < cbCount; ++i)
        if (state.cbBindPoints[i] >= 0)
            m_DirtyMask &= ~(1u << i);
}

bool DispatchComputeShader(ComputeShader& shader, int32_t kernel, int32_t groupsX, int32_t groupsY, int32_t groupsZ,
                           const ShaderPassContext* context)
{
    return DispatchComputeShader(GetGfxDevice(), shader, kernel, groupsX, groupsY, groupsZ, context);
}

bool DispatchComputeShader(GfxDevice& device, ComputeShader& shader, int32_t kernel, int32_t groupsX, int32_t groupsY,
                           int32_t groupsZ, const ShaderPassContext* context)
{
    using namespace ComputeShaderCpp;
    // Preparation comes before the group counts are checked. If a count is then refused,
    // FinishDispatch is not reached and the dirty bits stay set, so the next dispatch uploads the
    // constants again.
    if (!shader.PrepareDispatch(kernel, context, &device))
        return false;
    QUARN_FAIL_RETURN_IF(groupsX < 1 || groupsY < 1 || groupsZ < 1, false, "Thread group size must be above zero",
                         shader.GetInstanceID());
    // The limit is inclusive and applies to each axis by itself: 65535 is accepted and 65536
    // refused.
    QUARN_FAIL_RETURN_IF(groupsX > kMaxThreadGroupCount || groupsY > kMaxThreadGroupCount ||
                             groupsZ > kMaxThreadGroupCount,
                         false,
                         "Thread group count is above the maximum allowed limit. Maximum allowed thread group count "
                         "is 65535.",
                         shader.GetInstanceID());
    device.DispatchCompute(shader.GetKernelState(kernel).program, groupsX, groupsY, groupsZ);
    shader.FinishDispatch(kernel);
    return true;
}

// The group counts lie in the arguments buffer at the given offset, so the range checks of the
// direct dispatch have no counterpart here. No target is passed to PrepareDispatch, which then
// uses the same device as the dispatch call below.
bool DispatchComputeShaderIndirect(ComputeShader& shader, int32_t kernel, ComputeBufferID* arguments, uint32_t offset,
                                   const ShaderPassContext* context)
{
    if (!shader.PrepareDispatch(kernel, context))
        return false;
    GetGfxDevice().DispatchComputeIndirect(shader.GetKernelState(kernel).program, arguments, offset);
    shader.FinishDispatch(kernel);
    return true;
}
