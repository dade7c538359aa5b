#pragma once
// Mesh (class ID 43): the engine's geometry asset. The geometry lives in a reference-counted
// SharedMeshData that jobs may hold while the mesh keeps working: every write first gives the mesh a
// private copy. Edits set dirty bits and tell the mesh's users ("OnDidModifyMesh",
// "OnDidModifyMeshBounds", "OnDidModifyMeshDelete"); device buffers are brought up to date lazily,
// when a renderer or a script asks or after loading. A mesh made as a filter's own copy records that
// filter's instance ID, so the filter hands the same copy out again.
//
// Threads: main thread; other threads reach the geometry only through AcquireSharedMeshData.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/BaseClasses/Serialize/StreamingInfo.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
class Mesh;
class MeshVertexFormat;
class MessageIdentifier;

// Bits of Mesh::GetDirtyFlags.
enum MeshDirtyFlags : uint8_t
{
    kMeshVerticesDirty = 1 << 0,
    kMeshIndicesDirty = 1 << 1,
    kMeshDynamic = 1 << 2,
    kMeshSecondUsage = 1 << 3, // copied into every buffer description; no mesh operation sets it
};

// A mesh user's link: the owner receives the mesh messages while the node is linked.
struct MeshUserNode
{
    MeshUserNode* next = nullptr;
    MeshUserNode* prev = nullptr;
    Object* owner = nullptr;
    bool IsLinked() const { return next != nullptr; }
};

// Users told through calls rather than messages.
class MeshCallbackUser
{
public:
    virtual void OnMeshDeleted(Mesh& mesh) = 0;
    virtual void OnMeshBoundsChanged(Mesh& mesh) = 0;

protected:
    ~MeshCallbackUser() = default;
};

// What a draw of one sub-mesh uses.
struct SubMeshDrawRange
{
    MeshTopology topology = MeshTopology::Triangles;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// The buffers bound for a draw: the index buffer, then the vertex streams in order.
struct MeshVertexStreams
{
    static constexpr int32_t kMaxStreams = 8;
    GfxBuffer* indexBuffer = nullptr;
    GfxBuffer* vertexBuffers[kMaxStreams] = {};
    uint32_t strides[kMaxStreams] = {};
    int32_t streamCount = 0;
};

class Mesh final : public NamedObject
{
    QUARN_DECLARE_OBJECT(Mesh, NamedObject)
    // NamedObject's fields, then the stored mesh (version 10): sub-meshes, blend shapes, bind poses,
    // bone data, compression and readability flags, indices, vertex data, the compressed form,
    // bounds, collision data, metrics and the streaming location. Older versions through the
    // converting reader. Geometry that fails its checks is refused with an error naming the mesh.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    Mesh(MemLabelId label, ObjectCreationMode mode);

    // A new, registered, empty mesh with the name.
    static Mesh* CreateMesh(const char* name);
    // Hands the device's frame end and shutdown the transient geometry buffers' recycling and release.
    static void InitializeClass();
    // The filter's own copy of the mesh (the mesh itself when the filter owns it already); with no mesh, a
    // new empty one named after the filter. Outside play mode it logs that the copy leaks, and copies.
    static Mesh* InstantiateForFilter(Mesh* mesh, const Object& filter);

    void PreDestroyCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    size_t GetAllocatedByteSize() const override;

    // --- geometry ---
    int32_t GetVertexCount() const { return static_cast<int32_t>(m_SharedData->m_VertexData.GetVertexCount()); }
    dynamic_array<Vector3f> GetVertices() const;
    // A new count keeps the other channels: new vertices take the channels' defaults (white colour).
    void SetVertices(const Vector3f* vertices, size_t count);
    bool HasColors() const { return m_SharedData->m_VertexData.HasChannel(VertexAttribute::Color); }
    // One colour per vertex; empty without a colour channel.
    dynamic_array<ColorRGBAf> GetColors() const;
    // No colours (null or 0) removes the channel; a count other than the vertex count is refused with
    // an error and changes nothing.
    void SetColors(const ColorRGBAf* colors, size_t count);
    // Writes count elements of one channel given as format and dimension (converted to the channel's
    // stored format); adds the channel in that form when missing. A count other than the vertex
    // count is refused with an error.
    bool SetChannel(VertexAttribute channel, VertexChannelFormat format, const void* data, size_t count);
    // Drops the channel (its values are gone); nothing without it.
    void RemoveChannel(VertexAttribute channel);
    // The channel's values converted to the format, one element per vertex; false without the channel.
    bool GetChannel(VertexAttribute channel, VertexChannelFormat format, void* out) const;
    // The sub-mesh's indices with its topology; indices at or past the vertex count are refused.
    bool SetIndices(const uint32_t* indices, size_t count, int32_t subMesh, MeshTopology topology);
    void SetIndexFormat(IndexFormat format);
    IndexFormat GetIndexFormat() const { return m_SharedData->m_IndexFormat; }
    int32_t GetSubMeshCount() const { return static_cast<int32_t>(m_SharedData->m_SubMeshes.size()); }
    void SetSubMeshCount(int32_t count);
    const SubMesh& GetSubMesh(int32_t index) const { return m_SharedData->m_SubMeshes[index]; }
    // Null when the sub-mesh's first byte lies at or past the CPU index buffer's end.
    const uint8_t* GetSubMeshIndexData(int32_t index) const;
    SubMeshDrawRange GetSubMeshDrawRange(int32_t index, bool tessellationActive) const;
    void SetBindPoses(const Matrix4x4f* poses, size_t count);
    // Four bone influences per vertex, in the bone stream of the stream placement rule.
    void SetBoneWeights(const BoneWeights4* weights, size_t count);
    int32_t GetBonesPerVertex() const;
    int32_t GetMaxBoneIndex();
    bool HasValidBoneIndices(int32_t boneCount)
    {
        const int32_t m = GetMaxBoneIndex();
        return m >= 0 && m < boneCount;
    }
    const dynamic_array<MinMaxAABB>& GetCachedBonesAABB();
    const AABB& GetBounds() const { return m_LocalAABB; }
    void SetBounds(const AABB& bounds);
    void RecalculateBounds();
    // Each vertex's normal: the sum over the triangles it is part of (all sub-meshes) of their
    // unnormalised face normals (area-weighted), then normalised; a vertex in no triangle gets zero.
    // Bounds stay.
    void RecalculateNormals();
    // Appends the sub-mesh's primitives as a triangle list: quads split along their first diagonal,
    // strips unrolled with every other triangle turned back and degenerate ones dropped; lines and
    // points make none.
    void AppendTriangles(int32_t subMesh, bool applyBaseVertex, dynamic_array<uint32_t>& out) const;
    // The sub-mesh's stored indices, each plus its base vertex when asked.
    dynamic_array<uint32_t> GetSubMeshIndices(int32_t subMesh, bool applyBaseVertex) const;
    float GetMeshMetric(int32_t uvSetIndex) const;
    // The mesh as stored: empties geometry and sub-meshes back to one empty sub-mesh.
    void Clear(bool keepVertexLayout);

    // --- sharing ---
    SharedMeshData* AcquireSharedMeshData() const
    {
        m_SharedData->Acquire();
        return m_SharedData;
    }
    const SharedMeshData& GetSharedMeshData() const { return *m_SharedData; }
    // Gives the mesh a private copy when anyone else holds the block; every writer calls it first.
    void UnshareMeshData();

    // --- change tracking and upload ---
    uint8_t GetDirtyFlags() const { return m_DirtyFlags; }
    void SetChannelsDirty(uint32_t channelMask, bool indicesChanged);
    void NotifyObjectUsers(const MessageIdentifier& message);
    void AddObjectUser(MeshUserNode& node);
    void RemoveObjectUser(MeshUserNode& node);
    void AddCallbackUser(MeshCallbackUser& user);
    void RemoveCallbackUser(MeshCallbackUser& user);
    void ClearCaches();
    // Brings the device buffers up to date with the dirty data, on the given device.
    void UploadBuffers(GfxDevice& device);
    void UploadBuffers();
    // The script-visible upload: converts channels the device cannot read, uploads, and frees the CPU
    // copy of a mesh that is no longer readable (unless it has bone data or keeps them).
    void UploadMeshData(bool markNoLongerReadable);
    void MarkDynamic();
    // The device buffers for a draw, uploading first when the CPU data is dirty; with a second mesh
    // its streams follow (at most 8 in all, else logged and false).
    bool GetVertexBufferStreams(MeshVertexStreams& out, const Mesh* second = nullptr);
    bool GetVertexBufferStreams(GfxDevice& device, MeshVertexStreams& out, const Mesh* second = nullptr);
    // The declaration for the channels a shader reads, cached per missing-channel class.
    VertexDeclaration* GetVertexFormatForChannels(GfxDevice& device, uint32_t requestedMask,
                                                  const Mesh* second = nullptr);
    const MeshBuffers& GetBuffers() const { return m_Buffers; }
    // The bone influences of the form (1, 2, 4 or 255 bones per vertex) and the blend-shape vertices in
    // device buffers, made on first request on the device of the mesh's buffers and kept until the
    // caches are cleared; null without such data.
    GfxBuffer* GetBoneInfluenceBuffer(GfxDevice& device, int32_t bonesPerVertex);
    GfxBuffer* GetBlendShapeBuffer(GfxDevice& device);
    // Releases the device buffers on the device that made them (which the caller knows to be alive)
    // and marks the data dirty.
    void ReleaseDeviceBuffers();
    const MeshVertexFormat* GetVertexFormat() const { return m_VertexFormat; }
    // Reads the vertex bytes named by the stored streaming location and uploads them. The bytes are
    // read on the calling thread (this build has no asynchronous mesh upload; a warning says so once).
    void UploadStreamedDataNow();
    // Null when the geometry passes the checks every reader applies (layout inside its streams and
    // bytes, whole indices, sub-meshes inside the index buffer, indices below the vertex count); else
    // the reason, for a log line.
    static const char* FindGeometryFault(const SharedMeshData& data, bool bytesStreamed = false);

    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    uint32_t GetMeshID() const { return m_MeshID; }
    const BlendShapeData& GetBlendShapes() const { return m_Shapes; }

    // The filter whose own copy this is (instance ID), 0 for none.
    int32_t GetOwnerFilterID() const { return m_OwnerFilterID; }
    void SetOwnerFilterID(int32_t filterID) { m_OwnerFilterID = filterID; }

    // The stream placement rule: the current placement unless the channels include bone data or the
    // mesh has variable weights or blend shapes; then geometry, then colour and UVs, then bones.
    VertexChannelOrder GetStreamPlacement(uint32_t channelMask) const;

protected:
    ~Mesh() override;

private:
    friend struct MeshTransferAccess;
    void CopyGeometryFrom(const Mesh& source);
    void ResizeVertices(uint32_t count, uint32_t addMask, uint32_t removeMask, const VertexChannelFormats& formats);
    void TriangulateForGpu(dynamic_array<uint8_t>& indices);

    SharedMeshData* m_SharedData;
    MeshVertexFormat* m_VertexFormat = nullptr;
    MeshBuffers m_Buffers;
    GfxDevice* m_BuffersDevice = nullptr; // the device m_Buffers and the buffers below were made on
    GfxBuffer* m_BoneInfluenceBuffers[4] = {};
    GfxBuffer* m_BlendShapeBuffer = nullptr;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint8_t m_DirtyFlags = kMeshVerticesDirty | kMeshIndicesDirty;
    AABB m_LocalAABB;
    BlendShapeData m_Shapes;
    dynamic_array<MinMaxAABB> m_BonesAABB{kMemGeometry};
    dynamic_array<uint32_t> m_BoneNameHashes{kMemGeometry};
    uint32_t m_RootBoneNameHash = 0;
    int32_t m_MaxBoneIndex = -1;
    bool m_CollisionStale = false;
    int32_t m_MeshUsageFlags = 0;
    uint32_t m_MeshID = 0;
    MeshUserNode m_ObjectUsers; // list head; links to itself when empty
    dynamic_array<MeshCallbackUser*> m_CallbackUsers{kMemGeometry};
    int32_t m_OwnerFilterID = 0;
    StreamingInfo m_StreamData;
    float m_MeshMetrics[2] = {1.0f, 1.0f};
};
