// The mesh's stored form: a test-side writer stores meshes in version 10 and in the oldest form
// (version 5: separate channel arrays, the skin array, strip-flag sub-meshes), plain and compressed;
// both readers bring back the arrays; bad stored geometry is refused with the mesh left as it was.
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Graphics/Tests/MeshTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace MeshSerializationTestsCpp
{
using MeshSerializationTest = GraphicsObjectTest;

// A version 1 sub-mesh: a strip flag where version 2 has the topology.
struct OldSubMesh
{
    // Each field defaults to zero, so a test sets just the ones it needs. A record left alone is a
    // list (isTriStrip 0) that starts at byte 0 with base vertex 0.
    uint32_t firstByte = 0, indexCount = 0, isTriStrip = 0, baseVertex = 0, firstVertex = 0, vertexCount = 0;
    AABB box;
    // The stored type name is SubMesh, not the C++ name, so a reader meets the old fields under
    // the ordinary name.
    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr bool kMayHoldReferences = false;
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(isTriStrip, "isTriStrip");
        transfer.Transfer(baseVertex, "baseVertex");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        // The box is stored through StoredMeshAABB with its type name given by hand, the same way
        // MeshRecord stores m_LocalAABB.
        StoredMeshAABB stored{box};
        transfer.TransferWithTypeString(stored, "localAABB", "AABB");
    }
};

// One vertex's bone influences in the old skin array: up to four weights, each paired by position
// with a bone index.
struct OldSkin
{
    float weight[4] = {};
    int32_t boneIndex[4] = {};
    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr bool kMayHoldReferences = false;
    template <class T> void Transfer(T& transfer)
    {
        // The brackets are part of the stored field names. The eight values are separate named
        // fields, not two arrays, and a reader that matches by name needs these exact strings.
        static const char* const w[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const b[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        // All four weights come before the first bone index, so the two loops can't be merged into
        // one without changing the byte order.
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], w[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(boneIndex[i], b[i]);
    }
};

// A one-array wrapper that gives m_Data its own level below m_VariableBoneCountWeights in the
// stored form. The tests here leave it empty.
struct StoredWeights
{
    dynamic_array<uint32_t> m_Data{kMemTempAlloc};
    static const char* GetTypeString() { return "VariableBoneCountWeights"; }
    static constexpr bool kMayHoldReferences = false;
    template <class T> void Transfer(T& transfer) { transfer.Transfer(m_Data, "m_Data"); }
};

// Every stored field of a mesh as plain members, in version 10 or in the version 5 layout.
struct MeshRecord
{
    // Selects the branches in Transfer, so it has to be set before Describe runs. Members that
    // belong to the other layout are simply not stored: at version 10, for instance, whatever is
    // in oldSubMeshes or skin is ignored.
    int16_t version = 10;
    core::string name{kMemTempAlloc};
    dynamic_array<SubMesh> subMeshes{kMemTempAlloc};
    dynamic_array<OldSubMesh> oldSubMeshes{kMemTempAlloc};
    BlendShapeData shapes;
    dynamic_array<Matrix4x4f> bindPose{kMemTempAlloc};
    dynamic_array<uint32_t> boneNameHashes{kMemTempAlloc};
    uint32_t rootBoneNameHash = 0;
    dynamic_array<MinMaxAABB> bonesAABB{kMemTempAlloc};
    StoredWeights variableWeights;
    uint8_t compression = 0;
    bool readable = true, keepVertices = false, keepIndices = false;
    int32_t indexFormat = 0;
    dynamic_array<uint8_t> indexBuffer{kMemTempAlloc};
    dynamic_array<OldSkin> skin{kMemTempAlloc};
    VertexData vertexData{kMemTempAlloc};
    dynamic_array<Vector3f> vertices{kMemTempAlloc}, normals{kMemTempAlloc};
    dynamic_array<Vector2f> uv{kMemTempAlloc}, uv1{kMemTempAlloc};
    dynamic_array<Vector4f> tangents{kMemTempAlloc};
    dynamic_array<ColorRGBA32> colors{kMemTempAlloc};
    CompressedMesh compressed;
    AABB localAABB;
    int32_t usageFlags = 0;
    dynamic_array<uint8_t> bakedConvex{kMemTempAlloc}, bakedTriangles{kMemTempAlloc};
    float metrics[2] = {1, 1};
    StreamingInfo streamData;

    // The one routine both describes the fields and writes them, so the type tree and the bytes
    // can't disagree. The order of the calls is the stored order; a field added or moved here
    // shifts everything after it in both.
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        if (version >= 10)
            transfer.Transfer(subMeshes, "m_SubMeshes");
        else
            transfer.Transfer(oldSubMeshes, "m_SubMeshes");
        transfer.Transfer(shapes, "m_Shapes");
        transfer.Transfer(bindPose, "m_BindPose");
        transfer.Transfer(boneNameHashes, "m_BoneNameHashes");
        transfer.Transfer(rootBoneNameHash, "m_RootBoneNameHash");
        transfer.Transfer(bonesAABB, "m_BonesAABB");
        transfer.Transfer(variableWeights, "m_VariableBoneCountWeights");
        transfer.Transfer(compression, "m_MeshCompression");
        transfer.Transfer(readable, "m_IsReadable");
        transfer.Transfer(keepVertices, "m_KeepVertices");
        transfer.Transfer(keepIndices, "m_KeepIndices");
        // Padding belongs to the stored layout. It follows the run of one-byte fields (compression
        // and three flags), before the 32-bit index format.
        transfer.Align();
        transfer.Transfer(indexFormat, "m_IndexFormat");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        // The two version tests nest: a version 5 record stores the skin array and the separate
        // channel arrays, versions 6 to 8 would store the skin beside m_VertexData, and version 10
        // stores m_VertexData alone.
        if (version <= 8)
            transfer.Transfer(skin, "m_Skin");
        if (version <= 5)
        {
            transfer.Transfer(vertices, "m_Vertices");
            transfer.Transfer(uv, "m_UV");
            transfer.Transfer(uv1, "m_UV1");
            transfer.Transfer(tangents, "m_Tangents");
            transfer.Transfer(normals, "m_Normals");
            transfer.Transfer(colors, "m_Colors");
        }
        else
            transfer.Transfer(vertexData, "m_VertexData");
        // Runs after either branch, so the compressed mesh starts aligned whichever vertex layout
        // was stored.
        transfer.Align();
        transfer.Transfer(compressed, "m_CompressedMesh");
        StoredMeshAABB stored{localAABB};
        transfer.TransferWithTypeString(stored, "m_LocalAABB", "AABB");
        transfer.Transfer(usageFlags, "m_MeshUsageFlags");
        transfer.Transfer(bakedConvex, "m_BakedConvexCollisionMesh");
        transfer.Transfer(bakedTriangles, "m_BakedTriangleCollisionMesh");
        // Like the old skin's weights, the two metrics are stored as separate fields with the
        // index in the name.
        transfer.Transfer(metrics[0], "m_MeshMetrics[0]");
        transfer.Transfer(metrics[1], "m_MeshMetrics[1]");
        transfer.Align();
        transfer.Transfer(streamData, "m_StreamData");
    }
};

// Passes the record through Transfer twice, first to build the type tree and then to produce the
// bytes that the tree describes. The root node is declared as a Mesh called Base, which lets
// SafeReadObject read the result into a real Mesh. The writer is bound to the buffer before the
// transfer and completed after it, so the bytes are ready when this returns.
void Describe(MeshRecord& record, TypeTree& tree, ByteBuffer& bytes)
{
    GenerateTypeTree generate(tree, 0);
    generate.BeginTransfer(CommonTypeName("Base"), "Mesh", &record, kNoMetaFlags);
    record.Transfer(generate);
    generate.EndTransfer();
    StreamedBinaryWrite write(0);
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    record.Transfer(write);
    write.GetCachedWriter().CompleteWriting();
}

// x and y each span 0 to 1, which gives the range of 1 that the compression test's tolerance uses.
// The 0.5 in the last corner keeps z from being flat.
const Vector3f kPositions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}};
// All four are unit length (0.6 and 0.8 square to 0.36 and 0.64), as rebuilding z from x and y
// requires. Two point to negative z, so a lost sign shows up.
const Vector3f kNormals[4] = {{0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, -1}, {0.6f, 0, -0.8f}};
const Vector2f kUV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 0.25f}};
// The alpha of 128 is the one component that is neither 0 nor 255, so it reveals rounding or a
// dropped alpha channel.
const ColorRGBA32 kColors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};

// A mesh with positions, normals, UV0, bytes colours and two sub-meshes.
void BuildSource(Mesh& mesh)
{
    mesh.SetName("Deck");
    mesh.SetVertices(kPositions, 4);
    mesh.SetChannel(VertexAttribute::Normal, {kF32, 3}, kNormals, 4);
    mesh.SetChannel(VertexAttribute::UV0, {kF32, 2}, kUV, 4);
    mesh.SetChannel(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}, kColors, 4);
    // Both sub-meshes must exist before indices are given to sub-mesh 1.
    mesh.SetSubMeshCount(2);
    const uint32_t first[3] = {0, 1, 2};
    const uint32_t second[3] = {0, 2, 3};
    mesh.SetIndices(first, 3, 0, MeshTopology::Triangles);
    mesh.SetIndices(second, 3, 1, MeshTopology::Triangles);
}

// Reads the index buffer from end to end across sub-meshes, widened to 32 bits. A mesh from
// BuildSource gives 0, 1, 2, 0, 2, 3.
std::vector<uint32_t> IndicesOf(const Mesh& mesh)
{
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < mesh.GetSharedMeshData().GetIndexCount(); ++i)
        indices.push_back(mesh.GetSharedMeshData().GetIndex(i));
    return indices;
}

// Reads one channel into a vector with an element per vertex. The format must fill exactly one T,
// such as two floats for a Vector2f, because GetChannel writes straight into the vector's storage.
// When GetChannel refuses, the result is empty, which a size check tells apart from real values.
template <class T, size_t N>
std::vector<T> ChannelOf(const Mesh& mesh, VertexAttribute channel, VertexChannelFormat format)
{
    std::vector<T> values(static_cast<size_t>(mesh.GetVertexCount()));
    if (!mesh.GetChannel(channel, format, values.data()))
        values.clear();
    return values;
}
} // namespace MeshSerializationTestsCpp
using namespace MeshSerializationTestsCpp;

// Writes one mesh and reads the same bytes twice: once straight through, and once with the type
// tree as a guide. The two readers must agree on every checked value.
TEST_F(MeshSerializationTest, PlainMeshReadsBackEqualThroughBothReaders)
{
    Mesh& source = MakeLoose<Mesh>();
    BuildSource(source);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    for (bool converting : {false, true})
    {
        SCOPED_TRACE(converting ? "converting reader" : "streamed reader");
        Mesh& read = MakeLoose<Mesh>();
        // The reader must consume exactly the whole buffer, so a field skipped or read too long
        // fails here even if the checked values happen to match.
        EXPECT_EQ(converting ? SafeReadObject(read, tree, bytes) : ReadObject(read, bytes), bytes.size());
        EXPECT_STREQ(read.GetName(), "Deck");
        ASSERT_EQ(read.GetVertexCount(), 4);
        const VertexData& a = source.GetSharedMeshData().m_VertexData;
        const VertexData& b = read.GetSharedMeshData().m_VertexData;
        // The layout is compared before the raw bytes, since equal bytes mean equal channels only
        // when both meshes lay them out alike.
        EXPECT_TRUE(a.SameLayoutAs(b));
        EXPECT_EQ(std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetDataSize())), 0);
        EXPECT_EQ(IndicesOf(read), IndicesOf(source));
        ASSERT_EQ(read.GetSubMeshCount(), 2);
        // The second sub-mesh starts after the first one's three 16-bit indices: 3 * 2 = 6 bytes.
        EXPECT_EQ(read.GetSubMesh(1).firstByte, 6u);
        EXPECT_EQ(read.GetBounds(), source.GetBounds());
        EXPECT_NE(read.GetDirtyFlags() & kMeshVerticesDirty, 0) << "loaded data uploads when first drawn";
    }
}

// Stores the same source mesh at compression level 1. Indices and colours must come back exactly,
// while positions, normals and coordinates may be off by about one quantisation step, worked out
// from that level's bit counts.
TEST_F(MeshSerializationTest, CompressedMeshDecodesWithinItsQuantisation)
{
    Mesh& source = MakeLoose<Mesh>();
    BuildSource(source);
    source.SetMeshCompression(1);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    const MeshCompressionSettings bits = GetMeshCompressionSettings(1);
    for (bool converting : {false, true})
    {
        SCOPED_TRACE(converting ? "converting reader" : "streamed reader");
        Mesh& read = MakeLoose<Mesh>();
        EXPECT_EQ(converting ? SafeReadObject(read, tree, bytes) : ReadObject(read, bytes), bytes.size());
        ASSERT_EQ(read.GetVertexCount(), 4);
        EXPECT_EQ(IndicesOf(read), IndicesOf(source));
        const dynamic_array<Vector3f> positions = read.GetVertices();
        // With b bits a range is cut into 2^b - 1 steps; 10 bits, for example, would give 1/1023.
        // Allowing a whole step covers both rounding and truncation. The z values span only 0.5,
        // so for them this bound is generous.
        const float positionStep = 1.0f / static_cast<float>((1 << bits.positionBits) - 1); // range 1
        for (int v = 0; v < 4; ++v)
        {
            EXPECT_NEAR(positions[v].x, kPositions[v].x, positionStep);
            EXPECT_NEAR(positions[v].z, kPositions[v].z, positionStep);
        }
        const std::vector<Vector3f> normals = ChannelOf<Vector3f, 3>(read, VertexAttribute::Normal, {kF32, 3});
        ASSERT_EQ(normals.size(), 4u);
        // Components of a unit normal lie between -1 and 1, so the widest possible range is 2.
        const float normalStep = 2.0f / static_cast<float>((1 << bits.normalBits) - 1);
        for (int v = 0; v < 4; ++v)
        {
            SCOPED_TRACE(v);
            EXPECT_NEAR(normals[v].y, kNormals[v].y, normalStep);
            // z is not stored but follows from sqrt(1 - x*x - y*y), so errors in x and y carry
            // over into it and the tolerance is looser. The first and third normals share x = y =
            // 0; only the sign separates 1 from -1, and losing it would miss by 2.
            EXPECT_NEAR(normals[v].z, kNormals[v].z, 0.05f) << "z rebuilt from x, y and the sign";
        }
        const std::vector<Vector2f> uv = ChannelOf<Vector2f, 2>(read, VertexAttribute::UV0, {kF32, 2});
        ASSERT_EQ(uv.size(), 4u);
        // Of all the source coordinates, 0.25 is the only one not at an end of the 0 to 1 range,
        // so it is the one that really tests the steps in between.
        EXPECT_NEAR(uv[3].y, 0.25f, 1.0f / ((1 << bits.uvBits) - 1));
        const std::vector<ColorRGBA32> colors =
            ChannelOf<ColorRGBA32, 4>(read, VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4});
        ASSERT_EQ(colors.size(), 4u);
        EXPECT_EQ(colors[3].a, 128);
        EXPECT_EQ(colors[1].g, 255);
    }
}

// Builds version 5 records of a single triangle and reads them through the type tree, since their
// fields differ from the current layout. The cases vary the skin array's length and whether the
// geometry is plain or compressed.
TEST_F(MeshSerializationTest, OldestFormReadsItsChannelArraysSkinAndStripFlag)
{
    struct Case
    {
        const char* name;
        uint8_t compression;
        size_t skinRecords;
        bool wantsBones;
        bool wantsSizeError;
    };
    // The mesh has three vertices, so three skin records match and give bone weights. One record
    // is a mismatch: it is logged and the mesh gets no weights. No records at all means an
    // unskinned mesh, which is not an error.
    const Case cases[] = {{"plain, full skin", 0, 3, true, false},
                          {"plain, half the skin", 0, 1, false, true},
                          {"compressed", 1, 0, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshRecord record;
        record.version = 5;
        record.name.assign("Old");
        OldSubMesh subMesh;
        subMesh.indexCount = 3;
        // The old flag must come back as the TriangleStrip topology. A strip of three indices is
        // one triangle, so the index list itself stays 0, 1, 2.
        subMesh.isTriStrip = 1;
        subMesh.vertexCount = 3;
        record.oldSubMeshes.push_back(subMesh);
        const uint16_t indices[3] = {0, 1, 2};
        // The index buffer is raw bytes: three 16-bit indices make 6.
        record.indexBuffer.assign(reinterpret_cast<const uint8_t*>(indices),
                                  reinterpret_cast<const uint8_t*>(indices) + 6);
        record.vertices.assign(kPositions, kPositions + 3);
        record.normals.assign(kNormals, kNormals + 3);
        // Deliberately one coordinate short of the three vertices, to show that the missing one
        // reads as zero.
        record.uv.assign(kUV, kUV + 2);
        for (size_t i = 0; i < c.skinRecords; ++i)
        {
            OldSkin skin;
            // Binds vertex i fully to bone i; the other three influences stay at weight 0.
            skin.weight[0] = 1;
            skin.boneIndex[0] = static_cast<int32_t>(i);
            record.skin.push_back(skin);
        }
        // Moves the geometry into the compressed part. The plain arrays are emptied afterwards, so
        // the positions read back can only have come from the compressed data.
        if (c.compression != 0)
        {
            Mesh& plain = MakeLoose<Mesh>();
            plain.SetVertices(kPositions, 3);
            const uint32_t triangle[3] = {0, 1, 2};
            plain.SetIndices(triangle, 3, 0, MeshTopology::Triangles);
            record.compressed.Compress(plain, GetMeshCompressionSettings(1));
            record.compression = 1;
            record.vertices.clear();
            record.normals.clear();
            record.uv.clear();
        }
        TypeTree tree(kMemTempAlloc);
        ByteBuffer bytes(kMemTempAlloc);
        Describe(record, tree, bytes);
        Mesh& read = MakeLoose<Mesh>();
        // Capturing starts just before the read, so messages from building the record can't be
        // mistaken for the reader's. The size message is also checked to be absent in the cases
        // that don't expect it.
        LogCapture log;
        EXPECT_EQ(SafeReadObject(read, tree, bytes), bytes.size());
        ASSERT_EQ(read.GetVertexCount(), 3);
        EXPECT_EQ(read.GetSubMesh(0).topology, MeshTopology::TriangleStrip);
        EXPECT_EQ(IndicesOf(read), (std::vector<uint32_t>{0, 1, 2}));
        EXPECT_NEAR(read.GetVertices()[1].x, 1.0f, 1e-5f);
        EXPECT_EQ(read.GetSharedMeshData().HasBoneWeights(), c.wantsBones);
        EXPECT_EQ(log.HasEntryContaining("Serialized bone weights have unexpected size"), c.wantsSizeError);
        // The compressed case was made from a mesh with positions and indices only, so it has no
        // coordinates or normals to compare.
        if (c.compression == 0)
        {
            const std::vector<Vector2f> uv = ChannelOf<Vector2f, 2>(read, VertexAttribute::UV0, {kF32, 2});
            ASSERT_EQ(uv.size(), 3u);
            EXPECT_EQ(uv[1].x, 1.0f);
            EXPECT_EQ(uv[2].x, 0.0f) << "the third vertex has no stored coordinate";
            EXPECT_EQ((ChannelOf<Vector3f, 3>(read, VertexAttribute::Normal, {kF32, 3})[2].z), -1.0f);
        }
    }
}

// Each case takes a three-vertex record, spoils one thing in it and reads it over a good
// four-vertex mesh. The differing vertex counts make it plain whether the old geometry survived.
TEST_F(MeshSerializationTest, BadStoredGeometryIsRefusedAndTheMeshKeepsWhatItHad)
{
    const ScopedTestFolder folder("mesh-stream");
    const std::string missing = folder / "mesh-stream.resS";
    {
        // The file really exists and holds ten bytes, so the streaming case fails on its length
        // and not on opening it. It is closed before any read so that the text has reached it.
        FILE* file = std::fopen(missing.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("0123456789", file);
        std::fclose(file);
    }
    enum class Fault
    {
        IndexPastVertices,
        Dimension5,
        OffsetPastStream,
        StreamPastFile,
        TruncatedBits,
    };
    // The message is the part of the log text that identifies the fault, so a record refused for
    // some other reason fails the test.
    struct Case
    {
        const char* name;
        Fault fault;
        const char* message;
    };
    const Case cases[] = {
        {"index beyond the vertex count", Fault::IndexPastVertices, "an index lies beyond the vertex count"},
        {"channel dimension 5", Fault::Dimension5, "a channel has a dimension outside 1 to 4"},
        {"stream offset past the stream", Fault::OffsetPastStream, "a channel lies past the end of its stream"},
        {"streaming info beyond its file", Fault::StreamPastFile, "Failed loading async data for mesh"},
        {"truncated compressed bit vector", Fault::TruncatedBits, "Corrupt compressed mesh"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& good = MakeLoose<Mesh>();
        BuildSource(good);
        MeshRecord record;
        record.name.assign("Bad");
        SubMesh subMesh;
        subMesh.indexCount = 3;
        record.subMeshes.push_back(subMesh);
        // Three vertices allow indices 0 to 2, so 3 is the smallest index out of range.
        const uint16_t indices[3] = {0, 1, c.fault == Fault::IndexPastVertices ? uint16_t(3) : uint16_t(2)};
        record.indexBuffer.assign(reinterpret_cast<const uint8_t*>(indices),
                                  reinterpret_cast<const uint8_t*>(indices) + 6);
        VertexData& vertices = record.vertexData;
        // Lays out valid channels first. The dimension and offset faults are written over the
        // finished layout, leaving everything else in it consistent.
        vertices.Resize(3, ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Normal), 0,
                        kDefaultChannelOrder, kDefaultChannelFormats);
        if (c.fault == Fault::Dimension5)
            vertices.m_Channels[1].dimension = 5;
        if (c.fault == Fault::OffsetPastStream)
            vertices.m_Channels[1].offset = 20;
        // Offset 4 plus size 100 asks for bytes up to 104 of a ten-byte file. The record's own
        // vertex bytes are dropped, so the file is the only source left.
        if (c.fault == Fault::StreamPastFile)
        {
            record.streamData.path.assign(missing.c_str());
            record.streamData.offset = 4;
            record.streamData.size = 100;
            vertices.Deallocate();
        }
        if (c.fault == Fault::TruncatedBits)
        {
            Mesh& plain = MakeLoose<Mesh>();
            plain.SetVertices(kPositions, 3);
            record.compressed.Compress(plain, GetMeshCompressionSettings(1));
            // Halves the packed position bytes but leaves the stored item count and bit size
            // alone, so the vector claims more data than it holds.
            record.compressed.m_Vertices.m_Data.resize_uninitialized(record.compressed.m_Vertices.m_Data.size() / 2);
            record.compression = 1;
        }
        TypeTree tree(kMemTempAlloc);
        ByteBuffer bytes(kMemTempAlloc);
        Describe(record, tree, bytes);
        // The good mesh is read over, as a loaded asset would be.
        const VertexData before = good.GetSharedMeshData().m_VertexData;
        // Both the read and AwakeFromLoad run under this capture, so a fault may be reported by
        // either step.
        LogCapture log;
        SafeReadObject(good, tree, bytes);
        good.AwakeFromLoad(AwakeFromLoadMode::Default);
        EXPECT_TRUE(log.HasEntryContaining(c.message));
        // One entry with the mesh's ID is enough; it is not tied to the entry that held the
        // message.
        bool withID = false;
        for (const auto& entry : log.GetEntries())
            withID = withID || entry.instanceID == good.GetInstanceID();
        EXPECT_TRUE(withID) << "logged with the mesh's instance ID";
        // The streaming case ends differently from the rest: the old geometry is not kept, and
        // with no bytes to be had from the file the vertex data pointer is null.
        if (c.fault != Fault::StreamPastFile)
        {
            EXPECT_EQ(good.GetVertexCount(), 4) << "the mesh is left as it was";
            EXPECT_EQ(std::memcmp(before.GetData(), good.GetSharedMeshData().m_VertexData.GetData(),
                                  static_cast<size_t>(before.GetDataSize())),
                      0);
        }
        else
            EXPECT_EQ(good.GetSharedMeshData().m_VertexData.GetData(), nullptr) << "no bytes were made up";
    }
}

// A stored bit size past 24 is damaged data: unpacking writes nothing and forms no shift from it.
TEST(PackedFloatVector, UnpacksNothingWhenTheStoredBitSizeIsTooLarge)
{
    // 25 is the first size past the limit, 32 is the width at which shifting a 32-bit value is
    // undefined in C++, and 240 is far beyond both.
    for (uint8_t bits : {uint8_t(25), uint8_t(32), uint8_t(240)})
    {
        SCOPED_TRACE(int(bits));
        PackedFloatVector packed;
        packed.m_NumItems = 2;
        packed.m_Range = 1;
        packed.m_BitSize = bits;
        // 64 bytes are 512 bits, enough even for two items of 240 bits (480). The data is
        // therefore never too short, and only the bit size can be the reason for refusal.
        packed.m_Data.resize_initialized(64, 0xFF);
        EXPECT_FALSE(packed.IsConsistent());
        // The marker value shows whether anything was written: both slots must still hold it after
        // the call.
        float out[2] = {-7.0f, -7.0f};
        packed.UnpackFloats(out, 1, sizeof(float), 0, -1);
        EXPECT_EQ(out[0], -7.0f);
        EXPECT_EQ(out[1], -7.0f);
    }
}
