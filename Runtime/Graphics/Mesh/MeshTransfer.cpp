// The mesh's stored form (version 10, sub-meshes version 2) in every transfer backend, with the
// converting reader's older forms: separate channel arrays (version 5 and before), the skin array
// (version 8 and before), sub-meshes with a strip flag (version 1), the other byte order. Readers
// fill a fresh geometry block and take it only when it passes the geometry checks.
#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/BaseClasses/Serialize/ByteSwap.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

#include <algorithm>
#include <cstring>

namespace MeshTransferCpp
{
// VertexChannelFormat takes its format as a uint8_t, so the enum is cast once here for the brace
// initializers further down.
constexpr uint8_t kFloat32 = static_cast<uint8_t>(VertexFormat::Float32);

// Stored as "VariableBoneCountWeights" with one field "m_Data".
struct StoredVariableWeights
{
    // A reference, so the transfer reads into or writes from the caller's array directly and
    // nothing has to be copied back.
    dynamic_array<uint32_t>& data;
    static const char* GetTypeString() { return "VariableBoneCountWeights"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(data, "m_Data"); }
};

// The skin record of version 8 and before: "weight[0]".."weight[3]" floats, "boneIndex[0]".. ints.
struct StoredSkinWeight
{
    // Four floats then four 32-bit ints make 32 bytes without padding. TransferFields hands an
    // array of these to ConvertVertexChannels as raw bytes under MakeBoneWeights4Layout, so the
    // order and size of the two members must keep matching that layout.
    float weight[4] = {};
    int32_t boneIndex[4] = {};
    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The brackets are part of the stored field names; each weight and index is a field of its
        // own, not an element of a stored array.
        static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kBones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        for (int32_t i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], kWeights[i]);
        for (int32_t i = 0; i < 4; ++i)
            transfer.Transfer(boneIndex[i], kBones[i]);
    }
};

// Writes count elements given in the source format into one channel of the block.
void WriteChannel(VertexData& vertices, VertexAttribute channel, VertexChannelFormat format, const void* data,
                  uint32_t count)
{
    // Does nothing when the block lacks the channel, has no storage yet, or there is no source
    // array, so callers can pass every array without testing it first.
    if (!vertices.HasChannel(channel) || vertices.GetData() == nullptr || data == nullptr)
        return;
    // Serves only as the layout of the source: it names one channel in the given format, while the
    // bytes come from data.
    VertexData single;
    single.SetSingleChannel(count, static_cast<int32_t>(channel), format);
    // The smaller of the two counts bounds the copy, so neither the source array nor the block is
    // overrun.
    ConvertVertexChannels(std::min(count, vertices.GetVertexCount()), ChannelBit(channel), single,
                          static_cast<const uint8_t*>(data), vertices, vertices.GetData());
}

// Version 5 and before: the channels as separate arrays, each copied as far as it and the count reach.
template <class TransferFunction> void ReadChannelArrays(TransferFunction& transfer, VertexData& vertices)
{
    // All six arrays are read before the block is touched, because its vertex count and channel
    // mask are known only once every array has arrived.
    dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc);
    dynamic_array<Vector2f> uv0(kMemTempAlloc), uv1(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    transfer.Transfer(positions, "m_Vertices");
    transfer.Transfer(uv0, "m_UV");
    transfer.Transfer(uv1, "m_UV1");
    transfer.Transfer(tangents, "m_Tangents");
    transfer.Transfer(normals, "m_Normals");
    transfer.Transfer(colors, "m_Colors");
    // A channel exists when its array holds at least one element. Positions and uv0 alone, for
    // example, give a mask of just those two bits.
    uint32_t mask = 0;
    mask |= positions.empty() ? 0 : ChannelBit(VertexAttribute::Position);
    mask |= normals.empty() ? 0 : ChannelBit(VertexAttribute::Normal);
    mask |= tangents.empty() ? 0 : ChannelBit(VertexAttribute::Tangent);
    mask |= colors.empty() ? 0 : ChannelBit(VertexAttribute::Color);
    mask |= uv0.empty() ? 0 : ChannelBit(VertexAttribute::UV0);
    mask |= uv1.empty() ? 0 : ChannelBit(VertexAttribute::UV1);
    // The positions alone decide the vertex count; a longer array of another channel does not
    // enlarge the mesh.
    const uint32_t count = static_cast<uint32_t>(positions.size());
    // A block that already has this count and these channels keeps its layout and is overwritten
    // in place. Otherwise it is rebuilt with the default order and formats, under the same memory
    // label.
    if (count != vertices.GetVertexCount() || mask != vertices.GetChannelMask())
    {
        vertices = VertexData(vertices.GetLabel());
        vertices.Resize(count, mask, 0, kDefaultChannelOrder, kDefaultChannelFormats);
    }
    // Limits each array to the vertex count. With 100 positions, 80 uv0 entries fill vertices 0 to
    // 79 and leave the last 20 as they were; 120 entries lose their last 20.
    auto copy = [&](VertexAttribute channel, VertexChannelFormat format, const void* data, size_t size)
    { WriteChannel(vertices, channel, format, data, static_cast<uint32_t>(std::min<size_t>(size, count))); };
    copy(VertexAttribute::Position, {kFloat32, 3}, positions.data(), positions.size());
    copy(VertexAttribute::Normal, {kFloat32, 3}, normals.data(), normals.size());
    copy(VertexAttribute::Tangent, {kFloat32, 4}, tangents.data(), tangents.size());
    copy(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}, colors.data(), colors.size());
    copy(VertexAttribute::UV0, {kFloat32, 2}, uv0.data(), uv0.size());
    copy(VertexAttribute::UV1, {kFloat32, 2}, uv1.data(), uv1.size());
}

// Reverses each index in place, so the 16-bit bytes 34 12 become 12 34. Bytes after the last whole
// index stay as they are: of 5 bytes with size 2, the fifth is untouched, and FindGeometryFault
// later refuses such a buffer. indexSize must be above zero, or the loop would not advance.
void SwapIndexBytes(dynamic_array<uint8_t>& indices, uint32_t indexSize)
{
    for (size_t i = 0; i + indexSize <= indices.size(); i += indexSize)
        std::reverse(indices.begin() + i, indices.begin() + i + indexSize);
}
} // namespace MeshTransferCpp

// The mesh's private parts the transfer reads and writes.
struct MeshTransferAccess
{
    // What a read fills before it is taken: the geometry block and the mesh's own stored fields.
    struct Stored
    {
        // One reference, obtained from Clone and not released by this struct. Mesh::Transfer must
        // either release it when it refuses the data or hand it to m_SharedData.
        SharedMeshData* data;
        dynamic_array<uint32_t> boneNameHashes{kMemGeometry};
        // Unlike its neighbours, this one is not filled from the mesh before a read, so data
        // without the field leaves it empty and not holding bounds of the earlier bones.
        dynamic_array<MinMaxAABB> bonesAABB{kMemGeometry};
        uint32_t rootBoneNameHash = 0;
        uint8_t compression = 0;
        bool isReadable = true;
        bool keepVertices = false;
        bool keepIndices = false;
        AABB localAABB;
        int32_t usageFlags = 0;
        float metrics[2] = {1.0f, 1.0f};
        StreamingInfo streamData;
    };

    template <class TransferFunction>
    static void TransferFields(Mesh& mesh, TransferFunction& transfer, SharedMeshData& data, BlendShapeData& shapes,
                               dynamic_array<uint32_t>& boneNameHashes, uint32_t& rootHash,
                               dynamic_array<MinMaxAABB>& bonesAABB, uint8_t& compression, bool& readable,
                               bool& keepVertices, bool& keepIndices, AABB& localAABB, int32_t& usageFlags,
                               float (&metrics)[2], StreamingInfo& streamData);
};

// One field list serves reading and writing, so both sides keep the same order. A read passes the
// members of a Stored and a write passes the mesh's own; the mesh argument is used only for stream
// placement and for compressing and decompressing.
template <class TransferFunction>
void MeshTransferAccess::TransferFields(Mesh& mesh, TransferFunction& transfer, SharedMeshData& data,
                                        BlendShapeData& shapes, dynamic_array<uint32_t>& boneNameHashes,
                                        uint32_t& rootHash, dynamic_array<MinMaxAABB>& bonesAABB, uint8_t& compression,
                                        bool& readable, bool& keepVertices, bool& keepIndices, AABB& localAABB,
                                        int32_t& usageFlags, float (&metrics)[2], StreamingInfo& streamData)
{
    using namespace MeshTransferCpp;
    transfer.Transfer(data.m_SubMeshes, "m_SubMeshes", kMetaHidden);
    transfer.Transfer(shapes, "m_Shapes", kMetaHidden);
    transfer.Transfer(data.m_BindPoses, "m_BindPose", kMetaHidden);
    transfer.Transfer(boneNameHashes, "m_BoneNameHashes", kMetaHidden);
    transfer.Transfer(rootHash, "m_RootBoneNameHash", kMetaHidden);
    transfer.Transfer(bonesAABB, "m_BonesAABB", kMetaHidden);
    StoredVariableWeights variable{data.m_VariableBoneCountWeights};
    transfer.TransferWithTypeString(variable, "m_VariableBoneCountWeights", "VariableBoneCountWeights", kMetaHidden);
    transfer.Transfer(compression, "m_MeshCompression", kMetaHidden);
    transfer.Transfer(readable, "m_IsReadable", kMetaHidden);
    transfer.Transfer(keepVertices, "m_KeepVertices", kMetaHidden);
    transfer.Transfer(keepIndices, "m_KeepIndices", kMetaHidden);
    // Closes the run of the compression byte and the three flags. Readers and writers must align
    // at the same places, or the following fields would be taken from different offsets.
    transfer.Align();
    // Must follow the transfer of compression, since a read has the data's value only from then
    // on. With the no-compression flag set, the raw buffers are used even though the stored level
    // stays nonzero.
    const bool compressed = compression != 0 && !transfer.HasFlag(kTransferNoMeshCompression);
    // Travels as a 32-bit int: 1 means 32-bit indices and any other value reads as 16-bit. It has
    // to be settled before the index bytes are swapped or checked, because GetIndexSize depends on
    // it.
    int32_t indexFormat = static_cast<int32_t>(data.m_IndexFormat);
    transfer.Transfer(indexFormat, "m_IndexFormat", kMetaHidden);
    if constexpr (TransferFunction::IsReadingAny())
        data.m_IndexFormat = indexFormat == 1 ? IndexFormat::UInt32 : IndexFormat::UInt16;

    CompressedMesh compressedMesh;
    if constexpr (TransferFunction::IsReadingAny())
    {
        // Scratch targets for compressed data: the raw fields are still transferred to keep the
        // field sequence, but what they hold is dropped, as the geometry then comes from the
        // compressed mesh.
        dynamic_array<uint8_t> skippedIndices(kMemTempAlloc);
        VertexData skippedVertices(kMemTempAlloc);
        transfer.Transfer(compressed ? skippedIndices : data.m_IndexBuffer, "m_IndexBuffer", kMetaHidden);
        dynamic_array<StoredSkinWeight> skin(kMemTempAlloc);
        bool hasSkin = false;
        bool oldArrays = false;
        // The version tests are compiled only into the safe-reading backend; other readers expect
        // the current form.
        if constexpr (TransferFunction::IsSafeReading())
        {
            if (transfer.IsVersionAtMost(8))
            {
                transfer.Transfer(skin, "m_Skin");
                hasSkin = !skin.empty();
            }
            oldArrays = transfer.IsVersionAtMost(5);
            // Old data that is compressed reads neither the separate arrays nor m_VertexData; its
            // vertices come from Decompress below.
            if (oldArrays && !compressed)
                ReadChannelArrays(transfer, data.m_VertexData);
        }
        if (!oldArrays)
            transfer.Transfer(compressed ? skippedVertices : data.m_VertexData, "m_VertexData", kMetaHidden);
        transfer.Align();
        if constexpr (TransferFunction::IsSafeReading())
        {
            if (transfer.HasFlag(kTransferSwapBytes))
            {
                // Index and vertex data are held as raw bytes, so their multi-byte values have to
                // be turned around here, once the index size is known.
                SwapIndexBytes(data.m_IndexBuffer, data.GetIndexSize());
                data.m_VertexData.SwapEndianness();
            }
        }
        // Runs after the vertex bytes are swapped: the skin records were read as typed floats and
        // ints, and merging them earlier would have their values reversed once more.
        if (hasSkin)
        {
            VertexData& vertices = data.m_VertexData;
            // The records match vertices by position in the array, so the counts must be equal. On
            // a mismatch the error is logged and the read goes on without these weights.
            if (skin.size() == vertices.GetVertexCount() && vertices.GetData() != nullptr)
            {
                // Bits 12 and 13, together 0x3000, are the two channels that receive the bone
                // weights and bone indices.
                constexpr uint32_t kBones = (1u << 12) | (1u << 13);
                vertices.Resize(vertices.GetVertexCount(), kBones, kBones,
                                mesh.GetStreamPlacement(vertices.GetChannelMask() | kBones), kDefaultChannelFormats);
                const VertexLayout source = MakeBoneWeights4Layout(vertices.GetVertexCount());
                ConvertVertexChannels(vertices.GetVertexCount(), kBones, source,
                                      reinterpret_cast<const uint8_t*>(skin.data()), vertices, vertices.GetData());
            }
            else
                ErrorString("Serialized bone weights have unexpected size");
        }
        transfer.Transfer(compressedMesh, "m_CompressedMesh", kMetaHidden);
        bool readCompressed = compressed;
        // Safe reading can meet data that declares compression but has no m_CompressedMesh field;
        // decompressing the default object would then replace the geometry with nothing that was
        // stored.
        if constexpr (TransferFunction::IsSafeReading())
            readCompressed = compressed && transfer.DidReadLastField();
        if (readCompressed)
        {
            if (indexFormat > 1)
                data.m_IndexFormat = IndexFormat::UInt16;
            if (!compressedMesh.Decompress(mesh, data))
                data.m_SubMeshes.clear(); // refused below: the mesh keeps what it had
        }
    }
    else
    {
        dynamic_array<uint8_t> noIndices(kMemTempAlloc);
        VertexData noVertices(kMemTempAlloc);
        // This branch also serves backends that are neither reading nor writing; they pass an
        // uncompressed, default CompressedMesh and skip the costly work.
        if constexpr (TransferFunction::IsWriting())
            if (compressed)
                compressedMesh.Compress(mesh, GetMeshCompressionSettings(compression));
        transfer.Transfer(compressed ? noIndices : data.m_IndexBuffer, "m_IndexBuffer", kMetaHidden);
        transfer.Transfer(compressed ? noVertices : data.m_VertexData, "m_VertexData", kMetaHidden);
        transfer.Align();
        transfer.Transfer(compressedMesh, "m_CompressedMesh", kMetaHidden);
    }
    StoredMeshAABB bounds{localAABB};
    transfer.TransferWithTypeString(bounds, "m_LocalAABB", "AABB", kMetaHidden);
    transfer.Transfer(usageFlags, "m_MeshUsageFlags", kMetaHidden);
    // Baked collision meshes need the 3D physics module; their bytes are read and dropped, and written empty.
    dynamic_array<uint8_t> bakedConvex(kMemTempAlloc), bakedTriangles(kMemTempAlloc);
    transfer.Transfer(bakedConvex, "m_BakedConvexCollisionMesh", kMetaHidden);
    transfer.Transfer(bakedTriangles, "m_BakedTriangleCollisionMesh", kMetaHidden);
    transfer.Transfer(metrics[0], "m_MeshMetrics[0]");
    transfer.Transfer(metrics[1], "m_MeshMetrics[1]");
    transfer.Align();
    // A path that is not empty tells Mesh::Transfer that the vertex bytes lie outside this data,
    // which relaxes the layout check accordingly.
    transfer.Transfer(streamData, "m_StreamData");
}

template <class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    // Comes first because the code below reads the mesh's fields and may replace its shared data.
    FinishPendingWork();
    Super::Transfer(transfer);
    transfer.SetVersion(10);
    if constexpr (TransferFunction::IsRemapping())
    {
        // A mesh holds no references.
    }
    else if constexpr (TransferFunction::IsReadingAny())
    {
        MeshTransferAccess::Stored stored;
        stored.data = m_SharedData->Clone(); // fields the data lacks keep the mesh's values
        stored.boneNameHashes = m_BoneNameHashes;
        stored.rootBoneNameHash = m_RootBoneNameHash;
        stored.compression = m_MeshCompression;
        stored.isReadable = m_IsReadable;
        stored.keepVertices = m_KeepVertices;
        stored.keepIndices = m_KeepIndices;
        stored.localAABB = m_LocalAABB;
        stored.usageFlags = m_MeshUsageFlags;
        stored.metrics[0] = m_MeshMetrics[0];
        stored.metrics[1] = m_MeshMetrics[1];
        stored.streamData = m_StreamData;
        MeshTransferAccess::TransferFields(*this, transfer, *stored.data, stored.data->m_BlendShapes, stored.boneNameHashes,
                                           stored.rootBoneNameHash, stored.bonesAABB, stored.compression,
                                           stored.isReadable, stored.keepVertices, stored.keepIndices, stored.localAABB,
                                           stored.usageFlags, stored.metrics, stored.streamData);
        // Nothing in the mesh's own geometry fields has been changed up to here, so a refusal
        // needs no rollback.
        const char* fault = FindGeometryFault(*stored.data, !stored.streamData.path.empty());
        if (fault == nullptr)
            for (const MeshBlendShape& shape : stored.data->m_BlendShapes.shapes)
                if (static_cast<uint64_t>(shape.firstVertex) + shape.vertexCount > stored.data->m_BlendShapes.vertices.size())
                    fault = "a blend shape names vertices it does not have";
        if (fault != nullptr)
        {
            ErrorStringObject(Format("Mesh '%s' cannot be loaded: %s.", GetName(), fault).c_str(), GetInstanceID());
            // Drops the clone's only reference on the refusal path; the mesh goes on with its
            // previous data.
            stored.data->Release();
            return;
        }
        // Gives up only the mesh's own reference. A skin job that attached the old data holds
        // another, so that data outlives the swap until the job's record is freed.
        m_SharedData->Release();
        m_SharedData = stored.data;
        m_BoneNameHashes = std::move(stored.boneNameHashes);
        m_RootBoneNameHash = stored.rootBoneNameHash;
        m_MeshCompression = stored.compression;
        m_IsReadable = stored.isReadable;
        m_KeepVertices = stored.keepVertices;
        m_KeepIndices = stored.keepIndices;
        m_LocalAABB = stored.localAABB;
        m_MeshUsageFlags = stored.usageFlags;
        m_MeshMetrics[0] = stored.metrics[0];
        m_MeshMetrics[1] = stored.metrics[1];
        m_StreamData = stored.streamData;
        // Caches derived from the former geometry and bones must not outlive it, so they are
        // cleared as soon as the new data is in place.
        m_SharedData->ClearBoneCaches();
        ClearCaches();
        // The stored per-bone bounds are taken when they fit the bind poses.
        if (stored.bonesAABB.size() == m_SharedData->m_BindPoses.size())
            m_BonesAABB = std::move(stored.bonesAABB);
        // The remembered vertex format belongs to the old channel layout, and both buffers are
        // marked as changed.
        m_VertexFormat = nullptr;
        m_DirtyFlags |= kMeshVerticesDirty | kMeshIndicesDirty;
    }
    else
    {
        // Called for its effect on m_BonesAABB, which is passed to the transfer below; the return
        // value is not needed.
        if constexpr (TransferFunction::IsWriting())
            GetCachedBonesAABB();
        // A local copy goes through the transfer, so whatever a backend does to it does not reach
        // m_StreamData.
        StreamingInfo streamData = m_StreamData;
        MeshTransferAccess::TransferFields(*this, transfer, *m_SharedData, m_SharedData->m_BlendShapes, m_BoneNameHashes,
                                           m_RootBoneNameHash, m_BonesAABB, m_MeshCompression, m_IsReadable,
                                           m_KeepVertices, m_KeepIndices, m_LocalAABB, m_MeshUsageFlags, m_MeshMetrics,
                                           streamData);
    }
}

// Mesh::Transfer is a template defined in this source file, so the entry points that use it have
// to be generated here.
QUARN_IMPLEMENT_TRANSFER_ENTRIES(Mesh)

const char* Mesh::FindGeometryFault(const SharedMeshData& data, bool bytesStreamed)
{
    // Returns the first fault found as the tail of a sentence for the error message, or null. The
    // vertex layout goes first because the index test relies on its vertex count.
    if (const char* fault = data.m_VertexData.FindLayoutFault(bytesStreamed))
        return fault;
    const uint32_t indexSize = data.GetIndexSize();
    if (data.m_IndexBuffer.size() % indexSize != 0)
        return "the index bytes do not hold whole indices";
    // Also catches a failed Decompress, which signals itself by clearing the sub-meshes.
    if (data.m_SubMeshes.empty())
        return "it has no sub-mesh or its compressed form is corrupt";
    const uint32_t vertexCount = data.m_VertexData.GetVertexCount();
    const uint64_t bufferSize = data.m_IndexBuffer.size();
    for (const SubMesh& subMesh : data.m_SubMeshes)
    {
        // The unsigned cast lets one comparison cover both ends: a stored -1 becomes 4294967295
        // and is refused too.
        if (static_cast<uint32_t>(subMesh.topology) > static_cast<uint32_t>(MeshTopology::Points))
            return "a sub-mesh has an unknown topology";
        // The start must fall on a whole index and the range must end inside the buffer. With
        // 2-byte indices, firstByte 12 and indexCount 6 end at byte 24, so 24 bytes suffice. The
        // 64-bit product matters: 2147483648 indices of 2 bytes would wrap to 0 in 32 bits.
        if (subMesh.firstByte % indexSize != 0 ||
            static_cast<uint64_t>(subMesh.firstByte) + static_cast<uint64_t>(subMesh.indexCount) * indexSize >
                bufferSize)
            return "a sub-mesh lies outside the index buffer";
        // GetIndex counts in indices, not bytes: byte 12 with 2-byte indices is index 6. The range
        // test above keeps the following reads inside the buffer.
        const size_t first = subMesh.firstByte / indexSize;
        for (uint32_t i = 0; i < subMesh.indexCount; ++i)
            if (static_cast<uint64_t>(data.GetIndex(first + i)) + subMesh.baseVertex >= vertexCount)
                return "an index lies beyond the vertex count";
    }
    return nullptr;
}
