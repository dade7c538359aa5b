// A laid-out text's four channels handed over whole (Mesh::SetLaidOutChannels) against the setters
// and RecalculateBounds it stands for, and the meshes it leaves to them.
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Graphics/Tests/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace MeshLaidOutChannelsTestsCpp
{
class MeshLaidOutChannelsTest : public GraphicsObjectTest
{
};

// A text mesh as the package first makes it: positions, normals, tangents, float colours and the first
// two texture coordinate sets of n vertices, the two triangles of each quad.
void MakeTextMesh(Mesh& mesh, uint32_t n)
{
    std::vector<uint32_t> quads;
    for (uint32_t c = 0; c + 3 < n; c += 4)
        quads.insert(quads.end(), {c, c + 1, c + 2, c + 2, c + 3, c});
    FillMesh(mesh, n, quads, MeshTopology::Triangles);
    const std::vector<Vector3f> normals(n, Vector3f(0.0f, 0.0f, -1.0f));
    const std::vector<Vector4f> tangents(n, Vector4f(-1.0f, 0.0f, 0.0f, 1.0f));
    const std::vector<ColorRGBAf> white(n, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    const std::vector<Vector2f> zero(n, Vector2f(0.0f, 0.0f));
    mesh.SetNormals(normals.data(), n);
    mesh.SetTangents(tangents.data(), n);
    mesh.SetColors(white.data(), n);
    mesh.SetUv(0, &zero[0].x, 2, n);
    mesh.SetUv(1, &zero[0].x, 2, n);
}

// One rebuild's channels: positions spread round the origin (one corner left at zero, as a text's
// unused quads are), colours of a few runs and coordinates that differ by vertex.
struct Channels
{
    explicit Channels(uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            const float f = static_cast<float>(i);
            positions.push_back(i + 1 == n ? Vector3f(0.0f, 0.0f, 0.0f) : Vector3f(f * 3.5f - 9.0f, 7.0f - f, 0.25f * f));
            colors.push_back(ColorRGBA32(static_cast<uint8_t>(i < n / 2 ? 255 : 17), 128, static_cast<uint8_t>(i * 29), 255));
            texCoords0.push_back(Vector2f(f / 8.0f, 1.0f - f / 8.0f));
            texCoords1.push_back(Vector2f(2093567.0f - f, i % 3 == 0 ? -0.75f : 0.75f));
        }
    }
    MeshLaidOutChannels Record() const
    {
        MeshLaidOutChannels record;
        record.positions = positions.data();
        record.colors = colors.data();
        record.texCoords0 = texCoords0.data();
        record.texCoords1 = texCoords1.data();
        record.vertexCount = static_cast<uint32_t>(positions.size());
        return record;
    }
    // The same channels through the setters, the colours converted as the float setter takes them.
    void SetOneByOne(Mesh& mesh) const
    {
        const uint32_t n = static_cast<uint32_t>(positions.size());
        std::vector<ColorRGBAf> converted;
        for (const ColorRGBA32& c : colors)
            converted.push_back(ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
        mesh.SetVertices(positions.data(), n);
        mesh.SetUv(0, &texCoords0[0].x, 2, n);
        mesh.SetUv(1, &texCoords1[0].x, 2, n);
        mesh.SetColors(converted.data(), n);
        mesh.RecalculateBounds();
    }
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> texCoords0;
    std::vector<Vector2f> texCoords1;
};

std::vector<uint8_t> VertexBytes(const Mesh& mesh)
{
    const VertexData& data = mesh.GetSharedMeshData().m_VertexData;
    const uint8_t* bytes = data.GetData();
    return std::vector<uint8_t>(bytes, bytes + (bytes != nullptr ? data.GetDataSize() : 0));
}
} // namespace MeshLaidOutChannelsTestsCpp
using namespace MeshLaidOutChannelsTestsCpp;

// The one pass leaves the bytes, the layout, the bounds and the sub-mesh's box that the four setters
// and RecalculateBounds leave, for a first hand-over and for one over a box nobody has asked for.
TEST_F(MeshLaidOutChannelsTest, LeavesWhatTheSettersAndRecalculateBoundsLeave)
{
    for (uint32_t n : {4u, 8u, 40u})
    {
        const Channels first(n);
        Channels second(n);
        for (Vector3f& p : second.positions)
            p = Vector3f(p.x + 100.0f, -p.y, p.z);
        Mesh& oneByOne = MakeLoose<Mesh>();
        Mesh& whole = MakeLoose<Mesh>();
        MakeTextMesh(oneByOne, n);
        MakeTextMesh(whole, n);
        for (const Channels* rebuild : {&first, static_cast<const Channels*>(&second)})
        {
            rebuild->SetOneByOne(oneByOne);
            ASSERT_TRUE(whole.SetLaidOutChannels(rebuild->Record())) << n;
            EXPECT_EQ(VertexBytes(whole), VertexBytes(oneByOne)) << n;
            EXPECT_TRUE(whole.GetSharedMeshData().m_VertexData.SameLayoutAs(oneByOne.GetSharedMeshData().m_VertexData));
            EXPECT_EQ(whole.GetBounds().GetMin(), oneByOne.GetBounds().GetMin()) << n;
            EXPECT_EQ(whole.GetBounds().GetMax(), oneByOne.GetBounds().GetMax()) << n;
            EXPECT_EQ(whole.GetSubMesh(0).localAABB.GetMin(), oneByOne.GetSubMesh(0).localAABB.GetMin()) << n;
            EXPECT_EQ(whole.GetSubMesh(0).localAABB.GetMax(), oneByOne.GetSubMesh(0).localAABB.GetMax()) << n;
            EXPECT_EQ(whole.GetDirtyFlags(), oneByOne.GetDirtyFlags()) << n;
        }
    }
}

// A mesh that does not hold the four channels as the setters would write them for as many vertices
// is left as it was, for the caller's setters.
TEST_F(MeshLaidOutChannelsTest, LeavesToTheSettersAMeshNotLaidOutForTheChannels)
{
    constexpr uint32_t kVertices = 8;
    enum class Change
    {
        kFewerVertices,
        kByteColours,
        kNoSecondCoordinates,
        kNoPositionsGiven,
        kNoVertices,
    };
    for (Change change : {Change::kFewerVertices, Change::kByteColours, Change::kNoSecondCoordinates,
                          Change::kNoPositionsGiven, Change::kNoVertices})
    {
        Mesh& mesh = MakeLoose<Mesh>();
        if (change != Change::kNoVertices)
            MakeTextMesh(mesh, kVertices);
        if (change == Change::kByteColours)
        {
            const std::vector<ColorRGBA32> white(kVertices, ColorRGBA32(255, 255, 255, 255));
            mesh.SetColors32(white.data(), kVertices);
        }
        if (change == Change::kNoSecondCoordinates)
            mesh.SetUv(1, nullptr, 2, 0);
        const Channels channels(change == Change::kFewerVertices ? kVertices - 4 : kVertices);
        MeshLaidOutChannels record = channels.Record();
        if (change == Change::kNoPositionsGiven)
            record.positions = nullptr;
        const std::vector<uint8_t> before = VertexBytes(mesh);
        EXPECT_FALSE(mesh.SetLaidOutChannels(record)) << static_cast<int>(change);
        EXPECT_EQ(VertexBytes(mesh), before) << static_cast<int>(change);
    }
}
