/*
 * Projects a material onto the renderers inside a frustum by drawing them again with extra
 * matrices. An enabled projector is filed in the render manager under its draw queue;
 * AppendProjectorNodes walks that map after a camera's nodes are prepared and offers each
 * projector one slot at the end of the node array. PrepareRenderNode culls the prepared nodes
 * against the frustum and stores the hits, the matrices and a material reference in the queue's
 * side data. DrawNodes later reads that record to redraw each hit, and ReleaseNode gives the
 * material reference back, so the clean-up has to follow the drawing.
 */
#include "Runtime/Camera/Projector.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(Projector, 119, "", TypeFlags::None)

namespace ProjectorCpp
{
constexpr int32_t kOpaqueQueue = 2000;
// Also the least distance kept between the planes, so the depth-range matrix does not divide by
// zero.
constexpr float kMinPlaneGap = 0.01f;
constexpr float kMinNearPlane = 0.01f;
constexpr float kMinMagnitude = 1e-8f;
// The pass reads whatever the mesh has when its vertex program names no channels.
constexpr uint32_t kAllVertexChannels = 0xFFFFFFFFu;

float AwayFromZero(float value)
{
    // Keeps the sign while moving tiny values out: 0 becomes 1e-8 and -1e-9 becomes -1e-8, while
    // -60 passes unchanged. The projection divides by quantities built from these values.
    if (std::fabs(value) >= kMinMagnitude)
        return value;
    return value < 0.0f ? -kMinMagnitude : kMinMagnitude;
}

Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The right-hand factor acts first on a point, so the chains in ComputeProjectorMatrices read
    // from right to left, beginning with worldToLocal.
    Matrix4x4f result = a;
    result *= b;
    return result;
}

Matrix4x4f ScaleMatrix(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f TranslateMatrix(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// The identity with its first row taking z: x becomes the distance along the projector's axis.
Matrix4x4f DepthToX()
{
    Matrix4x4f m;
    m.Get(0, 0) = 0.0f;
    m.Get(0, 2) = 1.0f;
    return m;
}

// A box is outside a plane when even its corner furthest along the normal lies behind it.
bool BoxOutsideAnyPlane(const AABB& box, const Vector4f (&planes)[6])
{
    for (const Vector4f& p : planes)
    {
        // Centre and reach are both scaled by the length of the normal, and just the sign of their
        // sum counts, so the planes need not be normalised. For the plane x >= 0, a box centred at
        // x = -3 is outside with extent 2 (-3 + 2 = -1) but kept with extent 4 (1).
        const float centre = p.x * box.m_Center.x + p.y * box.m_Center.y + p.z * box.m_Center.z + p.w;
        const float reach =
            std::fabs(p.x) * box.m_Extent.x + std::fabs(p.y) * box.m_Extent.y + std::fabs(p.z) * box.m_Extent.z;
        if (centre + reach < 0.0f)
            return true;
    }
    // The test is conservative: a box beyond a corner of the frustum can be in front of all six
    // planes and still count as a hit, which costs an extra draw but loses nothing.
    return false;
}

bool ShaderIgnoresProjectors(const SharedMaterialData* data)
{
    // A missing snapshot, shader or parsed form counts as not ignoring, so such a slot is still
    // drawn.
    const Shader* shader = data != nullptr ? data->shader : nullptr;
    const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    return form != nullptr && form->m_IgnoreProjector;
}

// The sub-mesh a hit node's material slot draws: its static batch's range holds as many as it has.
int32_t SubMeshOfSlot(const RenderNode& node, int32_t slot)
{
    // With first sub-mesh 5 and a batch count of 2, slots 0, 1 and 2 give 5, 6 and 6: surplus
    // materials repeat the last sub-mesh. A count of 0 means no static batch, and the slot is
    // added unclamped; an intermediate mesh draw keeps its chosen sub-mesh as that first value.
    if (node.staticBatchSubMeshCount != 0)
        slot = std::min<int32_t>(slot, static_cast<int32_t>(node.staticBatchSubMeshCount) - 1);
    return node.staticBatchFirstSubMesh + slot;
}
} // namespace ProjectorCpp

// Needs a far plane that is neither 0 nor equal to the near plane, as it divides by both farPlane
// and their difference.
ProjectorMatrices ComputeProjectorMatrices(const Matrix4x4f& worldToLocal, const Matrix4x4f& projection,
                                           float nearPlane, float farPlane)
{
    using namespace ProjectorCpp;
    // The projector looks along +z; the projection expects the camera convention of -z.
    const Matrix4x4f flipZ = ScaleMatrix(1.0f, 1.0f, -1.0f);
    const Matrix4x4f clip = Product(Product(projection, flipZ), worldToLocal);
    ProjectorMatrices out;
    out.worldToClip = clip;
    // Maps clip space -1..1 to texture space 0..1. Halving x and y before the projection and
    // adding 0.5 after it gives 0.5 * ndc + 0.5 once divided by w, since the translation is
    // multiplied by w: -1 becomes 0 and 1 becomes 1.
    out.worldToTexture = Product(Product(TranslateMatrix(0.5f, 0.5f, 0.0f), Product(projection, flipZ)),
                                 Product(ScaleMatrix(0.5f, 0.5f, 1.0f), worldToLocal));
    const float inverseFar = 1.0f / farPlane;
    // The resulting x is local z / far: with far = 100, a point 50 units ahead gets 0.5, whatever
    // the near plane is.
    out.worldToDistance = Product(Product(DepthToX(), ScaleMatrix(inverseFar, inverseFar, inverseFar)), worldToLocal);
    const float inverseRange = 1.0f / (farPlane - nearPlane);
    // The resulting x is (z - near) / (far - near), because the translation acts before the scale.
    // With near 20 and far 70, z = 20 gives 0, 45 gives 0.5 and 70 gives 1.
    out.worldToDepthRange =
        Product(Product(DepthToX(), ScaleMatrix(inverseRange, inverseRange, inverseRange)),
                Product(TranslateMatrix(-nearPlane, -nearPlane, -nearPlane), worldToLocal));
    return out;
}

Projector::Projector(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

Projector::~Projector() = default;

void Projector::InitializeClass()
{
    // Maps each older field name to the current one, so data stored under the old spelling still
    // fills the fields that Transfer names.
    TransferNameConversions::Register("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    TransferNameConversions::Register("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

template <class TransferFunction> void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of the fields below is part of the stored layout and has to match the version; a
    // field moved or added changes how existing data is read.
    transfer.SetVersion(kStoredVersion);
    // The mask is a plain integer in the class but is stored as a layer-mask type, so it passes
    // through this local and is copied back just when reading.
    CameraLayerMask ignoreLayers;
    ignoreLayers.m_Bits = m_IgnoreLayers;
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane");
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane");
    transfer.Transfer(m_FieldOfView, "m_FieldOfView");
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    // The bool before this takes less than four bytes; the padding puts the following float back
    // on its boundary.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.TransferWithTypeString(m_Material, "m_Material", "PPtr<Material>");
    transfer.Transfer(ignoreLayers, "m_IgnoreLayers");
    if constexpr (TransferFunction::IsReadingAny())
        m_IgnoreLayers = ignoreLayers.m_Bits;
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Projector)

void Projector::Reset()
{
    // The material and the ignored layers keep their values; the volume settings alone return to
    // their defaults.
    Super::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
}

void Projector::CheckConsistency()
{
    using namespace ProjectorCpp;
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        // An orthographic volume may have negative or reversed planes, so just the gap is widened,
        // on the side where far already lies: near 5 with far 5 gives 5.01, with far 4.995 it
        // gives 4.99.
        const float gap = m_FarClipPlane - m_NearClipPlane;
        if (std::fabs(gap) < kMinPlaneGap)
            m_FarClipPlane = gap < 0.0f ? m_NearClipPlane - kMinPlaneGap : m_NearClipPlane + kMinPlaneGap;
    }
    else
    {
        // A perspective near plane has to be positive. It is raised first because the limit for
        // far is built on it: near -1 and far 0 become 0.01 and 0.02.
        m_NearClipPlane = std::max(m_NearClipPlane, kMinNearPlane);
        m_FarClipPlane = std::max(m_FarClipPlane, m_NearClipPlane + kMinPlaneGap);
    }
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

Material* Projector::GetMaterial() const
{
    return m_Material.Resolve();
}

void Projector::SetMaterial(Material* material)
{
    // Stores the instance ID, with 0 for none, and GetMaterial resolves it at each use. The
    // manager is not told here, so an enabled projector stays filed under its earlier queue.
    m_Material = PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0);
}

int32_t Projector::GetDrawQueue() const
{
    const Material* material = GetMaterial();
    if (material == nullptr)
        return kProjectorDefaultQueue;
    const int32_t queue = material->GetActualRenderQueue();
    // A material at 2000 is moved to 2501 so that it draws after the opaque geometry it lands on;
    // one at 3000 keeps its own queue.
    return queue == ProjectorCpp::kOpaqueQueue ? kProjectorDefaultQueue : queue;
}

void Projector::AddToManager()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    // Any earlier entry goes first, so a repeated call files the projector under its current queue
    // instead of listing it twice.
    manager->RemoveProjector(this);
    manager->AddProjector(this, GetDrawQueue());
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveProjector(this);
}

Matrix4x4f Projector::GetProjectionMatrix() const
{
    Matrix4x4f projection;
    if (m_Orthographic)
    {
        // The orthographic size is half the height: size 10 with aspect 2 spans -20..20 across and
        // -10..10 up.
        const float halfWidth = m_AspectRatio * m_OrthographicSize;
        projection.SetOrtho(-halfWidth, halfWidth, -m_OrthographicSize, m_OrthographicSize, m_NearClipPlane,
                            m_FarClipPlane);
    }
    else
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    return projection;
}

ProjectorMatrices Projector::GetMatrices() const
{
    Matrix4x4f worldToLocal;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    // Without a game object or transform the matrix keeps its initial value, and the projector
    // acts as if it stood at the origin, unrotated.
    if (transform != nullptr)
        worldToLocal.SetTRInverse(transform->GetPosition(), transform->GetRotation());
    return ComputeProjectorMatrices(worldToLocal, GetProjectionMatrix(), m_NearClipPlane, m_FarClipPlane);
}

bool Projector::PrepareRenderNode(int32_t queueKey, uint32_t nodeIndex, RenderNodeQueue& queue,
                                  bool replacementRender)
{
    using namespace ProjectorCpp;
    Material* material = GetMaterial();
    if (material == nullptr)
        return false;
    const RenderManager* manager = GetRenderManagerPtr();
    // These tests need a current camera; when there is none, the projector goes straight on to
    // culling.
    if (const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr)
    {
        const uint32_t layer = GetGameObjectPtr() != nullptr ? GetGameObject().GetLayer() : 0;
        // Every object of this player lives in the default scene, as the light culling assumes too.
        if ((camera->GetCullingMask() & (1u << layer)) == 0 ||
            (camera->GetSceneCullingMask() & QuarnScene::kDefaultSceneCullingMask) == 0 || replacementRender)
            return false;
    }

    const ProjectorMatrices matrices = GetMatrices();
    Vector4f planes[6];
    ExtractProjectionPlanes(matrices.worldToClip, planes);
    // Only the nodes of the preparation: those other projectors appended are not renderers.
    const uint32_t candidates = std::min<uint32_t>(queue.GetPreparedNodeCount(), nodeIndex);
    // Hits are gathered in temporary memory first, so a projector that touches nothing returns
    // before it has written to its node or used any side data.
    dynamic_array<uint32_t> hits(kMemTempJobAlloc);
    for (uint32_t i = 0; i < candidates; ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        // Shifting a 32-bit value by 32 or more is undefined, so the range is tested first; a node
        // with such a layer cannot be ignored.
        if (node.layer < 32 && (m_IgnoreLayers & (1u << node.layer)) != 0)
            continue;
        if (!BoxOutsideAnyPlane(node.worldAABB, planes))
            hits.push_back(i);
    }
    if (hits.empty())
        return false;

    RenderNode& node = queue.GetNode(nodeIndex);
    // The slot comes from an uninitialised resize, so everything is zeroed before the fields whose
    // neutral value is not zero, such as the identity matrices and the -1 indices, are set.
    std::memset(static_cast<void*>(&node), 0, sizeof(RenderNode));
    node.rendererFlags = kForwardExtraNodeKind;
    node.localToWorld = Matrix4x4f::Identity;
    node.secondMatrix = Matrix4x4f::Identity;
    node.lightProbeSample = LightProbeSample();
    node.lightProbeProxyVolumeIndex = -1;
    node.probeAnchorIndex = -1;
    node.cleanupCallback = &Projector::ReleaseNode;

    // The temporary hit list ends with this function, while the node is drawn later; the copy
    // lives in the queue's side data along with the record that points to it.
    auto* list = static_cast<uint32_t*>(queue.AllocateNodeData(hits.size() * sizeof(uint32_t)));
    std::memcpy(list, hits.data(), hits.size() * sizeof(uint32_t));
    auto* data = new (queue.AllocateNodeData(sizeof(ProjectorNodeData))) ProjectorNodeData();
    data->extra.queue = queueKey;
    data->extra.render = &Projector::DrawNodes;
    // Takes the reference that ReleaseNode gives back through the clean-up callback set above;
    // DrawNodes works from this snapshot, not from the material pointer.
    data->materialData = material->AcquireSharedMaterialData();
    data->worldToTexture = matrices.worldToTexture;
    data->worldToDistance = matrices.worldToDistance;
    data->worldToDepthRange = matrices.worldToDepthRange;
    data->worldToClip = matrices.worldToClip;
    data->material = material;
    data->subShaderIndex = 0;
    const Shader* shader = material->GetShader();
    const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    // A material without a usable shader gives 0 passes: the node is still appended, but it draws
    // nothing.
    data->passCount = form != nullptr && form->GetSubShaderCount() > 0 ? form->GetSubShader(0).GetPassCount() : 0;
    data->hitCount = static_cast<uint32_t>(hits.size());
    data->hitNodes = list;
    node.customData = data;
    return true;
}

void Projector::DrawNodes(const RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext& passContext)
{
    using namespace ProjectorCpp;
    const auto* data = static_cast<const ProjectorNodeData*>(queue.GetNode(nodeIndex).customData);
    if (data == nullptr || data->materialData == nullptr)
        return;
    const Shader* shader = data->materialData->shader;
    const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (form == nullptr || form->GetSubShaderCount() <= data->subShaderIndex)
        return;
    const SubShader& subShader = form->GetSubShader(data->subShaderIndex);
    // The count was taken from the material at preparation and the shader now comes from the
    // snapshot; the smaller number keeps the pass index valid for both.
    const int32_t passCount = std::min(data->passCount, subShader.GetPassCount());

    GfxDevice& device = GetGfxDevice();
    // Saved because each hit sets its own world matrix; both matrices are put back after the loop
    // for whatever is drawn next.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    for (uint32_t h = 0; h < data->hitCount; ++h)
    {
        const uint32_t hitIndex = data->hitNodes[h];
        const RenderNode& hit = queue.GetNode(hitIndex);
        const Matrix4x4f& localToWorld = hit.localToWorld;
        // Vertices arrive in the hit's object space, so its localToWorld is applied before each
        // projector matrix.
        device.SetBuiltinParamMatrix(kShaderMatProjector, Product(data->worldToTexture, localToWorld));
        device.SetBuiltinParamMatrix(kShaderMatProjectorDistance, Product(data->worldToDistance, localToWorld));
        // The parameter named Clip receives the depth-range matrix; worldToClip served the culling
        // and is not sent to the shader.
        device.SetBuiltinParamMatrix(kShaderMatProjectorClip, Product(data->worldToDepthRange, localToWorld));
        device.SetWorldMatrixAndType(localToWorld, static_cast<uint32_t>(hit.transformType));
        if (hit.drawCallback == nullptr)
            continue;
        for (int32_t p = 0; p < passCount; ++p)
        {
            // The material's keywords are added for this one pass. They are restored before the
            // result is checked, so a pass that fails to apply cannot leak them into the next one.
            const ShaderKeywordSet savedKeywords = passContext.keywords;
            passContext.keywords.OrWith(data->materialData->keywords);
            SubProgram* chosen[kProgramSlotCount] = {};
            const bool applied =
                data->materialData->ApplyPass(device, *subShader.GetPass(p), passContext, nullptr, chosen);
            passContext.keywords = savedKeywords;
            if (!applied)
                continue;
            const SubProgram* vertex = chosen[kProgramSlotVertex];
            // The draw callback is told which vertex channels the chosen program reads; without a
            // vertex program to ask, it is given all of them.
            const uint32_t channels =
                vertex != nullptr && vertex->GetGpuProgram() != nullptr ? vertex->GetChannelMask() : kAllVertexChannels;
            for (int32_t slot = 0; slot < hit.materialCount; ++slot)
            {
                // Checked per slot against the hit's own material, so one object can take the
                // projection on some sub-meshes and not on others.
                if (ShaderIgnoresProjectors(hit.materials[slot].sharedMaterialData))
                    continue;
                hit.drawCallback(queue, hitIndex, channels, SubMeshOfSlot(hit, slot));
            }
        }
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void Projector::ReleaseNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    auto* data = static_cast<ProjectorNodeData*>(node.customData);
    if (data == nullptr)
        return;
    if (data->materialData != nullptr)
        data->materialData->Release();
    // Clearing both pointers makes a second clean-up do nothing, and DrawNodes returns early on a
    // node without a record.
    data->materialData = nullptr;
    node.customData = nullptr;
}

void AppendProjectorNodes(RenderNodeQueue& queue, bool replacementRender)
{
    const RenderManager* manager = GetRenderManagerPtr();
    dynamic_array<RenderNode>& nodes = queue.GetNodeArray();
    const uint32_t prepared = static_cast<uint32_t>(nodes.size());
    uint32_t appended = 0;
    if (manager != nullptr)
        for (const auto& [key, projector] : manager->GetProjectors())
        {
            const uint32_t index = prepared + appended;
            // The resize may move the array, so no reference to a node may be held across it;
            // PrepareRenderNode fetches its own afterwards.
            nodes.resize_uninitialized(index + 1);
            // A refused slot is offered to the next projector. With 10 prepared nodes and the
            // second of three projectors refusing, the indices tried are 10, 11 and 11.
            if (projector->PrepareRenderNode(key, index, queue, replacementRender))
                ++appended;
        }
    // Cuts off a slot left over when the last projector refused: the example above ends with 12
    // nodes and a count of 2. Without a manager the size is unchanged and the count becomes 0.
    nodes.resize_uninitialized(prepared + appended);
    queue.SetProjectorNodeCount(appended);
}
