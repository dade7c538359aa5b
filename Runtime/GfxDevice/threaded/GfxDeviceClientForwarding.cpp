// The client's GfxDevice operations, first half (state, matrices, programs, buffers, draws,
// geometry jobs and skinning; the second half is GfxDeviceClientForwardingResources.cpp). Every one
// forwards to the real device (Forward), except the few that always call it directly and those with
// a client side of their own: the stencil reference bits, the buffered frames, GPU program creation on
// the device's own thread (and thread ownership, in GfxDeviceClient.cpp).
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"

// Const operations forward too: taking the device is not a change callers can see.
#define QUARN_CLIENT_FORWARD(expression)                                                                               \
    return const_cast<GfxDeviceClient*>(this)->Forward([&](GfxDevice& real) -> decltype(auto)                          \
                                                       { return real.expression; })

// The macro in these bodies contains the return statement, so it has to be the last statement of a
// function. Void operations can use it too, because C++ lets a void function return a void
// expression. Its lambda captures the parameters by reference, so it has to run before this
// function returns and they go out of scope.
void GfxDeviceClient::InvalidateState()
{
    QUARN_CLIENT_FORWARD(InvalidateState());
}

void GfxDeviceClient::BeforePluginRender()
{
    QUARN_CLIENT_FORWARD(BeforePluginRender());
}

void GfxDeviceClient::AfterPluginRender()
{
    QUARN_CLIENT_FORWARD(AfterPluginRender());
}

// The lambda's return type is decltype(auto), so the operation's own return type decides what
// comes back: a plain value here, a reference where the operation returns one, and nothing for a
// void operation.
int32_t GfxDeviceClient::GetDeviceLevel() const
{
    QUARN_CLIENT_FORWARD(GetDeviceLevel());
}

void GfxDeviceClient::SetActiveTier(int32_t tier)
{
    QUARN_CLIENT_FORWARD(SetActiveTier(tier));
}

// The count goes to two devices, the client's own base part and the real device, and both get the
// same number. With a count of 2, the base version gets 2 first and the real device gets 2 after
// it. An early return between the two steps would leave them disagreeing.
void GfxDeviceClient::SetMaxBufferedFrames(int32_t count)
{
    // The qualified name calls the base version directly. An unqualified call would choose this
    // override again and recurse without end.
    GfxDevice::SetMaxBufferedFrames(count);
    QUARN_CLIENT_FORWARD(SetMaxBufferedFrames(count));
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    QUARN_CLIENT_FORWARD(Clear(clearFlags, color, depth, stencil));
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    QUARN_CLIENT_FORWARD(SetInvertProjectionMatrix(enable));
}

void GfxDeviceClient::BlendBarrier()
{
    QUARN_CLIENT_FORWARD(BlendBarrier());
}

// This asks the real device on the calling thread and does not go through Forward, so the real
// device's version has to cope with being called while its own thread is at work. The same holds
// for the other bodies here that use m_RealDevice directly.
int32_t GfxDeviceClient::GetRenderJobCount(int32_t itemCount) const
{
    return m_RealDevice->GetRenderJobCount(itemCount);
}

int32_t GfxDeviceClient::GetMinItemsPerRenderJob() const
{
    return m_RealDevice->GetMinItemsPerRenderJob();
}

// The state object is made under Forward and its pointer is returned as it comes, with no client
// object wrapped around it. SetBlendState passes such a pointer on in the same way, so anyone
// adding a wrapper here has to unwrap it there. The depth, stencil and raster states follow the
// same pattern.
DeviceBlendState* GfxDeviceClient::CreateBlendState(const BlendStateDesc& desc)
{
    QUARN_CLIENT_FORWARD(CreateBlendState(desc));
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(const DepthStateDesc& desc)
{
    QUARN_CLIENT_FORWARD(CreateDepthState(desc));
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const StencilStateDesc& desc)
{
    QUARN_CLIENT_FORWARD(CreateStencilState(desc));
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const RasterStateDesc& desc)
{
    QUARN_CLIENT_FORWARD(CreateRasterState(desc));
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    QUARN_CLIENT_FORWARD(SetBlendState(state));
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    QUARN_CLIENT_FORWARD(SetRasterState(state));
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    QUARN_CLIENT_FORWARD(SetDepthState(state));
}

// The state and its reference value travel in one Forward call, so nothing can be forwarded
// between them. SetStencilReference changes the reference value alone. Neither function adds the
// bits from SetStencilRefBits, so the caller has to have merged them into stencilRef.
void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    QUARN_CLIENT_FORWARD(SetStencilState(state, stencilRef));
}

void GfxDeviceClient::SetStencilReference(int32_t stencilRef)
{
    QUARN_CLIENT_FORWARD(SetStencilReference(stencilRef));
}

// Like the buffered frame count, the instance count is given to the client's base part and then to
// the real device. Setting 4 passes 4 to both, so a read on either side can find the same count.
void GfxDeviceClient::SetInstanceCount(uint32_t count)
{
    GfxDevice::SetInstanceCount(count);
    QUARN_CLIENT_FORWARD(SetInstanceCount(count));
}

// Render loops read the bits from the main-thread device and OR them into the references they
// pass: the real device never needs them.
void GfxDeviceClient::SetStencilRefBits(uint32_t bits)
{
    // This call is qualified so that it runs the base version and not this override again.
    GfxDevice::SetStencilRefBits(bits);
    // The context current at this moment gets the same bits as the base part. Bits of 0x80 are
    // written here as 0x80, replacing the earlier value and not being OR-ed into it, so bits that
    // should stay set have to be passed again.
    m_CurrentContext->stencilRefBits = bits;
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    QUARN_CLIENT_FORWARD(SetSRGBWrite(enable));
}

// The answer comes from the real device and not from a client copy, because SetSRGBWrite keeps
// none. A caller therefore pays for a Forward on each read, which matters inside a draw loop.
// GetWireframe works the same way.
bool GfxDeviceClient::GetSRGBWrite()
{
    QUARN_CLIENT_FORWARD(GetSRGBWrite());
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    QUARN_CLIENT_FORWARD(SetUserBackfaceMode(enable));
}

void GfxDeviceClient::SetForceCullMode(CullMode mode)
{
    QUARN_CLIENT_FORWARD(SetForceCullMode(mode));
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    QUARN_CLIENT_FORWARD(SetWireframe(wire));
}

bool GfxDeviceClient::GetWireframe() const
{
    QUARN_CLIENT_FORWARD(GetWireframe());
}

// The matrix is captured by reference and not copied here, so the caller's matrix must stay alive
// and unchanged until Forward has run the lambda. The transform type goes in the same call, which
// keeps it paired with its matrix.
void GfxDeviceClient::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    QUARN_CLIENT_FORWARD(SetWorldMatrixAndType(matrix, transformType));
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    QUARN_CLIENT_FORWARD(SetWorldMatrix(matrix));
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    QUARN_CLIENT_FORWARD(SetViewMatrix(matrix));
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    QUARN_CLIENT_FORWARD(SetProjectionMatrix(matrix));
}

// The client holds no view or projection matrix in these functions, so the update works on what
// SetViewMatrix and SetProjectionMatrix have already forwarded. Changing either of them afterwards
// calls for another update.
void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    QUARN_CLIENT_FORWARD(UpdateViewProjectionMatrix());
}

// The result is a reference to whatever the real device returns, not to a copy. This depends on
// the macro's decltype(auto): a lambda with a plain auto return type would copy the matrix and
// leave this function returning a reference to a dead temporary. A caller that needs the value for
// longer should copy it.
const Matrix4x4f& GfxDeviceClient::GetStereoViewProjectionMatrix(int32_t eye) const
{
    QUARN_CLIENT_FORWARD(GetStereoViewProjectionMatrix(eye));
}

void GfxDeviceClient::SetStereoMatrix(int32_t eye, int32_t matrixType, const Matrix4x4f& matrix)
{
    QUARN_CLIENT_FORWARD(SetStereoMatrix(eye, matrixType, matrix));
}

// The result is written through out, which the lambda holds by reference, so the real device fills
// the caller's matrix directly. The function returns nothing, so it gives no sign of whether eye
// or matrixType was accepted.
void GfxDeviceClient::GetStereoMatrix(int32_t eye, int32_t matrixType, Matrix4x4f& out) const
{
    QUARN_CLIENT_FORWARD(GetStereoMatrix(eye, matrixType, out));
}

void GfxDeviceClient::SetStereoViewport(int32_t eye, const RectInt& rect, uint32_t flags)
{
    QUARN_CLIENT_FORWARD(SetStereoViewport(eye, rect, flags));
}

// An array parameter is really a pointer, so the 2 in the declaration is not enforced by the
// compiler. The caller has to supply two rectangles, and both have to stay readable until the
// lambda has run.
void GfxDeviceClient::SetStereoScissorRects(const RectInt rects[2])
{
    QUARN_CLIENT_FORWARD(SetStereoScissorRects(rects));
}

void GfxDeviceClient::SetStereoConstantBuffers(uint32_t leftBuffer, uint32_t rightBuffer, uint32_t combinedBuffer,
                                               size_t size)
{
    QUARN_CLIENT_FORWARD(SetStereoConstantBuffers(leftBuffer, rightBuffer, combinedBuffer, size));
}

void GfxDeviceClient::SetSinglePassStereo(int32_t mode)
{
    QUARN_CLIENT_FORWARD(SetSinglePassStereo(mode));
}

// The saved state lives with the real device, and no depth is counted here. Two pushes therefore
// need two pops made through the same client, since an unmatched pop is passed on without being
// caught at this level.
void GfxDeviceClient::PushStereoState()
{
    QUARN_CLIENT_FORWARD(PushStereoState());
}

void GfxDeviceClient::PopStereoState()
{
    QUARN_CLIENT_FORWARD(PopStereoState());
}

const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix() const
{
    QUARN_CLIENT_FORWARD(GetWorldViewMatrix());
}

const Matrix4x4f& GfxDeviceClient::GetWorldMatrix() const
{
    QUARN_CLIENT_FORWARD(GetWorldMatrix());
}

// This returns a reference into the real device, as the other matrix getters do. A later
// SetViewMatrix may change what it refers to, so code that saves a matrix, sets another and then
// restores the first has to save it by value.
const Matrix4x4f& GfxDeviceClient::GetViewMatrix() const
{
    QUARN_CLIENT_FORWARD(GetViewMatrix());
}

const Matrix4x4f& GfxDeviceClient::GetProjectionMatrix() const
{
    QUARN_CLIENT_FORWARD(GetProjectionMatrix());
}

const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    QUARN_CLIENT_FORWARD(GetDeviceProjectionMatrix());
}

// The matrix is both the input and the result: it is passed as a non-const reference, so the
// caller's own object is modified. A caller that still needs the unconverted projection has to
// pass a copy.
void GfxDeviceClient::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool keepClipSpace, bool flipY) const
{
    QUARN_CLIENT_FORWARD(CalculateDeviceProjectionMatrix(matrix, keepClipSpace, flipY));
}

void GfxDeviceClient::SetNegativeScaleFlip(bool enable)
{
    QUARN_CLIENT_FORWARD(SetNegativeScaleFlip(enable));
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    QUARN_CLIENT_FORWARD(SetViewport(rect));
}

RectInt GfxDeviceClient::GetViewport() const
{
    QUARN_CLIENT_FORWARD(GetViewport());
}

RectInt GfxDeviceClient::GetCurrentViewport() const
{
    QUARN_CLIENT_FORWARD(GetCurrentViewport());
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    QUARN_CLIENT_FORWARD(SetScissorRect(rect));
}

void GfxDeviceClient::DisableScissor()
{
    QUARN_CLIENT_FORWARD(DisableScissor());
}

bool GfxDeviceClient::IsScissorEnabled() const
{
    QUARN_CLIENT_FORWARD(IsScissorEnabled());
}

RectInt GfxDeviceClient::GetScissorRect() const
{
    QUARN_CLIENT_FORWARD(GetScissorRect());
}

// The count and the pointer are passed on as given. There is no early exit for a count of 0, so an
// empty call still costs a Forward. The bindings are not copied here and have to stay valid until
// the lambda has run.
void GfxDeviceClient::SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* bindings)
{
    QUARN_CLIENT_FORWARD(SetTextures(stage, count, bindings));
}

void GfxDeviceClient::SetShaderBuffers(ShaderStage stage, int32_t count, const GfxShaderBufferBinding* bindings)
{
    QUARN_CLIENT_FORWARD(SetShaderBuffers(stage, count, bindings));
}

void GfxDeviceClient::SetTextureParams(TextureID texture, const GfxTextureParams& params)
{
    QUARN_CLIENT_FORWARD(SetTextureParams(texture, params));
}

void GfxDeviceClient::ApplyPropertySheet(const ShaderPropertySheet& sheet)
{
    QUARN_CLIENT_FORWARD(ApplyPropertySheet(sheet));
}

void GfxDeviceClient::ApplyPropertySheetShared(const ShaderPropertySheet& sheet)
{
    QUARN_CLIENT_FORWARD(ApplyPropertySheetShared(sheet));
}

// A threadable real device binds programs only with values prepared for it: each stage's values are
// prepared here from the two property sets, as the worker's replay would have them.
void GfxDeviceClient::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                           const GpuProgramParameters* const parameters[kShaderStageCount],
                                           const ShaderPropertyLookup* localProperties,
                                           const ShaderPropertyLookup* globalProperties)
{
    // The macro cannot be used here because it holds a single expression. The preparation is
    // inside the lambda, so the question of whether the device is threadable, the building of the
    // values and the binding all happen in one Forward call, with no other operation between them.
    Forward(
        [&](GfxDevice& real)
        {
            // A device that is not threadable takes the two property sets itself, so nothing is
            // prepared for it. The return leaves only the lambda, which also keeps such a device
            // away from the cast further down.
            if (!real.IsThreadable())
            {
                real.SetShadersMainThread(programs, parameters, localProperties, globalProperties);
                return;
            }
            // These arrays own the bytes that values points into. They are declared outside the
            // loop so that they last until SetShadersWorker has returned; inside the loop, each
            // would be freed at the end of its pass and leave a dangling pointer.
            dynamic_array<uint8_t> prepared[kShaderStageCount];
            // The empty braces set each entry to null, so a stage that the loop skips reaches the
            // device with no values instead of an indeterminate pointer.
            const uint8_t* values[kShaderStageCount] = {};
            for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
            {
                // A stage needs both a program and its parameters before values can be prepared.
                // If either is null the stage is skipped and the loop goes on, since a later stage
                // may still be in use.
                if (programs[stage] == nullptr || parameters[stage] == nullptr)
                    continue;
                // The label is set before PrepareValues fills the array, so that its memory comes
                // from the temporary allocator. That suits bytes which are dropped when the lambda
                // ends.
                prepared[stage].set_memory_label(kMemTempAlloc);
                // The flag is declared inside the loop, so each stage starts from false and cannot
                // inherit the answer of the stage before it.
                bool perDrawValues = false;
                parameters[stage]->PrepareValues(localProperties, globalProperties, prepared[stage],
                                                 static_cast<ShaderStage>(stage), nullptr, perDrawValues);
                // An empty array is turned into an explicit null, so the device sees one form for
                // a stage without values. If stage 0 yields 64 bytes and stage 1 yields none,
                // values holds a pointer for stage 0 and null for stage 1.
                values[stage] = prepared[stage].empty() ? nullptr : prepared[stage].data();
            }
            // The cast is not checked at run time and relies on the IsThreadable test above. The
            // value pointers are good just for the length of this call, because the arrays behind
            // them are freed as the lambda ends.
            static_cast<GfxThreadableDevice&>(real).SetShadersWorker(programs, parameters, values);
        });
}

bool GfxDeviceClient::HasActiveProgramStage(ShaderStage stage)
{
    QUARN_CLIENT_FORWARD(HasActiveProgramStage(stage));
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    QUARN_CLIENT_FORWARD(DestroyGpuProgram(program));
}

void GfxDeviceClient::UpdateConstantBuffer(uint64_t bufferID, const void* data, size_t size)
{
    QUARN_CLIENT_FORWARD(UpdateConstantBuffer(bufferID, data, size));
}

void GfxDeviceClient::SetConstantBuffers(const uint64_t* bufferIDs, const uint64_t* bindings, int32_t count,
                                         ShaderStage stage)
{
    QUARN_CLIENT_FORWARD(SetConstantBuffers(bufferIDs, bindings, count, stage));
}

void GfxDeviceClient::CreateConstantBuffers(void** out, int32_t count, const uint32_t* sizes)
{
    QUARN_CLIENT_FORWARD(CreateConstantBuffers(out, count, sizes));
}

// The fence is a non-const reference, so the real device works on the caller's own fence and not
// on a copy. The arrays data, bufferIDs and sizes run in parallel, with one entry per buffer up to
// count.
void GfxDeviceClient::UpdateConstantBuffers(JobFence& pendingJobs, void* const* data, const uint64_t* bufferIDs,
                                            const uint32_t* sizes, int32_t count)
{
    QUARN_CLIENT_FORWARD(UpdateConstantBuffers(pendingJobs, data, bufferIDs, sizes, count));
}

// Creation calls the real device on the calling thread, while filling, updating and releasing the
// buffer go through Forward. The caller gets the pointer without a Forward and can name the buffer
// in later forwarded calls.
GfxBuffer* GfxDeviceClient::CreateBuffer(const GfxBufferDesc& desc)
{
    return m_RealDevice->CreateBuffer(desc);
}

void GfxDeviceClient::SetBufferData(GfxBuffer* buffer, const void* data, size_t size)
{
    QUARN_CLIENT_FORWARD(SetBufferData(buffer, data, size));
}

GfxBuffer* GfxDeviceClient::CreateDynamicGeometryBuffer(DynamicGeometryBufferCompanion** companion, size_t size,
                                                        uint32_t kind)
{
    return m_RealDevice->CreateDynamicGeometryBuffer(companion, size, kind);
}

void GfxDeviceClient::ReallocDynamicGeometryBuffer(DynamicGeometryBufferCompanion* companion, GfxBuffer* buffer,
                                                   size_t size)
{
    return m_RealDevice->ReallocDynamicGeometryBuffer(companion, buffer, size);
}

// Mapping bypasses Forward, like the creation and reallocation of these buffers. It is therefore
// not ordered against forwarded operations by this function, and the caller has to order its
// writes itself.
void* GfxDeviceClient::MapDynamicGeometryBuffer(GfxBuffer* buffer)
{
    return m_RealDevice->MapDynamicGeometryBuffer(buffer);
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, const void* data)
{
    QUARN_CLIENT_FORWARD(UpdateBuffer(buffer, data));
}

void GfxDeviceClient::UpdateBufferRegions(GfxBuffer* buffer, const GfxBufferRegion* regions, int32_t regionCount,
                                          size_t rangeStart, size_t rangeEnd)
{
    QUARN_CLIENT_FORWARD(UpdateBufferRegions(buffer, regions, regionCount, rangeStart, rangeEnd));
}

// The write spans two Forward calls: this one returns the address, the caller fills it, and
// EndBufferWrite reports how much was written. Reserving 256 bytes and writing 100 of them ends
// with bytesWritten of 100. The address should not be used after the end call.
void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    QUARN_CLIENT_FORWARD(BeginBufferWrite(buffer, offset, size));
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    QUARN_CLIENT_FORWARD(EndBufferWrite(buffer, bytesWritten));
}

void GfxDeviceClient::ReleaseBuffer(GfxBuffer* buffer)
{
    QUARN_CLIENT_FORWARD(ReleaseBuffer(buffer));
}

void GfxDeviceClient::DrawBuffersBatched(const GfxDrawBuffersBatchDesc& batch)
{
    QUARN_CLIENT_FORWARD(DrawBuffersBatched(batch));
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_RealDevice->GetVertexDeclaration(channels);
}

GfxBuffer* GfxDeviceClient::GetDefaultVertexBuffer(int32_t kind, uint32_t vertexCount)
{
    QUARN_CLIENT_FORWARD(GetDefaultVertexBuffer(kind, vertexCount));
}

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                                  const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges,
                                  int32_t rangeCount, VertexDeclaration* declaration)
{
    QUARN_CLIENT_FORWARD(
        DrawBuffers(indexBuffer, topology, vertexBuffers, strides, streamCount, ranges, rangeCount, declaration));
}

void GfxDeviceClient::DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                          GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                                          GfxBuffer* argumentsBuffer, uint32_t argumentsOffset,
                                          VertexDeclaration* declaration)
{
    QUARN_CLIENT_FORWARD(DrawBuffersIndirect(indexBuffer, topology, vertexBuffers, strides, streamCount,
                                             argumentsBuffer, argumentsOffset, declaration));
}

DynamicVBOChunk GfxDeviceClient::BeginDynamicGeometry(uint32_t kind, size_t count, uint32_t elementSize)
{
    QUARN_CLIENT_FORWARD(BeginDynamicGeometry(kind, count, elementSize));
}

// The chunks are those obtained from BeginDynamicGeometry, handed back here with their strides.
// The fence is taken by non-const reference, so the real device can wait on or change the caller's
// own fence.
void GfxDeviceClient::DrawDynamicGeometry(const DynamicVBOChunk& vertices, uint32_t vertexStride,
                                          const DynamicVBOChunk& indices, uint32_t indexSize, GeometryJobFence& fence,
                                          const DrawBuffersRange* draws, size_t drawCount,
                                          VertexDeclaration* declaration)
{
    QUARN_CLIENT_FORWARD(
        DrawDynamicGeometry(vertices, vertexStride, indices, indexSize, fence, draws, drawCount, declaration));
}

void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                                           uint32_t count)
{
    QUARN_CLIENT_FORWARD(ScheduleGeometryJobs(function, instructions, count));
}

// The fence is taken by value here, so the caller's fence is not changed by this call, unlike in
// DrawDynamicGeometry and WaitGeometryJob, which take a reference.
int32_t GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobFence fence, DynamicVBOGeometryJobFunc function,
                                                        DynamicVBOGeometryJobCompletion completion,
                                                        DynamicVBOGeometryJobDescriptor* descriptors, uint32_t count,
                                                        const DynamicVBOChunk* vertexChunk,
                                                        const DynamicVBOChunk* indexChunk)
{
    QUARN_CLIENT_FORWARD(
        ScheduleDynamicVBOGeometryJobs(fence, function, completion, descriptors, count, vertexChunk, indexChunk));
}

void GfxDeviceClient::WaitGeometryJob(GeometryJobFence& fence)
{
    QUARN_CLIENT_FORWARD(WaitGeometryJob(fence));
}

void GfxDeviceClient::BeginGeometryJobFrame()
{
    QUARN_CLIENT_FORWARD(BeginGeometryJobFrame());
}

void GfxDeviceClient::ExecuteGeometryJobs(uint32_t count)
{
    QUARN_CLIENT_FORWARD(ExecuteGeometryJobs(count));
}

// A batch is a run of separate Forward calls: this one, one DynamicBatchMesh for each mesh, then
// EndDynamicBatch. The client remembers nothing of the batch, so the order and the totals given
// here are the caller's responsibility. Three meshes make five Forward calls.
void GfxDeviceClient::BeginDynamicBatch(uint32_t shaderChannels, uint32_t channelMask, uint32_t vertexStride,
                                        VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                                        GfxPrimitiveType topology)
{
    QUARN_CLIENT_FORWARD(
        BeginDynamicBatch(shaderChannels, channelMask, vertexStride, declaration, vertexCount, indexCount, topology));
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, uint32_t firstVertex,
                                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                       uint64_t sourceLayout, uint64_t transformFlags)
{
    QUARN_CLIENT_FORWARD(DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, indexCount, sourceLayout,
                                          transformFlags));
}

void GfxDeviceClient::EndDynamicBatch(uint32_t transformType)
{
    QUARN_CLIENT_FORWARD(EndDynamicBatch(transformType));
}

void GfxDeviceClient::IncrementDrawCounter()
{
    QUARN_CLIENT_FORWARD(IncrementDrawCounter());
}

void GfxDeviceClient::ReleaseSharedMeshData(SharedMeshData* data)
{
    QUARN_CLIENT_FORWARD(ReleaseSharedMeshData(data));
}

void GfxDeviceClient::ReleaseSharedData(SharedGfxData* data)
{
    QUARN_CLIENT_FORWARD(ReleaseSharedData(data));
}

void GfxDeviceClient::ReleaseSharedPropertySheet(ShaderPropertySheet* sheet)
{
    QUARN_CLIENT_FORWARD(ReleaseSharedPropertySheet(sheet));
}

// Allocation is direct and needs no Forward, and InitGPUSkinPoseBuffer then finishes the buffer
// through one. The two have to be called in that order. CreateGPUSkinPoseBuffer is the single-call
// alternative and forwards as a whole.
GPUSkinPoseBuffer* GfxDeviceClient::AllocGPUSkinPoseBuffer()
{
    return m_RealDevice->AllocGPUSkinPoseBuffer();
}

void GfxDeviceClient::InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    QUARN_CLIENT_FORWARD(InitGPUSkinPoseBuffer(buffer));
}

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    QUARN_CLIENT_FORWARD(CreateGPUSkinPoseBuffer());
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    QUARN_CLIENT_FORWARD(DeleteGPUSkinPoseBuffer(buffer));
}

void GfxDeviceClient::UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const void* poses)
{
    QUARN_CLIENT_FORWARD(UpdateGPUSkinPoseBuffer(buffer, poses));
}

void GfxDeviceClient::SkinMeshesOnGPU(const SkinMeshInfo* const* jobs, uint32_t count, GPUSkinPoseBuffer* poses)
{
    QUARN_CLIENT_FORWARD(SkinMeshesOnGPU(jobs, count, poses));
}

void GfxDeviceClient::SkinOnGPU(const SkinMeshInfo& job)
{
    QUARN_CLIENT_FORWARD(SkinOnGPU(job));
}

void GfxDeviceClient::ApplyBlendShapesOnGPU(const BlendShapeJob& job)
{
    QUARN_CLIENT_FORWARD(ApplyBlendShapesOnGPU(job));
}

void GfxDeviceClient::UpdateComputeSkinPoseBuffer(ComputeBufferID* buffer, const void* poses)
{
    QUARN_CLIENT_FORWARD(UpdateComputeSkinPoseBuffer(buffer, poses));
}

// On the real device's own thread, or without a worker, the program is made at once.
GpuProgram* GfxDeviceClient::CreateGpuProgram(int32_t programType, const dynamic_array<uint8_t>& source,
                                              CreateGpuProgramOutput& output)
{
    // There are three cases. Without threading the first test settles it and the thread is not
    // asked about. With threading on the real device's thread, the call is also direct. With
    // threading on another thread, both tests fail and the call is forwarded.
    if (!m_Threaded || IsRealGfxDeviceThread())
        return m_RealDevice->CreateGpuProgram(programType, source, output);
    QUARN_CLIENT_FORWARD(CreateGpuProgram(programType, source, output));
}

void GfxDeviceClient::DestroyGpuProgramParams(GpuProgramParameters* parameters)
{
    // This makes the same choice as CreateGpuProgram. The return matters although the function is
    // void: without it, the direct path would fall through to the Forward below and destroy the
    // same parameters twice.
    if (!m_Threaded || IsRealGfxDeviceThread())
        return m_RealDevice->DestroyGpuProgramParams(parameters);
    QUARN_CLIENT_FORWARD(DestroyGpuProgramParams(parameters));
}

#undef QUARN_CLIENT_FORWARD
