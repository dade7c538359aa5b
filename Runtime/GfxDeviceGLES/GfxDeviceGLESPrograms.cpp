// The GLES device's program binding: the GLSL program and parameters the next draws use, the values
// and storage buffers applied to them, the constant-buffer set their uniform blocks live in, the six
// built-in object matrices (sent only when their source changed) and what runs just before and after
// each draw.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Math/MatrixInverse.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>

namespace GfxDeviceGLESProgramsCpp
{
// The built-in object-matrix slots in GpuProgramParams' order.
enum BuiltinSlot : int32_t
{
    kSlotObjectToWorld = 0,
    kSlotWorldToObject,
    kSlotView,
    kSlotInverseView,
    kSlotProjection,
    kSlotViewProjection,
};
constexpr uint32_t kCameraSlots =
    (1u << kSlotView) | (1u << kSlotInverseView) | (1u << kSlotProjection) | (1u << kSlotViewProjection);

// Built-in changes beyond the common layer's view and projection bits: the view-projection
// recomputed, and every matrix for a newly bound program.
constexpr uint32_t kBuiltinViewProjectionChanged = 0x4;
constexpr uint32_t kBuiltinChangesAll = kGfxViewMatrixChanged | kGfxProjectionMatrixChanged | kBuiltinViewProjectionChanged;

// Byte offsets of the view, inverse view and view-projection in the stereo eye block.

// The most ApplyParameters may read of a buffer PrepareValues wrote for these parameters: the value
// sections, then the texture count and its bindings.
size_t PreparedValuesBound(const GpuProgramParams& params)
{
    return static_cast<size_t>(params.GetValuesSize()) + sizeof(uint32_t) +
           params.GetTextureParams().size() * sizeof(GfxTextureBinding);
}

uint64_t ConstantBufferKey(const GpuProgramParams::ConstantBuffer& buffer)
{
    return ConstantBufferSetGLES::MakeKey(static_cast<uint32_t>(buffer.size), static_cast<uint32_t>(buffer.nameID));
}
} // namespace GfxDeviceGLESProgramsCpp

void GfxDeviceGLES::SetShadersWorker(GpuProgram* const programs[kShaderStageCount],
                                     const GpuProgramParameters* const parameters[kShaderStageCount],
                                     const uint8_t* const parameterValues[kShaderStageCount])
{
    using namespace GfxDeviceGLESProgramsCpp;
    constexpr int32_t vertex = static_cast<int32_t>(ShaderStage::Vertex);
    GlslGpuProgramGLES* const previous = m_Program;
    GpuProgram* program = programs[vertex];
    const GpuProgramParams* params = parameters[vertex];
    if (program != nullptr && params != nullptr && program->m_ProgramType == GlslGpuProgramGLES::kProgramTypeGLSL)
    {
        m_Program = static_cast<GlslGpuProgramGLES*>(program);
        m_ProgramParams = params;
        m_State.GetConstantBuffers().UnbindAll();
        if (parameterValues[vertex] != nullptr)
            m_Program->ApplyParameters(m_ParameterStamp, *params, parameterValues[vertex], PreparedValuesBound(*params),
                                       true, this);
        m_Program->MarkForRebind();
        ++m_ParameterStamp;
    }
    else
    {
        m_Program = nullptr;
        m_ProgramParams = nullptr;
    }
    m_BuiltinMask = m_ProgramParams != nullptr ? m_ProgramParams->GetBuiltinMatrixMask() : 0;
    // Uniforms belong to the GL program: another program has none of the built-ins its
    // predecessor was sent.
    if (m_Program != previous)
    {
        m_MatricesDirty = true;
        m_BuiltinChanges = kBuiltinChangesAll;
    }
}

void GfxDeviceGLES::ApplyPropertySheet(const ShaderPropertySheet& sheet)
{
    const ShaderPropertyLookup* lookup = GetShaderPropertySheetLookup(sheet);
    if (m_Program == nullptr || m_ProgramParams == nullptr || lookup == nullptr)
        return;
    // The program's storage blocks read the buffers the sheet names (an instance buffer a draw made);
    // a block the sheet does not name keeps what was bound to it.
    for (const GpuProgramParams::BufferParameter& buffer : m_ProgramParams->GetBufferParams())
    {
        int32_t bufferID = 0;
        ShaderPropertyFound found;
        // Buffer samplers carry a negative index and counter-only entries -1: neither is a storage block.
        if (buffer.nameID < 0 || buffer.index < 0 || !lookup->FindRandomWrite(buffer.nameID, bufferID, found))
            continue;
        BindComputeBuffer(static_cast<uint32_t>(bufferID), static_cast<uint32_t>(buffer.index), -1, -1, true, false);
    }
    dynamic_array<uint8_t> values(kMemTempAlloc);
    FillParamValuesFromPropertySheet(*m_ProgramParams, *lookup, values, ShaderStage::Vertex);
    if (values.empty())
        return;
    m_Program->ApplyParameters(m_ParameterStamp, *m_ProgramParams, values.data(), values.size(), false, this);
    ++m_ParameterStamp;
}

bool GfxDeviceGLES::HasActiveProgramStage(ShaderStage stage)
{
    const int32_t index = static_cast<int32_t>(stage);
    if (m_Program == nullptr || index < 0 || index >= kGlslStageCount)
        return false;
    return m_Program->HasStage(static_cast<GlslStageGLES>(index));
}

// Every program this device's creator makes is a GLSL program under the shader label.
void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    if (program == m_Program)
    {
        m_Program = nullptr;
        m_ProgramParams = nullptr;
        m_BuiltinMask = 0;
    }
    QUARN_DELETE(static_cast<GlslGpuProgramGLES*>(program), kMemShader);
}

uint32_t GfxDeviceGLES::RegisterConstantBuffer(uint64_t key, const void* data, size_t size)
{
    return m_State.GetConstantBuffers().FindOrCreate(key, data, data != nullptr ? size : 0);
}

void GfxDeviceGLES::UpdateConstantBuffer(uint64_t bufferID, const void* data, size_t size)
{
    if (data != nullptr && size != 0)
        RegisterConstantBuffer(bufferID, data, size);
}

void GfxDeviceGLES::SetConstantBuffers(const uint64_t* bufferIDs, const uint64_t* bindings, int32_t count, ShaderStage)
{
    if (count <= 0 || bufferIDs == nullptr || bindings == nullptr)
        return;
    // The largest array of the program's instancing structs that each new buffer holds; 0 (the first
    // variant) while every buffer is the one the program declares.
    uint32_t arraySize = 0;
    bool own = true;
    if (m_ProgramParams != nullptr)
    {
        uint32_t smallest = 0xFFFFFFFFu;
        for (int32_t i = 0; i < count; ++i)
        {
            const uint32_t name = static_cast<uint32_t>(bindings[i] & 0xFFFFFFFFu);
            const uint32_t size = static_cast<uint32_t>(bindings[i] >> 32);
            for (const GpuProgramParams::ConstantBuffer& buffer : m_ProgramParams->GetConstantBuffers())
            {
                if (!buffer.boundWhole || static_cast<uint32_t>(buffer.nameID) != name)
                    continue;
                own = own && static_cast<uint32_t>(buffer.size) == size;
                for (const GpuProgramParams::StructParameter& array : buffer.structs)
                    if (array.stride > 0 && array.offset >= 0 && size > static_cast<uint32_t>(array.offset))
                        smallest = std::min(smallest, (size - static_cast<uint32_t>(array.offset)) /
                                                          static_cast<uint32_t>(array.stride));
            }
        }
        if (!own && smallest != 0xFFFFFFFFu)
            arraySize = smallest;
    }
    RemapConstantBuffers(bufferIDs, bindings, count, arraySize);
}

void GfxDeviceGLES::RemapConstantBuffers(const uint64_t* oldKeys, const uint64_t* newKeys, int32_t count,
                                         uint32_t instancingArraySize)
{
    ConstantBufferSetGLES& buffers = m_State.GetConstantBuffers();
    for (int32_t i = 0; i < count; ++i)
    {
        if (oldKeys[i] == newKeys[i])
            continue;
        // Made first: a new record can move the old one's index.
        const uint32_t next = buffers.FindOrCreate(newKeys[i], nullptr, 0);
        const uint32_t previous = buffers.Find(oldKeys[i]);
        if (previous == ConstantBufferSetGLES::kNotFound)
            continue;
        buffers.SetBinding(static_cast<int32_t>(next), buffers.Get(previous).binding);
        buffers.Unbind(static_cast<int32_t>(previous));
    }
    m_InstancingArraySize = instancingArraySize;
}

void GfxDeviceGLES::SetStereoConstantBuffers(uint32_t leftBuffer, uint32_t rightBuffer, uint32_t combinedBuffer,
                                             size_t size)
{
    m_State.GetConstantBuffers().LinkStereo(leftBuffer, rightBuffer, combinedBuffer, static_cast<uint32_t>(size));
}

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxThreadableDevice::SetWorldMatrix(matrix);
    // Casters and other runs of draws set the same matrix draw after draw.
    if (!m_MatricesDirty && m_SentWorldMatrixValid && std::memcmp(&matrix, &m_SentWorldMatrix, sizeof(Matrix4x4f)) == 0)
        return;
    m_MatricesDirty = true;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    using namespace GfxDeviceGLESProgramsCpp;
    GfxThreadableDevice::SetViewMatrix(matrix);
    // The view resets the world matrix.
    m_MatricesDirty = true;
    GetStereoSupport().UploadSingleViewMatrices(GetBuiltinParamMatrix(kShaderMatView),
                                                GetBuiltinParamMatrix(kShaderMatInvView),
                                                GetBuiltinParamMatrix(kShaderMatViewProj));
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxThreadableDevice::SetProjectionMatrix(matrix);
    GetStereoSupport().UploadSingleViewProjection(GetBuiltinParamMatrix(kShaderMatProj));
}

void GfxDeviceGLES::UpdateViewProjectionMatrix()
{
    GfxThreadableDevice::UpdateViewProjectionMatrix();
    m_BuiltinChanges |= GfxDeviceGLESProgramsCpp::kBuiltinViewProjectionChanged;
    GetStereoSupport().UploadSingleViewViewProjection(GetBuiltinParamMatrix(kShaderMatViewProj));
}

void GfxDeviceGLES::SetTextures(ShaderStage, int32_t count, const GfxTextureBinding* bindings)
{
    MemoryBarrierTrackerGLES& barriers = m_State.GetBarriers();
    for (int32_t i = 0; i < count; ++i)
    {
        const GfxTextureBinding& binding = bindings[i];
        // An empty binding names no unit: its unit stays as it is.
        if (IsEmptyTextureBinding(binding) || binding.nameIndex < 0)
            continue;
        const uint32_t unit = static_cast<uint32_t>(binding.nameIndex);
        // An ID past the map's range is reported by the lookup and binds nothing.
        const TextureRecordGLES* record = TextureIdMapGLES::Find(binding.texture);
        if (record == nullptr || record->name == 0)
        {
            m_State.BindTexture(0, GL_TEXTURE_2D, unit, DeviceStateGLES::kUnknown);
            continue;
        }
        barriers.NoteUse(GL_TEXTURE_FETCH_BARRIER_BIT, record->writeSerial);
        m_State.BindTexture(record->name, record->target, unit, DeviceStateGLES::kUnknown);
    }
}

void GfxDeviceGLES::WriteBuiltinMatrix(int32_t slot, const Matrix4x4f& matrix)
{
    if ((m_BuiltinMask & (1u << slot)) == 0)
        return;
    const GpuProgramParams::BuiltinMatrixSlot& entry = m_ProgramParams->GetBuiltinMatrixSlot(slot);
    if (entry.constantBuffer >= 0)
    {
        const dynamic_array<GpuProgramParams::ConstantBuffer>& blocks = m_ProgramParams->GetConstantBuffers();
        if (static_cast<size_t>(entry.constantBuffer) >= blocks.size())
            return;
        ConstantBufferSetGLES& buffers = m_State.GetConstantBuffers();
        const uint32_t index = buffers.Find(GfxDeviceGLESProgramsCpp::ConstantBufferKey(blocks[entry.constantBuffer]));
        if (index != ConstantBufferSetGLES::kNotFound)
            buffers.Update(static_cast<int32_t>(index), static_cast<size_t>(entry.index), matrix.m_Data,
                           sizeof(Matrix4x4f));
        return;
    }
    // A later variant of the program has its own locations.
    const GlslProgramVariantGLES& variant = m_Program->GetVariant(m_Program->GetCurrentVariantIndex());
    const int32_t location = variant.builtinLocations[slot];
    if (location < 0)
        return;
    if ((entry.flags & kGpuParamVectorizedMatrix) != 0)
        m_Api.glUniform4fv(location, 4, matrix.m_Data);
    else
        m_Api.glUniformMatrix4fv(location, 1, GL_FALSE, matrix.m_Data);
}

void GfxDeviceGLES::WriteEyeBuiltinMatrices(int32_t eye)
{
    using namespace GfxDeviceGLESProgramsCpp;
    if (m_Program == nullptr || m_ProgramParams == nullptr)
        return;
    const StereoSupportExt& stereo = GetStereoSupport();
    const uint32_t step = eye == kStereoEyeRight ? kStereoBlockEyeStride : 0;
    WriteBuiltinMatrix(kSlotView, stereo.GetBlockMatrix(kStereoEyesBuffer, kStereoBlockView + step));
    WriteBuiltinMatrix(kSlotInverseView, stereo.GetBlockMatrix(kStereoEyesBuffer, kStereoBlockInverseView + step));
    WriteBuiltinMatrix(kSlotProjection, stereo.GetStereoDeviceProjectionMatrix(eye));
    WriteBuiltinMatrix(kSlotViewProjection, stereo.GetStereoViewProjectionMatrix(eye));
    // The next single-view draw writes the device's own again.
    m_BuiltinChanges |= kBuiltinChangesAll;
}

void GfxDeviceGLES::BeforeDrawCall()
{
    using namespace GfxDeviceGLESProgramsCpp;
    m_Framebuffers.GetCurrentState().ApplyPending(false);
    // World-view is not multiplied here: the common layer's getter makes it when first read after a
    // change, and no built-in this device sends is made from it.
    if (m_Program != nullptr && m_ProgramParams != nullptr)
    {
        // Each variant has its own locations: one made or chosen for an instancing buffer of another
        // size (the last, shorter batch of a long run) takes every built-in matrix again.
        const bool otherVariant = m_Program->PrepareForDraw(m_ParameterStamp, *m_ProgramParams, m_InstancingArraySize);
        if (otherVariant)
        {
            m_MatricesDirty = true;
            m_BuiltinChanges |= kBuiltinChangesAll;
        }
        if (m_MatricesDirty)
        {
            const Matrix4x4f& world = GetWorldMatrix();
            WriteBuiltinMatrix(kSlotObjectToWorld, world);
            m_SentWorldMatrix = world;
            m_SentWorldMatrixValid = true;
            if ((m_BuiltinMask & (1u << kSlotWorldToObject)) != 0)
            {
                Matrix4x4f inverse;
                if (!InvertAffineMatrix(world, &inverse))
                    inverse.SetZero();
                WriteBuiltinMatrix(kSlotWorldToObject, inverse);
            }
        }
        const uint32_t changed = m_BuiltinChanges | GetMatrixChangedBits();
        if (changed != 0 && (m_BuiltinMask & kCameraSlots) != 0)
        {
            if ((changed & kGfxViewMatrixChanged) != 0)
            {
                WriteBuiltinMatrix(kSlotView, GetBuiltinParamMatrix(kShaderMatView));
                WriteBuiltinMatrix(kSlotInverseView, GetBuiltinParamMatrix(kShaderMatInvView));
            }
            if ((changed & kGfxProjectionMatrixChanged) != 0)
                WriteBuiltinMatrix(kSlotProjection, GetBuiltinParamMatrix(kShaderMatProj));
            WriteBuiltinMatrix(kSlotViewProjection, GetBuiltinParamMatrix(kShaderMatViewProj));
        }
    }
    else
    {
        m_SentWorldMatrixValid = false;
    }
    m_BuiltinChanges = 0;
    ClearMatrixChangedBits();
    m_MatricesDirty = false;
    m_State.GetConstantBuffers().UploadAndBind(m_Api, ConstantBufferSetGLES::kEyeNone, false);
    if ((GetGraphicsCaps().m_ShaderCaps & kShaderCapsRandomWrite) != 0)
    {
        BindRandomWriteTargets();
        FlushMemoryBarriers();
    }
}

void GfxDeviceGLES::AfterDrawCall()
{
    m_State.GetConstantBuffers().MarkRendered();
}
