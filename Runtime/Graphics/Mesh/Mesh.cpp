#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(Mesh, 43, "", TypeFlags::None)

namespace MeshTransientHooksCpp
{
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
    GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    hooks.recycleDynamicGeometryBuffers = &MeshTransientHooksCpp::EndTransientFrame;
    hooks.releaseDynamicGeometryBuffers = &MeshTransientHooksCpp::ReleaseTransientBuffers;
    hooks.releaseSharedMeshData = &MeshTransientHooksCpp::ReleaseSharedMeshData;
}

namespace MeshCpp
{
constexpr const char* kInstanceSuffix = " Instance";
constexpr uint32_t kPositionBit = 1u << static_cast<int32_t>(VertexAttribute::Position);
constexpr uint32_t kColorBit = 1u << static_cast<int32_t>(VertexAttribute::Color);
constexpr uint32_t kBoneBits = (1u << 12) | (1u << 13);
constexpr uint8_t kFloat32 = static_cast<uint8_t>(VertexFormat::Float32);

// Mesh IDs: 24-bit slot numbers handed out from a free list, released ones reused. Main thread.
struct MeshIDGenerator
{
    dynamic_array<uint32_t> freeIDs{kMemGeometry};
    uint32_t next = 1;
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
    m_ObjectUsers.next = m_ObjectUsers.prev = &m_ObjectUsers;
}

Mesh::~Mesh()
{
    if (m_SharedData != nullptr)
        m_SharedData->Release();
}

Mesh* Mesh::CreateMesh(const char* name)
{
    Mesh* mesh = Object::Produce<Mesh>(0, kMemGeometry);
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->SetName(name);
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
        name += MeshCpp::kInstanceSuffix;
        copy->SetName(name.c_str());
        copy->CopyGeometryFrom(*mesh);
    }
    copy->m_OwnerFilterID = filter.GetInstanceID();
    return copy;
}

void Mesh::CopyGeometryFrom(const Mesh& source)
{
    // The copy shares the block until either side writes.
    SharedMeshData* data = source.AcquireSharedMeshData();
    m_SharedData->Release();
    m_SharedData = data;
    m_LocalAABB = source.m_LocalAABB;
    m_Shapes = source.m_Shapes;
    m_BoneNameHashes = source.m_BoneNameHashes;
    m_RootBoneNameHash = source.m_RootBoneNameHash;
    m_MeshMetrics[0] = source.m_MeshMetrics[0];
    m_MeshMetrics[1] = source.m_MeshMetrics[1];
    SetChannelsDirty(m_SharedData->m_VertexData.GetChannelMask(), true);
}

void Mesh::PreDestroyCleanup()
{
    NotifyObjectUsers(kOnDidModifyMeshDelete);
    while (m_ObjectUsers.next != &m_ObjectUsers)
    {
        MeshUserNode* node = m_ObjectUsers.next;
        m_ObjectUsers.next = node->next;
        node->next = node->prev = nullptr;
    }
    m_ObjectUsers.prev = &m_ObjectUsers;
    dynamic_array<MeshCallbackUser*> users(std::move(m_CallbackUsers));
    for (MeshCallbackUser* user : users)
        user->OnMeshDeleted(*this);
    // Buffers of a device other than the live ones belong to a device that is gone.
    if (m_BuffersDevice != nullptr && m_BuffersDevice != GetUncheckedGfxDevice() &&
        m_BuffersDevice != GetUncheckedRealGfxDevice())
    {
        m_Buffers.Forget();
        for (GfxBuffer*& buffer : m_BoneInfluenceBuffers)
            buffer = nullptr;
        m_BlendShapeBuffer = nullptr;
        m_BuffersDevice = nullptr;
    }
    ReleaseDeviceBuffers();
    MeshCpp::GetMeshIDGenerator().Give(m_MeshID);
    m_MeshID = 0;
    Super::PreDestroyCleanup();
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_StreamData.path.empty())
        UploadStreamedDataNow();
    else if (IsGfxDevice()) // formats follow the device's capabilities; without a device the first draw uploads
        UploadMeshData(!m_IsReadable);
    if (m_MeshID == 0)
        m_MeshID = MeshCpp::GetMeshIDGenerator().Take();
}

size_t Mesh::GetAllocatedByteSize() const
{
    return Super::GetAllocatedByteSize() + m_Buffers.GetMemorySize();
}

// --- sharing and change tracking ---

void Mesh::UnshareMeshData()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = m_SharedData->Clone();
    m_SharedData->Release();
    m_SharedData = copy;
}

void Mesh::SetChannelsDirty(uint32_t channelMask, bool indicesChanged)
{
    if (channelMask != 0)
        m_DirtyFlags |= kMeshVerticesDirty;
    if (indicesChanged)
        m_DirtyFlags |= kMeshIndicesDirty;
    if (indicesChanged || (channelMask & MeshCpp::kPositionBit) != 0)
    {
        m_CollisionStale = true;
        m_BonesAABB.clear();
    }
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    MessageData data;
    data.SetData<Object*>(this, GetTypeStatic());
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
    if (node.IsLinked())
        RemoveObjectUser(node);
    node.next = m_ObjectUsers.next;
    node.prev = &m_ObjectUsers;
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
    m_MaxBoneIndex = -1;
    if (m_BuffersDevice != nullptr)
        ReleaseBoneInfluenceBuffers(*m_BuffersDevice, m_BoneInfluenceBuffers);
}

// --- geometry ---

VertexChannelOrder Mesh::GetStreamPlacement(uint32_t channelMask) const
{
    const VertexData& vertices = m_SharedData->m_VertexData;
    if ((channelMask & MeshCpp::kBoneBits) == 0 && m_SharedData->m_VariableBoneCountWeights.empty() &&
        m_Shapes.vertices.empty())
        return vertices.GetChannelMask() != 0 ? vertices.GetChannelOrder() : kDefaultChannelOrder;
    const bool hasSecond = (channelMask & 0xFF8) != 0;
    const uint8_t second = hasSecond ? 1 : 0;
    const uint8_t bones = hasSecond ? 2 : 1;
    VertexChannelOrder order{};
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
    {
        const uint8_t stream = c <= 2 ? 0 : c <= 11 ? second : bones;
        order.entries[c] = static_cast<uint8_t>((stream << 4) | c);
    }
    return order;
}

void Mesh::ResizeVertices(uint32_t count, uint32_t addMask, uint32_t removeMask, const VertexChannelFormats& formats)
{
    VertexData& vertices = m_SharedData->m_VertexData;
    const uint32_t mask = addMask | (vertices.GetChannelMask() & ~removeMask);
    const uint32_t oldCount = vertices.GetVertexCount();
    const uint32_t added = addMask & ~vertices.GetChannelMask();
    vertices.Resize(count, addMask, removeMask, GetStreamPlacement(mask), formats);
    if (count > oldCount)
        vertices.FillDefaultValues(vertices.GetChannelMask() & ~added, oldCount, count - oldCount);
    vertices.FillDefaultValues(added, 0, count);
}

dynamic_array<Vector3f> Mesh::GetVertices() const
{
    dynamic_array<Vector3f> result(kMemGeometry);
    result.resize_uninitialized(static_cast<size_t>(GetVertexCount()));
    if (!GetChannel(VertexAttribute::Position, {MeshCpp::kFloat32, 3}, result.data()))
        result.clear();
    return result;
}

dynamic_array<ColorRGBAf> Mesh::GetColors() const
{
    dynamic_array<ColorRGBAf> result(kMemGeometry);
    if (!HasColors())
        return result;
    result.resize_uninitialized(static_cast<size_t>(GetVertexCount()));
    GetChannel(VertexAttribute::Color, {MeshCpp::kFloat32, 4}, result.data());
    return result;
}

void Mesh::SetVertices(const Vector3f* vertices, size_t count)
{
    if (vertices == nullptr)
        count = 0;
    UnshareMeshData();
    const uint32_t oldCount = static_cast<uint32_t>(GetVertexCount());
    const uint32_t mask = m_SharedData->m_VertexData.GetChannelMask();
    ResizeVertices(static_cast<uint32_t>(count), count != 0 ? MeshCpp::kPositionBit : 0, count == 0 ? mask : 0,
                   kDefaultChannelFormats);
    if (count != 0)
    {
        VertexData& data = m_SharedData->m_VertexData;
        VertexData single;
        single.SetSingleChannel(static_cast<uint32_t>(count), 0, {MeshCpp::kFloat32, 3});
        ConvertVertexChannels(static_cast<uint32_t>(count), MeshCpp::kPositionBit, single,
                              reinterpret_cast<const uint8_t*>(vertices), data, data.GetData());
    }
    SetChannelsDirty(MeshCpp::kPositionBit, false);
    if (oldCount != count)
        NotifyObjectUsers(kOnDidModifyMeshBounds);
}

void Mesh::SetColors(const ColorRGBAf* colors, size_t count)
{
    if (colors == nullptr || count == 0)
    {
        RemoveChannel(VertexAttribute::Color);
        return;
    }
    QUARN_FAIL_RETURN_VOID_IF(count != static_cast<size_t>(GetVertexCount()),
                              "Mesh.colors is out of bounds. The supplied array needs to be the same size as the "
                              "Mesh.vertices array.");
    // Float colours keep their exact values: the channel is stored as four floats.
    SetChannel(VertexAttribute::Color, {MeshCpp::kFloat32, 4}, colors, count);
}

void Mesh::RemoveChannel(VertexAttribute channel)
{
    if (!m_SharedData->m_VertexData.HasChannel(channel))
        return;
    const uint32_t bit = 1u << static_cast<int32_t>(channel);
    UnshareMeshData();
    ResizeVertices(static_cast<uint32_t>(GetVertexCount()), 0, bit, kDefaultChannelFormats);
    SetChannelsDirty(bit, false);
}

bool Mesh::SetChannel(VertexAttribute channel, VertexChannelFormat format, const void* data, size_t count)
{
    const int32_t c = static_cast<int32_t>(channel);
    QUARN_FAIL_RETURN_IF(format.format >= kVertexFormatCodeCount || format.dimension < 1 || format.dimension > 4, false,
                         Format("Mesh '%s': channel %s cannot take format %d with dimension %d", GetName(),
                                GetVertexChannelMessageName(c), format.format, format.dimension)
                             .c_str(),
                         GetInstanceID());
    QUARN_FAIL_RETURN_IF(count != static_cast<size_t>(GetVertexCount()) || data == nullptr, false,
                         Format("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                                "Mesh.vertices array.",
                                GetVertexChannelMessageName(c))
                             .c_str(),
                         GetInstanceID());
    UnshareMeshData();
    VertexData& vertices = m_SharedData->m_VertexData;
    const ChannelInfo& existing = vertices.m_Channels[c];
    if (!existing.IsPresent() || existing.format != format.format || existing.GetDimension() != format.dimension)
    {
        VertexChannelFormats formats = kDefaultChannelFormats;
        formats.channels[c] = format;
        ResizeVertices(vertices.GetVertexCount(), 1u << c, 1u << c, formats);
    }
    VertexData single;
    single.SetSingleChannel(static_cast<uint32_t>(count), c, format);
    ConvertVertexChannels(static_cast<uint32_t>(count), 1u << c, single, static_cast<const uint8_t*>(data), vertices,
                          vertices.GetData());
    if (c == static_cast<int32_t>(VertexAttribute::Position))
        SetChannelsDirty(1u << c, false);
    else
    {
        m_DirtyFlags |= kMeshVerticesDirty;
        NotifyObjectUsers(kOnDidModifyMesh);
    }
    return true;
}

bool Mesh::GetChannel(VertexAttribute channel, VertexChannelFormat format, void* out) const
{
    const VertexData& vertices = m_SharedData->m_VertexData;
    const int32_t c = static_cast<int32_t>(channel);
    if (!vertices.HasChannel(channel) || vertices.GetData() == nullptr || out == nullptr)
        return false;
    VertexData single;
    single.SetSingleChannel(vertices.GetVertexCount(), c, format);
    std::memset(out, 0, static_cast<size_t>(single.GetDataSize()));
    ConvertVertexChannels(vertices.GetVertexCount(), 1u << c, vertices, vertices.GetData(), single,
                          static_cast<uint8_t*>(out));
    return true;
}

void Mesh::SetIndexFormat(IndexFormat format)
{
    SharedMeshData& data = *m_SharedData;
    if (data.m_IndexFormat == format)
        return;
    UnshareMeshData();
    SharedMeshData& own = *m_SharedData;
    const uint32_t count = own.GetIndexCount();
    dynamic_array<uint8_t> converted(own.GetLabel());
    converted.resize_initialized(static_cast<size_t>(count) * (format == IndexFormat::UInt32 ? 4 : 2), 0);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t index = own.GetIndex(i);
        if (format == IndexFormat::UInt32)
            std::memcpy(converted.data() + i * 4, &index, 4);
        else
        {
            const uint16_t narrow = static_cast<uint16_t>(index);
            std::memcpy(converted.data() + i * 2, &narrow, 2);
        }
    }
    const uint32_t newSize = format == IndexFormat::UInt32 ? 4 : 2;
    for (SubMesh& subMesh : own.m_SubMeshes)
        subMesh.firstByte = subMesh.firstByte / own.GetIndexSize() * newSize;
    own.m_IndexBuffer = std::move(converted);
    own.m_IndexFormat = format;
    m_DirtyFlags |= kMeshIndicesDirty;
}

void Mesh::SetSubMeshCount(int32_t count)
{
    if (count < 1)
        count = 1;
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    const uint32_t indexSize = data.GetIndexSize();
    if (static_cast<size_t>(count) < data.m_SubMeshes.size())
    {
        data.m_SubMeshes.resize_uninitialized(static_cast<size_t>(count));
        const SubMesh& last = data.m_SubMeshes.back();
        data.m_IndexBuffer.resize_uninitialized(last.firstByte + last.indexCount * indexSize);
        m_DirtyFlags |= kMeshIndicesDirty;
        return;
    }
    while (data.m_SubMeshes.size() < static_cast<size_t>(count))
    {
        SubMesh subMesh;
        subMesh.firstByte = static_cast<uint32_t>(data.m_IndexBuffer.size());
        data.m_SubMeshes.push_back(subMesh);
    }
}

bool Mesh::SetIndices(const uint32_t* indices, size_t count, int32_t subMeshIndex, MeshTopology topology)
{
    QUARN_FAIL_RETURN_IF(
        subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount(), false,
        Format("Failed setting triangles. Submesh index is out of bounds (mesh '%s').", GetName()).c_str(),
        GetInstanceID());
    const uint32_t vertexCount = static_cast<uint32_t>(GetVertexCount());
    for (size_t i = 0; i < count; ++i)
        QUARN_FAIL_RETURN_IF(indices[i] >= vertexCount, false,
                             Format("Failed setting triangles. Some indices are referencing out of bounds vertices. "
                                    "IndexCount: %zu, VertexCount: %u (mesh '%s')",
                                    count, vertexCount, GetName())
                                 .c_str(),
                             GetInstanceID());
    if (m_SharedData->m_IndexFormat == IndexFormat::UInt16 && vertexCount > 0xFFFF)
        SetIndexFormat(IndexFormat::UInt32);
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    const uint32_t indexSize = data.GetIndexSize();
    SubMesh& target = data.m_SubMeshes[subMeshIndex];
    const size_t oldBytes = static_cast<size_t>(target.indexCount) * indexSize;
    const size_t newBytes = count * indexSize;
    // Sub-meshes stay back to back: the later ones move by the size change.
    dynamic_array<uint8_t> buffer(data.GetLabel());
    buffer.reserve(data.m_IndexBuffer.size() - oldBytes + newBytes);
    buffer.insert(buffer.end(), data.m_IndexBuffer.begin(), data.m_IndexBuffer.begin() + target.firstByte);
    uint32_t lowest = ~0u;
    uint32_t highest = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t index = indices[i];
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
        AppendIndex(buffer, index, indexSize);
    }
    buffer.insert(buffer.end(), data.m_IndexBuffer.begin() + target.firstByte + oldBytes, data.m_IndexBuffer.end());
    const int64_t shift = static_cast<int64_t>(newBytes) - static_cast<int64_t>(oldBytes);
    for (size_t s = static_cast<size_t>(subMeshIndex) + 1; s < data.m_SubMeshes.size(); ++s)
        data.m_SubMeshes[s].firstByte = static_cast<uint32_t>(data.m_SubMeshes[s].firstByte + shift);
    data.m_IndexBuffer = std::move(buffer);
    target.indexCount = static_cast<uint32_t>(count);
    target.topology = topology;
    target.firstVertex = count != 0 ? lowest : 0;
    target.vertexCount = count != 0 ? highest - lowest + 1 : 0;
    target.convertedFirstByte = target.convertedIndexCount = 0;
    SetChannelsDirty(0, true);
    RecalculateBounds();
    return true;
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
    const SubMesh& subMesh = m_SharedData->m_SubMeshes[std::clamp(index, 0, GetSubMeshCount() - 1)];
    SubMeshDrawRange range{subMesh.topology,   subMesh.firstByte,   subMesh.indexCount,
                           subMesh.baseVertex, subMesh.firstVertex, subMesh.vertexCount};
    // Quads never reach the device; strips are drawn from their triangle list only under tessellation.
    if ((tessellationActive && subMesh.topology == MeshTopology::TriangleStrip) ||
        (!tessellationActive && subMesh.topology == MeshTopology::Quads))
    {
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
    m_BonesAABB.clear();
}

void Mesh::SetBoneWeights(const BoneWeights4* weights, size_t count)
{
    if (weights == nullptr || count == 0)
        return;
    QUARN_FAIL_RETURN_VOID_IF(count != static_cast<size_t>(GetVertexCount()),
                              "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                              "Mesh.vertices array.",
                              GetInstanceID());
    UnshareMeshData();
    VertexData& vertices = m_SharedData->m_VertexData;
    ResizeVertices(vertices.GetVertexCount(), MeshCpp::kBoneBits, MeshCpp::kBoneBits, kDefaultChannelFormats);
    const VertexLayout source = MakeBoneWeights4Layout(static_cast<uint32_t>(count));
    ConvertVertexChannels(static_cast<uint32_t>(count), MeshCpp::kBoneBits, source,
                          reinterpret_cast<const uint8_t*>(weights), vertices, vertices.GetData());
    m_SharedData->m_VariableBoneCountWeights.clear();
    m_SharedData->ClearBoneCaches();
    ClearCaches();
    m_DirtyFlags |= kMeshVerticesDirty;
    NotifyObjectUsers(kOnDidModifyMesh);
}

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

int32_t Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex != -1)
        return m_MaxBoneIndex;
    SharedMeshData& data = *m_SharedData;
    const uint32_t n = data.m_VertexData.GetVertexCount();
    int32_t result = 0;
    if (!data.m_VariableBoneCountWeights.empty())
    {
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
    if (m_BonesAABB.size() == data.m_BindPoses.size())
        return m_BonesAABB;
    m_BonesAABB.clear();
    const int32_t maxBone = GetMaxBoneIndex();
    QUARN_FAIL_RETURN_IF(maxBone < 0 || maxBone >= static_cast<int32_t>(data.m_BindPoses.size()), m_BonesAABB,
                         "Bone index is not within the number of bones.", GetInstanceID());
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
            const Vector3f p = data.m_BindPoses[bone].MultiplyPoint3(positions[v]);
            MinMaxAABB& box = m_BonesAABB[bone];
            box.m_Min = Vector3f(std::min(box.m_Min.x, p.x), std::min(box.m_Min.y, p.y), std::min(box.m_Min.z, p.z));
            box.m_Max = Vector3f(std::max(box.m_Max.x, p.x), std::max(box.m_Max.y, p.y), std::max(box.m_Max.z, p.z));
        }
    return m_BonesAABB;
}

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    for (MeshCallbackUser* user : m_CallbackUsers)
        user->OnMeshBoundsChanged(*this);
}

void Mesh::RecalculateBounds()
{
    const dynamic_array<Vector3f> positions = GetVertices();
    SharedMeshData& data = *m_SharedData;
    Vector3f lo(MinMaxAABB::kInfinity, MinMaxAABB::kInfinity, MinMaxAABB::kInfinity);
    Vector3f hi = -lo;
    for (SubMesh& subMesh : data.m_SubMeshes)
    {
        Vector3f sl = lo;
        Vector3f sh = hi;
        for (uint32_t i = 0; i < subMesh.indexCount; ++i)
        {
            const uint32_t index = data.GetIndex(subMesh.firstByte / data.GetIndexSize() + i) + subMesh.baseVertex;
            if (index >= positions.size())
                continue;
            const Vector3f& p = positions[index];
            sl = Vector3f(std::min(sl.x, p.x), std::min(sl.y, p.y), std::min(sl.z, p.z));
            sh = Vector3f(std::max(sh.x, p.x), std::max(sh.y, p.y), std::max(sh.z, p.z));
        }
        subMesh.localAABB = sl.x <= sh.x ? AABB((sl + sh) * 0.5f, (sh - sl) * 0.5f) : AABB();
    }
    for (const Vector3f& p : positions)
    {
        lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    SetBounds(positions.empty() ? AABB() : AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f));
}

dynamic_array<uint32_t> Mesh::GetSubMeshIndices(int32_t subMesh, bool applyBaseVertex) const
{
    dynamic_array<uint32_t> out(kMemTempAlloc);
    const SharedMeshData& data = *m_SharedData;
    const SubMesh& range = data.m_SubMeshes[subMesh];
    const size_t first = range.firstByte / data.GetIndexSize();
    const uint32_t offset = applyBaseVertex ? range.baseVertex : 0;
    out.reserve(range.indexCount);
    for (size_t i = 0; i < range.indexCount; ++i)
        out.push_back(data.GetIndex(first + i) + offset);
    return out;
}

void Mesh::AppendTriangles(int32_t subMesh, bool applyBaseVertex, dynamic_array<uint32_t>& out) const
{
    const dynamic_array<uint32_t> indices = GetSubMeshIndices(subMesh, applyBaseVertex);
    const size_t n = indices.size();
    switch (m_SharedData->m_SubMeshes[subMesh].topology)
    {
    case MeshTopology::Triangles:
        out.insert(out.end(), indices.begin(), indices.begin() + (n - n % 3));
        break;
    case MeshTopology::Quads:
        for (size_t q = 0; q + 3 < n; q += 4)
        {
            const uint32_t quad[6] = {indices[q], indices[q + 1], indices[q + 2],
                                      indices[q], indices[q + 2], indices[q + 3]};
            out.insert(out.end(), quad, quad + 6);
        }
        break;
    case MeshTopology::TriangleStrip:
        for (size_t i = 0; i + 2 < n; ++i)
        {
            const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a == b || b == c || a == c)
                continue;
            const uint32_t tri[3] = {a, (i & 1) != 0 ? c : b, (i & 1) != 0 ? b : c};
            out.insert(out.end(), tri, tri + 3);
        }
        break;
    default:
        break;
    }
}

void Mesh::RecalculateNormals()
{
    UnshareMeshData();
    const dynamic_array<Vector3f> positions = GetVertices();
    if (positions.empty())
    {
        m_DirtyFlags |= kMeshVerticesDirty;
        NotifyObjectUsers(kOnDidModifyMesh);
        return;
    }
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    for (int32_t s = 0; s < GetSubMeshCount(); ++s)
        AppendTriangles(s, true, triangles);
    dynamic_array<Vector3f> normals(kMemTempAlloc);
    normals.resize_initialized(positions.size(), Vector3f(0.0f, 0.0f, 0.0f));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        if (i0 >= positions.size() || i1 >= positions.size() || i2 >= positions.size())
            continue;
        const Vector3f face = Cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
        normals[i0] += face;
        normals[i1] += face;
        normals[i2] += face;
    }
    for (Vector3f& n : normals)
    {
        const float squared = SqrMagnitude(n);
        if (squared != 0.0f)
            n = n / std::sqrt(squared);
    }
    SetChannel(VertexAttribute::Normal, {MeshCpp::kFloat32, 3}, normals.data(), normals.size());
}

float Mesh::GetMeshMetric(int32_t uvSetIndex) const
{
    QUARN_FAIL_RETURN_IF(uvSetIndex < 0 || uvSetIndex > 1, 1.0f,
                         Format("Invalid uvSetIndex %d for GetMeshMetric on %s", uvSetIndex, GetName()).c_str());
    return m_MeshMetrics[uvSetIndex];
}

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    const uint32_t mask = data.m_VertexData.GetChannelMask();
    if (keepVertexLayout)
        data.m_VertexData.Resize(0, 0, 0, data.m_VertexData.GetChannelOrder(), kDefaultChannelFormats);
    else
        data.m_VertexData = VertexData(data.GetLabel());
    data.m_IndexBuffer.clear();
    data.m_SubMeshes.clear();
    data.m_SubMeshes.push_back(MeshCpp::EmptySubMesh());
    data.m_VariableBoneCountWeights.clear();
    data.ClearBoneCaches();
    m_Shapes = BlendShapeData{};
    ClearCaches();
    SetChannelsDirty(mask != 0 ? mask : 0, true);
}
