/*
 * Builds and frees the per-update job record of a renderer scene, stamped with the current frame,
 * and refreshes one renderer's world matrix.
 */
#include "Runtime/Renderers/Renderer.h"

#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"

int32_t GetRendererUpdateFrame()
{
    TimeManager* time = GetTimeManagerIfExists();
    // Frame 0 stands in while no time manager exists.
    return time != nullptr ? time->GetFrameCount() : 0;
}

RendererUpdateJobData* CreateRendererFrameUpdateData(RendererScene& scene, MemLabelId)
{
    auto* data = new RendererFrameUpdateData();
    InitRendererUpdateJobData(data->header, &scene);
    data->frame = GetRendererUpdateFrame();
    return &data->header;
}

RendererUpdateJobData* CreateSingleRendererFrameUpdateData(RendererScene& scene, BaseRenderer&, MemLabelId label)
{
    return CreateRendererFrameUpdateData(scene, label);
}

void FinishRendererFrameUpdateData(RendererUpdateJobData* data, MemLabelId)
{
    // The caller holds only the header's address, so the cast back requires the header to be the
    // record's first member.
    delete reinterpret_cast<RendererFrameUpdateData*>(data);
}

void UpdateRendererWorldMatrix(Renderer& renderer, int32_t frame)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // A renderer without a transform is placed by the identity matrix.
    if (Transform* transform = renderer.GetRenderTransform())
        matrix = transform->GetLocalToWorldMatrix();
    renderer.ApplyWorldMatrix(matrix, frame);
}
