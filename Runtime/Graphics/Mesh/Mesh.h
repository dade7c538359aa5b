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
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshCollisionData.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/BaseClasses/Serialize/StreamingInfo.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
class Mesh;
class MeshVertexFormat;
struct MeshAsyncUploadRecord;
class MessageIdentifier;

// Bits of Mesh::GetDirtyFlags.
enum MeshDirtyFlags : uint8_t
{
    kMeshVerticesDirty = 1 << 0,
    kMeshIndicesDirty = 1 << 1,
    kMeshDynamic = 1 << 2,
    kMeshSecondUsage = 1 << 3, // copied into every buffer description; no mesh operation sets it
};

// Bits of Mesh::FinishPendingWork: derived geometry asked for and left for the first read.
namespace MeshPendingWork
{
constexpr uint8_t kNormals = 1u << 0; // RecalculateNormals
constexpr uint8_t kBounds = 1u << 1;  // the whole box and every sub-mesh's (RecalculateBounds)
constexpr uint8_t kAll = kNormals | kBounds;
} // namespace MeshPendingWork

// Bits of the flags of Mesh::SetIndices.
namespace MeshIndexFlags
{
constexpr uint32_t kIndices16 = 1u << 0;          // the input is 16-bit (else 32-bit)
constexpr uint32_t kMarkCollisionStale = 1u << 2; // the collision data must be rebuilt
constexpr uint32_t kReserveOnly = 1u << 3;        // resize the range only: nothing copied, nothing checked
constexpr uint32_t kWholeMeshSubMesh = 1u << 4;   // the sub-mesh spans every vertex and takes the mesh's bounds
constexpr uint32_t kKeepSubMeshBounds = 1u << 5;  // the sub-mesh's bounds are not recalculated
constexpr uint32_t kSkipRangeCheck = 1u << 6;     // indices are not checked against the vertex count
} // namespace MeshIndexFlags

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

// A geometry builder's channels of one vertex count as plain arrays (texture coordinates two floats a
// vertex, colours as bytes or as floats, stored as four floats) and its triangle list, for
// Mesh::SetChannelArrays.
struct MeshChannelArrays
{
    static constexpr int32_t kTexCoordSets = 4;
    const Vector3f* positions = nullptr;
    // One of the two: colours as bytes (converted) or as floats (stored as they are).
    const ColorRGBA32* colors = nullptr;
    const ColorRGBAf* floatColors = nullptr;
    const float* texCoords[kTexCoordSets] = {};
    const Vector3f* normals = nullptr;
    const Vector4f* tangents = nullptr;
    uint32_t vertexCount = 0;
    const uint32_t* triangles = nullptr;
    size_t indexCount = 0;
};

// A builder's channels as MeshChannelArrays takes them with float colours, each given as bytes of no
// alignment (a byte stream's floats lie anywhere in it), for Mesh::SetChannelBytes; no triangles.
struct MeshChannelBytes
{
    static constexpr int32_t kTexCoordSets = 4;
    const uint8_t* positions = nullptr;
    const uint8_t* colors = nullptr; // four floats a vertex
    const uint8_t* texCoords[kTexCoordSets] = {};
    const uint8_t* normals = nullptr;
    const uint8_t* tangents = nullptr;
    uint32_t vertexCount = 0;
};

// Channels read out of a mesh's vertices in one pass, for Mesh::CopyChannels: each one's values as the
// float getter gives them (its dimension of floats a vertex, zeros past the stored dimension), vertex
// after vertex from its destination on. A destination needs no alignment: a byte stream's floats lie
// anywhere in it.
struct MeshChannelCopy
{
    static constexpr int32_t kMaxChannels = 8;
    struct Channel
    {
        VertexAttribute attribute = VertexAttribute::Position;
        uint8_t dimension = 0; // 1 to 4
        uint8_t* destination = nullptr;
    };
    Channel channels[kMaxChannels] = {};
    int32_t channelCount = 0;
};

// How Mesh::SetQuadVertices places each position before it scales it: as given; moved in x and y by
// the placement offset; or moved, then its y mirrored (a text laid out with y down).
enum class QuadPlacement : uint8_t
{
    kAsGiven,
    kMoved,
    kMovedAndMirrored,
};

// Quads of placed vertices as a text keeps them (position, byte colour and first texture coordinates,
// stride bytes apart; four vertices a quad, in order), for Mesh::SetQuadVertices: each position placed,
// scaled, then moved in x and y by the offset unless it is zero; the normal, tangent and second
// coordinates every vertex has.
struct MeshQuadVertices
{
    const uint8_t* vertices = nullptr;
    size_t stride = 0;
    uint32_t vertexCount = 0;
    QuadPlacement placement = QuadPlacement::kAsGiven;
    Vector2f placementOffset;
    float scale = 1.0f;
    Vector2f offset;
    Vector3f normal;
    Vector4f tangent;
    Vector2f texCoord1;
};

// A laid-out text's own four channels of every vertex, for Mesh::SetLaidOutChannels: positions, byte
// colours (stored as the float colour setter stores them), first and second texture coordinates;
// vertexCount of each, the mesh's own vertex count.
struct MeshLaidOutChannels
{
    const Vector3f* positions = nullptr;
    const ColorRGBA32* colors = nullptr;
    const Vector2f* texCoords0 = nullptr;
    const Vector2f* texCoords1 = nullptr;
    uint32_t vertexCount = 0;
};

struct PointBox;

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
    // Editing and queries (MeshEditing.cpp). Writers give the mesh a private copy first, set dirty bits and tell
    // the users as each says; a refused edit is logged (with the mesh's instance ID unless said otherwise) and
    // leaves the mesh as it was. Channel masks have bit n for VertexAttribute n.
    int32_t GetVertexCount() const { return static_cast<int32_t>(m_SharedData->m_VertexData.GetVertexCount()); }

    // Makes the vertex data hold count vertices with exactly the mask's channels (new channels in the
    // default formats, or in `formats` for the reformatted ones); kept channels keep their values, new
    // bytes are zero. Sets the vertex dirty bit; the callers notify. The channels of overwrittenMask are
    // the caller's to write for every vertex next: a block laid out anew leaves their bytes unzeroed.
    void ResizeVertices(uint32_t count, uint32_t channelMask);
    void ResizeVerticesWithFormats(uint32_t count, uint32_t channelMask, uint32_t reformatMask,
                                   const VertexChannelFormats& formats, uint32_t overwrittenMask = 0);
    // Add channels (or give present ones the stated formats) or drop them, keeping the vertex count; no
    // dirty bit, no message.
    void AddChannels(uint32_t channelMask);
    void AddChannelsWithFormats(uint32_t channelMask, const VertexChannelFormats& formats);
    void RemoveChannels(uint32_t channelMask);

    // Positions: fewer than the indices reference are refused. A new count resizes every channel (new
    // vertices white with zero normals and UVs) and recalculates the bounds; the same count keeps them.
    void SetVertices(const Vector3f* vertices, size_t count);
    // No elements (null or 0) removes the channel; a count other than the vertex count is refused with
    // an error that names no object.
    void SetNormals(const Vector3f* normals, size_t count);
    void SetTangents(const Vector4f* tangents, size_t count);
    void SetColors32(const ColorRGBA32* colors, size_t count);
    // Stored as four floats, so the values come back exactly.
    void SetColors(const ColorRGBAf* colors, size_t count);
    // Texture coordinate set index (0 to 7) with dimension floats per vertex; another index or a
    // dimension outside 1 to 4 does nothing.
    void SetUv(int32_t index, const float* uvs, int32_t dimension, size_t count);
    // Count 0 removes the bone channels only (no dirty bit, no message); else the count must be the
    // vertex count.
    bool SetBoneWeights(const BoneWeights4* weights, size_t count);
    // For data already private (the compressed-mesh decoder): no count check, no unsharing, no dirty bit,
    // no message.
    void SetBoneWeightsUnchecked(const BoneWeights4* weights, size_t count);
    bool HasColors() const { return m_SharedData->m_VertexData.HasChannel(VertexAttribute::Color); }

    // What clearing the mesh (layout kept), setting positions, float colours, the four texture coordinate
    // sets, normals and tangents, then the triangles of sub-mesh 0 and recalculating the bounds leave, in
    // one pass over the vertices that writes every channel and takes the box (a geometry builder's whole
    // hand-over). Every array must hold vertexCount elements (at least one); refused indices leave the
    // vertices set and no triangles, as the separate calls would.
    void SetChannelArrays(const MeshChannelArrays& arrays);
    // What SetChannelArrays leaves for the same channels with float colours and no triangles, read from
    // bytes of no alignment without copying them into arrays first.
    void SetChannelBytes(const MeshChannelBytes& bytes);
    // The quads and their two triangles each (c, c + 1, c + 2, c + 2, c + 3, c) in one pass that takes the
    // box: the three channels alone (byte colours) when the others are what a canvas reads for missing
    // ones, else what SetChannelArrays leaves for them. A count of no whole quads is refused.
    void SetQuadVertices(const MeshQuadVertices& quads);
    // What the position, float colour and first two texture coordinate setters and RecalculateBounds
    // leave, in one pass over the vertices, for a mesh that holds those four channels in those forms for
    // as many vertices (false, nothing written, for any other: the caller takes the setters). The box
    // is taken when it is asked for; a box asked for before and still untaken is dropped unread.
    bool SetLaidOutChannels(const MeshLaidOutChannels& channels);

    // Converting getters into arrays of vertex-count elements (zeros for a missing channel).
    void GetVertices(Vector3f* out) const;
    dynamic_array<Vector3f> GetVertices() const;
    void GetColors32(ColorRGBA32* out) const;
    void GetColors(ColorRGBAf* out) const;
    // One colour per vertex; empty without a colour channel.
    dynamic_array<ColorRGBAf> GetColors() const;
    void GetUvs(int32_t index, float* out, int32_t dimension) const;

    // Writes count elements of one channel given as format and dimension (converted to the channel's
    // stored format); adds the channel in that form when missing. A count other than the vertex
    // count is refused with an error.
    bool SetChannel(VertexAttribute channel, VertexChannelFormat format, const void* data, size_t count);
    // Drops the channel (its values are gone) and tells the users; nothing without it.
    void RemoveChannel(VertexAttribute channel);
    // The channel's values converted to the format, one element per vertex; false without the channel.
    bool GetChannel(VertexAttribute channel, VertexChannelFormat format, void* out) const;
    // The channels as GetChannel gives them in floats, in one pass over the vertices where they are
    // stored as floats (each other one converted on its own). False, writing nothing, when one is
    // missing, has no dimension of 1 to 4, has no destination or the count is above the maximum.
    bool CopyChannels(const MeshChannelCopy& copy) const;

    // The sub-mesh's primitives as a triangle list: quads split along their first diagonal (an incomplete
    // quad dropped), strips unrolled with every other triangle turned back and degenerate ones dropped;
    // lines and points are refused with a message. Appended, or in place of the output's contents.
    void AppendTriangles(dynamic_array<uint32_t>& out, int32_t subMesh, bool applyBaseVertex) const;
    void GetTriangles(dynamic_array<uint32_t>& out, int32_t subMesh, bool applyBaseVertex) const;
    // Every sub-mesh's triangles in order, base vertex applied (line and point sub-meshes logged and skipped).
    void GetAllTriangles(dynamic_array<uint32_t>& out) const;
    // The sub-mesh's stored indices, each plus its base vertex when asked.
    void GetIndices(dynamic_array<uint32_t>& out, int32_t subMesh, bool applyBaseVertex) const;
    // The count GetIndices gives of a sub-mesh in range, and its indices written to room for that many.
    size_t GetAvailableIndexCount(int32_t subMesh) const;
    void CopyIndices(uint32_t* to, int32_t subMesh, bool applyBaseVertex) const;
    dynamic_array<uint32_t> GetSubMeshIndices(int32_t subMesh, bool applyBaseVertex) const;
    // The sub-mesh's indices (16- or 32-bit by MeshIndexFlags::kIndices16) and topology; the flags are
    // MeshIndexFlags. Indices wider than a 16-bit mesh keep their low 16 bits.
    bool SetIndices(const void* indices, size_t count, int32_t subMesh, MeshTopology topology, uint32_t flags,
                    int32_t baseVertex);
    // 32-bit indices checked against the vertex count; a 16-bit mesh with more than 65535 vertices
    // first becomes a 32-bit one (its indices kept), and the whole mesh's bounds are recalculated.
    bool SetIndices(const uint32_t* indices, size_t count, int32_t subMesh, MeshTopology topology);
    void SetIndexFormat(IndexFormat format);
    IndexFormat GetIndexFormat() const { return m_SharedData->m_IndexFormat; }
    int32_t GetSubMeshCount() const { return static_cast<int32_t>(m_SharedData->m_SubMeshes.size()); }
    // Count 0 leaves no sub-mesh at all; fewer cuts the index buffer; more appends empty sub-meshes.
    void SetSubMeshCount(int32_t count, bool recalculateBounds = true);
    // Resizes the index buffer to that many indices, keeping the bytes it has.
    void ResizeIndexBuffer(size_t indexCount);
    // The sub-mesh's first vertex and vertex count from its smallest and largest stored index.
    void UpdateSubMeshVertexRange(int32_t subMesh);
    // Whether every index of every sub-mesh plus its base vertex is below the count.
    bool IndicesWithinVertexCount(uint32_t vertexCount) const;
    // Primitives over all sub-meshes, by topology.
    int32_t GetPrimitiveCount() const;
    const SubMesh& GetSubMesh(int32_t index) const
    {
        FinishPendingWork(MeshPendingWork::kBounds);
        return m_SharedData->m_SubMeshes[index];
    }
    // Null when the sub-mesh's first byte lies at or past the CPU index buffer's end.
    const uint8_t* GetSubMeshIndexData(int32_t index) const;
    SubMeshDrawRange GetSubMeshDrawRange(int32_t index, bool tessellationActive) const;
    void SetBindPoses(const Matrix4x4f* poses, size_t count);
    int32_t GetBonesPerVertex() const;
    int32_t GetMaxBoneIndex();
    bool HasValidBoneIndices(int32_t boneCount)
    {
        const int32_t m = GetMaxBoneIndex();
        return m >= 0 && m < boneCount;
    }
    const dynamic_array<MinMaxAABB>& GetCachedBonesAABB();
    const AABB& GetBounds() const
    {
        FinishPendingWork(MeshPendingWork::kBounds);
        return m_LocalAABB;
    }
    void SetBounds(const AABB& bounds);
    // The box of every position and every blend-shape vertex's moved position, then every sub-mesh's
    // box; positions stored in another format than floats are read converted. The users hear of it at
    // once; the boxes are worked out when first read (or before an edit they depend on).
    void RecalculateBounds();
    void RecalculateSubMeshBounds(int32_t subMesh);
    // Each vertex's normal: the sum over the triangles it is part of (all sub-meshes) of their
    // unnormalised face normals (area-weighted), then normalised; a vertex in no triangle gets zero.
    // Bounds stay. Worked out, like the bounds, when the vertex data is next read or edited.
    void RecalculateNormals();
    float GetMeshMetric(int32_t uvSetIndex) const;
    // Empties geometry and sub-meshes back to one empty sub-mesh; the bounds stay.
    void Clear(bool keepVertexLayout);
    // Clear(true) for a mesh filled anew at every rebuild and shared with a renderer between fills: the
    // block left to its other owners is kept, and its buffer taken again at a later fill once they
    // have let it go, so such a mesh takes no fresh memory at each fill.
    void ClearForRefill();

    // Works out the normals and bounds of the bits that were asked for and wait for a read: a mesh rebuilt
    // through many set calls a frame is normalled and bounded once, by its draw or first query.
    void FinishPendingWork(uint8_t work = MeshPendingWork::kAll) const
    {
        if ((m_PendingWork & work) != 0)
            const_cast<Mesh*>(this)->DoPendingWork(work);
    }

    // --- sharing ---
    SharedMeshData* AcquireSharedMeshData() const
    {
        FinishPendingWork();
        m_SharedData->Acquire();
        return m_SharedData;
    }
    const SharedMeshData& GetSharedMeshData() const
    {
        FinishPendingWork();
        return *m_SharedData;
    }
    // Gives the mesh a private copy when anyone else holds the block, the pending work done first; every
    // writer calls it first.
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
    // Re-stores the channels the device cannot read in formats it can (values converted).
    void ConvertToSupportedVertexFormats();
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
    // Reads the vertex bytes named by the stored streaming location on the calling thread and
    // uploads them: the path of loads without an upload manager or device.
    void UploadStreamedDataNow();
    // Queues the streamed vertex bytes' read and upload through the upload manager, the device
    // buffers made here (in the device's formats, which the vertex data's layout takes) and filled by
    // the upload callback; readable, kept and skinned vertices come back as a CPU copy. False
    // (nothing changed) when the mesh takes the synchronous path.
    bool StartAsyncUpload();
    // Main thread: waits for a started asynchronous upload and takes its buffers (or logs the
    // failed read); nothing without one. Draws and buffer changes call it first.
    void FinishAsyncUpload();
    // The started asynchronous upload's handle, else an empty one.
    AsyncUploadRequestHandle GetAsyncUploadHandle() const;
    // Names the file range the vertex bytes are read from on load and drops the CPU copy of them
    // (the layout stays): the form of a mesh stored with streamed vertex data.
    void SetStreamData(const StreamingInfo& info);
    // Null when the geometry passes the checks every reader applies (layout inside its streams and
    // bytes, whole indices, sub-meshes inside the index buffer, indices below the vertex count); else
    // the reason, for a log line.
    static const char* FindGeometryFault(const SharedMeshData& data, bool bytesStreamed = false);

    bool GetIsReadable() const { return m_IsReadable; }
    // The shared collision meshes the physics module cooks from this mesh.
    MeshCollisionData& GetCollisionData() { return m_CollisionData; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    bool GetKeepVertices() const { return m_KeepVertices; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    uint32_t GetMeshID() const { return m_MeshID; }
    const BlendShapeData& GetBlendShapes() const { return m_SharedData->m_BlendShapes; }
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetBoneNameHashes(const uint32_t* hashes, size_t count) { m_BoneNameHashes.assign(hashes, hashes + count); }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    // Replaces the blend shapes (the combiner's and the importer's form); the bounds are the caller's.
    void SetBlendShapes(const BlendShapeData& shapes);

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
    // UnshareMeshData leaving the pending work of the bits in `kept` (an edit that does not change what it
    // is worked out from) for later.
    void UnshareForEdit(uint8_t kept);
    void DoPendingWork(uint8_t work);
    void ComputeNormals();
    void ComputeBounds();
    void ResizeVertexData(uint32_t count, uint32_t addMask, uint32_t removeMask, const VertexChannelFormats& formats,
                          uint32_t overwrittenMask = 0);
    void ResizeVariableBoneWeights(uint32_t oldCount, uint32_t newCount);
    void WidenIndicesTo32Bits();
    void WriteSubMeshIndices(int32_t subMesh, const void* indices, size_t count, MeshTopology topology, uint32_t flags);
    void SetChannelFromArray(int32_t channel, VertexChannelFormat format, const void* data, size_t count,
                             const char* name);
    void TriangulateForGpu(dynamic_array<uint8_t>& indices);
    // SetChannelArrays' two ends: the cleared mesh laid out for a builder's channels of n vertices;
    // then, the channels written, the triangles of sub-mesh 0 (flags added to the builder's), its box
    // (the vertices' own box when the triangles are the quads of every vertex) and the bounds. The
    // triangles are 32-bit, or 16-bit by MeshIndexFlags::kIndices16 for the quads of every vertex alone.
    void LayOutBuilderChannels(uint32_t n);
    void FinishBuilderChannels(const void* triangles, size_t indexCount, const PointBox& box,
                               bool quadsOfEveryVertex, uint32_t flags);
    // SetQuadVertices' end: the two triangles of each quad of the n vertices, with the vertices' box.
    void FinishQuadTriangles(const PointBox& box, uint32_t n);

    enum class LeftBlock
    {
        kGivenUp,
        kKept,
    };
    void ClearBlock(bool keepVertexLayout, LeftBlock left);

    SharedMeshData* m_SharedData;
    // The block ClearForRefill last left to other owners, with this mesh's reference, or null.
    SharedMeshData* m_LeftBlock = nullptr;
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
    uint8_t m_PendingWork = 0; // MeshPendingWork bits
    AABB m_LocalAABB;
    dynamic_array<MinMaxAABB> m_BonesAABB{kMemGeometry};
    dynamic_array<uint32_t> m_BoneNameHashes{kMemGeometry};
    uint32_t m_RootBoneNameHash = 0;
    int32_t m_MaxBoneIndex = -1;
    MeshCollisionData m_CollisionData; // its stale mark is set by every change of positions or indices
    int32_t m_MeshUsageFlags = 0;
    uint32_t m_MeshID = 0;
    MeshUserNode m_ObjectUsers; // list head; links to itself when empty
    dynamic_array<MeshCallbackUser*> m_CallbackUsers{kMemGeometry};
    int32_t m_OwnerFilterID = 0;
    StreamingInfo m_StreamData;
    MeshAsyncUploadRecord* m_AsyncUpload = nullptr; // main thread; the callbacks see only the record
    float m_MeshMetrics[2] = {1.0f, 1.0f};
};
