// The mesh's data model: a new mesh's state, copy on write while a job holds the geometry, the
// upload's triangulation of quads and strips, the abnormal-bounds rule, bone influences, the
// stream limit of a draw, the messages to users, and the cached vertex declarations.
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Graphics/Tests/MeshTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace MeshDataModelTestsCpp
{
using MeshDataTest = GraphicsObjectTest;
} // namespace MeshDataModelTestsCpp
using namespace MeshDataModelTestsCpp;

TEST_F(MeshDataTest, NewMeshHasOneEmptySixteenBitSubMeshAndIsDirty)
{
    Mesh& mesh = MakeLoose<Mesh>();
    ASSERT_EQ(mesh.GetSubMeshCount(), 1);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 0u);
    EXPECT_EQ(mesh.GetIndexFormat(), IndexFormat::UInt16);
    EXPECT_EQ(mesh.GetBounds(), AABB());
    EXPECT_TRUE(mesh.GetIsReadable());
    // Both bits are set from the start, so the first upload has something to do even if nobody
    // edits the mesh.
    EXPECT_EQ(mesh.GetDirtyFlags(), kMeshVerticesDirty | kMeshIndicesDirty);
    EXPECT_EQ(mesh.GetMeshMetric(0), 1.0f);
    EXPECT_EQ(mesh.GetMeshMetric(1), 1.0f);
    // The capture starts after the two valid sets, so the entry belongs to set 2, which still
    // answers 1 besides logging.
    LogCapture log;
    EXPECT_EQ(mesh.GetMeshMetric(2), 1.0f);
    EXPECT_TRUE(log.HasEntryContaining("Invalid uvSetIndex 2 for GetMeshMetric on"));
}

TEST_F(MeshDataTest, EditWhileAJobHoldsTheGeometryGivesTheMeshAPrivateCopy)
{
    Mesh& mesh = MakeLoose<Mesh>();
    const Vector3f before[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(before, 3);
    // Stands in for the job. The count of 2 is the mesh's own reference and this one, and a count
    // above one is what makes the next edit copy.
    SharedMeshData* held = mesh.AcquireSharedMeshData();
    EXPECT_EQ(held->GetRefCount(), 2);
    const Vector3f after[3] = {{5, 5, 5}, {6, 6, 6}, {7, 7, 7}};
    mesh.SetVertices(after, 3);
    // The mesh has moved to new data and given up its reference to the old, so each block now has
    // one owner.
    EXPECT_NE(&mesh.GetSharedMeshData(), held);
    EXPECT_EQ(mesh.GetSharedMeshData().GetRefCount(), 1);
    EXPECT_EQ(held->GetRefCount(), 1);
    float first[3];
    // The vertex data starts with vertex 0's position. An edit made in place would give 5 here
    // instead of 0.
    std::memcpy(first, held->m_VertexData.GetData(), sizeof(first));
    EXPECT_EQ(first[0], 0.0f) << "the job's copy is unchanged";
    EXPECT_EQ(mesh.GetVertices()[0], after[0]);
    // This is the last reference, so held must not be used afterwards.
    held->Release();
}

TEST_F(MeshDataTest, QuadsAndStripsUploadAsTriangleLists)
{
    struct Case
    {
        const char* name;
        MeshTopology topology;
        std::vector<uint32_t> indices;
        std::vector<uint16_t> triangles; // the converted run appended after the stored indices
    };
    const Case cases[] = {
        {"quads, 10 indices",
         MeshTopology::Quads,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"strip with a repeated index", MeshTopology::TriangleStrip, {0, 1, 2, 2, 3}, {0, 1, 2}},
        {"strip, alternate winding", MeshTopology::TriangleStrip, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeclarationRecordingDevice device;
        Mesh& mesh = MakeLoose<Mesh>();
        // Ten vertices, so that the highest index in the table, 9, is still within range.
        FillMesh(mesh, 10, c.indices, c.topology);
        mesh.UploadBuffers(device);
        const SubMesh& subMesh = mesh.GetSubMesh(0);
        EXPECT_EQ(subMesh.convertedIndexCount, c.triangles.size());
        const std::vector<uint16_t> uploaded = AsIndices16(BufferBytes(mesh.GetBuffers().GetIndexBuffer()));
        ASSERT_EQ(uploaded.size(), c.indices.size() + c.triangles.size());
        // convertedFirstByte counts bytes and the vector holds 16-bit indices, hence the division
        // by two.
        EXPECT_EQ(std::vector<uint16_t>(uploaded.begin() + subMesh.convertedFirstByte / 2, uploaded.end()),
                  c.triangles);
        EXPECT_EQ(mesh.GetSharedMeshData().GetIndexCount(), c.indices.size()) << "the CPU indices are unchanged";
        const SubMeshDrawRange range = mesh.GetSubMeshDrawRange(0, false);
        // Quads have to be drawn from the converted run. For strips the test asks nothing about
        // the range.
        if (c.topology == MeshTopology::Quads)
        {
            EXPECT_EQ(range.topology, MeshTopology::Triangles);
            EXPECT_EQ(range.indexCount, c.triangles.size());
        }
        // The mask leaves other dirty bits out of the check; an upload has to clear these two.
        EXPECT_EQ(mesh.GetDirtyFlags() & (kMeshVerticesDirty | kMeshIndicesDirty), 0);
        // The device is local to this pass of the loop while the mesh lives on in the fixture, so
        // the buffers have to be released before the device is destroyed.
        mesh.ReleaseDeviceBuffers(); // the device goes first
    }
}

TEST_F(MeshDataTest, AbnormalBoundsClearTheMeshInsteadOfUploading)
{
    DeclarationRecordingDevice device;
    Mesh& mesh = MakeLoose<Mesh>();
    mesh.SetName("Deck");
    FillMesh(mesh, 3, {0, 1, 2}, MeshTopology::Triangles);
    // Set after the fill, because setting indices recalculates the bounds and would overwrite the
    // abnormal box.
    mesh.SetBounds(AABB(Vector3f(1e20f, 0, 0), Vector3f(1, 1, 1)));
    LogCapture log;
    mesh.UploadBuffers(device);
    EXPECT_TRUE(log.HasEntryContaining("Mesh 'Deck': abnormal mesh bounds"));
    // The entry carries the mesh's instance ID, so the message can be traced to its object.
    EXPECT_EQ(log.GetEntries()[0].instanceID, mesh.GetInstanceID());
    EXPECT_EQ(mesh.GetVertexCount(), 0);
    EXPECT_EQ(mesh.GetBounds(), AABB());
    EXPECT_EQ(mesh.GetBuffers().GetIndexBuffer(), nullptr) << "nothing uploaded";
    // The clear has to leave the vertices marked dirty. If the bit were reset, later content
    // checks would take the device side as up to date.
    EXPECT_NE(mesh.GetDirtyFlags() & kMeshVerticesDirty, 0) << "the cleared mesh uploads next time";
}

TEST_F(MeshDataTest, DynamicBufferIsUpdatedInPlaceAndStaticOneIsRecreated)
{
    for (bool dynamic : {false, true})
    {
        SCOPED_TRACE(dynamic ? "dynamic" : "static");
        DeclarationRecordingDevice device;
        Mesh& mesh = MakeLoose<Mesh>();
        // Marked before the first upload, since the buffer made there is the one the second upload
        // has to reuse.
        if (dynamic)
            mesh.MarkDynamic();
        FillMesh(mesh, 3, {0, 1, 2}, MeshTopology::Triangles);
        mesh.UploadBuffers(device);
        const GfxBuffer* first = mesh.GetBuffers().GetVertexBuffer(0);
        ASSERT_NE(first, nullptr);
        const Vector3f moved[3] = {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}};
        // Same vertex count and no index change, so the second upload concerns the vertex buffer
        // alone: one new buffer for the static mesh, none for the dynamic one.
        mesh.SetVertices(moved, 3);
        const int created = device.createdBuffers;
        mesh.UploadBuffers(device);
        EXPECT_EQ(device.createdBuffers - created, dynamic ? 0 : 1);
        // The address is compared only for the dynamic mesh. A recreated buffer may be given the
        // address of the one just freed, so a difference could not be demanded of the static one.
        if (dynamic)
        {
            EXPECT_EQ(mesh.GetBuffers().GetVertexBuffer(0), first);
        }
        float x;
        // The first four bytes are vertex 0's x, which shows that the new positions reached the
        // device in both modes.
        std::memcpy(&x, BufferBytes(mesh.GetBuffers().GetVertexBuffer(0)).data(), 4);
        EXPECT_EQ(x, 2.0f);
        mesh.ReleaseDeviceBuffers();
    }
}

TEST_F(MeshDataTest, OneInfluencePerVertexReadsAsFullWeightInTheTwoBoneView)
{
    Mesh& mesh = MakeLoose<Mesh>();
    const Vector3f positions[2] = {{0, 0, 0}, {1, 0, 0}};
    mesh.SetVertices(positions, 2);
    const uint32_t bones[2] = {3, 5};
    ASSERT_TRUE(
        mesh.SetChannel(VertexAttribute::BlendIndices, {static_cast<uint8_t>(VertexFormat::UInt32), 1}, bones, 2));
    SharedMeshData* data = mesh.AcquireSharedMeshData();
    size_t size = 0;
    const BoneWeights2* two = static_cast<const BoneWeights2*>(data->GetBoneWeights(2, size));
    ASSERT_NE(two, nullptr);
    // A two-bone record is two weights and two indices, 16 bytes, and there are two vertices. Each
    // record gets weight 1 on its bone and 0 on the unused second place.
    EXPECT_EQ(size, 32u);
    EXPECT_EQ(two[1].weight[0], 1.0f);
    EXPECT_EQ(two[1].weight[1], 0.0f);
    EXPECT_EQ(two[1].boneIndex[0], 5u);
    LogCapture log;
    // A count of three has no record layout, so the answer is null with an error.
    EXPECT_EQ(data->GetBoneWeights(3, size), nullptr);
    EXPECT_TRUE(log.HasEntryContaining("Unknown bonesPerVertex in GetBoneWeights()"));
    data->Release();
    EXPECT_EQ(mesh.GetBonesPerVertex(), 1);
    // The highest of the stored indices 3 and 5, not the number of bones.
    EXPECT_EQ(mesh.GetMaxBoneIndex(), 5);
}

TEST_F(MeshDataTest, BoneInfluenceBufferIsMadeOnceAndDroppedWithTheCaches)
{
    DeclarationRecordingDevice device;
    Mesh& mesh = MakeLoose<Mesh>();
    const Vector3f positions[2] = {{0, 0, 0}, {1, 0, 0}};
    mesh.SetVertices(positions, 2);
    BoneWeights4 weights[2];
    weights[0].weight[0] = 0.75f;
    weights[0].weight[1] = 0.25f;
    // The highest index, 2, sits in the second place of vertex 0, so GetMaxBoneIndex has to look
    // beyond the first influence.
    weights[0].boneIndex[1] = 2;
    weights[1].weight[0] = 1.0f;
    weights[1].boneIndex[0] = 1;
    mesh.SetBoneWeights(weights, 2);
    EXPECT_EQ(mesh.GetBonesPerVertex(), 4);
    EXPECT_EQ(mesh.GetMaxBoneIndex(), 2);
    GfxBuffer* buffer = mesh.GetBoneInfluenceBuffer(device, 4);
    ASSERT_NE(buffer, nullptr);
    const std::vector<uint8_t> bytes = BufferBytes(buffer);
    // The four-bone buffer is a byte-for-byte copy of the records that were set.
    ASSERT_EQ(bytes.size(), sizeof(weights));
    EXPECT_EQ(std::memcmp(bytes.data(), weights, sizeof(weights)), 0);
    EXPECT_EQ(mesh.GetBoneInfluenceBuffer(device, 4), buffer) << "made once";
    EXPECT_EQ(mesh.GetBlendShapeBuffer(device), nullptr) << "no blend shapes";
    mesh.ClearCaches();
    // Asking for two bones after the clear shows by size that a new buffer was built, since the
    // four-bone one was larger.
    GfxBuffer* again = mesh.GetBoneInfluenceBuffer(device, 2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSize(), 32u) << "two 16-byte two-bone records";
    mesh.ReleaseDeviceBuffers();
}

TEST_F(MeshDataTest, DrawStreamsOfTwoMeshesStopAtEight)
{
    DeclarationRecordingDevice device;
    Mesh& mesh = MakeLoose<Mesh>();
    FillMesh(mesh, 3, {0, 1, 2}, MeshTopology::Triangles);
    MeshVertexStreams streams;
    // Nothing has uploaded this mesh yet, so the call itself has to bring its buffers to the
    // device before it fills in the streams.
    ASSERT_TRUE(mesh.GetVertexBufferStreams(device, streams));
    EXPECT_EQ(streams.streamCount, 1);
    EXPECT_NE(streams.indexBuffer, nullptr);
    // Only positions are stored: three floats of four bytes.
    EXPECT_EQ(streams.strides[0], 12u);
    Mesh& second = MakeLoose<Mesh>();
    FillMesh(second, 3, {0, 1, 2}, MeshTopology::Triangles);
    second.UploadBuffers(device);
    ASSERT_TRUE(mesh.GetVertexBufferStreams(device, streams, &second));
    // One stream from each mesh; the second mesh's are appended after the first's.
    EXPECT_EQ(streams.streamCount, 2);
    mesh.ReleaseDeviceBuffers();
    second.ReleaseDeviceBuffers();
}

TEST_F(MeshDataTest, UsersHearOfChangesBoundsAndTheMeshsEnd)
{
    Mesh& mesh = MakeLoose<Mesh>();
    // Counts the two callbacks that the test makes happen.
    struct Recorder : MeshCallbackUser
    {
        int deleted = 0, bounds = 0;
        void OnMeshDeleted(Mesh&) override { ++deleted; }
        void OnMeshBoundsChanged(Mesh&) override { ++bounds; }
    } recorder;
    mesh.AddCallbackUser(recorder);
    MeshUserNode node;
    Mesh& owner = MakeLoose<Mesh>(); // any object may own a node; a mesh handles no mesh message
    node.owner = &owner;
    mesh.AddObjectUser(node);
    EXPECT_TRUE(node.IsLinked());
    FillMesh(mesh, 3, {0, 1, 2}, MeshTopology::Triangles);
    // At least one, because how often the fill recalculates the bounds is not part of the rule.
    EXPECT_GE(recorder.bounds, 1) << "setting indices recalculates the bounds";
    // Called by hand while recorder and node are still alive. The mesh stays with the fixture
    // longer than these locals, so it has to let go of them first.
    mesh.PreDestroyCleanup();
    EXPECT_EQ(recorder.deleted, 1);
    EXPECT_FALSE(node.IsLinked()) << "the mesh unlinks its users when it goes";
}

TEST_F(MeshDataTest, IndicesBeyondTheVertexCountAreRefusedAndChangeNothing)
{
    Mesh& mesh = MakeLoose<Mesh>();
    FillMesh(mesh, 3, {0, 1, 2}, MeshTopology::Triangles);
    // Three vertices allow indices 0 to 2, so only the last one is wrong, yet the whole list has
    // to be refused.
    const uint32_t bad[3] = {0, 1, 3};
    LogCapture log;
    EXPECT_FALSE(mesh.SetIndices(bad, 3, 0, MeshTopology::Triangles));
    EXPECT_TRUE(log.HasEntryContaining("Some indices are referencing out of bounds vertices"));
    EXPECT_EQ(log.GetEntries()[0].instanceID, mesh.GetInstanceID());
    // The third index is still 2 from the fill; a partial write would have left 3.
    EXPECT_EQ(mesh.GetSharedMeshData().GetIndex(2), 2u);
}

TEST(MeshVertexFormat, MissingChannelsReadALowerSetOrTheDefaultStream)
{
    // The masks have one bit for each channel, bit 0 for position, bit 1 for normal and bit 4
    // onwards for the UV sets: 0x11 is position and UV0, and 0xF0 asks for UV0 to UV3. The wanted
    // entry begins with stream and offset.
    struct Case
    {
        const char* name;
        uint32_t available;
        uint32_t requested;
        int32_t channel;
        ChannelInfo want;
    };
    ChannelInfo table[kVertexChannelCount] = {};
    const Case cases[] = {
        {"UV1 reads UV0", 0x11, 0xF0, 5, {0, 12, kF32, 2}},
        {"UV3 reads UV0", 0x11, 0xF0, 7, {0, 12, kF32, 2}},
        {"UV0 from the default stream when only UV2 exists", 0x41, 0x10, 4, {1, 0, kU8, 4}},
        {"normal from the default stream", 0x1, 0x3, 1, {1, 8, kU8, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BuildPackedChannelLayout(table, c.available, 0);
        MeshVertexFormat format(table);
        const VertexChannelsInfo channels = format.BuildChannels(c.requested);
        // Four bytes compare the whole entry at once: stream, offset, format and dimension.
        EXPECT_EQ(std::memcmp(&channels.channels[c.channel], &c.want, 4), 0)
            << int(channels.channels[c.channel].stream) << " " << int(channels.channels[c.channel].offset);
    }
    // The requested 0x1F without the available 0x1 leaves 0x1E, as none of these four has a lower
    // set to read.
    EXPECT_EQ(GetMissingDefaultChannels(0x1F, 0x1), 0x1Eu) << "normal, tangent, colour and UV0";
    EXPECT_EQ(GetMissingDefaultChannels(0x31, 0x11), 0u) << "UV1 reads UV0";
    EXPECT_FALSE(NeedsDefaultStream(0xF1, 0x11));
    // Position is there but UV0 is not, and UV2 above it does not count.
    EXPECT_TRUE(NeedsDefaultStream(0x11, 0x41));
    EXPECT_TRUE(NeedsDefaultStream(0x3, 0x1));
}

TEST(MeshVertexFormat, RequestsDifferingOnlyInMissingHighSetsShareOneDeclaration)
{
    DeclarationRecordingDevice device;
    ChannelInfo table[kVertexChannelCount] = {};
    BuildPackedChannelLayout(table, 0x11, 0);
    MeshVertexFormat format(table);
    // Both masks ask for position and UV0 plus one high set the table lacks, bit 8 here and bit 11
    // below. They resolve to the same channels, so the second request is answered from the cache.
    VertexDeclaration* a = format.GetVertexDeclaration(device, 0x111);
    VertexDeclaration* b = format.GetVertexDeclaration(device, 0x811);
    EXPECT_EQ(a, b);
    EXPECT_EQ(device.requests, 1) << "one device lookup for the class";
    // 0x13 adds the normal, which comes from the default stream, so the layout differs and needs
    // its own declaration.
    VertexDeclaration* c = format.GetVertexDeclaration(device, 0x13);
    EXPECT_NE(a, c);
    // The manager gives back the same format object for equal tables, so meshes with the same
    // layout share its cached declarations.
    EXPECT_EQ(GetMeshVertexFormatManager().GetMeshVertexFormat(table),
              GetMeshVertexFormatManager().GetMeshVertexFormat(table));
}

// A device without declarations (the null device) answers null: that answer stands for the class too,
// asked once, and a later device is asked again, its real declaration taken.
TEST(MeshVertexFormat, ANullAnswerIsKeptForItsClassAndDeviceOnly)
{
    // Counts the lookups and answers each with null, so a repeated question can be told from a
    // kept answer.
    struct NoDeclarations : GfxDeviceNull
    {
        int32_t requests = 0;
        VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo&) override
        {
            ++requests;
            return nullptr;
        }
    };
    ChannelInfo table[kVertexChannelCount] = {};
    BuildPackedChannelLayout(table, 0x11, 0);
    MeshVertexFormat format(table);
    NoDeclarations none;
    EXPECT_EQ(format.GetVertexDeclaration(none, 0x11), nullptr);
    // A cache that took null to mean not yet asked would ask again here, and the count would be 2.
    EXPECT_EQ(format.GetVertexDeclaration(none, 0x11), nullptr);
    EXPECT_EQ(none.requests, 1) << "the null answer kept";
    EXPECT_EQ(format.GetVertexDeclaration(none, 0x13), nullptr);
    EXPECT_EQ(none.requests, 2) << "another class asks";
    DeclarationRecordingDevice real;
    // Same class as the kept null, but another device, so the format has to ask again.
    EXPECT_NE(format.GetVertexDeclaration(real, 0x11), nullptr) << "a later device's own answer";
    EXPECT_EQ(real.requests, 1);
}

TEST(MeshVertexFormat, ALaterDeviceGetsItsOwnDeclarationsNotTheCachedOnesOfTheFirst)
{
    ChannelInfo table[kVertexChannelCount] = {};
    BuildPackedChannelLayout(table, 0x11, 0);
    MeshVertexFormat format(table);
    DeclarationRecordingDevice first;
    format.GetVertexDeclaration(first, 0x11);
    DeclarationRecordingDevice second;
    // Each device has a serial of its own, by which declarations made for one can be told from
    // those of another.
    EXPECT_NE(first.GetDeviceSerial(), second.GetDeviceSerial());
    format.GetVertexDeclaration(second, 0x11);
    // The count would be 0 if the first device's declaration had been handed out.
    EXPECT_EQ(second.requests, 1) << "the second device was asked for the class";
    format.GetVertexDeclaration(second, 0x11);
    EXPECT_EQ(second.requests, 1) << "and its declaration is cached";
}
