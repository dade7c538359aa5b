#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/RendererScene.h"

namespace BaseRendererCpp
{
const char* const kTypeNames[kRendererTypeCount] = {
    "Unknown",       "MeshRenderer",        "SkinnedMeshRenderer",  "SpriteRenderer",
    "TilemapRenderer", "TrailRenderer",     "LineRenderer",         "ParticleSystemRenderer",
    "BillboardRenderer", "SpriteMask",      "SpriteShapeRenderer",  "VFXRenderer",
    "IntermediateRenderer", "BatchRendererGroup", "QuadTreeBatchedNodeRenderer", "IntermediateInstancedBatched",
};

void SendToGameObject(GameObject* gameObject, const MessageIdentifier& message)
{
    if (gameObject == nullptr)
        return;
    MessageData data;
    gameObject->SendMessageAny(message, data);
}
} // namespace BaseRendererCpp

const char* GetRendererTypeName(RendererType type)
{
    const int index = static_cast<int>(type);
    return index < kRendererTypeCount ? BaseRendererCpp::kTypeNames[index] : BaseRendererCpp::kTypeNames[0];
}

BaseRenderer::~BaseRenderer()
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    if (m_SceneHandle >= 0)
        scene->RemoveRenderer(m_SceneHandle);
    else
        scene->CancelPendingAdd(*this);
    m_SceneHandle = -1;
}

void BaseRenderer::SetWorldBounds(const AABB& bounds)
{
    m_WorldBounds = bounds;
    if (m_SceneHandle >= 0)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->GetBounds(m_SceneHandle) = bounds;
}

void BaseRenderer::SetLOD(uint32_t groupIndex, uint8_t mask, uint16_t dataIndex)
{
    m_LODGroupIndex = groupIndex & SceneNodeFlags::kLODGroupIndexMask;
    m_LODMask = mask;
    m_LODDataIndex = dataIndex;
    UpdateSceneNode();
}

void BaseRenderer::SetShadowCastingMode(ShadowCastingMode mode)
{
    m_ShadowCastingMode = mode;
    UpdateSceneNode();
}

bool BaseRenderer::WantsWillRenderObject() const
{
    GameObject* gameObject = GetRendererGameObject();
    return gameObject != nullptr && gameObject->WillHandleMessage(kOnWillRenderObject);
}

void BaseRenderer::AddToScene()
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr || m_SceneHandle >= 0)
        return;
    m_SceneHandle = scene->AddRenderer(*this);
    if (m_SceneHandle >= 0)
    {
        scene->GetBounds(m_SceneHandle) = m_WorldBounds;
        UpdateSceneNode();
    }
}

void BaseRenderer::RemoveFromScene()
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    if (m_SceneHandle < 0)
    {
        scene->CancelPendingAdd(*this);
        return;
    }
    if (m_IsVisibleInScene)
        RendererBecameInvisible();
    scene->RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
}

void BaseRenderer::UpdateSceneNode()
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr || m_SceneHandle < 0)
        return;
    SceneNode& node = scene->GetNode(m_SceneHandle);
    node.layer = GetLayer();
    node.lodDataIndex = m_LODDataIndex;
    node.lodMask = m_LODMask;
    node.dynamicOccludee = m_DynamicOccludee ? 1 : 0;
    // A pending removal keeps its disabled bit.
    uint32_t flags = (node.flags & SceneNodeFlags::kDisabled) | m_LODGroupIndex;
    if (WantsWillRenderObject())
        flags |= SceneNodeFlags::kWillRenderObject;
    flags |= static_cast<uint32_t>(m_ShadowCastingMode) << SceneNodeFlags::kShadowCastingShift;
    node.flags = flags;
}

void BaseRenderer::RendererBecameVisible()
{
    m_IsVisibleInScene = true;
    BaseRendererCpp::SendToGameObject(GetRendererGameObject(), kOnBecameVisible);
}

void BaseRenderer::RendererBecameInvisible()
{
    m_IsVisibleInScene = false;
    BaseRendererCpp::SendToGameObject(GetRendererGameObject(), kOnBecameInvisible);
}

void BaseRenderer::SendWillRenderObject()
{
    BaseRendererCpp::SendToGameObject(GetRendererGameObject(), kOnWillRenderObject);
}
