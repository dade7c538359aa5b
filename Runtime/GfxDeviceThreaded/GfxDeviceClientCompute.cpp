// The client's compute buffers, random-write targets, compute programs with their constant buffers
// and resources, dispatches, procedural draws and asynchronous readbacks, and the worker's replay
// of the commands of these families that need a client object or a rebuilt argument. Creation
// hands out a client object at once (ClientComputeObjects.h) whose real object the worker fills in;
// reading buffer data back, resolving a program's resources and a waiting readback update wait for
// the worker. Skinning on compute runs the base device's dispatches on the client, which records
// them. The compute-buffer commands that need no client object replay in GfxDeviceWorkerCommands.cpp.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/ComputeProgramResources.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDeviceThreaded/ClientComputeObjects.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

namespace GfxDeviceClientComputeCpp
{
// A constant buffer's handle is the address of its client cell widened to 64 bits, so no table is
// needed to look it up. Handle 0 turns into a null cell, which both destroy paths test for before
// they touch it.
ClientConstantBuffer* CellOf(uint64_t handle)
{
    return reinterpret_cast<ClientConstantBuffer*>(static_cast<uintptr_t>(handle));
}

// The inverse of CellOf. CreateComputeConstantBuffers hands this value out before the real buffer
// exists, so callers hold a stable handle while the cell's real field is filled in later.
uint64_t HandleOf(const ClientConstantBuffer* cell)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(cell));
}

// An upload's handle for the real device: a cell's real buffer when the entry is bound (bind point
// not negative), otherwise the caller's value as it is.
uint64_t RealConstantBufferOf(uint64_t handle, int32_t bindPoint)
{
    // Handle 0 stays 0, since there is no cell to read. With a bind point of -1 the value is
    // passed on without being dereferenced; with a bind point of 2 it is taken as a cell address
    // and replaced by that cell's real buffer. A value that is not a cell address must therefore
    // never come with a bind point of 0 or more.
    if (handle == 0 || bindPoint < 0)
        return handle;
    return CellOf(handle)->real;
}

// The real readback record takes the caller's destination before it is asked for a result.
void PassDestination(const ThreadedAsyncReadbackData& wrapper)
{
    // Without a real record there is nothing to hand the destination to, and the call does
    // nothing. The direct paths and the worker both run this just before their call on the real
    // device, so a destination changed on the wrapper since the last call is picked up.
    if (wrapper.m_RealData == nullptr)
        return;
    wrapper.m_RealData->m_Destination = wrapper.m_Destination;
    wrapper.m_RealData->m_DestinationSize = wrapper.m_DestinationSize;
}

// A wrapper without a real record reads as idle rather than as pending or failed.
int32_t RealStatusOf(const ThreadedAsyncReadbackData& wrapper)
{
    return wrapper.m_RealData != nullptr ? wrapper.m_RealData->m_Status : GfxAsyncReadbackData::kStatusIdle;
}

// The status of the newest request once the worker has published it. The status is stored before
// the request number, so a matching number comes with that request's status.
void TakePublishedStatus(ThreadedAsyncReadbackData& wrapper)
{
    // If request 2 has been recorded and the worker has published only request 1, the numbers
    // differ and m_Status keeps the pending value set by RequestAsyncReadback. Without the
    // comparison, the finished state of request 1 would pass for that of request 2. The acquire
    // load of the number pairs with the release store in PublishReadback, so it has to come before
    // the load of the status.
    if (wrapper.m_CompletedRequest.load(std::memory_order_acquire) == wrapper.m_RequestCount)
        wrapper.m_Status = wrapper.m_CompletedStatus.load(std::memory_order_acquire);
}

// Writes the element count that goes ahead of a group of arrays; ReadCount takes it back on the
// worker. One count serves several arrays in a row, so it is written once for the group.
void WriteCounts(GfxDeviceClient& client, uint32_t count)
{
    client.WriteValue(GfxCmdUInt{count});
}

// Writes count 32-bit values without their number, so the reader has to know the count already.
// ReadWords is the matching read.
void WriteWords(GfxDeviceClient& client, const uint32_t* values, uint32_t count)
{
    client.WriteArray(values, count, sizeof(uint32_t));
}

// Counter pairs: 8 bytes an entry at the current position (4-aligned).
void WritePairs(GfxDeviceClient& client, const uint32_t* pairs, uint32_t count)
{
    client.WriteArray(pairs, count, 2 * sizeof(uint32_t));
}

// Returns a pointer into the queue's own bytes, not a copy, so the result has to be used while
// those bytes are still in place. The alignment of 4 has to agree with where the writer put the
// array.
const uint32_t* ReadWords(ThreadedStreamBuffer& queue, uint32_t count)
{
    return static_cast<const uint32_t*>(GfxReadArray(queue, count, sizeof(uint32_t), 4));
}

// Here count is the number of pairs, not of words: 3 entries cover 24 bytes, or 6 values.
const uint32_t* ReadPairs(ThreadedStreamBuffer& queue, uint32_t count)
{
    return static_cast<const uint32_t*>(GfxReadArray(queue, count, 2 * sizeof(uint32_t), 4));
}

uint32_t ReadCount(ThreadedStreamBuffer& queue)
{
    return GfxReadPayload<GfxCmdUInt>(queue).value;
}

// Runs on the worker after each request or update of the real record. The number is that of the
// request the command was recorded for, not the wrapper's current count, which the client may have
// raised since. Storing the number last is what lets TakePublishedStatus trust the status once the
// numbers match.
void PublishReadback(ThreadedAsyncReadbackData& wrapper, int32_t requestNumber)
{
    wrapper.m_CompletedStatus.store(RealStatusOf(wrapper), std::memory_order_release);
    wrapper.m_CompletedRequest.store(requestNumber, std::memory_order_release);
}
} // namespace GfxDeviceClientComputeCpp

// --- compute buffers ---

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID* buffer, const void* data, size_t size, size_t offset)
{
    if (!m_Serialize)
        return m_RealDevice->SetComputeBufferData(buffer, data, size, offset);
    // The recording carries the caller's bytes as they are at this moment, and is marked one-shot
    // before the command is written.
    MarkRecordingOneShot();
    // The size and offset go ahead of the bytes, so the replay knows how long the following data
    // block is before it reads it.
    WriteCommand(GfxCommand::SetComputeBufferData, GfxCmdComputeBufferData{buffer, size, offset});
    WriteBufferData(data, size, false);
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID* buffer, void* destination, size_t size, size_t offset)
{
    // The direct call is taken whenever this client cannot both record and wait, which is a
    // narrower condition than the m_Serialize test of the plain setters.
    if (!RecordsAndWaits())
        return m_RealDevice->GetComputeBufferData(buffer, destination, size, offset);
    // The command holds the caller's destination pointer itself, and the worker fills that memory.
    // The wait keeps the call from returning before the data is there, and keeps the destination
    // alive while it is written.
    RecordAndWait(
        [&]
        {
            WriteCommand(GfxCommand::GetComputeBufferData, GfxCmdGetComputeBufferData{buffer, size, offset, destination});
        });
}

void GfxDeviceClient::SetComputeBufferCounterValue(ComputeBufferID* buffer, uint32_t value)
{
    if (!m_Serialize)
        return m_RealDevice->SetComputeBufferCounterValue(buffer, value);
    // The value crosses the queue as a signed 32-bit field with its bits unchanged: 4294967295
    // travels as -1 and has to be cast back to unsigned on the other side.
    WriteCommand(GfxCommand::SetComputeBufferCounterValue, GfxCmdSetComputeBufferCounterValue{buffer, static_cast<int32_t>(value)});
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID* source, ComputeBufferID* destination,
                                             uint32_t destinationOffset)
{
    if (!m_Serialize)
        return m_RealDevice->CopyComputeBufferCount(source, destination, destinationOffset);
    // The buffers travel as pointers, so both have to outlive the replay. A release recorded after
    // this command keeps that order, as the queue is replayed in sequence.
    WriteCommand(GfxCommand::CopyComputeBufferCount, GfxCmdCopyComputeBufferCount{source, destination, static_cast<int32_t>(destinationOffset)});
}

void GfxDeviceClient::CopyBuffer(GfxBuffer* source, GfxBuffer* destination)
{
    if (!m_Serialize)
        return m_RealDevice->CopyBuffer(source, destination);
    WriteCommand(GfxCommand::CopyBuffer, GfxCmdCopyBuffer{source, destination});
}

// --- random-write targets: the client keeps whether any is set (HasRandomWriteTargets) ---

void GfxDeviceClient::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    // Set before the mode is tested, so the flag follows the calls on the client at once, whether
    // the target is set directly or still waits in the queue. An empty texture ID sets it too; of
    // the three methods here, ClearRandomWriteTargets alone resets it.
    m_RandomWriteTargets = true;
    if (!m_Serialize)
        return m_RealDevice->SetRandomWriteTargetTexture(index, texture);
    WriteCommand(GfxCommand::SetRandomWriteTargetTexture, GfxCmdSetRandomWriteTarget{index, texture.m_ID});
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID* buffer)
{
    m_RandomWriteTargets = true;
    if (!m_Serialize)
        return m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
    // The buffer is sent as its ID value, which lets texture and buffer targets share one payload
    // type. The worker rebuilds the ComputeBufferID with MakeComputeBufferID, so this command is
    // replayed in ExecuteComputeCommand below.
    WriteCommand(GfxCommand::SetRandomWriteTargetBuffer, GfxCmdSetRandomWriteTarget{index, GetComputeBufferIDValue(buffer)});
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    // The client's flag drops at once, while the real device may still have its targets set until
    // the worker reaches the command.
    m_RandomWriteTargets = false;
    if (!m_Serialize)
        return m_RealDevice->ClearRandomWriteTargets();
    WriteCommand(GfxCommand::ClearRandomWriteTargets);
}

// --- compute programs ---

ComputeProgram* GfxDeviceClient::CreateComputeProgram(const void* code, size_t size, const char* name)
{
    // The cell is the program the caller holds. It is made in both modes, so a handle always leads
    // to a cell and the other methods can read the real program from it in the same way.
    ClientComputeProgram* cell = QUARN_NEW(ClientComputeProgram, kMemGfxThread);
    if (!m_Serialize)
    {
        cell->real = m_RealDevice->CreateComputeProgram(code, size, name);
        return ToComputeProgramHandle(cell);
    }
    MarkRecordingOneShot();
    // The length counts the terminator, so the worker can use the bytes as a C string where they
    // lie: a four-letter name is sent as 5 bytes. A length of 0 means a null name, while an empty
    // name has length 1 and stays distinct from it.
    const uint64_t nameLength = name != nullptr ? std::strlen(name) + 1 : 0;
    WriteCommand(GfxCommand::CreateComputeProgram);
    GfxCmdCreateComputeProgram create;
    // The worker stores its result straight into the cell through this address, so the cell must
    // stay allocated until the command has run. DestroyComputeProgram ensures this by leaving the
    // deletion to a later command. Until then real is not filled in, and recorded commands pass
    // the cell itself instead of reading it.
    create.record = {&cell->real, nameLength, size};
    WritePayload(create);
    if (nameLength > 0)
        WriteArray(name, nameLength, 1);
    WriteBufferData(code, size, false);
    return ToComputeProgramHandle(cell);
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgram*& program)
{
    // The cell is kept in a local because the caller's reference is cleared next, before anything
    // is destroyed. A second call with the same variable then finds null and returns.
    ClientComputeProgram* cell = FromComputeProgramHandle(program);
    if (cell == nullptr)
        return;
    program = nullptr;
    if (!m_Serialize)
    {
        m_RealDevice->DestroyComputeProgram(cell->real);
        QUARN_DELETE(cell, kMemGfxThread);
        return;
    }
    // The replay frees the cell, so running this recording twice would free it twice. From here on
    // the cell belongs to the worker and the client must not touch it.
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::DestroyComputeProgram, GfxCmdAddress{cell});
    SubmitCommands();
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgram* program, ComputeShaderKernel* kernel,
                                                     ComputeShaderCBList* constantBuffers,
                                                     ComputeShaderParamList* values, bool resourcesPresent)
{
    ClientComputeProgram* cell = FromComputeProgramHandle(program);
    if (cell == nullptr)
        return;
    if (!RecordsAndWaits())
        return m_RealDevice->ResolveComputeProgramResources(cell->real, kernel, constantBuffers, values,
                                                            resourcesPresent);
    // The kernel, constant-buffer list and parameter list are the caller's own objects, which the
    // worker passes to the real device. The wait keeps them alive for that time and makes the
    // results ready to read on return.
    RecordAndWait(
        [&]
        {
            WriteCommand(GfxCommand::ResolveComputeProgramResources);
            // The block's bytes after the flag are zero.
            GfxCmdResolveComputeProgramResources resolve;
            // The clear has to come before the fields are set, or it would wipe them. Left out,
            // the bytes after the flag would go into the queue with whatever the stack held.
            std::memset(static_cast<void*>(&resolve.record), 0, sizeof(resolve.record));
            resolve.record.program = cell;
            resolve.record.a = kernel;
            resolve.record.b = constantBuffers;
            resolve.record.c = values;
            resolve.record.flag = resourcesPresent ? 1 : 0;
            WritePayload(resolve);
        });
}

void GfxDeviceClient::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, uint64_t* outIDs)
{
    using namespace GfxDeviceClientComputeCpp;
    // The fixed arrays here and in the worker's replay have kGfxMaxComputeConstantBuffers entries,
    // and the replay does not test the count again, so this check bounds both sides. A count of 0
    // passes and creates nothing.
    QUARN_FAIL_RETURN_VOID_IF(count < 0 || count > kGfxMaxComputeConstantBuffers,
                              "CreateComputeConstantBuffers takes at most 16 buffers");
    ClientConstantBuffer* cells[kGfxMaxComputeConstantBuffers] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        cells[i] = QUARN_NEW(ClientConstantBuffer, kMemGfxThread);
        // The size is kept in the cell because the recorded command carries cell pointers and no
        // sizes; the worker gathers the sizes from the cells.
        cells[i]->size = sizes[i];
        outIDs[i] = HandleOf(cells[i]);
    }
    if (!m_Serialize)
    {
        uint64_t reals[kGfxMaxComputeConstantBuffers] = {};
        m_RealDevice->CreateComputeConstantBuffers(count, sizes, reals);
        // Without a worker the real handles are known at once, and the cells are complete when the
        // call returns.
        for (int32_t i = 0; i < count; ++i)
            cells[i]->real = reals[i];
        return;
    }
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::CreateComputeConstantBuffers, GfxCmdInt{count});
    // For a count of 3 this writes three cell pointers, aligned to 8 as the replay reads them. The
    // local array ends with this call, but the cells it points to live on until they are
    // destroyed.
    WriteArray(cells, static_cast<size_t>(count), sizeof(ClientConstantBuffer*), 8);
    SubmitCommands();
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int32_t count, uint64_t* ids)
{
    using namespace GfxDeviceClientComputeCpp;
    QUARN_FAIL_RETURN_VOID_IF(count < 0 || count > kGfxMaxComputeConstantBuffers,
                              "DestroyComputeConstantBuffers takes at most 16 buffers");
    if (!m_Serialize)
    {
        uint64_t reals[kGfxMaxComputeConstantBuffers] = {};
        for (int32_t i = 0; i < count; ++i)
        {
            // A zero handle is skipped and leaves a 0 in reals at the same index, so the positions
            // still match the caller's array. The real handle has to be read before the cell is
            // deleted.
            if (ClientConstantBuffer* cell = CellOf(ids[i]))
            {
                reals[i] = cell->real;
                QUARN_DELETE(cell, kMemGfxThread);
            }
        }
        m_RealDevice->DestroyComputeConstantBuffers(count, reals);
    }
    else
    {
        MarkRecordingOneShot();
        WriteCommand(GfxCommand::DestroyComputeConstantBuffers, GfxCmdInt{count});
        // The handles have to be written before the loop at the end clears the caller's array. The
        // cells are still intact here: earlier commands in the queue may need them, so the worker
        // deletes them when it gets to this one.
        WriteArray(ids, static_cast<size_t>(count), sizeof(uint64_t), 8);
        SubmitCommands();
    }
    // Clearing the handles in both modes makes a repeated destroy find zeros, which the lookup
    // skips, rather than addresses of freed cells.
    for (int32_t i = 0; i < count; ++i)
        ids[i] = 0;
}

// The command stream carries no plain compute values: kernels read theirs from constant buffers.
void GfxDeviceClient::SetComputeUniform(ComputeProgram* program, const ComputeShaderParam& parameter, size_t size,
                                        const void* data)
{
    ClientComputeProgram* cell = FromComputeProgramHandle(program);
    if (cell == nullptr || m_Serialize)
        return;
    m_RealDevice->SetComputeUniform(cell->real, parameter, size, data);
}

void GfxDeviceClient::UploadComputeConstants(int32_t count, const uint64_t* handles, uint32_t dirtyMask,
                                             size_t dataSize, const void* data, const uint32_t* sizes,
                                             const uint32_t* offsets, const int32_t* bindPoints)
{
    using namespace GfxDeviceClientComputeCpp;
    // An empty upload records nothing at all, not even a command with a count of 0.
    if (count == 0)
        return;
    QUARN_FAIL_RETURN_VOID_IF(count < 0 || count > kGfxMaxComputeConstantBuffers,
                              "UploadComputeConstants takes at most 16 buffers");
    if (!m_Serialize)
    {
        uint64_t reals[kGfxMaxComputeConstantBuffers] = {};
        // Direct calls need the real buffers now, so the cells are resolved here. On the recorded
        // path the handles are sent unresolved, because the worker may not have created the real
        // buffers yet; it does the same lookup during replay.
        for (int32_t i = 0; i < count; ++i)
            reals[i] = RealConstantBufferOf(handles[i], bindPoints[i]);
        return m_RealDevice->UploadComputeConstants(count, reals, dirtyMask, dataSize, data, sizes, offsets,
                                                    bindPoints);
    }
    WriteCommand(GfxCommand::UploadComputeConstants, GfxCmdUploadComputeConstants{static_cast<uint32_t>(count), dirtyMask});
    // One entry per buffer, then the size of the shared data and the data itself. The offsets
    // refer to that one block, so they are sent unchanged beside the sizes and bind points.
    for (int32_t i = 0; i < count; ++i)
    {
        WritePayload(GfxCmdComputeConstantsEntry{reinterpret_cast<const void*>(static_cast<uintptr_t>(handles[i])),
                                                 static_cast<int32_t>(sizes[i]), static_cast<int32_t>(offsets[i]),
                                                 bindPoints[i]});
    }
    // The 64-bit size is aligned to 8, and the replay has to ask for the same alignment. The
    // entries before it may end on a 4-byte boundary, and a different alignment would shift every
    // later read.
    WriteValue(GfxCmdUInt64{dataSize}, 8);
    WriteBufferData(data, dataSize, false);
}

void GfxDeviceClient::SetComputeResources(const ComputeProgramResources& resources)
{
    using namespace GfxDeviceClientComputeCpp;
    if (!m_Serialize)
        return m_RealDevice->SetComputeResources(resources);
    // The layout is four groups: textures, samplers, buffers and targets, each with its count
    // followed by its arrays. Nothing in the stream names an array, so a change of order or
    // element size here needs the same change in the worker's SetComputeResources case.
    WriteCommand(GfxCommand::SetComputeResources);
    const ComputeProgramResources& r = resources;
    WriteCounts(*this, r.textureCount);
    for (const uint32_t* values : {r.textureIDs, r.textureDimensions, r.textureUnits, r.textureSamplers})
        WriteWords(*this, values, r.textureCount);
    WriteCounts(*this, r.samplerCount);
    for (const uint32_t* values : {r.samplers, r.samplerBindPoints})
        WriteWords(*this, values, r.samplerCount);
    WriteCounts(*this, r.bufferCount);
    for (const uint32_t* values : {r.bufferIDs, r.bufferBindings})
        WriteWords(*this, values, r.bufferCount);
    // A counter pair is written for each buffer under the same bufferCount, so two buffers add 16
    // bytes here against 8 for each of the arrays before.
    WritePairs(*this, r.bufferCounters, r.bufferCount);
    WriteCounts(*this, r.targetCount);
    for (const uint32_t* values : {r.targetBufferIDs, r.targetTextureIDs, r.targetDimensions})
        WriteWords(*this, values, r.targetCount);
    // Mip levels take one byte each, unlike the words around them. With 5 targets the bytes end at
    // offset 5 of the array, and the bind codes, aligned to 4, start at offset 8.
    WriteArray(r.targetMipLevels, r.targetCount, 1);
    WriteWords(*this, r.targetBindCodes, r.targetCount);
    WritePairs(*this, r.targetCounters, r.targetCount);
}

void GfxDeviceClient::SetComputeProgram(ComputeProgram* program)
{
    ClientComputeProgram* cell = FromComputeProgramHandle(program);
    if (cell == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->SetComputeProgram(cell->real);
    // The cell is sent, not its real program, which a creation still waiting in the queue may not
    // have filled in. Nothing is submitted here, whereas the dispatches below submit once they are
    // recorded.
    WriteCommand(GfxCommand::SetComputeProgram, GfxCmdAddress{cell});
}

void GfxDeviceClient::DispatchCompute(ComputeProgram* program, int32_t groupsX, int32_t groupsY, int32_t groupsZ)
{
    ClientComputeProgram* cell = FromComputeProgramHandle(program);
    if (cell == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->DispatchCompute(cell->real, groupsX, groupsY, groupsZ);
    // The third group count is stored unsigned and cast back in the replay, which leaves its value
    // unchanged. The replay needs the cell for its real program, so the program may be destroyed
    // only by a command recorded after this one.
    WriteCommand(GfxCommand::DispatchCompute, GfxCmdDispatchCompute{cell, groupsX, groupsY, static_cast<uint32_t>(groupsZ)});
    SubmitCommands();
}

void GfxDeviceClient::DispatchComputeIndirect(ComputeProgram* program, ComputeBufferID* arguments, uint32_t offset)
{
    ClientComputeProgram* cell = FromComputeProgramHandle(program);
    if (cell == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->DispatchComputeIndirect(cell->real, arguments, offset);
    // The argument buffer goes as an ID value and is rebuilt by the worker. The group counts
    // themselves are not known here; they are read from that buffer at the given byte offset when
    // the dispatch runs.
    WriteCommand(GfxCommand::DispatchComputeIndirect, GfxCmdDispatchComputeIndirect{cell, GetComputeBufferIDValue(arguments), static_cast<int32_t>(offset)});
    SubmitCommands();
}

void GfxDeviceClient::ExecuteAsyncComputeCommandBuffer(int32_t value)
{
    if (!m_Serialize)
        return m_RealDevice->ExecuteAsyncComputeCommandBuffer(value);
    WriteCommand(GfxCommand::ExecuteAsyncComputeCommandBuffer, GfxCmdInt{value});
}

// The dispatches go through the client, which records them with the rest of the frame.
void GfxDeviceClient::SkinOnGPU(const SkinMeshInfo& job)
{
    GfxDevice::SkinOnGPU(job);
}

void GfxDeviceClient::ApplyBlendShapesOnGPU(const BlendShapeJob& job)
{
    // The qualified name runs the base version instead of calling this override again. As with
    // skinning, the dispatches it issues come back to the client and are recorded in order.
    GfxDevice::ApplyBlendShapesOnGPU(job);
}

// --- procedural draws ---

void GfxDeviceClient::DrawProceduralNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, uint32_t instanceCount)
{
    if (!m_Serialize)
        return m_RealDevice->DrawProceduralNullGeometry(topology, vertexCount, instanceCount);
    WriteCommand(GfxCommand::DrawProceduralNullGeometry, GfxCmdDrawProceduralNullGeometry{static_cast<int32_t>(topology), vertexCount, instanceCount});
    SubmitCommands();
}

void GfxDeviceClient::DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID* arguments, uint32_t offset)
{
    if (!m_Serialize)
        return m_RealDevice->DrawProceduralIndirect(topology, arguments, offset);
    WriteCommand(GfxCommand::DrawProceduralIndirect);
    // The argument buffer's ID value stands in for the ComputeBufferID, which is why the replay of
    // this draw is in this file and not with the plain draws.
    WritePayload(GfxCmdDrawProceduralIndirect{static_cast<int32_t>(topology), GetComputeBufferIDValue(arguments),
                                              static_cast<int32_t>(offset)});
    SubmitCommands();
}

void GfxDeviceClient::DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int32_t indexCount,
                                            uint32_t instanceCount)
{
    if (!m_Serialize)
        return m_RealDevice->DrawProceduralIndexed(indexBuffer, topology, indexCount, instanceCount);
    WriteCommand(GfxCommand::DrawProceduralIndexed);
    // The instance count passes through a signed field and is cast back in the replay: 3000000000
    // travels as -1294967296 and arrives as 3000000000 again.
    WritePayload(GfxCmdDrawProceduralIndexed{static_cast<int32_t>(topology), indexBuffer, indexCount,
                                             static_cast<int32_t>(instanceCount), 0});
    SubmitCommands();
}

void GfxDeviceClient::DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                                    ComputeBufferID* arguments, uint32_t offset)
{
    if (!m_Serialize)
        return m_RealDevice->DrawProceduralIndexedIndirect(indexBuffer, topology, arguments, offset);
    WriteCommand(GfxCommand::DrawProceduralIndexedIndirect);
    // Here the ID value is the field that goes through a signed type, while the offset stays
    // unsigned; the replay casts the ID back before it rebuilds the buffer.
    WritePayload(GfxCmdDrawProceduralIndexedIndirect{static_cast<int32_t>(topology), indexBuffer,
                                                     static_cast<int32_t>(GetComputeBufferIDValue(arguments)),
                                                     offset});
    SubmitCommands();
}

// --- asynchronous readback ---

AsyncReadbackData* GfxDeviceClient::CreateAsyncReadbackData()
{
    // The wrapper is returned at once and the worker attaches the real record to it later. Until
    // that has happened m_RealData must not be relied on by the client, which judges progress from
    // m_Status and the published values.
    ThreadedAsyncReadbackData* wrapper = QUARN_NEW(ThreadedAsyncReadbackData, kMemGfxThread);
    if (!m_Serialize)
    {
        wrapper->m_RealData = m_RealDevice->CreateAsyncReadbackData();
        return wrapper;
    }
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::CreateAsyncReadbackData, GfxCmdAddress{wrapper});
    SubmitCommands();
    return wrapper;
}

void GfxDeviceClient::DeleteAsyncReadbackData(AsyncReadbackData*& data)
{
    ThreadedAsyncReadbackData* wrapper = static_cast<ThreadedAsyncReadbackData*>(data);
    if (wrapper == nullptr)
        return;
    data = nullptr;
    if (!m_Serialize)
    {
        m_RealDevice->DeleteAsyncReadbackData(wrapper->m_RealData);
        QUARN_DELETE(wrapper, kMemGfxThread);
        return;
    }
    // The worker deletes the real record and then the wrapper, after any request or update
    // recorded earlier has used them. The caller's pointer is already null, so the client cannot
    // reach the wrapper meanwhile.
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::DeleteAsyncReadbackData, GfxCmdAddress{wrapper});
    SubmitCommands();
}

void GfxDeviceClient::RequestAsyncReadback(AsyncReadbackData* data, const AsyncReadbackRequest& request)
{
    using namespace GfxDeviceClientComputeCpp;
    ThreadedAsyncReadbackData* wrapper = static_cast<ThreadedAsyncReadbackData*>(data);
    if (wrapper == nullptr)
        return;
    if (!m_Serialize)
    {
        // The destination has to be in the real record before the request is made. The status is
        // copied back right after it, so a request that ends at once is seen without an update.
        PassDestination(*wrapper);
        m_RealDevice->RequestAsyncReadback(wrapper->m_RealData, request);
        wrapper->m_Status = RealStatusOf(*wrapper);
        return;
    }
    MarkRecordingOneShot();
    // The new number makes everything published for earlier requests stale, so it is raised before
    // the command takes its copy. The same number comes back through PublishReadback.
    ++wrapper->m_RequestCount;
    WriteCommand(GfxCommand::RequestAsyncReadback);
    GfxCmdRequestAsyncReadback command;
    command.request = wrapper;
    // The request travels as raw bytes and is copied back into an AsyncReadbackRequest by the
    // worker. The sizes have to be equal, or the copy would overrun the field or leave part of it
    // unset.
    static_assert(sizeof(command.region.bytes) == sizeof(AsyncReadbackRequest));
    std::memcpy(command.region.bytes, &request, sizeof(request));
    command.requestNumber = wrapper->m_RequestCount;
    WritePayload(command);
    SubmitCommands();
    // This changes the client's own status; the worker reports through m_CompletedStatus and
    // leaves m_Status alone. A result published in the meantime is therefore not lost: the next
    // update finds the matching number and takes it.
    wrapper->m_Status = GfxAsyncReadbackData::kStatusPending;
}

void GfxDeviceClient::UpdateAsyncReadback(AsyncReadbackData* data, bool wait)
{
    using namespace GfxDeviceClientComputeCpp;
    ThreadedAsyncReadbackData* wrapper = static_cast<ThreadedAsyncReadbackData*>(data);
    if (wrapper == nullptr)
        return;
    // A waiting update needs a worker to answer it.
    if (!m_Serialize || (wait && !RecordsAndWaits()))
    {
        // This thread drives the real record itself here, so the status can be read from it
        // directly, without the published pair.
        PassDestination(*wrapper);
        m_RealDevice->UpdateAsyncReadback(wrapper->m_RealData, wait);
        wrapper->m_Status = RealStatusOf(*wrapper);
        return;
    }
    // Results of earlier commands are collected first. If the request has ended by now, or none
    // was made, the status is not pending and no further command is recorded, even for a waiting
    // call.
    TakePublishedStatus(*wrapper);
    if (wrapper->m_Status != GfxAsyncReadbackData::kStatusPending)
        return;
    const GfxCmdUpdateAsyncReadback update{wrapper, static_cast<uint8_t>(wait ? 1 : 0), wrapper->m_RequestCount};
    if (!wait)
    {
        // This call does not see the outcome of the update it records. A later call picks it up
        // through TakePublishedStatus, so a caller that polls needs at least one more call.
        WriteCommand(GfxCommand::UpdateAsyncReadback, update);
        SubmitCommands();
        return;
    }
    RecordAndWait(
        [&]
        {
            WriteCommand(GfxCommand::UpdateAsyncReadback, update);
        });
    // The worker publishes before it signals, so after the wait the result of this update is there
    // to take. Without this second look the caller would still see the pending status from before
    // the wait.
    TakePublishedStatus(*wrapper);
}

// --- the worker's replay ---

bool GfxDeviceWorker::ExecuteComputeCommand(GfxCommand command, ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceClientComputeCpp;
    GfxDevice& device = *m_RealDevice;
    // Each case has to read exactly what the client wrote for its command, in the same order and
    // with the same alignment. A read too many or too few would make the next command start in the
    // middle of other data. The return value tells the caller whether the command was handled.
    switch (command)
    {
    case GfxCommand::SetRandomWriteTargetBuffer:
    {
        const GfxCmdSetRandomWriteTarget target = GfxReadPayload<GfxCmdSetRandomWriteTarget>(queue);
        device.SetRandomWriteTargetBuffer(target.index, MakeComputeBufferID(target.target));
        return true;
    }
    case GfxCommand::CreateComputeProgram:
    {
        // The name comes before the code, as in CreateComputeProgram, and is absent from the
        // stream when its length is 0. The code block may be released only after the device has
        // built the program from it.
        const GfxCmdCreateComputeProgram::Rec create = GfxReadPayload<GfxCmdCreateComputeProgram>(queue).record;
        const char* name = create.nameLength > 0
                               ? static_cast<const char*>(GfxReadArray(queue, create.nameLength, 1, 4))
                               : nullptr;
        const void* code = ReadDataBlock(queue, create.codeSize, false);
        *create.result = device.CreateComputeProgram(code, create.codeSize, name);
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::DestroyComputeProgram:
    {
        ClientComputeProgram* cell =
            static_cast<ClientComputeProgram*>(const_cast<void*>(GfxReadPayload<GfxCmdAddress>(queue).address));
        // The real program is destroyed through the cell, so the cell has to be deleted second.
        // Commands replayed earlier have already finished with it.
        device.DestroyComputeProgram(cell->real);
        QUARN_DELETE(cell, kMemGfxThread);
        return true;
    }
    case GfxCommand::ResolveComputeProgramResources:
    {
        const GfxCmdResolveComputeProgramResources::Rec resolve =
            GfxReadPayload<GfxCmdResolveComputeProgramResources>(queue).record;
        // The real program is read from the cell at this point, when a creation recorded earlier
        // has been replayed and has filled it in.
        device.ResolveComputeProgramResources(
            resolve.program->real, static_cast<ComputeShaderKernel*>(const_cast<void*>(resolve.a)),
            static_cast<ComputeShaderCBList*>(const_cast<void*>(resolve.b)),
            static_cast<ComputeShaderParamList*>(const_cast<void*>(resolve.c)), resolve.flag != 0);
        // The client is blocked in RecordAndWait until this signal. It has to follow the device
        // call, as the client reads the resolved objects, and may free them, as soon as it wakes.
        m_SignalSemaphore.Signal();
        return true;
    }
    case GfxCommand::CreateComputeConstantBuffers:
    {
        const int32_t count = GfxReadPayload<GfxCmdInt>(queue).value;
        ClientConstantBuffer* const* cells =
            static_cast<ClientConstantBuffer* const*>(GfxReadArray(queue, count, sizeof(ClientConstantBuffer*), 8));
        uint32_t sizes[kGfxMaxComputeConstantBuffers] = {};
        uint64_t reals[kGfxMaxComputeConstantBuffers] = {};
        // The sizes come out of the cells and the new handles go back into them at the same index.
        // Uploads recorded after this command then find the real buffers through their cells.
        for (int32_t i = 0; i < count; ++i)
            sizes[i] = cells[i]->size;
        device.CreateComputeConstantBuffers(count, sizes, reals);
        for (int32_t i = 0; i < count; ++i)
            cells[i]->real = reals[i];
        return true;
    }
    case GfxCommand::DestroyComputeConstantBuffers:
    {
        const int32_t count = GfxReadPayload<GfxCmdInt>(queue).value;
        const uint64_t* handles = static_cast<const uint64_t*>(GfxReadArray(queue, count, sizeof(uint64_t), 8));
        uint64_t reals[kGfxMaxComputeConstantBuffers] = {};
        // Mirrors the direct path of the client: real handles are collected by index, with 0 for a
        // zero handle, and the cells are freed before the one device call that destroys the
        // buffers.
        for (int32_t i = 0; i < count; ++i)
        {
            if (ClientConstantBuffer* cell = CellOf(handles[i]))
            {
                reals[i] = cell->real;
                QUARN_DELETE(cell, kMemGfxThread);
            }
        }
        device.DestroyComputeConstantBuffers(count, reals);
        return true;
    }
    case GfxCommand::UploadComputeConstants:
    {
        const GfxCmdUploadComputeConstants upload = GfxReadPayload<GfxCmdUploadComputeConstants>(queue);
        uint64_t handles[kGfxMaxComputeConstantBuffers] = {};
        uint32_t sizes[kGfxMaxComputeConstantBuffers] = {};
        uint32_t offsets[kGfxMaxComputeConstantBuffers] = {};
        int32_t bindPoints[kGfxMaxComputeConstantBuffers] = {};
        for (uint32_t i = 0; i < upload.count; ++i)
        {
            const GfxCmdComputeConstantsEntry entry = GfxReadPayload<GfxCmdComputeConstantsEntry>(queue);
            // The lookup happens here because the creation of the cell's buffer has been replayed
            // by now. In the entry, a is the size, b the offset and c the bind point, and c also
            // decides whether the handle is resolved.
            handles[i] = RealConstantBufferOf(reinterpret_cast<uintptr_t>(entry.buffer), entry.c);
            sizes[i] = static_cast<uint32_t>(entry.a);
            offsets[i] = static_cast<uint32_t>(entry.b);
            bindPoints[i] = entry.c;
        }
        const uint64_t size = GfxReadItem<uint64_t>(queue, 8);
        const void* data = ReadDataBlock(queue, size, false);
        device.UploadComputeConstants(static_cast<int32_t>(upload.count), handles, upload.value, size, data, sizes,
                                      offsets, bindPoints);
        // The device is given a pointer into the block, so the block is released after the upload
        // call and not right after the read.
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::SetComputeResources:
    {
        // The record points at the arrays where they lie in the stream.
        ComputeProgramResources r;
        // The reads repeat the client's groups step for step. Each count has to be read before the
        // arrays it measures, and r is passed to the device before the queue is read any further.
        r.textureCount = ReadCount(queue);
        r.textureIDs = ReadWords(queue, r.textureCount);
        r.textureDimensions = ReadWords(queue, r.textureCount);
        r.textureUnits = ReadWords(queue, r.textureCount);
        r.textureSamplers = ReadWords(queue, r.textureCount);
        r.samplerCount = ReadCount(queue);
        r.samplers = ReadWords(queue, r.samplerCount);
        r.samplerBindPoints = ReadWords(queue, r.samplerCount);
        r.bufferCount = ReadCount(queue);
        r.bufferIDs = ReadWords(queue, r.bufferCount);
        r.bufferBindings = ReadWords(queue, r.bufferCount);
        r.bufferCounters = ReadPairs(queue, r.bufferCount);
        r.targetCount = ReadCount(queue);
        r.targetBufferIDs = ReadWords(queue, r.targetCount);
        r.targetTextureIDs = ReadWords(queue, r.targetCount);
        r.targetDimensions = ReadWords(queue, r.targetCount);
        // One byte per target, read with an alignment of 4 like the other arrays of the record.
        r.targetMipLevels = static_cast<const uint8_t*>(GfxReadArray(queue, r.targetCount, 1, 4));
        r.targetBindCodes = ReadWords(queue, r.targetCount);
        r.targetCounters = ReadPairs(queue, r.targetCount);
        device.SetComputeResources(r);
        return true;
    }
    case GfxCommand::SetComputeProgram:
    {
        const ClientComputeProgram* cell =
            static_cast<const ClientComputeProgram*>(GfxReadPayload<GfxCmdAddress>(queue).address);
        device.SetComputeProgram(cell->real);
        return true;
    }
    case GfxCommand::DispatchCompute:
    {
        const GfxCmdDispatchCompute dispatch = GfxReadPayload<GfxCmdDispatchCompute>(queue);
        device.DispatchCompute(dispatch.program->real, dispatch.x, dispatch.y, static_cast<int32_t>(dispatch.z));
        return true;
    }
    case GfxCommand::DispatchComputeIndirect:
    {
        const GfxCmdDispatchComputeIndirect dispatch = GfxReadPayload<GfxCmdDispatchComputeIndirect>(queue);
        device.DispatchComputeIndirect(dispatch.program->real, MakeComputeBufferID(dispatch.arguments),
                                       static_cast<uint32_t>(dispatch.offset));
        return true;
    }
    case GfxCommand::ExecuteAsyncComputeCommandBuffer:
        device.ExecuteAsyncComputeCommandBuffer(GfxReadPayload<GfxCmdInt>(queue).value);
        return true;
    case GfxCommand::DrawProceduralIndirect:
    {
        const GfxCmdDrawProceduralIndirect draw = GfxReadPayload<GfxCmdDrawProceduralIndirect>(queue);
        device.DrawProceduralIndirect(static_cast<GfxPrimitiveType>(draw.topology), MakeComputeBufferID(draw.arguments),
                                      static_cast<uint32_t>(draw.offset));
        return true;
    }
    case GfxCommand::DrawProceduralIndexed:
    {
        const GfxCmdDrawProceduralIndexed draw = GfxReadPayload<GfxCmdDrawProceduralIndexed>(queue);
        device.DrawProceduralIndexed(draw.indexBuffer, static_cast<GfxPrimitiveType>(draw.topology), draw.a,
                                     static_cast<uint32_t>(draw.b));
        return true;
    }
    case GfxCommand::DrawProceduralIndexedIndirect:
    {
        const GfxCmdDrawProceduralIndexedIndirect draw = GfxReadPayload<GfxCmdDrawProceduralIndexedIndirect>(queue);
        device.DrawProceduralIndexedIndirect(draw.indexBuffer, static_cast<GfxPrimitiveType>(draw.topology),
                                             MakeComputeBufferID(static_cast<uint32_t>(draw.arguments)), draw.offset);
        return true;
    }
    default:
        // Nothing has been read from the queue at this point, so the readback switch still finds
        // the command's payload in full.
        return ExecuteReadbackCommand(command, queue);
    }
}

bool GfxDeviceWorker::ExecuteReadbackCommand(GfxCommand command, ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceClientComputeCpp;
    GfxDevice& device = *m_RealDevice;
    switch (command)
    {
    case GfxCommand::CreateAsyncReadbackData:
    {
        ThreadedAsyncReadbackData* wrapper = static_cast<ThreadedAsyncReadbackData*>(
            const_cast<void*>(GfxReadPayload<GfxCmdAddress>(queue).address));
        // Attaches the real record to the wrapper the client already holds. Requests recorded
        // later are replayed after this and find it set.
        wrapper->m_RealData = device.CreateAsyncReadbackData();
        return true;
    }
    case GfxCommand::DeleteAsyncReadbackData:
    {
        ThreadedAsyncReadbackData* wrapper = static_cast<ThreadedAsyncReadbackData*>(
            const_cast<void*>(GfxReadPayload<GfxCmdAddress>(queue).address));
        device.DeleteAsyncReadbackData(wrapper->m_RealData);
        QUARN_DELETE(wrapper, kMemGfxThread);
        return true;
    }
    case GfxCommand::RequestAsyncReadback:
    {
        const GfxCmdRequestAsyncReadback request = GfxReadPayload<GfxCmdRequestAsyncReadback>(queue);
        AsyncReadbackRequest region;
        // Restores the request from the raw bytes the client copied in; the client's static_assert
        // on the sizes covers this copy as well.
        std::memcpy(static_cast<void*>(&region), request.region.bytes, sizeof(region));
        PassDestination(*request.request);
        device.RequestAsyncReadback(request.request->m_RealData, region);
        // The status is published even if the real request is still pending. The client then takes
        // a pending status for the matching number and goes on updating.
        PublishReadback(*request.request, request.requestNumber);
        return true;
    }
    case GfxCommand::UpdateAsyncReadback:
    {
        const GfxCmdUpdateAsyncReadback update = GfxReadPayload<GfxCmdUpdateAsyncReadback>(queue);
        PassDestination(*update.request);
        device.UpdateAsyncReadback(update.request->m_RealData, update.wait != 0);
        PublishReadback(*update.request, update.requestNumber);
        // The signal is sent for a waiting update alone, since nobody waits for the others and a
        // spare signal could wake a later wait too early. It comes after the publication, which
        // the client reads as soon as it is awake.
        if (update.wait != 0)
            m_SignalSemaphore.Signal();
        return true;
    }
    default:
        // Reports an unknown command to the caller with its payload still unread.
        return false;
    }
}
