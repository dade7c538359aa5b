// The bounds of a mesh whose channels are handed over as bytes (Mesh::SetChannelBytes) against those
// of the same floats handed over as arrays (Mesh::SetChannelArrays), where each lane's lowest and
// highest value lies at an even or an odd vertex, in one stretch of the box or another, beside equal
// zeros of either sign and a NaN.
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace MeshChannelBytesBoxTestsCpp
{
class MeshChannelBytesBoxTest : public GraphicsObjectTest
{
};

// A position of its own at one vertex; every other vertex is at the middle.
struct Placed
{
    uint32_t vertex;
    Vector3f position;
};

// Floats compared by their bits, so that -0 and 0 (and NaN) count as told apart.
bool SameBits(const Vector3f& a, const Vector3f& b)
{
    return std::memcmp(&a, &b, sizeof(Vector3f)) == 0;
}

// The n vertices' channels, each packed after one byte so that no float lies on its alignment.
struct PackedChannels
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBAf> colors;
    std::vector<float> texCoords;
    std::vector<uint8_t> bytes;
    size_t at[5] = {};
    PackedChannels(uint32_t n, const std::vector<Placed>& placed)
        : positions(n, Vector3f(1.0f, 2.0f, 3.0f)), normals(n, Vector3f(0.0f, 0.0f, 1.0f)),
          tangents(n, Vector4f(1.0f, 0.0f, 0.0f, -1.0f)), colors(n, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)),
          texCoords(2 * static_cast<size_t>(n), 0.5f), bytes(1, 0)
    {
        for (const Placed& p : placed)
            positions[p.vertex] = p.position;
        const auto pack = [this](const void* values, size_t size) {
            const size_t start = bytes.size();
            bytes.insert(bytes.end(), static_cast<const uint8_t*>(values), static_cast<const uint8_t*>(values) + size);
            return start;
        };
        at[0] = pack(positions.data(), positions.size() * sizeof(Vector3f));
        at[1] = pack(normals.data(), normals.size() * sizeof(Vector3f));
        at[2] = pack(tangents.data(), tangents.size() * sizeof(Vector4f));
        at[3] = pack(colors.data(), colors.size() * sizeof(ColorRGBAf));
        at[4] = pack(texCoords.data(), texCoords.size() * sizeof(float));
    }
    // The packed bytes as SetChannelBytes takes them (every texture coordinate set the same floats).
    MeshChannelBytes Record() const
    {
        MeshChannelBytes whole;
        whole.positions = bytes.data() + at[0];
        whole.normals = bytes.data() + at[1];
        whole.tangents = bytes.data() + at[2];
        whole.colors = bytes.data() + at[3];
        for (const uint8_t*& uvs : whole.texCoords)
            uvs = bytes.data() + at[4];
        whole.vertexCount = static_cast<uint32_t>(positions.size());
        return whole;
    }
};

TEST_F(MeshChannelBytesBoxTest, BoundsAreWhatTheChannelArraysOfTheSameFloatsGive)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        uint32_t vertexCount;
        std::vector<Placed> placed;
    };
    const Case cases[] = {
        {"the lowest at odd vertices, the highest at even ones", 10,
         {{3, Vector3f(-5.0f, 9.0f, 2.0f)}, {4, Vector3f(7.0f, -6.0f, 8.0f)}, {7, Vector3f(1.0f, 2.0f, -4.0f)}}},
        {"the extremes at the last vertex of an odd count and of an even one", 9,
         {{8, Vector3f(-3.0f, 11.0f, -2.0f)}, {7, Vector3f(4.0f, -1.0f, 6.0f)}}},
        {"the extremes in the second stretch, at odd vertices", 2 * 2048 + 6,
         {{2049, Vector3f(-8.0f, 1.0f, 30.0f)}, {4097, Vector3f(9.0f, -7.0f, 3.0f)}, {1, Vector3f(1.0f, 5.0f, 3.0f)}}},
        {"equal zeros of either sign, on even and odd vertices", 6,
         {{0, Vector3f(0.0f, -0.0f, 0.0f)},
          {1, Vector3f(-0.0f, 0.0f, -0.0f)},
          {2, Vector3f(-0.0f, -0.0f, 0.0f)},
          {3, Vector3f(0.0f, 0.0f, 0.0f)},
          {4, Vector3f(0.0f, 0.0f, 0.0f)},
          {5, Vector3f(-0.0f, -0.0f, -0.0f)}}},
        {"a NaN at an even and at an odd vertex", 8,
         {{2, Vector3f(nan, -9.0f, 1.0f)}, {5, Vector3f(4.0f, nan, 12.0f)}, {6, Vector3f(-2.0f, 3.0f, nan)}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PackedChannels channels(c.vertexCount, c.placed);

        MeshChannelArrays arrays;
        arrays.positions = channels.positions.data();
        arrays.normals = channels.normals.data();
        arrays.tangents = channels.tangents.data();
        arrays.floatColors = channels.colors.data();
        for (const float*& uvs : arrays.texCoords)
            uvs = channels.texCoords.data();
        arrays.vertexCount = c.vertexCount;
        Mesh& fromArrays = MakeLoose<Mesh>();
        fromArrays.SetChannelArrays(arrays);

        Mesh& fromBytes = MakeLoose<Mesh>();
        fromBytes.SetChannelBytes(channels.Record());

        EXPECT_TRUE(SameBits(fromBytes.GetBounds().GetMin(), fromArrays.GetBounds().GetMin()));
        EXPECT_TRUE(SameBits(fromBytes.GetBounds().GetMax(), fromArrays.GetBounds().GetMax()));
        ASSERT_EQ(fromBytes.GetSubMeshCount(), fromArrays.GetSubMeshCount());
        for (int32_t s = 0; s < fromBytes.GetSubMeshCount(); ++s)
        {
            EXPECT_TRUE(SameBits(fromBytes.GetSubMesh(s).localAABB.GetMin(), fromArrays.GetSubMesh(s).localAABB.GetMin()));
            EXPECT_TRUE(SameBits(fromBytes.GetSubMesh(s).localAABB.GetMax(), fromArrays.GetSubMesh(s).localAABB.GetMax()));
        }
    }
}

// The box itself, not only its agreement: the lowest and highest corner of the placed positions.
TEST_F(MeshChannelBytesBoxTest, BoundsSpanTheExtremesWhereverTheyLie)
{
    const std::vector<Placed> placed = {{3, Vector3f(-5.0f, 9.0f, 2.0f)}, {2050, Vector3f(7.0f, -6.0f, 8.0f)},
                                        {4101, Vector3f(1.0f, 2.0f, -4.0f)}, {4102, Vector3f(1.0f, 12.0f, 3.0f)}};
    const uint32_t n = 2 * 2048 + 7;
    const PackedChannels channels(n, placed);
    Mesh& mesh = MakeLoose<Mesh>();
    mesh.SetChannelBytes(channels.Record());
    EXPECT_EQ(mesh.GetBounds().GetMin(), Vector3f(-5.0f, -6.0f, -4.0f));
    EXPECT_EQ(mesh.GetBounds().GetMax(), Vector3f(7.0f, 12.0f, 8.0f));
}
} // namespace MeshChannelBytesBoxTestsCpp
