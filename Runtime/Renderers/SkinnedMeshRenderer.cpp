/*
 * Deforms a mesh by bones and blend shapes and feeds the result to rendering. Mesh, bone and
 * weight changes mark skinning as due; the player loop's batch, or AddAsRenderNode when the batch
 * has not done it, then builds a skin job from the mesh's shared data and schedules it to write
 * into the renderer's own vertex buffer. A fence records the pending job and must be waited on
 * before that buffer is reused, released or drawn. Skin matrices come from bone transforms, or
 * from an animator's skeleton when the bone list is empty. World and local bounds are worked out
 * separately, per frame.
 */
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IAnimation.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Renderers/BlendshapePropertyBinding.h"
#include "Runtime/Renderers/SkinMatrixHook.h"
#include "Runtime/Renderers/SkinnedMeshRendererManager.h"

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/VertexKernels.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>
#include <cmath>
#include <limits>

QUARN_IMPLEMENT_OBJECT(SkinnedMeshRenderer, 137, "", TypeFlags::None)

namespace SkinnedMeshRendererCpp
{
// Stored AABB whose two vectors carry the compact-value flag.
struct StoredRendererAABB
{
    // Held by reference, so a reading transfer writes straight into the renderer's box.
    AABB& box;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(box.m_Center, "m_Center", kMetaCompactValue);
        transfer.Transfer(box.m_Extent, "m_Extent", kMetaCompactValue);
    }
};

// Turns a quality setting into a bone limit: 1 and 2 stand for themselves, 3 and 4 both give 4,
// and anything else, 0 included, gives the variable count.
int32_t BonesFromQuality(int32_t quality)
{
    if (quality <= 0)
        return kVariableBonesPerVertex;
    if (quality <= 2)
        return quality;
    return quality <= 4 ? 4 : kVariableBonesPerVertex;
}

// Differs from the renderer's own setting below 1: there 0 means the variable count, here it means
// no bones at all.
int32_t BonesFromSkinWeights(int32_t skinWeights)
{
    if (skinWeights < 1)
        return 0;
    return BonesFromQuality(skinWeights);
}

// Sent when the mesh's content changes, so the full refresh runs even though the mesh pointer is
// usually the same.
void OnMeshChanged(Object* receiver, int32_t, MessageData*)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->UpdateCachedMesh();
}

void OnMeshDeleted(Object* receiver, int32_t, MessageData*)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshDeleted();
}

void Extend(MinMaxAABB& box, const Vector3f& p)
{
    box.m_Min = Vector3f(std::min(box.m_Min.x, p.x), std::min(box.m_Min.y, p.y), std::min(box.m_Min.z, p.z));
    box.m_Max = Vector3f(std::max(box.m_Max.x, p.x), std::max(box.m_Max.y, p.y), std::max(box.m_Max.z, p.z));
}

// Accepts a channel only at one exact place in stream 0, as 32-bit floats of the wanted dimension;
// GetSkinStream builds its layout check from this.
bool IsFloatChannel(const ChannelInfo& channel, uint32_t offset, uint8_t dimension)
{
    return channel.stream == 0 && channel.offset == offset && channel.format == static_cast<uint8_t>(VertexFormat::Float32) &&
           channel.GetDimension() == dimension;
}

// Does nothing when the manager does not exist.
void MarkDirty(SkinnedMeshRenderer& renderer)
{
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManagerPtr())
        manager->MarkDirty(renderer);
}

// The player loop's skinned-mesh step: bounds of the renderers kept current, then the skinning batch.
void UpdateAllSkinnedMeshesStep()
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManagerPtr();
    // Ends early without renderers, so the time manager is not even asked.
    if (manager == nullptr || manager->GetRendererCount() == 0)
        return;
    TimeManager* time = GetTimeManagerIfExists();
    manager->UpdateRenderers(time != nullptr ? time->GetFrameCount() : 0);
    manager->CollectRenderersToSkin(true, nullptr);
}

} // namespace SkinnedMeshRendererCpp
using namespace SkinnedMeshRendererCpp;

template <> struct TransferValueTraits<StoredRendererAABB> : DefaultTransferTraits<StoredRendererAABB>
{
    static constexpr bool kMayHoldReferences = false;
    // Two vectors of three 4-byte floats: 2 x 3 x 4 = 24.
    static constexpr size_t kMinimumStoredSize = 24;
    // Names the stored type of the wrapped box, so the wrapper does not show in the data.
    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction> static void Transfer(StoredRendererAABB& value, TransferFunction& transfer)
    {
        value.Transfer(transfer);
    }
};

// The order of the fields and the Align calls are the stored layout; moving one changes how
// existing data is read.
template <class TransferFunction> void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", kMetaReferenceField);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen");
    transfer.Transfer(m_SkinnedMotionVectors, "m_SkinnedMotionVectors");
    // Pads after the two flags, so the mesh reference starts on an aligned position.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", kMetaHidden);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Align();
    transfer.Transfer(m_RootBone, "m_RootBone");
    // The wrapper refers to m_AABB, so no copy back is needed after reading.
    StoredRendererAABB stored{m_AABB};
    transfer.TransferWithTypeString(stored, "m_AABB", "AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", kMetaHidden);
    transfer.Align();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(SkinnedMeshRenderer)

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, RendererType::SkinnedMeshRenderer)
{
    // The node leads from the mesh's list of users back to this renderer; Relink puts it in and
    // takes it out.
    m_MeshUserNode.owner = this;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // A skin matrix job may still be using this renderer's arrays, so it has to finish before they
    // go.
    if (m_SkinMatrixFence.HasJob())
        SyncFence(m_SkinMatrixFence);
    ReleaseBuffers();
    // After PreDestroyCleanup the cached mesh is null and this does nothing; otherwise it keeps
    // the mesh from holding a node inside a destroyed renderer.
    Relink(m_CachedMesh, nullptr);
}

void SkinnedMeshRenderer::InitializeClass()
{
    // Both mesh messages are registered for this type, so every instance is reached through the
    // static forwarding functions above.
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidModifyMesh, &SkinnedMeshRendererCpp::OnMeshChanged,
                                    kOnDidModifyMesh.parameterType);
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidModifyMeshDelete, &SkinnedMeshRendererCpp::OnMeshDeleted,
                                    kOnDidModifyMeshDelete.parameterType);
    CreateMeshSkinningMarkers();
    SkinnedMeshRendererManager::InitializeClass();
    BlendshapePropertyBinding::Register();
    // Hooks the skinned-mesh step into the player loop; from then on it runs for all renderers the
    // manager holds.
    GetPlayerLoopStepTable().callbacks[kPostLateUpdateUpdateAllSkinnedMeshes] = &UpdateAllSkinnedMeshesStep;
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_SkinnedMotionVectors = true;
    m_AABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // The manager has to hear of the change, as it works from what it last took over from the
    // renderer.
    MarkDirty(*this);
}

void SkinnedMeshRenderer::PreDestroyCleanup()
{
    // Unlinks and clears the pointer together, so the destructor does not unlink a second time.
    Relink(m_CachedMesh, nullptr);
    m_CachedMesh = nullptr;
    ReleaseBuffers();
    Super::PreDestroyCleanup();
}

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Comes after the base class's awake and brings the cached pointer in line with the loaded
    // mesh reference.
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The bound animator is found by walking up the hierarchy, which can change while the object
    // is inactive. The next request for skin matrices looks for it again.
    UnbindFromAnimator();
}

void SkinnedMeshRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    // The vertices may be out of date after time off screen, so they are marked as due whatever
    // the bones did.
    m_SkinningDue = true;
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManagerPtr())
        manager->SetVisible(*this, true);
}

void SkinnedMeshRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManagerPtr())
        manager->SetVisible(*this, false);
}

// Joins the manager after the base class has added the renderer to the scene; OnRemovedFromScene
// leaves in the reverse order, so the manager deals only with renderers that are in a scene.
void SkinnedMeshRenderer::OnAddedToScene()
{
    Super::OnAddedToScene();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManagerPtr())
        manager->AddRenderer(*this);
}

void SkinnedMeshRenderer::OnRemovedFromScene()
{
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManagerPtr())
        manager->RemoveRenderer(*this);
    Super::OnRemovedFromScene();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    MarkDirty(*this);
}

// There is a single node, so it can sit in one mesh's list at a time: it leaves the old list
// before it enters the new one. Null on either side skips that half, which makes this serve for
// linking and unlinking alike.
void SkinnedMeshRenderer::Relink(Mesh* from, Mesh* to)
{
    if (from != nullptr && m_MeshUserNode.IsLinked())
        from->RemoveObjectUser(m_MeshUserNode);
    if (to != nullptr)
        to->AddObjectUser(m_MeshUserNode);
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

// Shared by SetMesh, loading and the mesh-modified message. Only another mesh needs relinking and
// a new transform update, but the same mesh with changed content still makes skinning due and
// drops the animator binding, whose indices were looked up from the mesh's bone names.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Resolve();
    if (mesh != m_CachedMesh)
    {
        Relink(m_CachedMesh, mesh);
        m_CachedMesh = mesh;
        MarkTransformDirty();
    }
    m_SkinningDue = true;
    MarkDirty(*this);
    UnbindFromAnimator();
}

// Clears only the cached pointer; the methods that work on the mesh test it for null and then do
// nothing or return an empty result.
void SkinnedMeshRenderer::OnMeshDeleted()
{
    MarkDirty(*this);
    Relink(m_CachedMesh, nullptr);
    m_CachedMesh = nullptr;
}

// The references are copied, so the caller keeps its array. An empty list is valid and switches
// CalculateSkinMatrices to the animator.
void SkinnedMeshRenderer::SetBones(const PPtr<Transform>* bones, size_t count)
{
    m_Bones.assign(bones, bones + count);
    m_SkinningDue = true;
    MarkDirty(*this);
}

void SkinnedMeshRenderer::SetRootBone(Transform* root)
{
    m_RootBone = PPtr<Transform>(root);
    MarkDirty(*this);
    MarkTransformDirty();
}

// Without a root bone, or with one that no longer resolves, the renderer's own transform takes its
// place. It can still return null, which callers have to check.
Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    if (Transform* root = m_RootBone.Resolve())
        return root;
    return GetRenderTransform();
}

void SkinnedMeshRenderer::SetLocalAABBSetting(const AABB& bounds)
{
    m_AABB = bounds;
    // A box set by hand is final: clearing the flag keeps UpdateTransformInfoAndBounds from
    // replacing it with a computed one.
    m_DirtyAABB = false;
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManagerPtr())
        manager->UpdateLocalBox(*this, bounds);
    MarkTransformDirty();
}

// The smallest of the renderer's setting, the project quality's limit when asked for, and what the
// mesh holds: setting 2, quality 4 and a mesh with 4 bones give 2. Without a mesh the result is 0.
int32_t SkinnedMeshRenderer::GetBonesPerVertex(bool capByQuality) const
{
    uint32_t bones = static_cast<uint32_t>(BonesFromQuality(m_Quality));
    if (capByQuality)
        if (const QualitySettings* quality = GetQualitySettingsPtr())
            bones = std::min(bones, static_cast<uint32_t>(BonesFromSkinWeights(quality->GetCurrent().skinWeights)));
    const int32_t meshBones = m_CachedMesh != nullptr ? m_CachedMesh->GetBonesPerVertex() : 0;
    // Compared as unsigned, so a negative count would rank as the largest and lose to a real
    // limit.
    return static_cast<int32_t>(std::min(bones, static_cast<uint32_t>(meshBones)));
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int32_t index) const
{
    // The weight list can be shorter than the mesh's channels, as it grows only on a write, or
    // longer after a change of mesh, so the index is tested against both.
    const int32_t channels = m_CachedMesh != nullptr ? static_cast<int32_t>(m_CachedMesh->GetBlendShapes().channels.size()) : 0;
    if (index < 0 || index >= static_cast<int32_t>(m_BlendShapeWeights.size()) || index >= channels)
        return 0.0f;
    return m_BlendShapeWeights[index];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int32_t index, float value)
{
    // Without a mesh there are 0 channels, so every index is reported as out of bounds and nothing
    // is stored.
    const int32_t channels = m_CachedMesh != nullptr ? static_cast<int32_t>(m_CachedMesh->GetBlendShapes().channels.size()) : 0;
    QUARN_FAIL_RETURN_VOID_IF(index < 0 || index >= channels,
                              Format("Array index (%d) is out of bounds (size=%d)", index, channels).c_str(),
                              GetInstanceID());
    // Grows to the full channel count at once and fills with 0: with 10 channels and an empty
    // list, writing index 3 makes 10 weights. Existing weights are kept.
    if (static_cast<int32_t>(m_BlendShapeWeights.size()) < index + 1)
        m_BlendShapeWeights.resize_initialized(static_cast<size_t>(channels), 0.0f);
    m_BlendShapeWeights[index] = value;
    m_SkinningDue = true;
}

// The result is the length of a prefix of the weight list; both job builders copy that many
// weights from its start.
int32_t SkinnedMeshRenderer::GetValidBlendShapeWeightCount() const
{
    if (m_CachedMesh == nullptr)
        return 0;
    return GetActiveBlendShapeWeightCount(m_CachedMesh->GetBlendShapes(), m_BlendShapeWeights.data(),
                                          static_cast<int32_t>(m_BlendShapeWeights.size()));
}

namespace SkinnedMeshRendererAnimatorCpp
{
constexpr int32_t kAnimatorClassID = 95;

// The nearest animator at or above the transform. The animator class lies above this library; it
// derives from Component alone, so the component's address is the animator's.
Animator* FindAnimatorAbove(Transform* transform)
{
    const TypeRecord* type = GetTypeManager().FindTypeByClassID(kAnimatorClassID);
    // Starts at the transform itself, so an animator on the renderer's own object wins over one
    // further up. When the animator type is not registered the loop does not run and the result is
    // null.
    for (Transform* at = transform; type != nullptr && at != nullptr; at = at->GetParent())
        if (Component* animator = at->GetGameObject().QueryComponentByType(type))
            return reinterpret_cast<Animator*>(animator);
    return nullptr;
}
} // namespace SkinnedMeshRendererAnimatorCpp

// Looks up which skeleton node drives each bone of the mesh and remembers the animator. The old
// binding goes first, so each early return leaves the renderer unbound and never half bound.
bool SkinnedMeshRenderer::BindToAnimator()
{
    UnbindFromAnimator();
    if (m_CachedMesh == nullptr)
        return false;
    const SharedMeshData& data = m_CachedMesh->GetSharedMeshData();
    const dynamic_array<uint32_t>& hashes = m_CachedMesh->GetBoneNameHashes();
    // Hash i names the bone of bind pose i, so lists of different length cannot be paired.
    QUARN_FAIL_RETURN_IF(hashes.size() != data.m_BindPoses.size(), false, "Bones do not match bindpose.",
                         m_CachedMesh->GetInstanceID());
    IAnimation* module = GetKinetraAnimationModule();
    // Both are needed: the module finds the indices, and the hook computes the matrices from them
    // later.
    if (module == nullptr || GetSkinMatrixJobHook() == nullptr)
        return false;
    Animator* animator = SkinnedMeshRendererAnimatorCpp::FindAnimatorAbove(GetGameObject().QueryTransform());
    if (animator == nullptr)
        return false;
    m_SkeletonIndices.resize_uninitialized(hashes.size());
    const uint32_t rootHash = m_CachedMesh->GetRootBoneNameHash();
    int16_t root = 0;
    // The bones and the root are looked up in two calls, and a failure of either clears the
    // indices.
    if (!module->GetSkeletonBoneIndices(*animator, hashes.data(), static_cast<int32_t>(hashes.size()),
                                        m_SkeletonIndices.data()) ||
        !module->GetSkeletonBoneIndices(*animator, &rootHash, 1, &root))
    {
        m_SkeletonIndices.clear();
        return false;
    }
    m_RootSkeletonIndex = root;
    // Stored last, as a nonzero ID marks a complete binding; an ID is kept instead of a pointer
    // because the animator may be destroyed in the meantime.
    m_BoundAnimatorID = reinterpret_cast<Component*>(animator)->GetInstanceID();
    return true;
}

void SkinnedMeshRenderer::UnbindFromAnimator()
{
    // The job reads the index array, so it has to end before the array is cleared.
    if (m_SkinMatrixFence.HasJob())
        SyncFence(m_SkinMatrixFence);
    m_SkeletonIndices.clear();
    m_RootSkeletonIndex = 0;
    m_BoundAnimatorID = 0;
}

// Binds on demand, which is why a const method changes the object: only the cached binding is
// touched. False means that no animator, no hook or too few indices were found, and the
// destination is then left unwritten.
bool SkinnedMeshRenderer::CalculateAnimatorSkinMatrices(Matrix4x4f* destination, int32_t count) const
{
    SkinnedMeshRenderer& self = const_cast<SkinnedMeshRenderer&>(*this);
    // A destroyed animator is no longer found under its ID, which leads to a new search up the
    // hierarchy.
    Object* animator = FindLiveObject(m_BoundAnimatorID);
    if (animator == nullptr && !self.BindToAnimator())
        return false;
    animator = FindLiveObject(m_BoundAnimatorID);
    // Read again here, because a binding made earlier skips the hook test in BindToAnimator.
    const SkinMatrixJobFunction job = GetSkinMatrixJobHook();
    if (animator == nullptr || job == nullptr || static_cast<int32_t>(m_SkeletonIndices.size()) < count)
        return false;
    if ((reinterpret_cast<uintptr_t>(destination) & 15u) != 0)
        ErrorString("Skin matrices must be 16-byte aligned");
    // Run here, so the record is the caller's: the job neither releases the mesh data nor frees it.
    SkinMatrixJobRecord record;
    record.animator = reinterpret_cast<Animator*>(animator);
    record.boneIndices = reinterpret_cast<const uint16_t*>(m_SkeletonIndices.data());
    record.rootBoneIndex = m_RootSkeletonIndex;
    record.boneCount = count;
    // A record the job does not own leaves the mesh data untouched.
    record.meshSkinData = const_cast<SharedMeshData*>(&m_CachedMesh->GetSharedMeshData());
    record.output = destination;
    // A direct call, so the matrices are complete on return and the record can live on the stack.
    job(&record);
    return true;
}

// Fills the world matrices of the first count bones. One missing bone fails the whole call, and
// the output may then be partly written, so callers must not use it after false.
bool SkinnedMeshRenderer::GetBoneMatrices(Matrix4x4f* out, int32_t count) const
{
    if (static_cast<int32_t>(m_Bones.size()) < count)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        Transform* bone = m_Bones[i].Resolve();
        if (bone == nullptr)
            return false;
        out[i] = bone->GetLocalToWorldMatrix();
    }
    return true;
}

// Matrix i is the root's world-to-local matrix x bone i's world matrix x bind pose i. With the
// root at x = 10, a bone at x = 12 and a bind pose moving by -2, the offsets add up to 0: a bone
// still in its bind position does not move its vertices.
bool SkinnedMeshRenderer::CalculateSkinMatrices(Matrix4x4f* destination, int32_t count) const
{
    if (m_CachedMesh == nullptr || count <= 0)
        return false;
    const dynamic_array<Matrix4x4f>& bindPoses = m_CachedMesh->GetSharedMeshData().m_BindPoses;
    if (static_cast<int32_t>(bindPoses.size()) < count)
        return false;
    // An empty bone list is the sign that the bones exist only inside the animator's skeleton.
    if (m_Bones.empty())
        return CalculateAnimatorSkinMatrices(destination, count);
    Transform* root = GetActualRootBone();
    if (root == nullptr)
        return false;
    const Matrix4x4f base = root->GetWorldToLocalMatrix();
    // The manager may already have prepared data for this renderer, which spares resolving every
    // bone here.
    if (const SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManagerPtr())
        if (manager->GetPreparedData(*this) != nullptr)
            return manager->CalculateSkinMatrices(*this, base, bindPoses.data(), destination, count);
    dynamic_array<Matrix4x4f> bones(static_cast<size_t>(count), kMemTempAlloc);
    if (!GetBoneMatrices(bones.data(), count))
        return false;
    MultiplyMatrixArrayWithBase4x4_NEON(&base, bones.data(), bindPoses.data(), destination, static_cast<size_t>(count));
    return true;
}

// Accepts only a tightly packed stream 0 of position, then normal, then tangent. With all three
// they lie at 0, 12 and 24 with a stride of 40; without normals the tangent moves to 12 and the
// stride is 28. Any other layout returns false.
bool GetSkinStream(const SharedMeshData& data, SkinStreamInfo& out)
{
    const VertexData& vertices = data.m_VertexData;
    // The position test comes first, as every later offset counts from its 12 bytes.
    if (vertices.GetVertexCount() == 0 || vertices.GetData() == nullptr ||
        !IsFloatChannel(vertices.GetChannel(VertexAttribute::Position), 0, 3))
        return false;
    uint32_t size = 12;
    out.normals = vertices.HasChannel(VertexAttribute::Normal);
    if (out.normals)
    {
        if (!IsFloatChannel(vertices.GetChannel(VertexAttribute::Normal), size, 3))
            return false;
        size += 12;
    }
    out.tangents = vertices.HasChannel(VertexAttribute::Tangent);
    if (out.tangents)
    {
        if (!IsFloatChannel(vertices.GetChannel(VertexAttribute::Tangent), size, 4))
            return false;
        size += 16;
    }
    // Anything else in stream 0 would be overwritten by the deformed vertices' layout.
    if (vertices.m_Streams[0].stride != size)
        return false;
    out.stride = size;
    out.first = vertices.GetData() + vertices.m_Streams[0].offset;
    return true;
}

// Gathers all that a skin job needs, so the job can run without touching the renderer or the mesh
// object. The caller owns the returned record and has to schedule or release it; null means there
// is nothing to skin or the mesh does not fit.
SkinJobData* SkinnedMeshRenderer::PrepareSkinJob(bool allocateOutput)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return nullptr;
    SkinStreamInfo stream;
    if (!GetSkinStream(mesh->GetSharedMeshData(), stream))
        return nullptr;
    const int32_t bindPoses = static_cast<int32_t>(mesh->GetSharedMeshData().m_BindPoses.size());
    // A vertex naming a bone past the bind poses would read beyond the job's matrix array, so such
    // a mesh is refused before anything is allocated.
    QUARN_FAIL_RETURN_IF(bindPoses > 0 && !mesh->HasValidBoneIndices(bindPoses), nullptr,
                         "Bone weights do not match bones.", GetInstanceID());
    SharedMeshData* data = mesh->AcquireSharedMeshData();
    // A mesh without bind poses or weights still gets a job, for its blend shapes alone, with room
    // for 0 matrices.
    const bool skinned = bindPoses > 0 && data->HasBoneWeights();
    const int32_t bones = skinned ? GetBonesPerVertex(true) : 0;
    const int32_t weights = GetValidBlendShapeWeightCount();
    SkinJobData* job = SkinJobData::Allocate(skinned ? bindPoses : 0, weights);
    job->AttachSharedMeshData(data);
    // From here the job's own reference keeps the data alive, so the pointer stays usable below
    // for as long as the job is.
    data->Release();
    if (skinned && bones != 0)
    {
        size_t influenceBytes = 0;
        job->boneInfluences = data->GetBoneWeights(bones, influenceBytes);
        job->bonesPerVertex = bones;
        if (job->boneInfluences == nullptr || !CalculateSkinMatrices(job->skinMatrices, bindPoses))
        {
            // The record exists by now, so failing has to release it, and the mesh data reference
            // with it.
            job->Release();
            return nullptr;
        }
    }
    std::copy(m_BlendShapeWeights.begin(), m_BlendShapeWeights.begin() + weights, job->blendShapeWeights);
    job->blendShapes = &data->m_BlendShapes;
    // Infinite limits switch clamping off, so the job can apply the same clamp in both modes.
    job->weightClampMin = IsLegacyBlendShapeWeightClamp() ? kLegacyBlendShapeClampMin : -std::numeric_limits<float>::infinity();
    job->weightClampMax = IsLegacyBlendShapeWeightClamp() ? kLegacyBlendShapeClampMax : std::numeric_limits<float>::infinity();
    job->sourceVertices = stream.first;
    job->stride = static_cast<int32_t>(stream.stride);
    job->vertexCount = static_cast<int32_t>(data->m_VertexData.GetVertexCount());
    job->skinNormals = stream.normals;
    job->skinTangents = stream.tangents;
    // Without an output of its own the job has no destination yet; the scheduling path gives it
    // device memory. The array belongs to the renderer and must not be resized while the job runs.
    if (allocateOutput)
    {
        m_SkinnedVertices.resize_uninitialized(static_cast<size_t>(stream.stride) * job->vertexCount);
        job->destinationVertices = m_SkinnedVertices.data();
    }
    return job;
}

// Like PrepareSkinJob, but with the caller's matrix as the base and without looking at the vertex
// stream: source, stride and destination are not filled in here. It uses the bone list only and
// does not turn to the animator.
SkinJobData* SkinnedMeshRenderer::PrepareSkinJobImmediate(const Matrix4x4f& worldToLocal)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return nullptr;
    SharedMeshData* data = mesh->AcquireSharedMeshData();
    const int32_t bindPoses = static_cast<int32_t>(data->m_BindPoses.size());
    const int32_t weights = GetValidBlendShapeWeightCount();
    SkinJobData* job = SkinJobData::Allocate(bindPoses, weights);
    job->AttachSharedMeshData(data);
    data->Release();
    job->vertexCount = static_cast<int32_t>(data->m_VertexData.GetVertexCount());
    if (bindPoses > 0 && data->HasBoneWeights() && mesh->HasValidBoneIndices(bindPoses))
    {
        dynamic_array<Matrix4x4f> bones(static_cast<size_t>(bindPoses), kMemTempAlloc);
        // The bone count and influences are set only once all matrices are known, so a missing
        // bone leaves a job without bone influences instead of one with unset matrices.
        if (GetBoneMatrices(bones.data(), bindPoses))
        {
            job->bonesPerVertex = GetBonesPerVertex(true);
            size_t influenceBytes = 0;
            job->boneInfluences = data->GetBoneWeights(job->bonesPerVertex, influenceBytes);
            MultiplyMatrixArrayWithBase4x4_NEON(&worldToLocal, bones.data(), data->m_BindPoses.data(), job->skinMatrices,
                                                static_cast<size_t>(bindPoses));
        }
    }
    std::copy(m_BlendShapeWeights.begin(), m_BlendShapeWeights.begin() + weights, job->blendShapeWeights);
    job->blendShapes = &data->m_BlendShapes;
    job->weightClampMin = IsLegacyBlendShapeWeightClamp() ? kLegacyBlendShapeClampMin : -std::numeric_limits<float>::infinity();
    job->weightClampMax = IsLegacyBlendShapeWeightClamp() ? kLegacyBlendShapeClampMax : std::numeric_limits<float>::infinity();
    job->skinNormals = data->m_VertexData.HasChannel(VertexAttribute::Normal);
    job->skinTangents = data->m_VertexData.HasChannel(VertexAttribute::Tangent);
    return job;
}

// The fence is cleared after the wait, so further calls return at once until a new job is
// scheduled.
void SkinnedMeshRenderer::WaitForGeometryJob()
{
    if (m_GeometryJobFence == kNoGeometryJob)
        return;
    if (m_BufferDevice != nullptr)
        m_BufferDevice->WaitGeometryJob(m_GeometryJobFence);
    m_GeometryJobFence = kNoGeometryJob;
}

void SkinnedMeshRenderer::ReleaseBuffers()
{
    // The job may still be writing into the buffer, so the wait has to come before the release.
    WaitForGeometryJob();
    if (m_SkinnedVertexBuffer != nullptr && m_BufferDevice != nullptr)
        m_BufferDevice->ReleaseBuffer(m_SkinnedVertexBuffer);
    m_SkinnedVertexBuffer = nullptr;
    m_BufferDevice = nullptr;
}

// Keeps the present buffer when device, size, stride and mode all match, and otherwise replaces
// it. The wait comes first in both cases, as the previous job may still be filling the old one.
// After a failed creation both the buffer and its device are null.
bool SkinnedMeshRenderer::UpdateSkinnedVertexBuffer(GfxDevice& device, uint32_t size, uint32_t stride)
{
    WaitForGeometryJob();
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = kGfxBufferTargetVertex;
    desc.mode = kGfxBufferModeDynamic;
    desc.stride = stride;
    if (m_SkinnedVertexBuffer != nullptr && m_BufferDevice == &device && m_SkinnedVertexBuffer->GetDesc() == desc)
        return true;
    ReleaseBuffers();
    m_SkinnedVertexBuffer = device.CreateBuffer(desc);
    m_BufferDevice = m_SkinnedVertexBuffer != nullptr ? &device : nullptr;
    return m_SkinnedVertexBuffer != nullptr;
}

// Takes over the records: one whose buffer cannot be made is released here, the others go to the
// device with their jobs. Both arrays are parallel, so records[i] must come from renderers[i].
void ScheduleSkinGeometryJobs(GfxDevice& device, SkinJobData* const* records, SkinnedMeshRenderer* const* renderers,
                              int32_t count)
{
    constexpr size_t kStackBytes = 2000;
    constexpr int32_t kStackEntries = static_cast<int32_t>(kStackBytes / sizeof(GeometryJobInstruction));
    GeometryJobInstruction onStack[kStackEntries];
    dynamic_array<GeometryJobInstruction> onHeap(kMemTempAlloc);
    GeometryJobInstruction* entries = onStack;
    // Small batches stay on the stack; larger ones use a temporary array with room for every
    // record.
    if (count > kStackEntries)
    {
        onHeap.resize_uninitialized(static_cast<size_t>(count));
        entries = onHeap.data();
    }
    int32_t scheduled = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        SkinJobData* job = records[i];
        SkinnedMeshRenderer& renderer = *renderers[i];
        const uint32_t size = static_cast<uint32_t>(job->stride) * static_cast<uint32_t>(job->vertexCount);
        if (!renderer.UpdateSkinnedVertexBuffer(device, size, static_cast<uint32_t>(job->stride)))
        {
            job->Release();
            continue;
        }
        // Counts only the jobs that got a buffer, so the entries have no gaps: if the second of
        // three fails, the third takes entry 1 and two are scheduled.
        GeometryJobInstruction& entry = entries[scheduled++];
        entry = GeometryJobInstruction();
        entry.fence = GetGeometryJobTasks().ReserveJobSlot();
        // Points into the job record, so the record has to stay in place until the job has run.
        entry.data = &job->deviceDestination;
        entry.vertexBuffer = renderer.m_SkinnedVertexBuffer;
        entry.vertexOffset = 0;
        entry.vertexBytes = size;
        // Remembered per renderer, so that each one waits for its own job and not for the whole
        // batch.
        renderer.m_GeometryJobFence = entry.fence;
    }
    // A batch in which every buffer failed schedules nothing.
    if (scheduled > 0)
        device.ScheduleGeometryJobs(static_cast<GeometryJobFunc>(&SkinJobCallback), entries, static_cast<uint32_t>(scheduled));
}

// Skins this renderer alone, as a batch of one.
bool SkinnedMeshRenderer::UpdateSkinning()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return false;
    SkinJobData* job = PrepareSkinJob(false);
    if (job == nullptr)
        return false;
    SkinnedMeshRenderer* self = this;
    ScheduleSkinGeometryJobs(*device, &job, &self, 1);
    // Scheduling returns nothing, but a failed buffer creation leaves the pointer null, which
    // makes it the test of success.
    return m_SkinnedVertexBuffer != nullptr;
}

// Prepares each renderer and schedules all jobs in one call. The result counts the prepared jobs,
// so it can be above the number scheduled when a buffer could not be made.
int32_t SkinnedMeshRenderer::UpdateSkinningBatch(bool forRendering, SkinnedMeshRenderer* const* renderers,
                                                 int32_t count)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (!forRendering || device == nullptr || count <= 0)
        return 0;
    dynamic_array<SkinJobData*> records(kMemTempAlloc);
    dynamic_array<SkinnedMeshRenderer*> prepared(kMemTempAlloc);
    records.reserve(static_cast<size_t>(count));
    prepared.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        if (SkinJobData* job = renderers[i]->PrepareSkinJob(false))
        {
            // Both lists grow together, which keeps them parallel when a renderer is left out.
            records.push_back(job);
            prepared.push_back(renderers[i]);
            // Cleared only for renderers that got a job; the others stay due.
            renderers[i]->m_SkinningDue = false;
        }
    ScheduleSkinGeometryJobs(*device, records.data(), prepared.data(), static_cast<int32_t>(records.size()));
    return static_cast<int32_t>(records.size());
}

// Joins the boxes of all bones, each moved by base x bone matrix, so base picks the space of the
// result: the identity gives world space, the root's world-to-local matrix gives root space. On
// false the output is unchanged.
bool SkinnedMeshRenderer::ComputeBoneBounds(const Matrix4x4f& base, AABB& out) const
{
    if (m_CachedMesh == nullptr)
        return false;
    const int32_t boneCount = static_cast<int32_t>(m_Bones.size());
    const int32_t maxBone = m_CachedMesh->GetMaxBoneIndex();
    const dynamic_array<MinMaxAABB>& boxes = m_CachedMesh->GetCachedBonesAABB();
    // Each bone the mesh uses needs a transform and each transform a box, or the loop would read
    // past the end of an array.
    if (maxBone < 0 || maxBone >= boneCount || static_cast<int32_t>(boxes.size()) < boneCount)
        return false;
    dynamic_array<Matrix4x4f> bones(static_cast<size_t>(boneCount), kMemTempAlloc);
    if (!GetBoneMatrices(bones.data(), boneCount))
        return false;
    MinMaxAABB all;
    for (int32_t i = 0; i < boneCount; ++i)
    {
        const MinMaxAABB& box = boxes[i];
        // A minimum above the maximum marks an empty box, which must not add to the bounds.
        if (box.m_Min.x > box.m_Max.x)
            continue;
        Matrix4x4f matrix;
        MultiplyMatrices4x4(base, bones[i], &matrix);
        // Turns corners into centre and extent: 1 and 3 give centre 2 and extent 1.
        const AABB local((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
        const AABB moved = TransformAABB(local, matrix);
        Extend(all, moved.m_Center - moved.m_Extent);
        Extend(all, moved.m_Center + moved.m_Extent);
    }
    // Still inverted means that no bone had a box, so there are no bounds to return.
    if (all.m_Min.x > all.m_Max.x)
        return false;
    out = AABB((all.m_Min + all.m_Max) * 0.5f, (all.m_Max - all.m_Min) * 0.5f);
    return true;
}

// Works out the world matrix, the local box and the world box together, as the local box has to be
// in the space of the chosen matrix. The boxes come from the bones on each update, or from the
// stored box, which is computed first when it is marked dirty.
void SkinnedMeshRenderer::UpdateTransformInfoAndBounds(int32_t frame)
{
    Transform* root = GetActualRootBone();
    Matrix4x4f rootMatrix;
    rootMatrix.SetIdentity();
    Matrix4x4f rootNoScale = rootMatrix;
    if (root != nullptr)
    {
        rootMatrix = root->GetLocalToWorldMatrix();
        rootNoScale = root->GetLocalToWorldMatrixNoScale();
    }
    const bool skinned = m_CachedMesh != nullptr && !m_CachedMesh->GetSharedMeshData().m_BindPoses.empty() &&
                         m_CachedMesh->GetSharedMeshData().HasBoneWeights();
    const Vector3f scale = root != nullptr ? root->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    // The tolerance keeps rounding in the scale from counting: 1.000001 is unscaled, 1.001 is
    // scaled.
    const bool scaled = std::fabs(scale.x - 1.0f) > 1e-5f || std::fabs(scale.y - 1.0f) > 1e-5f ||
                        std::fabs(scale.z - 1.0f) > 1e-5f;
    // Only a mesh without skinning under a scaled root gets the full matrix with scale.
    const bool unscaledWorld = skinned || m_CachedMesh == nullptr || !scaled;
    const Matrix4x4f& world = unscaledWorld ? rootNoScale : rootMatrix;
    RendererDataBlock& block = GetDataBlock();
    AABB local;
    AABB worldBounds;
    bool done = false;
    if (m_UpdateWhenOffscreen && skinned)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        AABB boneWorld;
        Matrix4x4f inverse;
        // When a bone is missing or the matrix has no inverse, done stays false and the stored box
        // is used instead.
        if (ComputeBoneBounds(identity, boneWorld) && InvertMatrix4x4Full(world, &inverse))
        {
            worldBounds = boneWorld;
            // The world box is taken back through the inverse, so local box and world matrix
            // belong together.
            local = TransformAABB(boneWorld, inverse);
            done = true;
        }
    }
    if (!done)
    {
        if (m_DirtyAABB)
        {
            if (skinned || m_CachedMesh == nullptr)
            {
                const Matrix4x4f base = root != nullptr ? root->GetWorldToLocalMatrix() : rootMatrix;
                AABB bounds;
                // Success stores the box and clears the flag, so this runs once; on failure a zero
                // box is used and the flag stays set, so the next update tries again.
                if (ComputeBoneBounds(base, bounds))
                {
                    m_AABB = bounds;
                    m_DirtyAABB = false;
                    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManagerPtr())
                        manager->UpdateLocalBox(*this, bounds);
                }
                else
                    m_AABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
            }
            else
            {
                // Without skinning the mesh's own bounds hold, and no bones are needed.
                m_AABB = m_CachedMesh->GetBounds();
                m_DirtyAABB = false;
            }
        }
        local = m_AABB;
        if (!scaled)
            worldBounds = TransformAABB(m_AABB, rootNoScale);
        else
        {
            worldBounds = TransformAABB(m_AABB, rootMatrix);
            Matrix4x4f inverse;
            // The stored box is in the scaled root's space, but the world matrix has no scale. The
            // inverse of the unscaled matrix x the full one leaves the scale, so with a root scale
            // of 2 an extent of 1 becomes 2.
            if (unscaledWorld && InvertAffineMatrix(rootNoScale, &inverse))
            {
                Matrix4x4f toLocal;
                MultiplyMatrices4x4(inverse, rootMatrix, &toLocal);
                local = TransformAABB(m_AABB, toLocal);
            }
        }
    }
    block.localAABB = local;
    ApplyWorldMatrix(world, frame);
    // The full-matrix case keeps the value already in the block, so this stands after
    // ApplyWorldMatrix.
    block.transformType = unscaledWorld ? 4 : block.transformType;
    if (GetBonesPerVertex(true) != 1)
        block.transformType |= 2;
    SetWorldBounds(worldBounds);
}

// Returns the output index it filled, or -1 when there is nothing to draw, in which case the node
// is not touched.
int32_t SkinnedMeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    Mesh* mesh = m_CachedMesh;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (mesh == nullptr || device == nullptr)
        return -1;
    // Pending mesh changes go to the device first, as the rendering data below is made from the
    // mesh.
    if (mesh->GetDirtyFlags() != 0)
        mesh->UploadBuffers(*device);
    // Catches renderers the batch did not skin, and those whose buffer is missing or belongs to
    // another device.
    if (m_SkinningDue || m_SkinnedVertexBuffer == nullptr || m_BufferDevice != device)
    {
        m_SkinningDue = false;
        if (!UpdateSkinning())
            return -1;
    }
    // The deformed vertices have to be complete before a node refers to their buffer.
    WaitForGeometryJob();
    MeshRenderingData* data = MeshRenderingData::Create(*device, *mesh, kMemRenderer);
    if (data == nullptr)
        return -1;
    // Replaces only stream 0, where the deformed position, normal and tangent lie; the mesh's
    // other streams are left as they are.
    data->SetStreamBuffer(0, m_SkinnedVertexBuffer);
    RenderNode& node = queue.GetNode(request.outputIndex);
    FillCommonRenderNode(node, queue.GetDataCursor(), request.lodFade, true, false);
    SetupMeshRenderNode(queue.GetDataCursor(), node, data, nullptr, mesh->AcquireSharedMeshData());
    data->Release(); // the node holds its own reference
    // A skinned node's stream is its own: it shares no instanced draw.
    node.meshWord = 0x80000000u | (static_cast<uint32_t>(GetInstanceID()) & 0x7FFFFFFFu);
    return static_cast<int32_t>(request.outputIndex);
}
