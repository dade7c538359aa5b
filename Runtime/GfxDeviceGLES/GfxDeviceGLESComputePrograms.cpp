// The GLES device's compute programs: made from GLSL ES compute text, their kernels' resource lists
// resolved from the linked program, the kernels' constant buffers kept in pooled storage, plain
// values set on the program, and dispatches, direct and from an argument buffer.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/ComputeProgramResources.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/DataBufferGLES.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/GpuProgramParamsGLES.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ComputeShaderData.h"

#include <GLES3/gl32.h>

#include <algorithm>

// The program handle the compute-shader system holds.
struct ComputeProgramGLES
{
    // CreateComputeProgram makes the handle after linking has succeeded, so a handle it returns
    // names a linked program.
    uint32_t program = 0;
};

namespace GfxDeviceGLESComputeProgramsCpp
{
// In a target's bind code the top bit tells textures from buffers and the rest is the unit:
// 0x80000002 is a texture on image unit 2, while 2 is a buffer on storage binding 2.
constexpr uint32_t kTargetTextureBit = 0x80000000u;
constexpr uint32_t kUnitLowMask = 0xFFFFu;
// The name the reflection gives a storage binding that has no named buffer behind it.
constexpr int32_t kNoPropertyID = -1;

bool HasCompute()
{
    return (GetGraphicsCaps().m_ShaderCaps & kShaderCapsCompute) != 0;
}

// A null program stays null through the cast, so callers test the result instead of the argument.
ComputeProgramGLES* FromHandle(ComputeProgram* program)
{
    return reinterpret_cast<ComputeProgramGLES*>(program);
}

// The reflection's index lands in offset. For plain uniforms SetComputeUniform later hands that
// same field to GL as the uniform location.
ComputeShaderParam ToComputeParam(const GpuProgramParams::ValueParameter& value)
{
    ComputeShaderParam param;
    param.name = value.nameID;
    param.type = value.baseType;
    param.offset = value.index;
    param.arraySize = value.arraySize;
    param.rowCount = value.rows;
    param.colCount = value.columns;
    return param;
}

// Values are appended without looking for duplicates; a caller that may see the same block twice
// has to check first, as the constant-buffer loop does.
void AppendValues(const GpuProgramParams::ValueList& list, dynamic_array<ComputeShaderParam>& out)
{
    for (const GpuProgramParams::ValueParameter& value : list.values)
        out.push_back(ToComputeParam(value));
}

// Returns the first match as a pointer into the array, so it must not be kept across a push or an
// erase on that list.
ComputeShaderResource* FindResource(dynamic_array<ComputeShaderResource>& list, int32_t name)
{
    for (ComputeShaderResource& resource : list)
    {
        if (resource.name == name)
            return &resource;
    }
    return nullptr;
}

// A counterBinding and counterOffset of -1 mean no counter, which is what BindComputeBuffer tests
// for.
ComputeShaderResource MakeResource(int32_t name, int32_t bindPoint, int32_t counterBinding, int32_t counterOffset)
{
    ComputeShaderResource resource;
    resource.name = name;
    resource.bindPoint = bindPoint;
    resource.counterBinding = counterBinding;
    resource.counterOffset = counterOffset;
    return resource;
}

// The GL call that sets one parameter shape; none for shapes GL has no setter for.
bool SetUniformOfShape(ApiGLES& api, uint32_t program, int32_t location, int32_t count, int32_t type, int32_t rows,
                       int32_t columns, const void* data)
{
    const float* floats = static_cast<const float*>(data);
    if (type == static_cast<int32_t>(ComputeParamType::Float))
    {
        using VectorCall = void (*)(uint32_t, int32_t, int32_t, const float*);
        using MatrixCall = void (*)(uint32_t, int32_t, int32_t, uint8_t, const float*);
        // One column is a vector, and the row count picks the setter: three rows take calls[2],
        // the 3fv call.
        if (columns == 1 && rows >= 1 && rows <= 4)
        {
            const VectorCall calls[4] = {api.glProgramUniform1fv, api.glProgramUniform2fv, api.glProgramUniform3fv,
                                         api.glProgramUniform4fv};
            calls[rows - 1](program, location, count, floats);
            return true;
        }
        // What is left must be a matrix of 2 to 4 by 2 to 4, or the table below would be indexed
        // out of bounds.
        if (columns < 2 || columns > 4 || rows < 2 || rows > 4)
            return false;
        // GL names matrices columns by rows, so the first index is columns and the second rows.
        // Three columns and four rows give calls[1][2], the 3x4 setter.
        const MatrixCall calls[3][3] = {
            {api.glProgramUniformMatrix2fv, api.glProgramUniformMatrix2x3fv, api.glProgramUniformMatrix2x4fv},
            {api.glProgramUniformMatrix3x2fv, api.glProgramUniformMatrix3fv, api.glProgramUniformMatrix3x4fv},
            {api.glProgramUniformMatrix4x2fv, api.glProgramUniformMatrix4x3fv, api.glProgramUniformMatrix4fv}};
        // GL_FALSE leaves the data untransposed, so it has to arrive column by column.
        calls[columns - 2][rows - 2](program, location, count, GL_FALSE, floats);
        return true;
    }
    // This guards rows - 1 for both integer tables below.
    if (rows < 1 || rows > 4)
        return false;
    if (type == static_cast<int32_t>(ComputeParamType::Int))
    {
        using IntCall = void (*)(uint32_t, int32_t, int32_t, const int32_t*);
        const IntCall calls[4] = {api.glProgramUniform1iv, api.glProgramUniform2iv, api.glProgramUniform3iv,
                                  api.glProgramUniform4iv};
        calls[rows - 1](program, location, count, static_cast<const int32_t*>(data));
        return true;
    }
    using UIntCall = void (*)(uint32_t, int32_t, int32_t, const uint32_t*);
    // Types other than Float and Int end up here and are read as unsigned 32-bit values.
    const UIntCall calls[4] = {api.glProgramUniform1uiv, api.glProgramUniform2uiv, api.glProgramUniform3uiv,
                               api.glProgramUniform4uiv};
    calls[rows - 1](program, location, count, static_cast<const uint32_t*>(data));
    return true;
}
} // namespace GfxDeviceGLESComputeProgramsCpp

// Compiles and links, and returns null on failure with the GL objects made so far deleted. The
// caller owns the handle and gives it back through DestroyComputeProgram.
ComputeProgram* GfxDeviceGLES::CreateComputeProgram(const void* code, size_t size, const char* name)
{
    using namespace GfxDeviceGLESComputeProgramsCpp;
    if (!HasCompute() || code == nullptr)
        return nullptr;
    // Stored code carries no terminator: GL reads a terminated copy of the given bytes.
    const core::string text(static_cast<const char*>(code), size);
    uint32_t shader = m_Api.CreateShader(ShaderStageGLES::Compute, text.c_str());
    if (!m_Api.CheckShader(shader))
    {
        m_Api.DeleteShader(shader);
        return nullptr;
    }
    uint32_t program = m_Api.CreateComputeProgram(shader);
    // The linked program no longer needs the shader object, so it is deleted at once, whether or
    // not the link succeeded.
    m_Api.DeleteShader(shader);
    if (!m_Api.CheckProgram(program))
    {
        // The name may be null, which must not reach the %s conversion.
        ErrorString(Format("ERROR: Unable to link compute shader: %s", name != nullptr ? name : "").c_str());
        m_Api.DeleteProgram(program);
        return nullptr;
    }
    ComputeProgramGLES* handle = QUARN_NEW(ComputeProgramGLES, kMemGfxDevice);
    handle->program = program;
    return reinterpret_cast<ComputeProgram*>(handle);
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgram*& program)
{
    using namespace GfxDeviceGLESComputeProgramsCpp;
    ComputeProgramGLES* handle = FromHandle(program);
    if (handle == nullptr)
        return;
    m_Api.DeleteProgram(handle->program);
    QUARN_DELETE(handle, kMemGfxDevice);
    // The pointer is taken by reference and cleared, so a repeated call finds null and returns.
    program = nullptr;
}

// Works in two modes. With resourcesPresent the kernel's lists already exist, and their bind
// points are patched from the linked program; without it the lists are rebuilt from the reflection
// alone. Constant buffers and plain values are handled the same way in both.
void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgram* program, ComputeShaderKernel* kernel,
                                                   ComputeShaderCBList* constantBuffers, ComputeShaderParamList* values,
                                                   bool resourcesPresent)
{
    using namespace GfxDeviceGLESComputeProgramsCpp;
    const ComputeProgramGLES* handle = FromHandle(program);
    if (handle == nullptr || kernel == nullptr || constantBuffers == nullptr || values == nullptr)
        return;
    // The rebuilding mode appends below, so old entries are dropped first or a second resolve
    // would double them. In the patching mode these lists are the input and must survive.
    if (!resourcesPresent)
    {
        kernel->textures.clear();
        kernel->builtinSamplers.clear();
        kernel->inBuffers.clear();
        kernel->outBuffers.clear();
    }
    // The kernel's constant-buffer list is rebuilt in both modes, so it is cleared outside the
    // condition.
    kernel->cbs.clear();
    m_State.SetProgram(handle->program, false, 0, 0);

    GpuProgramParams params;
    dynamic_array<int32_t> names(kMemTempAlloc);
    ReflectGlslProgramParameters(m_Api, handle->program, params, &names, nullptr);
    // Zeros remain in the group size if the query writes nothing.
    int32_t groupSize[3] = {0, 0, 0};
    m_Api.glGetProgramiv(handle->program, GL_COMPUTE_WORK_GROUP_SIZE, groupSize);
    for (int32_t axis = 0; axis < 3; ++axis)
        kernel->threadGroupSize[axis] = static_cast<uint32_t>(groupSize[axis]);

    AppendValues(params.GetDefaultValues(), values->params);

    for (const GpuProgramParams::ConstantBuffer& block : params.GetConstantBuffers())
    {
        // The list belongs to the caller and outlives this kernel, so a block that an earlier
        // kernel has already added is found by name and shared.
        auto found = std::find_if(constantBuffers->buffers.begin(), constantBuffers->buffers.end(),
                                  [&](const ComputeShaderCB& entry) { return entry.name == block.nameID; });
        if (found == constantBuffers->buffers.end())
        {
            ComputeShaderCB entry;
            entry.name = block.nameID;
            entry.byteSize = block.size;
            constantBuffers->buffers.push_back(std::move(entry));
            // push_back may move the elements and invalidate iterators, so the entry is looked up
            // again at the end.
            found = constantBuffers->buffers.end() - 1;
        }
        // A shared block keeps the layout it got first; appending again would list its members
        // twice.
        if (found->params.empty())
            AppendValues(block.valueList, found->params);
        // The bind point is stored with the kernel, not with the shared buffer, so two kernels can
        // bind one constant buffer at different points.
        ComputeShaderResource resource;
        resource.name = block.nameID;
        resource.bindPoint = block.binding;
        kernel->cbs.push_back(resource);
    }

    for (const GpuProgramParams::BufferParameter& buffer : params.GetBufferParams())
    {
        // The reflection lists every storage binding below the highest, used or not; one without a
        // name is bound by nothing and must not be asked for at dispatch.
        if (buffer.nameID == kNoPropertyID)
            continue;
        // The reflection knows a counter's binding only: counters start the counter block.
        const int32_t counterBinding = buffer.value;
        const int32_t counterOffset = counterBinding >= 0 ? 0 : -1;
        if (!resourcesPresent)
        {
            kernel->inBuffers.push_back(MakeResource(buffer.nameID, buffer.index, counterBinding, counterOffset));
            continue;
        }
        // A storage buffer may be listed as read or as written, so both lists are searched, the
        // read list first.
        ComputeShaderResource* resource = FindResource(kernel->inBuffers, buffer.nameID);
        if (resource == nullptr)
            resource = FindResource(kernel->outBuffers, buffer.nameID);
        // The patching mode does not add entries: a reflected buffer that the kernel does not list
        // is passed over.
        if (resource == nullptr)
            continue;
        // FindResource returned a pointer into the kernel's list, so these writes change the entry
        // in place.
        resource->bindPoint = buffer.index;
        resource->counterBinding = counterBinding >= 0 ? counterBinding : -1;
        resource->counterOffset = counterBinding >= 0 ? counterOffset : -1;
    }

    const dynamic_array<GpuProgramParams::TextureParameter>& textures = params.GetTextureParams();
    if (resourcesPresent)
    {
        // Backwards, so that removing an entry keeps the walk's later indices.
        for (size_t i = kernel->textures.size(); i-- > 0;)
        {
            ComputeShaderResource& resource = kernel->textures[i];
            // Textures are matched by generatedName, while the buffers above are matched by name.
            const auto texture = std::find_if(textures.begin(), textures.end(),
                                              [&](const GpuProgramParams::TextureParameter& entry)
                                              { return entry.nameID == resource.generatedName; });
            if (texture != textures.end())
            {
                // Only the low 16 bits carry the unit. A bindPoint of 0x00030001 with a reflected
                // unit of 5 becomes 0x00030005, keeping the upper half.
                const uint32_t high = static_cast<uint32_t>(resource.bindPoint) & ~kUnitLowMask;
                resource.bindPoint =
                    static_cast<int32_t>(high | (static_cast<uint32_t>(texture->index) & kUnitLowMask));
                // builtinSamplers runs parallel to textures by index but may be shorter, hence the
                // size check here and at the erase.
                if (i < kernel->builtinSamplers.size())
                    kernel->builtinSamplers[i].bindPoint = texture->index;
                continue;
            }
            // The linked program has no such texture, so the entry goes. Its sampler entry must go
            // too, or the later samplers would pair with the wrong textures.
            kernel->textures.erase(kernel->textures.begin() + i);
            if (i < kernel->builtinSamplers.size())
                kernel->builtinSamplers.erase(kernel->builtinSamplers.begin() + i);
        }
    }
    else
    {
        for (const GpuProgramParams::TextureParameter& texture : textures)
        {
            kernel->textures.push_back(MakeResource(texture.nameID, texture.index, -1, -1));
            // One sampler entry is pushed per texture to keep the two lists parallel.
            kernel->builtinSamplers.push_back({0xFFFFFFFFu, 0});
        }
    }

    for (const GpuProgramParams::RandomWriteParameter& target : params.GetRandomWriteParams())
    {
        if (!resourcesPresent)
        {
            kernel->outBuffers.push_back(MakeResource(target.nameID, target.index, -1, -1));
            continue;
        }
        // Written images are looked up in the output list alone, and their counter fields are
        // reset because an image has no counter.
        if (ComputeShaderResource* resource = FindResource(kernel->outBuffers, target.nameID))
        {
            resource->bindPoint = target.index;
            resource->counterBinding = -1;
            resource->counterOffset = -1;
        }
    }
}

// Writes one handle per size into outIDs. Without compute support the handles are 0, which
// DestroyComputeConstantBuffers skips.
void GfxDeviceGLES::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, uint64_t* outIDs)
{
    using namespace GfxDeviceGLESComputeProgramsCpp;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!HasCompute())
        {
            outIDs[i] = 0;
            continue;
        }
        // The 32-bit handle is a key into the map, not a GL name, so the storage behind it can be
        // swapped while the caller's handle stays valid.
        const uint32_t handle = ++m_LastComputeConstantBufferID;
        m_ComputeConstantBuffers[handle] =
            DataBufferPoolGLES::Get().Acquire(sizes[i], DataBufferUsageGLES::DynamicConstant, false);
        outIDs[i] = handle;
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int32_t count, uint64_t* ids)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (ids[i] == 0)
            continue;
        const auto it = m_ComputeConstantBuffers.find(static_cast<uint32_t>(ids[i]));
        if (it == m_ComputeConstantBuffers.end())
            continue;
        // The storage is released before the erase, since the map entry holds the pointer used
        // here.
        it->second->Release();
        m_ComputeConstantBuffers.erase(it);
        // Clearing the caller's ID makes a second destroy of the same array pass over it.
        ids[i] = 0;
    }
}

// Releases the storage that is still registered. Handles held by callers then find nothing in the
// map and are ignored by the upload and destroy calls.
void GfxDeviceGLES::ReleaseComputeConstantBuffers()
{
    for (auto& [handle, storage] : m_ComputeConstantBuffers)
        storage->Release();
    m_ComputeConstantBuffers.clear();
}

const DataBufferGLES* GfxDeviceGLES::FindComputeConstantBuffer(uint64_t handle) const
{
    // Handles are issued as 32-bit values, so narrowing the 64-bit argument loses nothing for a
    // handle made by CreateComputeConstantBuffers.
    const auto it = m_ComputeConstantBuffers.find(static_cast<uint32_t>(handle));
    return it != m_ComputeConstantBuffers.end() ? it->second : nullptr;
}

// Checks the amount of data against the reflected shape before handing it to GL, which takes a
// count and reads that many elements from the pointer unchecked.
void GfxDeviceGLES::SetComputeUniform(ComputeProgram* program, const ComputeShaderParam& parameter, size_t size,
                                      const void* data)
{
    using namespace GfxDeviceGLESComputeProgramsCpp;
    const ComputeProgramGLES* handle = FromHandle(program);
    if (handle == nullptr || data == nullptr)
        return;
    int32_t rows = parameter.rowCount;
    int32_t columns = parameter.colCount;
    // The reflection writes a vector as one row of n columns; GL's vector setters take n rows.
    if (rows == 1 && columns > 1)
        std::swap(rows, columns);
    // An arraySize of 0 marks a single value, which GL expects as a count of 1.
    const int32_t count = std::max(parameter.arraySize, 1);
    // Components are four bytes each. An array of two 4x4 matrices expects 4 * 4 * 2 = 32
    // elements, which is 128 bytes.
    const int32_t elements = static_cast<int32_t>(size / 4);
    const int32_t expected = rows * columns * count;
    QUARN_FAIL_RETURN_VOID_IF(elements < expected,
                              Format("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. "
                                     "Could not set uniform.",
                                     elements, expected)
                                  .c_str());
    // Surplus data is harmless, as GL reads no further than the count: 16 bytes for a
    // three-component vector give 4 elements against 3, so a warning is logged and three are set.
    if (elements > expected)
    {
        WarningString(Format("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. "
                             "The excess data is being discarded.",
                             elements, expected)
                          .c_str());
    }
    // The program is named in the setter itself, so it need not be current, and the value stays
    // with it for later dispatches.
    SetUniformOfShape(m_Api, handle->program, parameter.offset, count, parameter.type, rows, columns, data);
}

// The arrays run in parallel: index i names a handle, its size, its offset into the shared data
// and its bind point. Changed buffers are uploaded, and those with a valid bind point and known
// handle are bound.
void GfxDeviceGLES::UploadComputeConstants(int32_t count, const uint64_t* handles, uint32_t dirtyMask, size_t,
                                           const void* data, const uint32_t* sizes, const uint32_t* offsets,
                                           const int32_t* bindPoints)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // A negative bind point means there is nowhere to bind this buffer, so it is skipped even
        // when its dirty bit is set.
        if (bindPoints[i] < 0)
            continue;
        const auto it = m_ComputeConstantBuffers.find(static_cast<uint32_t>(handles[i]));
        if (it == m_ComputeConstantBuffers.end())
            continue;
        // This is a reference to the map's pointer, so storage swapped in below also replaces the
        // old one for later calls.
        DataBufferGLES*& storage = it->second;
        // Bit i belongs to buffer i: a mask of 0x5 uploads buffers 0 and 2 and leaves buffer 1 as
        // it was.
        if ((dirtyMask & (1u << i)) != 0)
        {
            // Storage the GPU may still read is swapped for fresh storage rather than waited for.
            if (storage->IsInFlight())
            {
                storage->Release();
                storage = DataBufferPoolGLES::Get().Acquire(sizes[i], DataBufferUsageGLES::DynamicConstant, false);
            }
            storage->Upload(0, sizes[i], static_cast<const uint8_t*>(data) + offsets[i]);
        }
        // Clean buffers are bound too, because uniform binding points are shared between programs
        // and another kernel may have taken this one.
        m_Api.BindUniformBuffer(static_cast<uint32_t>(bindPoints[i]), storage->GetName());
        // The next dispatch reads it: until that frame completes, a rewrite takes fresh storage.
        storage->RecordRender();
    }
}

// Binds sampled textures, then read buffers, then written targets, noting barriers on the way. It
// issues no dispatch itself: PrepareDispatch flushes the barriers, so this has to run first.
void GfxDeviceGLES::SetComputeResources(const ComputeProgramResources& resources)
{
    using namespace GfxDeviceGLESComputeProgramsCpp;
    const ComputeProgramResources& r = resources;
    MemoryBarrierTrackerGLES& barriers = m_State.GetBarriers();
    for (uint32_t i = 0; i < r.textureCount; ++i)
    {
        if (r.textureIDs[i] == 0)
            continue;
        // An ID past the map's range is reported by the lookup and binds nothing.
        const TextureRecordGLES* record = TextureIdMapGLES::Find(TextureID(r.textureIDs[i]));
        if (record == nullptr)
            continue;
        // Sampling waits for the texture's last shader write. The record's serial is not changed,
        // since a read leaves nothing for later uses to wait on.
        barriers.NoteUse(GL_TEXTURE_FETCH_BARRIER_BIT, record->writeSerial);
        const int32_t dimension = static_cast<int32_t>(r.textureDimensions[i]);
        m_State.BindTexture(record->name, GetTarget(m_Api.GetFormatTables(), dimension, 0), r.textureUnits[i],
                            r.textureSamplers[i]);
    }
    for (uint32_t i = 0; i < r.bufferCount; ++i)
    {
        // Counters come in pairs: buffer 3 has its binding at index 6 and its offset at index 7.
        // The flags mark the buffer as read by the GPU and not written.
        BindComputeBuffer(r.bufferIDs[i], r.bufferBindings[i], static_cast<int32_t>(r.bufferCounters[2 * i]),
                          static_cast<int32_t>(r.bufferCounters[2 * i + 1]), true, false);
    }
    for (uint32_t i = 0; i < r.targetCount; ++i)
    {
        const uint32_t code = r.targetBindCodes[i];
        if ((code & kTargetTextureBit) != 0)
        {
            // The top bit is stripped to leave the image unit, and without a list of mip levels
            // the base level is written.
            BindImageTexture(TextureID(r.targetTextureIDs[i]), static_cast<int32_t>(code & ~kTargetTextureBit),
                             r.targetMipLevels != nullptr ? r.targetMipLevels[i] : 0);
            continue;
        }
        // The flags are the reverse of those for read buffers: the write is stamped, so that a
        // later use of the buffer can ask for a barrier.
        BindComputeBuffer(r.targetBufferIDs[i], code, static_cast<int32_t>(r.targetCounters[2 * i]),
                          static_cast<int32_t>(r.targetCounters[2 * i + 1]), false, true);
    }
}

// Makes the program current and flushes the noted barriers ahead of the dispatch. Returns false,
// with no state changed, when there is no program.
bool GfxDeviceGLES::PrepareDispatch(ComputeProgram* program)
{
    using namespace GfxDeviceGLESComputeProgramsCpp;
    const ComputeProgramGLES* handle = FromHandle(program);
    if (handle == nullptr)
        return false;
    m_State.SetProgram(handle->program, false, 0, 0);
    // The mask is set before the flush, so that the flush works with the dispatch's operations and
    // not with those of a draw.
    m_State.GetBarriers().SetOperationMask(MemoryBarrierTrackerGLES::kDispatchMask);
    FlushMemoryBarriers();
    return true;
}

void GfxDeviceGLES::DispatchCompute(ComputeProgram* program, int32_t groupsX, int32_t groupsY, int32_t groupsZ)
{
    if (!PrepareDispatch(program))
        return;
    // The counts are work groups, not threads: 8 groups along an axis with a local size of 64 run
    // 512 invocations along it.
    m_Api.glDispatchCompute(static_cast<uint32_t>(groupsX), static_cast<uint32_t>(groupsY),
                            static_cast<uint32_t>(groupsZ));
}

void GfxDeviceGLES::DispatchComputeIndirect(ComputeProgram* program, ComputeBufferID* arguments, uint32_t offset)
{
    // The program is tested here, before any storage is allocated, which is why the result of
    // PrepareDispatch below can be ignored.
    if (program == nullptr)
        return;
    BufferGLES* buffer = FindComputeBuffer(GetComputeBufferIDValue(arguments));
    if (buffer == nullptr || buffer->GetDataBuffer() == nullptr)
        return;
    DataBufferGLES& data = *buffer->GetDataBuffer();
    // GL reads the group counts from the buffer's data store, so the store has to exist before its
    // name is used.
    if (!data.IsAllocated())
        data.AllocateStorage(data.GetSize(), nullptr);
    // This comes after the argument buffer has been found, so a missing buffer leaves the current
    // program and the pending barriers as they were.
    PrepareDispatch(program);
    // The offset is the byte position of the three group counts, which the GPU reads itself, so
    // they may come from a shader or from CopyComputeBufferCount.
    m_Api.DispatchComputeIndirect(data.GetName(), offset);
}
