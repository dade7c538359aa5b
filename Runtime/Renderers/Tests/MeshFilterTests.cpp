// Mesh filters: a filter's own copy (made once, named after its source or the game object, given to the
// MeshRenderer).
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"

namespace
{
// Three vertices give a count that tells a copy of this mesh (3) from a newly made empty one (0).
const Vector3f kTriangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// A game object with a filter and a renderer, destroyed with the test.
class MeshFilterScene : public GraphicsObjectTest
{
protected:
    MeshFilter& MakeFilter(const char* name)
    {
        // The null pointer ends the list, as no count is passed along with it.
        static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        GameObject& go = CreateGameObjectWithComponents(name, true, 0, kComponents);
        Keep(&go);
        return *go.QueryComponent<MeshFilter>();
    }
    // Looks the renderer up through the filter's game object and dereferences it unchecked, so it
    // suits only filters whose object also has a MeshRenderer, as MakeFilter builds them.
    static MeshRenderer& RendererOf(MeshFilter& filter) { return *filter.GetGameObject().QueryComponent<MeshRenderer>(); }
};
} // namespace

TEST_F(MeshFilterScene, OwnCopyIsMadeOnceAndNamedAfterItsSource)
{
    MeshFilter& filter = MakeFilter("Link");
    Mesh& asset = MakeLoose<Mesh>();
    asset.SetName("Beam");
    asset.SetVertices(kTriangle, 3);
    filter.SetSharedMesh(&asset);
    EXPECT_EQ(RendererOf(filter).GetMeshID(), asset.GetInstanceID()) << "the renderer shows the filter's mesh";

    // Capturing starts after the setup, so the counts below cover only what GetInstantiatedMesh
    // logs.
    LogCapture log;
    Mesh* own = filter.GetInstantiatedMesh();
    ASSERT_NE(own, nullptr);
    Keep(own);
    // The empty log below is expected only while playing, so this precondition stops the test
    // instead of letting that check mislead.
    ASSERT_TRUE(IsPlaying()) << "the world always plays here";
    EXPECT_EQ(log.GetEntries().size(), 0u) << "a copy made while playing is no leak to report";
    EXPECT_NE(own, &asset);
    EXPECT_STREQ(own->GetName(), "Beam Instance");
    EXPECT_EQ(own->GetVertexCount(), 3);
    // The owner ID tells the two meshes apart: the copy carries this filter's ID, while the
    // asset's stays 0.
    EXPECT_EQ(own->GetOwnerFilterID(), filter.GetInstanceID());
    EXPECT_EQ(filter.GetSharedMesh().GetInstanceID(), own->GetInstanceID());
    EXPECT_EQ(RendererOf(filter).GetMeshID(), own->GetInstanceID());
    EXPECT_EQ(filter.GetInstantiatedMesh(), own) << "the same copy every time";
    EXPECT_EQ(log.GetEntries().size(), 0u);
    EXPECT_EQ(asset.GetOwnerFilterID(), 0);
}

TEST_F(MeshFilterScene, WithoutAMeshTheOwnCopyIsANewEmptyMeshNamedAfterTheGameObject)
{
    MeshFilter& filter = MakeFilter("Rope");
    Mesh* own = filter.GetInstantiatedMesh();
    ASSERT_NE(own, nullptr);
    Keep(own);
    EXPECT_STREQ(own->GetName(), "Rope");
    EXPECT_EQ(own->GetVertexCount(), 0);
    EXPECT_EQ(RendererOf(filter).GetMeshID(), own->GetInstanceID());

    // Passing null must empty both sides: the filter's reference is unset and the renderer's mesh
    // ID goes back to 0.
    filter.SetInstantiatedMesh(nullptr);
    EXPECT_FALSE(filter.GetSharedMesh().IsSet());
    EXPECT_EQ(RendererOf(filter).GetMeshID(), 0) << "clearing the filter clears the renderer";
}

TEST_F(MeshFilterScene, ARendererAddedAfterTheFilterGetsItsMesh)
{
    // MeshRenderer is left out, so SetSharedMesh runs with no renderer to pass the mesh to. The
    // renderer must therefore pick it up when it is added.
    static const char* const kComponents[] = {"Transform", "MeshFilter", nullptr};
    GameObject& go = CreateGameObjectWithComponents("Late", true, 0, kComponents);
    Keep(&go);
    Mesh& asset = MakeLoose<Mesh>();
    go.QueryComponent<MeshFilter>()->SetSharedMesh(&asset);
    ASSERT_NE(AddComponentByName(go, "MeshRenderer"), nullptr);
    EXPECT_EQ(go.QueryComponent<MeshRenderer>()->GetMeshID(), asset.GetInstanceID());
}

TEST_F(MeshFilterScene, OwnCopyKeepsTheRenderersStaticBatchRange)
{
    MeshFilter& filter = MakeFilter("Batched");
    Mesh& asset = MakeLoose<Mesh>();
    asset.SetVertices(kTriangle, 3);
    filter.SetSharedMesh(&asset);
    // Set after the shared mesh and before the copy, so that only the switch to the copy could
    // disturb the range of first submesh 1 and count 2.
    RendererOf(filter).SetStaticBatchInfo(1, 2);
    Mesh* own = filter.GetInstantiatedMesh();
    ASSERT_NE(own, nullptr);
    Keep(own);
    EXPECT_EQ(RendererOf(filter).GetStaticBatchFirstSubMesh(), 1);
    EXPECT_EQ(RendererOf(filter).GetStaticBatchSubMeshCount(), 2);
}

TEST_F(MeshFilterScene, ConvertingReadTakesTheMeshStoredUnderItsOldName)
{
    MeshFilter& source = MakeLoose<MeshFilter>();
    Mesh& asset = MakeLoose<Mesh>();
    source.SetSharedMesh(&asset);
    TypeTree stored(kMemTempAlloc);
    GenerateObjectTree(source, stored);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    // Only the layout description is renamed. The bytes still hold what the source wrote, so the
    // read has to match m_LodMesh to today's m_Mesh by name.
    ASSERT_TRUE(RenameStoredField(stored, 1, "m_Mesh", "m_LodMesh"));
    MeshFilter& target = MakeLoose<MeshFilter>();
    // The result equals the whole buffer size, so no stored byte is left unread even though the
    // field names differ.
    EXPECT_EQ(SafeReadObject(target, stored, bytes), bytes.size());
    EXPECT_EQ(target.GetSharedMesh().GetInstanceID(), asset.GetInstanceID());
}
