#pragma once
// The reference-counted geometry block of a Mesh: vertex data, the index buffer and its sub-meshes,
// bind poses, bone influences and blend shapes. Jobs and the graphics worker hold references while the mesh keeps
// working; since every writer makes the block private first (Mesh::UnshareMeshData), a block with
// more than one reference is never changed. Also the small geometry records of meshes: sub-meshes,
// bone weights, bounds and blend shapes.
//
// Threads: Acquire and Release from any thread (atomic count); everything else on the thread that
// holds the only reference, or read-only.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

enum class IndexFormat : int32_t
{
    UInt16 = 0,
    UInt32 = 1,
};

// A sub-mesh's topology is the device's primitive type (Triangles 0 to Points 5), as stored.
using MeshTopology = GfxPrimitiveType;
// Lines, line strips and points: topologies that make no triangles.
constexpr bool IsLineOrPointTopology(MeshTopology topology)
{
    return topology == MeshTopology::Lines || topology == MeshTopology::LineStrip || topology == MeshTopology::Points;
}

// Four float weights, then four bone indices (the layout of the four-bone stream).
struct BoneWeights4
{
    float weight[4] = {};
    uint32_t boneIndex[4] = {};
};
static_assert(sizeof(BoneWeights4) == 32, "the four-bone record is 32 bytes");
struct BoneWeights2
{
    float weight[2] = {};
    uint32_t boneIndex[2] = {};
};
static_assert(sizeof(BoneWeights2) == 16, "the two-bone record is 16 bytes");

// The layout of an array of BoneWeights4 as a vertex block: weights then indices in one stream.
VertexLayout MakeBoneWeights4Layout(uint32_t vertexCount);
// Appends one index of 2 or 4 bytes.
void AppendIndex(dynamic_array<uint8_t>& buffer, uint32_t index, uint32_t indexSize);

// Stored as "AABB" with "m_Center" and "m_Extent".
struct StoredMeshAABB
{
    AABB& box;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(box.m_Center, "m_Center");
        transfer.Transfer(box.m_Extent, "m_Extent");
    }
};

template <> struct TransferValueTraits<StoredMeshAABB> : DefaultTransferTraits<StoredMeshAABB>
{
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinimumStoredSize = 24;
    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction> static void Transfer(StoredMeshAABB& value, TransferFunction& transfer)
    {
        value.Transfer(transfer);
    }
};

struct SubMesh
{
    uint32_t convertedFirstByte = 0; // the triangle list made at upload for a quad or strip sub-mesh
    uint32_t convertedIndexCount = 0;
    AABB localAABB;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    MeshTopology topology = MeshTopology::Triangles;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;

    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// 40 bytes in memory and in the blend-shape device buffer.
struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index = 0;
    static const char* GetTypeString() { return "BlendShapeVertex"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex");
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(index, "index");
    }
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    static const char* GetTypeString() { return "MeshBlendShape"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.Align();
    }
};

struct MeshBlendShapeChannel
{
    core::string name{kMemGeometry};
    uint32_t nameHash = 0; // CRC-32 of the name
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};

struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices{kMemGeometry};
    dynamic_array<MeshBlendShape> shapes{kMemGeometry};
    dynamic_array<MeshBlendShapeChannel> channels{kMemGeometry};
    dynamic_array<float> fullWeights{kMemGeometry};
    static const char* GetTypeString() { return "BlendShapeData"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
};

struct SharedMeshData // a struct as the device's forward declaration names it
{
public:
    explicit SharedMeshData(MemLabelId label);
    // Only Release destroys a block (when its count reaches zero).
    ~SharedMeshData() = default;
    SharedMeshData(const SharedMeshData&) = delete;
    SharedMeshData& operator=(const SharedMeshData&) = delete;

    static SharedMeshData* Create(MemLabelId label);
    // A private copy of every member, with a count of 1.
    SharedMeshData* Clone() const;
    // A private block of what a clear of the mesh keeps, with a count of 1: the bind poses, the index
    // format and the vertex layout (the vertex bytes too when there are no vertices); the rest empty.
    SharedMeshData* CloneKeptByClear() const;
    void Acquire() { Acquire(1); }
    // count references in one step (count > 0).
    void Acquire(int32_t count) { m_RefCount.fetch_add(count, std::memory_order_relaxed); }
    // The thread that drops the count to zero frees the block.
    void Release() { Release(1); }
    // count references in one step (count > 0).
    void Release(int32_t count);
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    MemLabelId GetLabel() const { return m_Label; }

    uint32_t GetIndexSize() const { return m_IndexFormat == IndexFormat::UInt32 ? 4 : 2; }
    uint32_t GetIndexCount() const { return static_cast<uint32_t>(m_IndexBuffer.size() / GetIndexSize()); }
    // Index i of the buffer, whatever the index size.
    uint32_t GetIndex(size_t i) const;
    bool HasBoneWeights() const;
    // Influences in the layout of 1, 2 or 4 bones per vertex, or 255 for the variable form, with
    // their byte size; null when the mesh has none (or the count is unknown, logged).
    const void* GetBoneWeights(int32_t bonesPerVertex, size_t& byteSize);
    void ClearBoneCaches();

    VertexData m_VertexData;
    dynamic_array<uint8_t> m_IndexBuffer;
    dynamic_array<SubMesh> m_SubMeshes;
    dynamic_array<Matrix4x4f> m_BindPoses;
    dynamic_array<uint32_t> m_OneBoneCache;
    dynamic_array<BoneWeights2> m_TwoBoneCache;
    dynamic_array<BoneWeights4> m_FourBoneCache;
    // vertex count + 1 start offsets, then entries: bone index in the low 16 bits, UNorm16 weight above.
    dynamic_array<uint32_t> m_VariableBoneCountWeights;
    IndexFormat m_IndexFormat = IndexFormat::UInt16;
    BlendShapeData m_BlendShapes;

private:
    const BoneWeights4* GetFourBoneView();

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
};

template <class TransferFunction> void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    int32_t storedTopology = static_cast<int32_t>(topology);
    transfer.Transfer(storedTopology, "topology");
    if constexpr (TransferFunction::IsSafeReading())
    {
        if (transfer.IsVersionAtMost(1))
        {
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            storedTopology =
                static_cast<int32_t>(isTriStrip != 0 ? MeshTopology::TriangleStrip : MeshTopology::Triangles);
        }
    }
    if constexpr (TransferFunction::IsReadingAny())
        topology = static_cast<MeshTopology>(storedTopology);
    transfer.Transfer(baseVertex, "baseVertex");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    StoredMeshAABB stored{localAABB};
    transfer.TransferWithTypeString(stored, "localAABB", "AABB");
}
