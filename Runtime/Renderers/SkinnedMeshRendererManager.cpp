/*
 * Keeps one entry per registered renderer and flattens the transforms its bones need into a
 * parents-first node list, from which world matrices, bounds and skin matrices come in one forward
 * pass. An entry is either dirty and without prepared data, or prepared and linked into a hash
 * chain by the key of its watched root. PrepareRenderer builds the data and InstallPreparedData
 * links it and asks for hierarchy changes; MarkDirty and the two change callbacks drop it again.
 * UpdateRenderers prepares first, then runs prepared entries in jobs and dirty ones on the calling
 * thread, and waits for the jobs before it returns.
 */
#include "Runtime/Renderers/SkinnedMeshRendererManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/VertexKernels.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace SkinnedMeshRendererManagerCpp
{
// The change callbacks are static and receive no manager, so they reach it through this pointer.
SkinnedMeshRendererManager* s_Manager = nullptr;

// Reads the slot's values straight from the hierarchy's arrays, so the result is relative to the
// parent; ComputeNodeMatrices chains these into world matrices.
Matrix4x4f LocalMatrix(const TransformHierarchy& hierarchy, int32_t slot)
{
    const TransformTRS& trs = hierarchy.localTRS[slot];
    Matrix4x4f m;
    m.SetTRS(Vector3f(trs.position.x, trs.position.y, trs.position.z), trs.rotation,
             Vector3f(trs.scale.x, trs.scale.y, trs.scale.z));
    return m;
}

// The matrix's rotation and position without its scale (columns normalised).
Matrix4x4f WithoutScale(const Matrix4x4f& m)
{
    Matrix4x4f out = m;
    for (int32_t c = 0; c < 3; ++c)
    {
        float* column = out.m_Data + 4 * c;
        // Columns lie four floats apart. A column (0, 3, 4) has length 5 and becomes (0, 0.6,
        // 0.8). The length is never negative, so a mirrored axis keeps its sign: (-2, 0, 0)
        // becomes (-1, 0, 0).
        const float length = std::sqrt(column[0] * column[0] + column[1] * column[1] + column[2] * column[2]);
        // A column of length zero stays zero, since dividing by it would fill the matrix with NaN.
        if (length > 0.0f)
            for (int32_t r = 0; r < 3; ++r)
                column[r] /= length;
    }
    return out;
}

// Compares squared lengths, which spares the square root. A scale of 1.001 gives 1.002001, well
// outside the tolerance; a scale of -1 gives 1 and counts as unscaled.
bool IsUnscaled(const Matrix4x4f& m)
{
    for (int32_t c = 0; c < 3; ++c)
    {
        const float* column = m.m_Data + 4 * c;
        const float lengthSquared = column[0] * column[0] + column[1] * column[1] + column[2] * column[2];
        if (std::fabs(lengthSquared - 1.0f) > 1e-5f)
            return false;
    }
    return true;
}

// Converts centre and half-size to corners before merging: centre 2 with extent 1 covers 1 to 3.
// The first box added is taken over whole only if the target starts out inverted, with its minimum
// above its maximum.
void Extend(MinMaxAABB& box, const AABB& add)
{
    const Vector3f low = add.m_Center - add.m_Extent;
    const Vector3f high = add.m_Center + add.m_Extent;
    box.m_Min = Vector3f(std::min(box.m_Min.x, low.x), std::min(box.m_Min.y, low.y), std::min(box.m_Min.z, low.z));
    box.m_Max = Vector3f(std::max(box.m_Max.x, high.x), std::max(box.m_Max.y, high.y), std::max(box.m_Max.z, high.z));
}

// One update job: whole hierarchies' renderers.
struct UpdateGroup
{
    SkinnedMeshRendererManager* manager = nullptr;
    // Borrowed from the array UpdateRenderers builds, so that array must outlive the job.
    const int32_t* indices = nullptr;
    int32_t count = 0;
    int32_t frame = 0;
};

void UpdateGroupJob(void* data)
{
    UpdateGroup& group = *static_cast<UpdateGroup*>(data);
    for (int32_t i = 0; i < group.count; ++i)
        group.manager->UpdateRendererTransformInfo(group.indices[i], group.frame);
}
} // namespace SkinnedMeshRendererManagerCpp
using namespace SkinnedMeshRendererManagerCpp;

SkinnedMeshRendererManager* GetSkinnedMeshRendererManagerPtr()
{
    return s_Manager;
}

SkinnedMeshRendererManager::SkinnedMeshRendererManager()
{
    // -1 ends a chain. Zero cannot do so, because 0 is a valid entry index.
    std::fill(std::begin(m_RootBuckets), std::end(m_RootBuckets), -1);
    // Without a dispatcher both handles stay -1, which the rest of the class tests before it uses
    // them.
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
    {
        m_RendererSystem = dispatch->RegisterSystem("SkinnedMeshRendererManager::kHierarchySystemInvalidationRenderer",
                                                    1, &SkinnedMeshRendererManager::OnRendererHierarchyChanged);
        m_RootSystem = dispatch->RegisterSystem("SkinnedMeshRendererManager::kHierarchySystemInvalidationRoot", 15,
                                                &SkinnedMeshRendererManager::OnRootHierarchyChanged);
    }
}

SkinnedMeshRendererManager::~SkinnedMeshRendererManager()
{
    // Prepared data goes first, because dropping it withdraws interest through the system handles
    // that are unregistered below.
    for (int32_t i = 0; i < static_cast<int32_t>(m_Entries.size()); ++i)
        if (m_Entries[i].prepared != nullptr)
            DropPreparedData(i);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
    {
        if (m_RendererSystem >= 0)
            dispatch->UnregisterSystem(m_RendererSystem);
        if (m_RootSystem >= 0)
            dispatch->UnregisterSystem(m_RootSystem);
    }
}

void SkinnedMeshRendererManager::InitializeClass()
{
    if (s_Manager == nullptr)
        s_Manager = new SkinnedMeshRendererManager();
}

void SkinnedMeshRendererManager::CleanupClass()
{
    delete s_Manager;
    s_Manager = nullptr;
}

uint32_t SkinnedMeshRendererManager::RootBucket(int32_t key)
{
    // Robert Jenkins' 32-bit integer hash.
    uint32_t a = static_cast<uint32_t>(key);
    // Unsigned arithmetic wraps on overflow, so negative instance IDs and large sums hash the same
    // way each time.
    a = (a + 0x7ed55d16) + (a << 12);
    a = (a ^ 0xc761c23c) ^ (a >> 19);
    a = (a + 0x165667b1) + (a << 5);
    a = (a + 0xd3a2646c) ^ (a << 9);
    a = (a + 0xfd7046c5) + (a << 3);
    a = (a ^ 0xb55a4f09) ^ (a >> 16);
    // The mask acts as a modulo only while kRootBuckets is a power of two: 1024 gives the mask
    // 1023, which keeps the low ten bits.
    return a & (kRootBuckets - 1);
}

// Removed renderers leave an empty entry behind, so the size of m_Entries is not the count.
int32_t SkinnedMeshRendererManager::GetRendererCount() const
{
    int32_t count = 0;
    for (const Entry& entry : m_Entries)
        count += entry.renderer != nullptr ? 1 : 0;
    return count;
}

void SkinnedMeshRendererManager::AddRenderer(SkinnedMeshRenderer& renderer)
{
    // The index stored in the renderer also marks it as registered, so adding it twice changes
    // nothing.
    if (renderer.GetManagerIndex() >= 0)
        return;
    // The handle is the index into m_Entries, which grows only when the handle lies past its end.
    // Growing can move the entries, so no reference to one may be held across this call.
    const int32_t index = static_cast<int32_t>(m_Indices.Allocate());
    if (index >= static_cast<int32_t>(m_Entries.size()))
        m_Entries.resize_initialized(static_cast<size_t>(index) + 1, Entry{});
    Entry& entry = m_Entries[index];
    entry = Entry{};
    entry.renderer = &renderer;
    // A copy of the renderer's setting; later changes to it reach the entry only through
    // MarkDirty.
    entry.offscreen = renderer.GetUpdateWhenOffscreen();
    renderer.SetManagerIndex(index);
}

void SkinnedMeshRendererManager::RemoveRenderer(SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index < 0 || index >= static_cast<int32_t>(m_Entries.size()))
        return;
    // Must come before the entry is cleared: dropping needs the chain link and the renderer, whose
    // transform has its interest withdrawn.
    if (m_Entries[index].prepared != nullptr)
        DropPreparedData(index);
    m_Entries[index] = Entry{};
    m_Indices.Free(static_cast<uint32_t>(index));
    renderer.SetManagerIndex(-1);
}

void SkinnedMeshRendererManager::MarkDirty(SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index < 0)
        return;
    m_Entries[index].dirty = true;
    m_Entries[index].offscreen = renderer.GetUpdateWhenOffscreen();
    if (m_Entries[index].prepared != nullptr)
        DropPreparedData(index);
}

// Visibility only decides whether the entry is updated and skinned, so prepared data stays valid.
void SkinnedMeshRendererManager::SetVisible(SkinnedMeshRenderer& renderer, bool visible)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index >= 0)
        m_Entries[index].visible = visible;
}

void SkinnedMeshRendererManager::UpdateLocalBox(SkinnedMeshRenderer& renderer, const AABB& box)
{
    const int32_t index = renderer.GetManagerIndex();
    // Replaces the box in place and so spares a rebuild. A dirty entry needs nothing here, as
    // PrepareRenderer reads the box from the renderer.
    if (index >= 0 && !m_Entries[index].dirty && m_Entries[index].prepared != nullptr)
        m_Entries[index].prepared->localBox = box;
}

bool SkinnedMeshRendererManager::IsAlwaysUpdated(int32_t index) const
{
    const Entry& entry = m_Entries[index];
    // The root bone is tested by its ID, without resolving the pointer. Such a renderer takes its
    // matrix from that bone, which can move while the renderer's own transform stands still.
    return entry.renderer != nullptr &&
           (entry.visible || entry.offscreen || entry.renderer->GetRootBone().GetInstanceID() != 0);
}

bool SkinnedMeshRendererManager::IsDirty(const SkinnedMeshRenderer& renderer) const
{
    const int32_t index = renderer.GetManagerIndex();
    // An unregistered renderer counts as dirty, so callers take the path that needs no prepared
    // data.
    return index < 0 || m_Entries[index].dirty;
}

// The pointer is borrowed: it dies with the next DropPreparedData for this entry and must not be
// kept across a hierarchy change or MarkDirty.
const SkinnedMeshPreparedData* SkinnedMeshRendererManager::GetPreparedData(const SkinnedMeshRenderer& renderer) const
{
    const int32_t index = renderer.GetManagerIndex();
    return index < 0 || m_Entries[index].dirty ? nullptr : m_Entries[index].prepared;
}

// The entry is not touched until all checks have passed, so a failure leaves it dirty and the next
// PrepareDirtyRenderers tries again.
bool SkinnedMeshRendererManager::PrepareRenderer(int32_t index)
{
    Entry& entry = m_Entries[index];
    SkinnedMeshRenderer* renderer = entry.renderer;
    if (renderer == nullptr)
        return false;
    if (!entry.dirty)
        return true;
    // Bounds that were never computed are made by the renderer itself.
    if (renderer->IsAABBDirty())
        return false;
    Mesh* mesh = renderer->GetCachedMesh();
    // Bones driven by an animator's skeleton need the animation module, which this build lacks.
    if (renderer->GetBones().empty() && mesh != nullptr && !mesh->GetSharedMeshData().m_BindPoses.empty())
        return false;
    Transform* own = renderer->GetRenderTransform();
    Transform* root = renderer->GetActualRootBone();
    if (own == nullptr || root == nullptr)
        return false;
    const TransformAccess ownAccess = own->GetTransformAccess();
    const TransformAccess rootAccess = root->GetTransformAccess();
    // Nodes are slots of a single hierarchy, so the renderer, its root bone and each bone found
    // must share one.
    if (ownAccess.IsNull() || ownAccess.hierarchy != rootAccess.hierarchy)
        return false;
    TransformHierarchy& hierarchy = *ownAccess.hierarchy;
    const int32_t boneCount = static_cast<int32_t>(renderer->GetBones().size());
    dynamic_array<int32_t> boneSlots(static_cast<size_t>(boneCount), kMemTempAlloc);
    // The watched root: the lowest ancestor (or self) of the root bone over every bone.
    int32_t watched = static_cast<int32_t>(rootAccess.index);
    // Climbs the parent links until it meets the ancestor or passes the hierarchy's root, whose
    // parent is negative.
    auto isAncestorOrSelf = [&hierarchy](int32_t ancestor, int32_t slot) {
        for (int32_t s = slot; s >= 0; s = hierarchy.parentSlot[s])
            if (s == ancestor)
                return true;
        return false;
    };
    for (int32_t i = 0; i < boneCount; ++i)
    {
        Transform* bone = renderer->GetBones()[i].Resolve();
        // -1 marks a bone that does not resolve; it neither raises the watched root nor fails the
        // preparation.
        boneSlots[i] = -1;
        if (bone == nullptr)
            continue;
        const TransformAccess access = bone->GetTransformAccess();
        if (access.hierarchy != &hierarchy)
            return false;
        boneSlots[i] = static_cast<int32_t>(access.index);
        // Climbs one parent at a time until the watched slot covers this bone. With the root bone
        // in slot 5 under slot 2 and a bone in slot 7 also under 2, it moves from 5 to 2. As it
        // only climbs, bones covered earlier stay covered.
        while (!isAncestorOrSelf(watched, boneSlots[i]) && hierarchy.parentSlot[watched] >= 0)
            watched = hierarchy.parentSlot[watched];
    }
    // Owned by this function until InstallPreparedData hands it to the entry, so a failure return
    // in between has to delete it.
    auto* data = new SkinnedMeshPreparedData();
    const bool hasSkin = mesh != nullptr && !mesh->GetSharedMeshData().m_BindPoses.empty() &&
                         mesh->GetSharedMeshData().HasBoneWeights();
    // A mesh without bind poses or bone weights is not rigid here, so its world matrix may keep
    // the root's scale.
    data->rigid = mesh == nullptr || hasSkin;
    data->severalBonesPerVertex = renderer->GetBonesPerVertex(true) != 1;
    data->useBoneBounds = renderer->GetUpdateWhenOffscreen();
    data->rendererTransform = ownAccess;
    data->hierarchy = &hierarchy;
    data->localBox = renderer->GetLocalAABBSetting();
    Transform* watchedTransform = hierarchy.slotTransform[watched];
    // Kept as an ID rather than a pointer, so it can still be compared and looked up after the
    // object is gone.
    data->rootKey = watchedTransform != nullptr && watchedTransform->GetGameObjectPtr() != nullptr
                        ? watchedTransform->GetGameObject().GetInstanceID()
                        : 0;
    // Parent-first nodes: node 0 the frame above the hierarchy's root.
    std::map<int32_t, int32_t> nodeOfSlot;
    // Node 0 stands for no transform: its slot is -1 and ComputeNodeMatrices fills it with the
    // base matrix.
    data->nodeParents.push_back(0);
    data->nodeTransforms.push_back(-1);
    // Collects slots upward until one already has a node, then appends them in reverse so that
    // parents get their numbers first. With slot 5 under 2 under root 0, addPath(5) makes nodes 1,
    // 2 and 3 for slots 0, 2 and 5. A later addPath(7), with 7 under 2, adds only node 4, whose
    // parent is node 2.
    auto addPath = [&](int32_t slot) {
        dynamic_array<int32_t> path(kMemTempAlloc);
        for (int32_t s = slot; s >= 0 && nodeOfSlot.find(s) == nodeOfSlot.end(); s = hierarchy.parentSlot[s])
            path.push_back(s);
        for (size_t k = path.size(); k-- > 0;)
        {
            const int32_t s = path[k];
            const int32_t parent = hierarchy.parentSlot[s];
            const int32_t node = static_cast<int32_t>(data->nodeTransforms.size());
            // The parent is already in the map: it was either appended just before or is the known
            // slot that ended the walk.
            data->nodeParents.push_back(parent >= 0 ? nodeOfSlot[parent] : 0);
            data->nodeTransforms.push_back(s);
            nodeOfSlot[s] = node;
        }
        return nodeOfSlot[slot];
    };
    data->rootNode = addPath(static_cast<int32_t>(rootAccess.index));
    for (int32_t i = 0; i < boneCount; ++i)
    {
        // A missing bone uses node 0, so its matrix is the base alone.
        data->boneNodes.push_back(boneSlots[i] >= 0 ? addPath(boneSlots[i]) : 0);
        data->anyBoneFound = data->anyBoneFound || boneSlots[i] >= 0;
    }
    if (data->useBoneBounds)
    {
        if (mesh == nullptr)
        {
            delete data;
            return false;
        }
        if (hasSkin)
        {
            const dynamic_array<MinMaxAABB>& boxes = mesh->GetCachedBonesAABB();
            const int32_t maxBone = mesh->GetMaxBoneIndex();
            // Boxes and bones are matched by index, so there must be one box per bone and the
            // mesh's highest bone index must be in range: index 3 with three bones fails.
            if (maxBone < 0 || maxBone >= boneCount || static_cast<int32_t>(boxes.size()) != boneCount)
            {
                delete data;
                return false;
            }
            for (int32_t i = 0; i < boneCount; ++i)
            {
                const MinMaxAABB& box = boxes[i];
                // An inverted box is empty; turned into centre and extent it would give a negative
                // size.
                if (box.m_Min.x > box.m_Max.x)
                    continue;
                data->boundsBones.push_back(data->boneNodes[i]);
                // Corners 1 and 3 become centre 2 and extent 1.
                data->boundsBoxes.push_back(AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f));
            }
        }
    }
    InstallPreparedData(index, data);
    entry.dirty = false;
    return true;
}

// Failures need no handling here, because UpdateRenderers sends entries that are still dirty to
// the renderer's own update.
void SkinnedMeshRendererManager::PrepareDirtyRenderers()
{
    for (int32_t i = 0; i < static_cast<int32_t>(m_Entries.size()); ++i)
        if (m_Entries[i].renderer != nullptr && m_Entries[i].dirty)
            PrepareRenderer(i);
}

void SkinnedMeshRendererManager::SetRootInterest(int32_t rootKey, bool interested)
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    // The key is looked up afresh on each call. When its object or transform no longer exists,
    // there is no slot to change and the call does nothing.
    GameObject* gameObject = dynamic_cast<GameObject*>(InstanceIDToObject(rootKey));
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (dispatch == nullptr || transform == nullptr || m_RootSystem < 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (!access.IsNull())
        dispatch->SetSystemInterested(*access.hierarchy, access.index, m_RootSystem, interested);
}

bool SkinnedMeshRendererManager::IsRootWatched(int32_t rootKey) const
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    GameObject* gameObject = dynamic_cast<GameObject*>(InstanceIDToObject(rootKey));
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (dispatch == nullptr || transform == nullptr || m_RootSystem < 0)
        return false;
    const TransformAccess access = transform->GetTransformAccess();
    return !access.IsNull() && dispatch->IsSystemInterested(*access.hierarchy, access.index, m_RootSystem);
}

void SkinnedMeshRendererManager::InstallPreparedData(int32_t index, SkinnedMeshPreparedData* data)
{
    Entry& entry = m_Entries[index];
    entry.prepared = data;
    const uint32_t bucket = RootBucket(data->rootKey);
    bool shared = false;
    // Renderers with the same root share one interest, so only the first turns it on. The chain
    // also holds other keys that hash to this bucket, hence the comparison. The scan runs before
    // this entry is linked, or it would find itself.
    for (int32_t i = m_RootBuckets[bucket]; i >= 0; i = m_Entries[i].rootLink)
        shared = shared || m_Entries[i].prepared->rootKey == data->rootKey;
    if (!shared)
        SetRootInterest(data->rootKey, true);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        if (m_RendererSystem >= 0)
            dispatch->SetSystemInterested(*data->rendererTransform.hierarchy, data->rendererTransform.index,
                                          m_RendererSystem, true);
    // Linked at the head of the chain, so no walk to its end is needed.
    entry.rootLink = m_RootBuckets[bucket];
    m_RootBuckets[bucket] = index;
}

// Undoes InstallPreparedData and leaves the entry dirty. The entry must hold prepared data, as its
// key is read without a check.
void SkinnedMeshRendererManager::DropPreparedData(int32_t index)
{
    Entry& entry = m_Entries[index];
    SkinnedMeshPreparedData* data = entry.prepared;
    const uint32_t bucket = RootBucket(data->rootKey);
    // Points at whichever index leads to this entry, the bucket head or another entry's link, so
    // both cases unlink alike. In the chain 4, 9, 2, removing 9 writes 2 into the link of entry 4.
    int32_t* link = &m_RootBuckets[bucket];
    while (*link >= 0 && *link != index)
        link = &m_Entries[*link].rootLink;
    if (*link == index)
        *link = entry.rootLink;
    entry.rootLink = -1;
    bool shared = false;
    // Scanned after unlinking, so a match means that another renderer still needs this root
    // watched.
    for (int32_t i = m_RootBuckets[bucket]; i >= 0; i = m_Entries[i].rootLink)
        shared = shared || m_Entries[i].prepared->rootKey == data->rootKey;
    if (!shared)
        SetRootInterest(data->rootKey, false);
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    Transform* own = entry.renderer != nullptr ? entry.renderer->GetRenderTransform() : nullptr;
    if (dispatch != nullptr && m_RendererSystem >= 0 && own != nullptr)
    {
        // Asks the transform for its present place instead of using the stored one, which a
        // hierarchy change may have made out of date.
        const TransformAccess access = own->GetTransformAccess();
        if (!access.IsNull())
            dispatch->SetSystemInterested(*access.hierarchy, access.index, m_RendererSystem, false);
    }
    delete data;
    entry.prepared = nullptr;
    entry.dirty = true;
}

void SkinnedMeshRendererManager::OnRendererHierarchyChanged(const TransformAccess* transforms, size_t count)
{
    if (s_Manager == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        Transform* transform = transforms[i].hierarchy->slotTransform[transforms[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        // The dispatcher reports transforms, so the renderer is found through the game object; one
        // without a skinned renderer is passed over.
        if (SkinnedMeshRenderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr)
            s_Manager->MarkDirty(*renderer);
    }
}

void SkinnedMeshRendererManager::OnRootHierarchyChanged(const TransformAccess* transforms, size_t count)
{
    if (s_Manager == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        Transform* transform = transforms[i].hierarchy->slotTransform[transforms[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        const int32_t key = gameObject->GetInstanceID();
        const uint32_t bucket = RootBucket(key);
        for (int32_t index = s_Manager->m_RootBuckets[bucket]; index >= 0;)
        {
            // Read before the drop, which resets the entry's link to -1 and would end the walk
            // early.
            const int32_t next = s_Manager->m_Entries[index].rootLink;
            // Each renderer under this root loses its node list, as parent links may have changed;
            // the next preparation picks its watched root anew.
            if (s_Manager->m_Entries[index].prepared->rootKey == key)
                s_Manager->DropPreparedData(index);
            index = next;
        }
    }
}

void SkinnedMeshRendererManager::ComputeNodeMatrices(const SkinnedMeshPreparedData& data, const Matrix4x4f& base,
                                                     Matrix4x4f* out)
{
    out[0] = base;
    // One pass is enough because each parent precedes its children. Local values are read at call
    // time, so moving a bone needs no new preparation, while changing its parent does. With base
    // identity, a root at x = 10 and an unrotated, unscaled child at x = 2 put the child at x =
    // 12.
    for (size_t n = 1; n < data.nodeTransforms.size(); ++n)
    {
        const Matrix4x4f local = LocalMatrix(*data.hierarchy, data.nodeTransforms[n]);
        MultiplyMatrices4x4(out[data.nodeParents[n]], local, &out[n]);
    }
}

bool SkinnedMeshRendererManager::CalculateBoneMatrices(const SkinnedMeshRenderer& renderer, Matrix4x4f* out,
                                                       int32_t count) const
{
    if (const SkinnedMeshPreparedData* data = GetPreparedData(renderer))
    {
        // Too few bones fails before anything is written to out.
        if (static_cast<int32_t>(data->boneNodes.size()) < count)
            return false;
        dynamic_array<Matrix4x4f> nodes(data->nodeTransforms.size(), kMemTempAlloc);
        ComputeNodeMatrices(*data, Matrix4x4f::Identity, nodes.data());
        for (int32_t i = 0; i < count; ++i)
            out[i] = nodes[data->boneNodes[i]];
        // False here means that no bone resolved; out has still been filled.
        return data->anyBoneFound;
    }
    // A dirty or unregistered renderer resolves each bone and asks its transform for the world
    // matrix.
    const dynamic_array<PPtr<Transform>>& bones = renderer.GetBones();
    if (static_cast<int32_t>(bones.size()) < count)
        return false;
    bool any = false;
    for (int32_t i = 0; i < count; ++i)
    {
        Transform* bone = bones[i].Resolve();
        out[i] = bone != nullptr ? bone->GetLocalToWorldMatrix() : Matrix4x4f::Identity;
        any = any || bone != nullptr;
    }
    return any;
}

bool SkinnedMeshRendererManager::CalculateSkinMatrices(const SkinnedMeshRenderer& renderer, const Matrix4x4f& base,
                                                       const Matrix4x4f* bindPoses, Matrix4x4f* out,
                                                       int32_t count) const
{
    if (const SkinnedMeshPreparedData* data = GetPreparedData(renderer))
    {
        if (static_cast<int32_t>(data->boneNodes.size()) < count)
            return false;
        dynamic_array<Matrix4x4f> nodes(data->nodeTransforms.size(), kMemTempAlloc);
        // Starting from base puts it into each node at once, so only the bind pose remains to be
        // multiplied.
        ComputeNodeMatrices(*data, base, nodes.data());
        for (int32_t i = 0; i < count; ++i)
            MultiplyMatrices4x4(nodes[data->boneNodes[i]], bindPoses[i], &out[i]);
        return data->anyBoneFound;
    }
    // A negative count would turn into a huge size in the cast, so it is raised to zero.
    dynamic_array<Matrix4x4f> bones(static_cast<size_t>(std::max(count, 0)), kMemTempAlloc);
    const bool any = CalculateBoneMatrices(renderer, bones.data(), count);
    // A false result above has two meanings. With too few bones the array was never filled and
    // must not be used; with no bone resolved it holds identities and the product is still
    // written.
    if (static_cast<int32_t>(renderer.GetBones().size()) < count)
        return false;
    MultiplyMatrixArrayWithBase4x4_NEON(&base, bones.data(), bindPoses, out, static_cast<size_t>(count));
    return any;
}

// Needs an entry with prepared data and does not check for it; UpdateRenderers passes only such
// entries. It writes to this entry's own renderer, so different entries can run side by side.
void SkinnedMeshRendererManager::UpdateRendererTransformInfo(int32_t index, int32_t frame)
{
    const Entry& entry = m_Entries[index];
    const SkinnedMeshPreparedData& data = *entry.prepared;
    SkinnedMeshRenderer& renderer = *entry.renderer;
    dynamic_array<Matrix4x4f> nodes(data.nodeTransforms.size(), kMemTempJobAlloc);
    ComputeNodeMatrices(data, Matrix4x4f::Identity, nodes.data());
    const Matrix4x4f& rootMatrix = nodes[data.rootNode];
    const bool unscaled = IsUnscaled(rootMatrix);
    // Without scale the matrix can be treated as rigid even for a mesh that has no skin.
    const bool rigidWorld = data.rigid || unscaled;
    const Matrix4x4f world = rigidWorld ? WithoutScale(rootMatrix) : rootMatrix;
    Matrix4x4f scalePart = Matrix4x4f::Identity;
    Matrix4x4f inverse;
    // Holds the scale removed from the world matrix, so that world times scalePart gives the root
    // matrix again. For a root scaled by 2 it is a scale of 2. It stays identity when nothing was
    // removed or the matrix has no inverse.
    if (rigidWorld && !unscaled && InvertAffineMatrix(world, &inverse))
        MultiplyMatrices4x4(inverse, rootMatrix, &scalePart);
    AABB local;
    AABB worldBox;
    if (data.useBoneBounds)
    {
        MinMaxAABB all;
        // Each box goes from its bone's space straight to world space, then all are merged.
        for (size_t b = 0; b < data.boundsBoxes.size(); ++b)
            Extend(all, TransformAABB(data.boundsBoxes[b], nodes[data.boundsBones[b]]));
        // With no box merged, both bounds keep their default values.
        if (all.m_Min.x <= all.m_Max.x)
        {
            worldBox = AABB((all.m_Min + all.m_Max) * 0.5f, (all.m_Max - all.m_Min) * 0.5f);
            Matrix4x4f toLocal;
            if (!InvertAffineMatrix(world, &toLocal))
                InvertMatrix4x4Full(world, &toLocal);
            // The merged box is in world space, so the local one is found by going back through
            // the world matrix just chosen.
            local = TransformAABB(worldBox, toLocal);
        }
    }
    else
    {
        // The scale missing from the world matrix goes into the local box: extent 1 under a root
        // scale of 2 becomes 2. The world box uses the full root matrix and needs no such step.
        local = TransformAABB(data.localBox, scalePart);
        worldBox = TransformAABB(data.localBox, rootMatrix);
    }
    RendererDataBlock& block = renderer.GetDataBlock();
    block.localAABB = local;
    renderer.ApplyWorldMatrix(world, frame);
    // Set after ApplyWorldMatrix, so whatever type that call leaves survives only when the matrix
    // keeps its scale. A rigid renderer ends with 4, or with 6 when it has several bones per
    // vertex.
    block.transformType = rigidWorld ? 4 : block.transformType;
    if (data.severalBonesPerVertex)
        block.transformType |= 2;
    renderer.SetWorldBounds(worldBox);
}

int32_t SkinnedMeshRendererManager::UpdateRenderers(int32_t frame)
{
    // Runs first, so entries dropped since the last update can go back to the jobs in this one.
    PrepareDirtyRenderers();
    // Prepared renderers grouped by hierarchy, so one job owns whole hierarchies.
    std::map<TransformHierarchy*, dynamic_array<int32_t>> byHierarchy;
    dynamic_array<int32_t> slow(kMemTempAlloc);
    for (int32_t i = 0; i < static_cast<int32_t>(m_Entries.size()); ++i)
    {
        if (!IsAlwaysUpdated(i))
            continue;
        if (m_Entries[i].dirty || m_Entries[i].prepared == nullptr)
            slow.push_back(i);
        else
            byHierarchy[m_Entries[i].prepared->hierarchy].push_back(i);
    }
    dynamic_array<int32_t> ordered(kMemTempAlloc);
    dynamic_array<size_t> hierarchyStarts(kMemTempAlloc);
    for (auto& [hierarchy, indices] : byHierarchy)
    {
        hierarchyStarts.push_back(ordered.size());
        // The list is completed before the groups take pointers into it, because growing could
        // move its storage.
        ordered.insert(ordered.end(), indices.begin(), indices.end());
    }
    // At most kMaxUpdateJobs ranges of about equal size, each ending at a hierarchy's end.
    const size_t target = std::max<size_t>(1, (ordered.size() + kMaxUpdateJobs - 1) / kMaxUpdateJobs);
    dynamic_array<UpdateGroup> groups(kMemTempAlloc);
    groups.reserve(kMaxUpdateJobs);
    size_t start = 0;
    for (size_t h = 0; h < hierarchyStarts.size(); ++h)
    {
        const size_t end = h + 1 < hierarchyStarts.size() ? hierarchyStarts[h + 1] : ordered.size();
        // With target 3 and hierarchies of 2, 2 and 36 renderers, the first is too small alone, so
        // the first two form a range of 4 and the last a range of 36. The final hierarchy closes
        // its range whatever the size.
        if (end - start >= target || end == ordered.size())
        {
            UpdateGroup group;
            group.manager = this;
            group.indices = ordered.data() + start;
            group.count = static_cast<int32_t>(end - start);
            group.frame = frame;
            groups.push_back(group);
            start = end;
        }
    }
    dynamic_array<JobFence> fences(groups.size(), kMemTempAlloc);
    for (size_t g = 0; g < groups.size(); ++g)
    {
        // The hierarchy's own pending job (its transform writes) comes first.
        const TransformHierarchy* hierarchy = m_Entries[groups[g].indices[0]].prepared->hierarchy;
        // The job keeps a pointer to its group, so scheduling waits until the list of groups is
        // complete.
        ScheduleJobDepends(fences[g], &UpdateGroupJob, &groups[g], hierarchy->jobFence);
    }
    // These run on the calling thread while the jobs work on other entries.
    for (int32_t index : slow)
        m_Entries[index].renderer->UpdateTransformInfoAndBounds(frame);
    // The jobs read local arrays of this function and the prepared data, so they must finish
    // before it returns.
    SyncFences(fences.data(), static_cast<uint32_t>(fences.size()));
    return static_cast<int32_t>(groups.size());
}

void SkinnedMeshRendererManager::SetLegacyBlendShapeClamp(bool on)
{
    // With the clamp off the range is infinite, so clamping to it changes no finite weight. The
    // range and the global setting are changed together to keep them equal.
    m_WeightRange[0] = on ? 0.0f : -std::numeric_limits<float>::infinity();
    m_WeightRange[1] = on ? 1.0f : std::numeric_limits<float>::infinity();
    SetLegacyBlendShapeWeightClamp(on);
}

int32_t SkinnedMeshRendererManager::CollectRenderersToSkin(bool withoutCloth, dynamic_array<SkinnedMeshRenderer*>* out)
{
    // Passes the current global setting back in, which brings the manager's range up to date if
    // the setting was changed elsewhere.
    SetLegacyBlendShapeClamp(IsLegacyBlendShapeWeightClamp());
    dynamic_array<SkinnedMeshRenderer*> list(kMemTempAlloc);
    // No cloth exists here: every renderer is without one.
    if (withoutCloth)
        for (const Entry& entry : m_Entries)
            if (entry.renderer != nullptr && (entry.visible || entry.offscreen))
                list.push_back(entry.renderer);
    // Returns before out is written, so out keeps its earlier contents; this is also the result
    // when withoutCloth is false.
    if (list.empty())
        return 0;
    const int32_t skinned =
        SkinnedMeshRenderer::UpdateSkinningBatch(true, list.data(), static_cast<int32_t>(list.size()));
    if (out != nullptr)
        *out = list;
    return skinned;
}
