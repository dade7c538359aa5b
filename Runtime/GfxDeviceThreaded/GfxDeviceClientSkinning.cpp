// GPU skinning through the client: the pose buffers and the skins recorded, and the worker's replay of
// them; compute skinning is in GfxDeviceClientCompute.cpp.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

// Sends GPU skinning work straight to the real device or, when RecordsWorkerTimeline() holds, into
// the command queue, from which ExecuteSkinningCommand reads it back and makes the same device
// call. Allocation goes to the real device at once because the caller needs the pointer as a
// result; setup, updates, skinning and deletion follow in recorded order. The records hold
// pointers to buffers, poses and meshes rather than their contents, so these must stay alive until
// the worker has replayed the command.
GPUSkinPoseBuffer* GfxDeviceClient::AllocGPUSkinPoseBuffer()
{
    return m_RealDevice->AllocGPUSkinPoseBuffer();
}

void GfxDeviceClient::InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->InitGPUSkinPoseBuffer(buffer);
    WriteCommand(GfxCommand::InitGPUSkinPoseBuffer, GfxCmdAddress{buffer});
    SubmitCommands();
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->DeleteGPUSkinPoseBuffer(buffer);
    // Queued behind the updates and skinning recorded earlier, so the worker still finds the
    // buffer alive when it replays those.
    WriteCommand(GfxCommand::DeleteGPUSkinPoseBuffer, GfxCmdAddress{buffer});
    SubmitCommands();
}

void GfxDeviceClient::UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const void* poses)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->UpdateGPUSkinPoseBuffer(buffer, poses);
    // The buffer address travels as an integer and the poses as a bare pointer: no pose bytes are
    // copied here.
    WriteCommand(GfxCommand::UpdateGPUSkinPoseBuffer, GfxCmdUpdatePoseBuffer{reinterpret_cast<uintptr_t>(buffer), poses});
    SubmitCommands();
}

void GfxDeviceClient::SkinMeshesOnGPU(const SkinMeshInfo* const* jobs, uint32_t count, GPUSkinPoseBuffer* poses)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->SkinMeshesOnGPU(jobs, count, poses);
    WriteCommand(GfxCommand::SkinMeshesOnGPU);
    GfxCmdSkinMeshesOnGPU skin;
    skin.record.count = count;
    skin.record.poses = poses;
    WritePayload(skin);
    // The job pointers are copied behind the payload, so the caller's array may go, but the
    // SkinMeshInfo objects may not. The worker must read with the same count, element size and
    // alignment: 3 jobs with 8-byte pointers take 24 bytes.
    WriteArray(jobs, count, sizeof(const SkinMeshInfo*), 8);
    SubmitCommands();
}

void GfxDeviceClient::UpdateComputeSkinPoseBuffer(ComputeBufferID* buffer, const void* poses)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->UpdateComputeSkinPoseBuffer(buffer, poses);
    // The upload drops a reference of the pose: a list around it runs once.
    MarkRecordingOneShot();
    // Shares its payload type with UpdateGPUSkinPoseBuffer, but here the integer is the address of
    // a ComputeBufferID and must be cast back to that type.
    WriteCommand(GfxCommand::UpdateComputeSkinPoseBuffer, GfxCmdUpdatePoseBuffer{reinterpret_cast<uintptr_t>(buffer), poses});
    SubmitCommands();
}

bool GfxDeviceWorker::ExecuteSkinningCommand(GfxCommand command, ThreadedStreamBuffer& queue)
{
    GfxDevice& device = *m_RealDevice;
    switch (command)
    {
    case GfxCommand::InitGPUSkinPoseBuffer:
        device.InitGPUSkinPoseBuffer(
            static_cast<GPUSkinPoseBuffer*>(const_cast<void*>(GfxReadPayload<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::DeleteGPUSkinPoseBuffer:
        device.DeleteGPUSkinPoseBuffer(
            static_cast<GPUSkinPoseBuffer*>(const_cast<void*>(GfxReadPayload<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::UpdateGPUSkinPoseBuffer:
    {
        const GfxCmdUpdatePoseBuffer update = GfxReadPayload<GfxCmdUpdatePoseBuffer>(queue);
        device.UpdateGPUSkinPoseBuffer(reinterpret_cast<GPUSkinPoseBuffer*>(static_cast<uintptr_t>(update.buffer)),
                                       update.poses);
        return true;
    }
    case GfxCommand::SkinMeshesOnGPU:
    {
        const GfxCmdSkinMeshesOnGPU::Rec skin = GfxReadPayload<GfxCmdSkinMeshesOnGPU>(queue).record;
        const SkinMeshInfo* const* jobs = static_cast<const SkinMeshInfo* const*>(
            GfxReadArray(queue, skin.count, sizeof(const SkinMeshInfo*), 8));
        device.SkinMeshesOnGPU(jobs, skin.count, skin.poses);
        return true;
    }
    case GfxCommand::UpdateComputeSkinPoseBuffer:
    {
        const GfxCmdUpdatePoseBuffer update = GfxReadPayload<GfxCmdUpdatePoseBuffer>(queue);
        device.UpdateComputeSkinPoseBuffer(reinterpret_cast<ComputeBufferID*>(static_cast<uintptr_t>(update.buffer)),
                                           update.poses);
        return true;
    }
    default:
        // No payload has been read for a command that is not handled here, so the queue still
        // stands at its start.
        return false;
    }
}
