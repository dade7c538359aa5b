// The sprite channel writer: a missing channel is added beside the kept ones (the skin adds both blend
// channels and fills them with its 32-byte records), a present one is overwritten in place, and a
// channel number outside 0 to 12 is refused with an error and no change.
#include "Runtime/Renderers/2D/Common/SpriteDataAccess.h"
#include "Runtime/Renderers/2D/Tests/SpriteTestSupport.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace SpriteDataAccessTestsLocal
{
// The channel's bytes of every vertex, element after element.
std::vector<uint8_t> ChannelBytes(const SharedMeshData& mesh, int32_t channel, uint32_t size)
{
    const VertexData& vertices = mesh.m_VertexData;
    // The result is packed at size bytes a vertex whatever the mesh's stride. A channel read
    // before and after a write can therefore be compared directly, even when an added channel has
    // changed offsets and stride.
    std::vector<uint8_t> bytes(static_cast<size_t>(size) * vertices.GetVertexCount());
    for (uint32_t i = 0; i < vertices.GetVertexCount(); ++i)
        std::memcpy(bytes.data() + static_cast<size_t>(i) * size,
                    vertices.GetData() + vertices.GetChannelOffset(channel) +
                        static_cast<size_t>(i) * vertices.GetChannelStride(channel),
                    size);
    return bytes;
}

// A source of element size bytes a vertex whose bytes count up from the seed.
std::vector<uint8_t> Source(uint32_t vertices, uint32_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(vertices) * size);
    // Bytes wrap past 255. The largest source here, 4 vertices of 32 bytes from seed 7, runs from
    // 7 to 134, so no two of its bytes are equal and a misplaced copy shows.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(seed + i);
    return bytes;
}
} // namespace SpriteDataAccessTestsLocal
using namespace SpriteDataAccessTestsLocal;

TEST(SpriteDataAccess, WritesEveryChannelAddingWhatIsMissingAndRefusesUnknownChannels)
{
    constexpr uint32_t kPositionAndUV = ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::UV0);
    constexpr uint32_t kBlend = ChannelBit(VertexAttribute::BlendWeights) | ChannelBit(VertexAttribute::BlendIndices);
    struct Case
    {
        const char* name;
        int32_t channel;
        // Zero marks a channel that must be refused; GetChannelElementSize is expected to answer
        // the same 0 for it.
        uint32_t elementSize;
        uint32_t maskAfter;
        // Null means that the write must succeed and log nothing.
        const char* error;
    };
    // The test mesh starts with positions and the first texture coordinates, so a refused write or
    // one in place must leave exactly that mask.
    const Case cases[] = {
        {"the skin into a mesh without one adds both blend channels", SpriteDataAccess::kSkinChannel, 32,
         kPositionAndUV | kBlend, nullptr},
        {"texture coordinate 1 is added beside the kept channels", 5, 8, kPositionAndUV | ChannelBit(VertexAttribute::UV1),
         nullptr},
        {"a present channel is written in place", 0, 12, kPositionAndUV, nullptr},
        {"colours are four bytes", 3, 4, kPositionAndUV | ChannelBit(VertexAttribute::Color), nullptr},
        {"tangents are four floats", 2, 16, kPositionAndUV | ChannelBit(VertexAttribute::Tangent), nullptr},
        {"channel 13 is refused", 13, 0, kPositionAndUV, "Trying to write to an invalid channel from Sprite"},
        {"a negative channel is refused", -1, 0, kPositionAndUV, "Trying to write to an invalid channel from Sprite"},
    };
    constexpr uint32_t kVertices = 4;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedMeshData* mesh = MakeSpriteTestMesh(kVertices, 6);
        // Both snapshots are copies taken before the write, so they stay valid if the write lays
        // the vertex data out anew.
        const std::vector<uint8_t> positions = ChannelBytes(*mesh, 0, 12);
        const std::vector<uint8_t> uvs = ChannelBytes(*mesh, 4, 8);
        // A refused channel has element size 0, which would make an empty source. It gets 32 bytes
        // a vertex instead, so the refusal is tested with real data.
        const std::vector<uint8_t> source = Source(kVertices, c.elementSize == 0 ? 32 : c.elementSize, 7);
        EXPECT_EQ(SpriteDataAccess::GetChannelElementSize(c.channel), c.elementSize);
        // Capturing starts after the element size query, so that query's own logging is not
        // counted against the write.
        LogCapture capture;
        SpriteDataAccess::SetChannelData(*mesh, c.channel, source.data());
        EXPECT_EQ(mesh->m_VertexData.GetChannelMask(), c.maskAfter);
        EXPECT_EQ(mesh->m_VertexData.GetVertexCount(), kVertices);
        if (c.error != nullptr)
        {
            // A fatal check, because the next line indexes the first entry.
            ASSERT_EQ(capture.GetEntries().size(), 1u);
            EXPECT_EQ(std::string(capture.GetEntries()[0].message.c_str()), c.error);
        }
        else
        {
            EXPECT_TRUE(capture.GetEntries().empty());
            // The skin's record covers the blend-index data that follows the weights in each vertex.
            EXPECT_EQ(ChannelBytes(*mesh, c.channel, c.elementSize), source);
        }
        // The channel 0 case replaces the positions, which were compared with the source above. No
        // case writes channel 4, so the next check needs no such condition.
        if (c.channel != 0)
            EXPECT_EQ(ChannelBytes(*mesh, 0, 12), positions) << "the positions are kept";
        EXPECT_EQ(ChannelBytes(*mesh, 4, 8), uvs) << "the texture coordinates are kept";
        mesh->Release();
    }
}

TEST(SpriteDataAccess, TheSkinReadsBackAsBlendWeightsAndBoneIndices)
{
    SharedMeshData* mesh = MakeSpriteTestMesh(3, 3);
    BoneWeights4 skin[3];
    for (uint32_t i = 0; i < 3; ++i)
    {
        // The values are multiples of 0.25, exact in a float, so the comparisons below can be
        // exact. Vertex 2 gets weights 0.5 and 0.5, first bone 2 and last bone 12.
        skin[i].weight[0] = 0.5f;
        skin[i].weight[1] = 0.25f * static_cast<float>(i);
        skin[i].boneIndex[0] = i;
        skin[i].boneIndex[3] = 10 + i;
    }
    SpriteDataAccess::SetChannelData(*mesh, SpriteDataAccess::kSkinChannel, skin);
    const VertexData& vertices = mesh->m_VertexData;
    for (uint32_t i = 0; i < 3; ++i)
    {
        float weights[4];
        uint32_t bones[4];
        // Weights and bones are read through their own channel offsets, 12 and 13, which shows
        // that one write of whole records landed as two separate channels. Copying out avoids
        // reading the byte buffer through float or integer pointers.
        std::memcpy(weights, vertices.GetData() + vertices.GetChannelOffset(12) + i * vertices.GetChannelStride(12),
                    sizeof(weights));
        std::memcpy(bones, vertices.GetData() + vertices.GetChannelOffset(13) + i * vertices.GetChannelStride(13),
                    sizeof(bones));
        EXPECT_EQ(weights[0], 0.5f);
        EXPECT_EQ(weights[1], 0.25f * static_cast<float>(i));
        EXPECT_EQ(bones[0], i);
        EXPECT_EQ(bones[3], 10 + i);
    }
    mesh->Release();
}
