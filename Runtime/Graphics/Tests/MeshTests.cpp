// Meshes: positions and colours with the colour channel's count rule and a round trip of the stored form.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"

#include <cstring>
#include <vector>

namespace
{
using MeshTest = GraphicsObjectTest;

const Vector3f kTriangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// The red values alone are enough to tell the tests' colours apart, and their number also shows
// how many colours the mesh holds.
std::vector<float> Reds(const Mesh& mesh)
{
    std::vector<float> reds;
    for (const ColorRGBAf& color : mesh.GetColors())
        reds.push_back(color.r);
    return reds;
}

} // namespace

TEST_F(MeshTest, ColoursFollowTheVertexCountAndAWrongCountChangesNothing)
{
    Mesh& mesh = MakeLoose<Mesh>();
    mesh.SetVertices(kTriangle, 3);
    EXPECT_EQ(mesh.GetVertexCount(), 3);
    EXPECT_FALSE(mesh.HasColors());

    const ColorRGBAf colors[3] = {{0.25f, 0, 0, 1}, {0.5f, 0, 0, 1}, {0.75f, 0, 0, 1}};
    // Must exist before the refused call, as the error is read back from it.
    LogCapture log;
    mesh.SetColors(colors, 2);
    EXPECT_FALSE(mesh.HasColors()) << "two colours for three vertices";
    ASSERT_EQ(log.GetEntries().size(), 1u);
    EXPECT_EQ(log.GetEntries()[0].type, LogType::Error);
    EXPECT_TRUE(log.HasEntryContaining("Mesh.colors is out of bounds"));

    mesh.SetColors(colors, 3);
    EXPECT_EQ(Reds(mesh), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    const Vector3f square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The count grows from 3 to 4: the old colours stay and the added one has red 1.
    mesh.SetVertices(square, 4);
    EXPECT_EQ(Reds(mesh), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f})) << "a new vertex is white";
    // Shrinking cuts the colours to the first two, so the channel never holds more entries than
    // there are vertices.
    mesh.SetVertices(square, 2);
    EXPECT_EQ(Reds(mesh), (std::vector<float>{0.25f, 0.5f}));
    mesh.SetColors(nullptr, 0);
    EXPECT_FALSE(mesh.HasColors()) << "no colours removes the channel";
    EXPECT_EQ(mesh.GetVertexCount(), 2);
    // Still only the first error: resizing and removing colours log nothing.
    EXPECT_EQ(log.GetEntries().size(), 1u);
}

TEST_F(MeshTest, PositionsAndColoursReadBackWhenRoundTripped)
{
    Mesh& source = MakeLoose<Mesh>();
    source.SetName("Plank");
    source.SetVertices(kTriangle, 3);
    const ColorRGBAf colors[3] = {{1, 0, 0, 0.5f}, {0, 1, 0, 0.5f}, {0, 0, 1, 0.5f}};
    source.SetColors(colors, 3);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    Mesh& read = MakeLoose<Mesh>();
    // The return value is the number of bytes read. It must equal what was written; a smaller one
    // would mean that reader and writer disagree about the stored fields.
    EXPECT_EQ(ReadObject(read, bytes), bytes.size());
    EXPECT_STREQ(read.GetName(), "Plank");
    ASSERT_EQ(read.GetVertexCount(), 3);
    // The second position is compared because the first is all zero and would also match data that
    // was never filled.
    EXPECT_EQ(read.GetVertices()[1], kTriangle[1]);
    EXPECT_EQ(Reds(read), (std::vector<float>{1, 0, 0}));
    EXPECT_FLOAT_EQ(read.GetColors()[2].b, 1.0f);
}
