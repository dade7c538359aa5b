/*
 * Owns a mesh's life around a geometry block that other holders may share: creation, copying for a
 * filter, loading, change tracking and teardown. Writers go through UnshareForEdit, which settles
 * postponed normals and bounds and clones the block if it is shared, then report the edit with
 * SetChannelsDirty, which sets the upload flags, drops data derived from positions or indices and
 * messages the linked users. Bone limits and per-bone boxes are worked out on first request and
 * kept until an edit or ClearCaches resets them. PreDestroyCleanup must run before the destructor,
 * because it detaches users, device buffers and the mesh ID, while the destructor only drops block
 * references.
 */
#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/BatchGeometry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/BillboardParams.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Graphics/Mesh/VertexKernels.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(Mesh, 43, "", TypeFlags::None)

namespace MeshTransientHooksCpp
{
// With no device there is nothing to recycle, so the hook does nothing.
void EndTransientFrame()
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        EndDynamicGeometryFrame(*device);
}

void ReleaseTransientBuffers()
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        ReleaseAllDynamicBuffers(*device);
}

void ReleaseSharedMeshData(SharedMeshData* data)
{
    data->Release();
}
} // namespace MeshTransientHooksCpp

void Mesh::InitializeClass()
{
    RegisterBillboardNames();
    GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    hooks.recycleDynamicGeometryBuffers = &MeshTransientHooksCpp::EndTransientFrame;
    hooks.releaseDynamicGeometryBuffers = &MeshTransientHooksCpp::ReleaseTransientBuffers;
    hooks.releaseSharedMeshData = &MeshTransientHooksCpp::ReleaseSharedMeshData;
    // The device's batch transform reaches the vector kernels through this table.
    static const BatchStridedKernels kKernels = [] {
        // The table's address is handed out below, so it has static storage and is filled once, on
        // the first call.
        BatchStridedKernels table{};
        // Word counts run up to and including kMaxKernelCopiedWords, so a set holds one kernel
        // more than that constant.
        for (int32_t set = 0; set < kKernelChannelSets; ++set)
            for (int32_t words = 0; words <= kMaxKernelCopiedWords; ++words)
                table.kernels[set][words] = kTransformVerticesStridedKernels[set][words];
        return table;
    }();
    SetBatchStridedKernels(&kKernels);
}

namespace MeshCpp
{
constexpr const char* kInstanceSuffix = " Instance";
constexpr uint32_t kPositionBit = 1u << static_cast<int32_t>(VertexAttribute::Position);
constexpr uint32_t kBoneBits = (1u << 12) | (1u << 13);

// Mesh IDs: 24-bit slot numbers handed out from a free list, released ones reused. Main thread.
struct MeshIDGenerator
{
    dynamic_array<uint32_t> freeIDs{kMemGeometry};
    uint32_t next = 1;
    // The ID released last goes out first: after 1, 2 and 3 are taken and 2 is given back, the
    // next calls return 2, then 4. Once 0xFFFFFF has been handed out and the free list is empty
    // the result is 0, which means no ID.
    uint32_t Take()
    {
        if (!freeIDs.empty())
        {
            const uint32_t id = freeIDs.back();
            freeIDs.pop_back();
            return id;
        }
        return next <= 0xFFFFFF ? next++ : 0;
    }
    void Give(uint32_t id)
    {
        if (id != 0)
            freeIDs.push_back(id);
    }
};
MeshIDGenerator& GetMeshIDGenerator()
{
    // Held through a pointer, so no static destructor runs for it and a mesh destroyed during exit
    // can still give its ID back.
    static MeshIDGenerator* s_Generator = QUARN_NEW(MeshIDGenerator, kMemGeometry);
    return *s_Generator;
}

SubMesh EmptySubMesh()
{
    return SubMesh{};
}
} // namespace MeshCpp

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    m_SharedData = SharedMeshData::Create(label);
    m_SharedData->m_SubMeshes.push_back(MeshCpp::EmptySubMesh());
    // The list is circular through this head, so linking and unlinking need no null checks and a
    // walk ends when it is back at the head.
    m_ObjectUsers.next = m_ObjectUsers.prev = &m_ObjectUsers;
}

Mesh::~Mesh()
{
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    if (m_LeftBlock != nullptr)
        m_LeftBlock->Release();
}

Mesh* Mesh::CreateMesh(const char* name)
{
    Mesh* mesh = Object::Produce<Mesh>(0, kMemGeometry);
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->SetName(name);
    // Comes last because it uploads what the mesh holds when there is a device, and takes the mesh
    // ID.
    mesh->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    return mesh;
}

Mesh* Mesh::InstantiateForFilter(Mesh* mesh, const Object& filter)
{
    if (mesh != nullptr && mesh->m_OwnerFilterID == filter.GetInstanceID())
        return mesh;
    if (!IsPlaying())
        ErrorStringObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak "
                          "meshes. Please use MeshFilter.sharedMesh instead.",
                          filter.GetInstanceID());
    Mesh* copy = CreateMesh(mesh != nullptr ? mesh->GetName() : filter.GetName());
    if (copy == nullptr)
        return nullptr;
    if (mesh != nullptr)
    {
        core::string name(mesh->GetName(), kMemGeometry);
        // A mesh named "Cube" yields a copy named "Cube Instance"; the empty mesh made without a
        // source keeps the filter's plain name.
        name += MeshCpp::kInstanceSuffix;
        copy->SetName(name.c_str());
        copy->CopyGeometryFrom(*mesh);
    }
    // This ID makes the first test succeed when the filter passes its copy in again, so repeated
    // calls do not pile up copies.
    copy->m_OwnerFilterID = filter.GetInstanceID();
    return copy;
}

void Mesh::CopyGeometryFrom(const Mesh& source)
{
    // The copy shares the block until either side writes.
    SharedMeshData* data = source.AcquireSharedMeshData();
    // The source's reference was taken before this release, so a block both meshes already share
    // cannot lose its last holder in between.
    m_SharedData->Release();
    m_SharedData = data;
    // Acquiring the block finished the source's postponed work, so the shared normals and the box
    // copied next are current. Anything still waiting here concerned the block just released.
    m_PendingWork = 0;
    m_LocalAABB = source.m_LocalAABB;
    m_BoneNameHashes = source.m_BoneNameHashes;
    m_RootBoneNameHash = source.m_RootBoneNameHash;
    m_MeshMetrics[0] = source.m_MeshMetrics[0];
    m_MeshMetrics[1] = source.m_MeshMetrics[1];
    SetChannelsDirty(m_SharedData->m_VertexData.GetChannelMask(), true);
}

void Mesh::PreDestroyCleanup()
{
    // Users hear of the deletion while their nodes are still linked; afterwards the nodes are
    // nulled, so a later RemoveObjectUser on one returns at once.
    NotifyObjectUsers(kOnDidModifyMeshDelete);
    while (m_ObjectUsers.next != &m_ObjectUsers)
    {
        MeshUserNode* node = m_ObjectUsers.next;
        m_ObjectUsers.next = node->next;
        node->next = node->prev = nullptr;
    }
    m_ObjectUsers.prev = &m_ObjectUsers;
    // The array is moved out first, so a user that calls RemoveCallbackUser from OnMeshDeleted
    // changes the member and not the array being walked.
    dynamic_array<MeshCallbackUser*> users(std::move(m_CallbackUsers));
    for (MeshCallbackUser* user : users)
        user->OnMeshDeleted(*this);
    // Buffers of a device other than the live ones belong to a device that is gone.
    if (m_BuffersDevice != nullptr && m_BuffersDevice != GetUncheckedGfxDevice() &&
        m_BuffersDevice != GetUncheckedRealGfxDevice())
    {
        // The pointers are dropped without a release, and before ReleaseDeviceBuffers below, which
        // needs the device that made the buffers to be alive.
        m_Buffers.Forget();
        for (GfxBuffer*& buffer : m_BoneInfluenceBuffers)
            buffer = nullptr;
        m_BlendShapeBuffer = nullptr;
        m_BuffersDevice = nullptr;
    }
    m_CollisionData.Release();
    ReleaseDeviceBuffers();
    MeshCpp::GetMeshIDGenerator().Give(m_MeshID);
    // Zeroed so that a second cleanup cannot give the same ID back twice, which would let two
    // meshes take it.
    m_MeshID = 0;
    Super::PreDestroyCleanup();
}

// Streamed vertex data goes through the upload manager, or is read on this thread when
// StartAsyncUpload declines. Other meshes upload now if there is a device, and an unreadable one
// asks for its CPU copy to be freed.
void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_StreamData.path.empty())
    {
        if (!StartAsyncUpload())
            UploadStreamedDataNow();
    }
    else if (IsGfxDevice()) // formats follow the device's capabilities; without a device the first draw uploads
        UploadMeshData(!m_IsReadable);
    // A mesh awakened again keeps its ID; one that got 0 because the IDs had run out tries again.
    if (m_MeshID == 0)
        m_MeshID = MeshCpp::GetMeshIDGenerator().Take();
}

// Adds the mesh buffers to the base size; the bytes of the shared block are not added here.
size_t Mesh::GetAllocatedByteSize() const
{
    return Super::GetAllocatedByteSize() + m_Buffers.GetMemorySize();
}

// --- sharing and change tracking ---

void Mesh::UnshareMeshData()
{
    UnshareForEdit(0);
}

// Only work outside `kept` is finished: with kBounds kept, 3 & ~2 leaves 1, so normals are
// computed now and bounds wait. The block may be replaced, so take references into m_SharedData
// after this call, not before.
void Mesh::UnshareForEdit(uint8_t kept)
{
    FinishPendingWork(static_cast<uint8_t>(MeshPendingWork::kAll & ~kept));
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = m_SharedData->Clone();
    m_SharedData->Release();
    m_SharedData = copy;
}

// Call after the write. A change of colours alone only flags the vertices for upload, while
// positions or indices also make the collision data stale and drop the bone boxes. The message
// goes out even for an empty mask without index changes.
void Mesh::SetChannelsDirty(uint32_t channelMask, bool indicesChanged)
{
    if (channelMask != 0)
        m_DirtyFlags |= kMeshVerticesDirty;
    if (indicesChanged)
        m_DirtyFlags |= kMeshIndicesDirty;
    if (indicesChanged || (channelMask & MeshCpp::kPositionBit) != 0)
    {
        m_CollisionData.MarkStale();
        m_BonesAABB.clear();
    }
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    MessageData data;
    data.SetData<Object*>(this, GetTypeStatic());
    // A node added by a receiver goes in at the front, behind this walk, and so misses the current
    // message.
    for (MeshUserNode* node = m_ObjectUsers.next; node != &m_ObjectUsers;)
    {
        MeshUserNode* next = node->next; // a receiver may unlink itself
        if (node->owner != nullptr)
            SendMessageToObject(*node->owner, message, data);
        node = next;
    }
}

void Mesh::AddObjectUser(MeshUserNode& node)
{
    // Unlinking touches only the node's neighbours, so this also works when the node is still in
    // another mesh's list.
    if (node.IsLinked())
        RemoveObjectUser(node);
    node.next = m_ObjectUsers.next;
    node.prev = &m_ObjectUsers;
    // The old first node must be reached through the head before the next line overwrites that
    // link.
    m_ObjectUsers.next->prev = &node;
    m_ObjectUsers.next = &node;
}

void Mesh::RemoveObjectUser(MeshUserNode& node)
{
    if (!node.IsLinked())
        return;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.next = node.prev = nullptr;
}

void Mesh::AddCallbackUser(MeshCallbackUser& user)
{
    // A user is kept once however often it is added, so one removal is enough.
    if (std::find(m_CallbackUsers.begin(), m_CallbackUsers.end(), &user) == m_CallbackUsers.end())
        m_CallbackUsers.push_back(&user);
}

void Mesh::RemoveCallbackUser(MeshCallbackUser& user)
{
    auto found = std::find(m_CallbackUsers.begin(), m_CallbackUsers.end(), &user);
    if (found != m_CallbackUsers.end())
        m_CallbackUsers.erase(found);
}

void Mesh::ClearCaches()
{
    m_BonesAABB.clear();
    m_SharedData->m_OneBoneCache.clear();
    m_SharedData->m_TwoBoneCache.clear();
    // -1 means not worked out, so the next GetMaxBoneIndex scans the weights again; without this,
    // changed weights would keep the old maximum.
    m_MaxBoneIndex = -1;
    if (m_BuffersDevice != nullptr)
        ReleaseBoneInfluenceBuffers(*m_BuffersDevice, m_BoneInfluenceBuffers);
}

// --- geometry ---

VertexChannelOrder Mesh::GetStreamPlacement(uint32_t channelMask) const
{
    const VertexData& vertices = m_SharedData->m_VertexData;
    if ((channelMask & MeshCpp::kBoneBits) == 0 && m_SharedData->m_VariableBoneCountWeights.empty() &&
        m_SharedData->m_BlendShapes.vertices.empty())
        return vertices.GetChannelMask() != 0 ? vertices.GetChannelOrder() : kDefaultChannelOrder;
    // 0xFF8 covers channels 3 to 11. If none is present they share stream 0 and bones move up to
    // stream 1, so no stream number is skipped.
    const bool hasSecond = (channelMask & 0xFF8) != 0;
    const uint8_t second = hasSecond ? 1 : 0;
    const uint8_t bones = hasSecond ? 2 : 1;
    VertexChannelOrder order{};
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
    {
        const uint8_t stream = c <= 2 ? 0 : c <= 11 ? second : bones;
        // The stream sits in the high four bits and the channel in the low four: channel 13 in
        // stream 2 gives 0x2D.
        order.entries[c] = static_cast<uint8_t>((stream << 4) | c);
    }
    return order;
}

const uint8_t* Mesh::GetSubMeshIndexData(int32_t index) const
{
    const SharedMeshData& data = *m_SharedData;
    if (index < 0 || index >= GetSubMeshCount() || data.m_SubMeshes[index].firstByte >= data.m_IndexBuffer.size())
        return nullptr;
    return data.m_IndexBuffer.data() + data.m_SubMeshes[index].firstByte;
}

SubMeshDrawRange Mesh::GetSubMeshDrawRange(int32_t index, bool tessellationActive) const
{
    FinishPendingWork();
    if (GetSubMeshCount() == 0)
        return SubMeshDrawRange{};
    // An index out of range draws the nearest sub-mesh: with two sub-meshes, 5 becomes 1 and -1
    // becomes 0.
    const SubMesh& subMesh = m_SharedData->m_SubMeshes[std::clamp(index, 0, GetSubMeshCount() - 1)];
    SubMeshDrawRange range{subMesh.topology,   subMesh.firstByte,   subMesh.indexCount,
                           subMesh.baseVertex, subMesh.firstVertex, subMesh.vertexCount};
    // Quads never reach the device; strips are drawn from their triangle list only under tessellation.
    if ((tessellationActive && subMesh.topology == MeshTopology::TriangleStrip) ||
        (!tessellationActive && subMesh.topology == MeshTopology::Quads))
    {
        // Only the topology and index range switch to the converted list; base vertex and vertex
        // range stay, as the triangles use the same vertices.
        range.topology = MeshTopology::Triangles;
        range.firstByte = subMesh.convertedFirstByte;
        range.indexCount = subMesh.convertedIndexCount;
    }
    return range;
}

void Mesh::SetBindPoses(const Matrix4x4f* poses, size_t count)
{
    UnshareMeshData();
    m_SharedData->m_BindPoses.assign(poses, poses + count);
    // The boxes were built with the old poses, and the size test in GetCachedBonesAABB would not
    // notice new poses of the same count.
    m_BonesAABB.clear();
}

// The result is a form, not an exact count: three stored indices are served as four, and 255
// stands for variable weights or more than four.
int32_t Mesh::GetBonesPerVertex() const
{
    if (!m_SharedData->m_VariableBoneCountWeights.empty())
        return 255;
    const int32_t dimension = m_SharedData->m_VertexData.m_Channels[13].GetDimension();
    switch (dimension)
    {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
    case 4:
        return 4;
    default:
        return 255;
    }
}

// Every slot counts, even one whose weight is zero. Results are cached except for a mesh without
// bone indices, which returns -1 each time.
int32_t Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex != -1)
        return m_MaxBoneIndex;
    SharedMeshData& data = *m_SharedData;
    const uint32_t n = data.m_VertexData.GetVertexCount();
    int32_t result = 0;
    if (!data.m_VariableBoneCountWeights.empty())
    {
        // The first n + 1 entries are not weights and are skipped, so with 3 vertices the scan
        // starts at entry 4. The bone index is the low 16 bits of an entry.
        for (size_t i = static_cast<size_t>(n) + 1; i < data.m_VariableBoneCountWeights.size(); ++i)
            result = std::max<int32_t>(result, static_cast<int32_t>(data.m_VariableBoneCountWeights[i] & 0xFFFF));
    }
    else
    {
        const int32_t dimension = data.m_VertexData.m_Channels[13].GetDimension();
        if (dimension == 0)
            return -1;
        if (dimension <= 4)
        {
            const int32_t slots = dimension == 3 ? 4 : dimension;
            size_t size = 0;
            const void* view = data.GetBoneWeights(slots, size);
            for (uint32_t v = 0; view != nullptr && v < n && result >= 0; ++v)
                for (int32_t s = 0; s < slots && result >= 0; ++s)
                {
                    int32_t index;
                    if (slots == 1)
                        index = static_cast<int32_t>(static_cast<const uint32_t*>(view)[v]);
                    else if (slots == 2)
                        index = static_cast<int32_t>(static_cast<const BoneWeights2*>(view)[v].boneIndex[s]);
                    else
                        index = static_cast<int32_t>(static_cast<const BoneWeights4*>(view)[v].boneIndex[s]);
                    // A negative index ends both loops with -2, which differs from the "not worked
                    // out" -1 and is therefore cached; HasValidBoneIndices rejects both.
                    result = index < 0 ? -2 : std::max(result, index);
                }
        }
    }
    m_MaxBoneIndex = result;
    return result;
}

const dynamic_array<MinMaxAABB>& Mesh::GetCachedBonesAABB()
{
    SharedMeshData& data = *m_SharedData;
    // One box per bind pose means the cache is filled; a mesh without bind poses gets the empty
    // array here.
    if (m_BonesAABB.size() == data.m_BindPoses.size())
        return m_BonesAABB;
    m_BonesAABB.clear();
    const int32_t maxBone = GetMaxBoneIndex();
    // With 20 bind poses a largest index of 19 passes and 20 fails. A failure leaves the cache
    // empty, so the next call checks again.
    QUARN_FAIL_RETURN_IF(maxBone < 0 || maxBone >= static_cast<int32_t>(data.m_BindPoses.size()), m_BonesAABB,
                         "Bone index is not within the number of bones.", GetInstanceID());
    // A bone that no vertex weights keeps this default box.
    m_BonesAABB.resize_initialized(data.m_BindPoses.size(), MinMaxAABB{});
    const dynamic_array<Vector3f> positions = GetVertices();
    size_t size = 0;
    const BoneWeights4* weights = static_cast<const BoneWeights4*>(data.GetBoneWeights(4, size));
    for (size_t v = 0; weights != nullptr && v < positions.size(); ++v)
        for (int32_t s = 0; s < 4; ++s)
        {
            const uint32_t bone = weights[v].boneIndex[s];
            if (weights[v].weight[s] <= 0 || bone >= m_BonesAABB.size())
                continue;
            // The bind pose takes the vertex into the bone's own space, so the boxes do not depend
            // on the current pose. A vertex widens the box of each bone it has a positive weight
            // for.
            const Vector3f p = data.m_BindPoses[bone].MultiplyPoint3(positions[v]);
            MinMaxAABB& box = m_BonesAABB[bone];
            box.m_Min = Vector3f(std::min(box.m_Min.x, p.x), std::min(box.m_Min.y, p.y), std::min(box.m_Min.z, p.z));
            box.m_Max = Vector3f(std::max(box.m_Max.x, p.x), std::max(box.m_Max.y, p.y), std::max(box.m_Max.z, p.z));
        }
    return m_BonesAABB;
}

// Only sets 0 and 1 have a metric; another index is reported and yields 1, the value a new mesh
// starts with.
float Mesh::GetMeshMetric(int32_t uvSetIndex) const
{
    QUARN_FAIL_RETURN_IF(uvSetIndex < 0 || uvSetIndex > 1, 1.0f,
                         Format("Invalid uvSetIndex %d for GetMeshMetric on %s", uvSetIndex, GetName()).c_str());
    return m_MeshMetrics[uvSetIndex];
}

