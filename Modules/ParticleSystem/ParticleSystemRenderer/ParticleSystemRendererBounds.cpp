// The particle renderer's bounds, kept in step with its system's whenever its transform changes: the
// renderer-update system runs the type's job over the changed transforms.
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"
#include "Runtime/Math/AABB.h"

#include <algorithm>

namespace
{
// Walks from the transform to its game object and then to that object's renderer; a missing link
// gives null, which makes the job skip the entry.
ParticleSystemRenderer* RendererOfTransform(Transform* transform)
{
    if (transform == nullptr)
        return nullptr;
    GameObject* gameObject = transform->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
}

// Handles one batch of changed transforms. Each entry names its transform by hierarchy and slot
// index, and the frame number handed to the renderers comes from the job data shared by the whole
// batch.
void UpdateJob(void* jobData, uint32_t, const TransformAccess* transforms, const uint64_t*, uint32_t count)
{
    const auto* data = static_cast<const RendererFrameUpdateData*>(jobData);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformAccess& access = transforms[i];
        if (ParticleSystemRenderer* renderer = RendererOfTransform(access.hierarchy->slotTransform[access.index]))
            renderer->UpdateBoundsFromSystem(data->frame);
    }
}
} // namespace

// May be called repeatedly: once the type is registered, or while there is no manager, it does
// nothing.
void ParticleSystemRenderer::RegisterUpdateCallbacks()
{
    RendererUpdateManager* manager = GetRendererUpdateManagerPtr();
    if (manager == nullptr || manager->IsRegistered(RendererType::ParticleSystemRenderer))
        return;
    manager->RegisterType(RendererType::ParticleSystemRenderer, 0, &UpdateJob, &CreateRendererFrameUpdateData,
                          &CreateSingleRendererFrameUpdateData, &FinishRendererFrameUpdateData);
}

// The system keeps one box, in the space it simulates in. For world simulation that box is the
// world bounds and the local one is derived from it; otherwise it is the local bounds and the
// world one is derived.
void ParticleSystemRenderer::UpdateBoundsFromSystem(int32_t frame)
{
    Matrix4x4f matrix = Matrix4x4f::Identity;
    if (Transform* transform = GetRenderTransform())
        matrix = transform->GetLocalToWorldMatrix();
    ParticleSystem* system = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<ParticleSystem>() : nullptr;
    if (system == nullptr)
    {
        // Without a system both boxes have zero extent, the world box sitting at the transform's
        // position.
        GetDataBlock().localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        ApplyWorldMatrix(matrix, frame);
        SetWorldBounds(AABB(matrix.GetPosition(), Vector3f(0.0f, 0.0f, 0.0f)));
        return;
    }
    const ParticleSystemState& state = system->GetState();
    // The box is built from centre and half size: a minimum of (-1, 0, 0) and a maximum of (3, 2,
    // 2) give centre (1, 1, 1) and extent (2, 1, 1).
    const AABB box((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    AABB local = box;
    AABB world = box;
    if (system->GetSettings().moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World))
    {
        local = TransformAABB(box, state.worldToLocal);
    }
    else
    {
        Matrix4x4f toWorld = state.localToWorld;
        if (m_RenderAlignment == ParticleRenderAlignment::View)
        {
            // View-facing quads turn with the camera: each axis reaches as far as the largest scale.
            const Vector3f& s = state.emitterScale;
            const float largest = std::max({s.x, s.y, s.z});
            for (int axis = 0; axis < 3; ++axis)
            {
                // With an emitter scale of (1, 2, 4) the matrix columns are multiplied by 4, 2 and
                // 1, so that each reaches as far as the largest. An axis not above 1e-9 keeps its
                // column, which also avoids dividing by zero.
                const float factor = s[axis] > 1e-9f ? largest / s[axis] : 1.0f;
                for (int row = 0; row < 3; ++row)
                    toWorld.Get(row, axis) *= factor;
            }
        }
        world = TransformAABB(box, toWorld);
    }
    GetDataBlock().localAABB = local;
    ApplyWorldMatrix(matrix, frame);
    SetWorldBounds(world);
}
