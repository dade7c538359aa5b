// The mesh intermediate renderer's own state without a device: what Create and Initialize store,
// the property sheets of per-draw blocks, the probe flags and the transform types.
#include "Runtime/Camera/MeshIntermediateRenderer.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderScriptBindings.h"

#include <cmath>
#include <limits>

namespace MeshIntermediateRendererTestsCpp
{
// Gives each test a fresh one-triangle mesh and owns the property blocks handed out, so a test
// body needs no cleanup of its own for either.
class MeshIntermediateRendererTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        m_Mesh = Mesh::CreateMesh("Drawn");
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 2, 0)};
        m_Mesh->SetVertices(positions, 3);
        const uint32_t indices[3] = {0, 1, 2};
        EXPECT_TRUE(m_Mesh->SetIndices(indices, 3, 0, MeshTopology::Triangles));
        // The three vertices span x 0 to 1 and y 0 to 2, so the centre is (0.5, 1, 0). The bounds
        // checks read it back through GetBounds.
        m_Mesh->RecalculateBounds();
    }
    void TearDown() override
    {
        // The renderers were created from m_Mesh, so they are cleared while the mesh still exists.
        // The base TearDown runs last, after everything built on its setup is gone.
        ClearAllIntermediateRenderers();
        for (ShaderPropertySheet* block : m_Blocks)
            ShaderScriptBindings::ReleasePropertyBlock(block);
        DestroySingleObject(m_Mesh);
        CameraTest::TearDown();
    }
    // Fixes each argument a test may later compare with: material 77, layer 3, two-sided shadows,
    // shadows received, sub-mesh 0. A cameraID of 0 puts the draw in the scene's list, another
    // value in that camera's own list. The list keeps the renderer, so callers must not delete the
    // reference.
    MeshIntermediateRenderer& Make(const Matrix4x4f& matrix, int32_t cameraID = 0)
    {
        MeshIntermediateRenderer* renderer =
            MeshIntermediateRenderer::Create(matrix, m_Mesh, 77, 3, ShadowCastingMode::TwoSided, true, 0, cameraID);
        EXPECT_NE(renderer, nullptr);
        return *renderer;
    }
    // Blocks differ only in the red of _Color, so two blocks made with different values have
    // different contents to compare by hash. The fixture releases them in TearDown.
    ShaderPropertySheet& MakeBlock(float red)
    {
        ShaderPropertySheet* block = ShaderScriptBindings::CreatePropertyBlock();
        m_Blocks.push_back(block);
        block->SetVector(FastPropertyName::ToID("_Color"), Vector4f(red, 0, 0, 1), 0);
        return *block;
    }

    Mesh* m_Mesh = nullptr;
    std::vector<ShaderPropertySheet*> m_Blocks;
};
} // namespace MeshIntermediateRendererTestsCpp

using namespace MeshIntermediateRendererTestsCpp;

TEST_F(MeshIntermediateRendererTest, CreateStoresTheDrawAndRegistersItInTheSceneOrCameraList)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(10, 0, 0));
    MeshIntermediateRenderer& renderer = Make(matrix);
    EXPECT_EQ(renderer.GetRendererType(), RendererType::IntermediateRenderer);
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetMaterialInstanceID(0), 77);
    // Slot 5 lies past the material count of 1 and still yields 77: the index does not select
    // anything here.
    EXPECT_EQ(renderer.GetMaterialInstanceID(5), 77);
    EXPECT_EQ(renderer.GetLayer(), 3u);
    const RendererDataBlock& data = renderer.GetDataBlock();
    // TwoSided is expected as the value 2 in a two-bit field, hence the mask of 3 after the shift.
    EXPECT_EQ((data.rendererFlags >> RendererFlags::kShadowCastingShift) & 3u, 2u);
    EXPECT_NE(data.rendererFlags & RendererFlags::kReceiveShadows, 0u);
    EXPECT_NE(data.rendererFlags & RendererFlags::kCurrentlyVisible, 0u);
    EXPECT_EQ(data.rendererFlags & (7u << 9), 0u) << "motion-vector bits cleared";
    EXPECT_EQ(data.localAABB, m_Mesh->GetBounds());
    // The matrix only translates, so the centre moves from (0.5, 1, 0) to (10.5, 1, 0).
    EXPECT_EQ(data.worldAABB.m_Center, m_Mesh->GetBounds().m_Center + Vector3f(10, 0, 0));

    IntermediateRenderers& scene = GetRendererScene().GetIntermediateRenderers();
    ASSERT_EQ(scene.Count(), 1u);
    EXPECT_EQ(scene.GetRenderer(0), &renderer);
    EXPECT_EQ(scene.GetNodes()[0].layer, 3u);
    // No mask here, unlike the renderer's own flags above: the check also requires that the node
    // has no bit set above the shadow casting field.
    EXPECT_EQ(scene.GetNodes()[0].flags >> SceneNodeFlags::kShadowCastingShift, 2u);
    EXPECT_EQ(scene.GetBounds()[0], data.worldAABB);

    // A non-zero camera ID must leave the scene's count at 1 and create a list under 4242.
    Make(matrix, 4242);
    EXPECT_EQ(scene.Count(), 1u);
    ASSERT_NE(GetIntermediateRendererManager().FindList(4242), nullptr);
    EXPECT_EQ(GetIntermediateRendererManager().FindList(4242)->Count(), 1u);
    GetIntermediateRendererManager().RemoveCamera(4242);
}

TEST_F(MeshIntermediateRendererTest, WithoutMeshOrWithNonFiniteBoundsTheBoundsAreInvalid)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    // Sub-mesh 3 is requested without a mesh to hold it, and the index is expected to come back as
    // 0.
    MeshIntermediateRenderer* none =
        MeshIntermediateRenderer::Create(identity, nullptr, 0, 0, ShadowCastingMode::On, false, 3, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetSubMeshIndex(), 0);
    EXPECT_EQ(none->GetDataBlock().localAABB, kInvalidRendererBounds);
    EXPECT_EQ(none->GetWorldBounds(), kInvalidRendererBounds);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One bad component is enough, whether a NaN in the first vector or an infinity in the second.
    // Both the local and the world bounds must then become the invalid value.
    for (const AABB& bad : {AABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 0), Vector3f(1, inf, 1))})
    {
        none->Initialize(identity, bad, 0, 0, ShadowCastingMode::On, false);
        EXPECT_EQ(none->GetDataBlock().localAABB, kInvalidRendererBounds);
        EXPECT_EQ(none->GetDataBlock().worldAABB, kInvalidRendererBounds);
    }
}

// Sheets are compared by address to see whether one was reused, and by full hash to see which
// values it holds.
TEST_F(MeshIntermediateRendererTest, AnUnchangedBlockIsNotCopiedAgainAndTwoDrawsShareNoSheet)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    ShaderPropertySheet& block = MakeBlock(0.5f);
    MeshIntermediateRenderer& first = Make(identity);
    MeshIntermediateRenderer& second = Make(identity);
    first.SetCustomProperties(block);
    second.SetCustomProperties(block);
    ShaderPropertySheet* sheet = first.GetCustomProperties();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet, &block);
    EXPECT_NE(second.GetCustomProperties(), sheet);
    EXPECT_EQ(sheet->GetFullHash(), block.GetFullHash());

    // The same values again: the sheet stays; changed values are copied into it.
    first.SetCustomProperties(block);
    EXPECT_EQ(first.GetCustomProperties(), sheet);
    ShaderPropertySheet& other = MakeBlock(0.25f);
    first.SetCustomProperties(other);
    EXPECT_EQ(first.GetCustomProperties(), sheet) << "only this renderer holds it, so it is written in place";
    EXPECT_EQ(sheet->GetFullHash(), other.GetFullHash());

    // A sheet a prepared node still holds is replaced, keeping that node's values.
    sheet->AddRef();
    // The extra reference stands for the prepared node. Writing 0.5 in place would change what
    // that node draws, so the renderer must move to another sheet while the old one keeps 0.25.
    first.SetCustomProperties(block);
    EXPECT_NE(first.GetCustomProperties(), sheet);
    EXPECT_EQ(sheet->GetFullHash(), other.GetFullHash());
    // Balances the AddRef above. Until this point that reference kept the old sheet alive for the
    // hash check.
    sheet->Release();
}

TEST_F(MeshIntermediateRendererTest, LightProbeUsageAndAnchorSetTheirFlagBits)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    struct Case
    {
        int32_t usage, proxy, anchor;
        uint32_t lightBits, reflectionBits;
        int32_t storedProxy, storedAnchor;
    };
    // Proxy 9 is stored with usage 2 but dropped with usage 1. Anchor 12 is stored and comes with
    // reflection bits 3, while the cases without an anchor expect 0.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0},     {1, 9, 0, 1, 0, 0, 0},  {2, 9, 0, 2, 0, 9, 0},
        {2, 0, 0, 2, 0, 0, 0},     {4, 0, 12, 4, 3, 0, 12}, {7, 0, 0, 7, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "usage " << c.usage << " anchor " << c.anchor);
        // A new renderer per case keeps flag bits of one case from reaching the next.
        MeshIntermediateRenderer& renderer = Make(identity);
        renderer.SetLightProbeUsage(c.usage, c.proxy, c.anchor);
        const uint32_t flags = renderer.GetDataBlock().rendererFlags;
        EXPECT_EQ((flags & RendererFlags::kLightProbeUsageMask) >> RendererFlags::kLightProbeUsageShift, c.lightBits);
        EXPECT_EQ((flags & RendererFlags::kReflectionProbeUsageMask) >> RendererFlags::kReflectionProbeUsageShift,
                  c.reflectionBits);
        EXPECT_EQ(renderer.GetLightProbeProxyVolumeInstanceID(), c.storedProxy);
        EXPECT_EQ(renderer.GetProbeAnchorInstanceID(), c.storedAnchor);
    }
}

TEST(ClassifyTransformType, ScaleBitsFollowTheAxisLengthsAndTheMirrorBitTheDeterminant)
{
    struct Case
    {
        const char* name;
        Vector3f scale;
        int32_t type;
    };
    // The determinant's sign is the sign of the product of the scales: (-1, -1, 1) gives +1 and no
    // mirror bit, (-3, 3, 3) gives -27 with equal lengths of 3, so both bits. The tolerance case
    // is off by 0.000005, half of the 1e-5 passed in.
    const Case cases[] = {
        {"identity", Vector3f(1, 1, 1), 0},
        {"within tolerance", Vector3f(1.000005f, 1, 1), 0},
        {"uniform", Vector3f(2, 2, 2), TransformTypeFlags::kUniformScale},
        {"non-uniform", Vector3f(1, 2, 1), TransformTypeFlags::kNonUniformScale},
        {"mirrored", Vector3f(-1, 1, 1), TransformTypeFlags::kOddNegativeScale},
        {"two mirrors", Vector3f(-1, -1, 1), 0},
        {"mirrored uniform", Vector3f(-3, 3, 3), TransformTypeFlags::kUniformScale | TransformTypeFlags::kOddNegativeScale},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f matrix;
        // The translation is non-zero to show that position has no say in the type.
        matrix.SetTRS(Vector3f(4, 5, 6), Quaternionf(0, 0, 0, 1), c.scale);
        EXPECT_EQ(ClassifyTransformType(matrix, 1e-5f), c.type);
    }
}

TEST(IntersectRects, ClipsToTheClipRectAndEmptiesWhatLiesOutside)
{
    struct Case
    {
        Rectf rect, clip, expected;
    };
    // Rectangles are x, y, width, height. In the second case x runs from -10 to 40 and is cut to 0
    // to 30, y from -5 to 15 and is cut to 0 to 15. A rectangle outside keeps its corner and gets
    // size 0, never a negative one. The axes are independent: touching the edge at x 30 empties
    // the width but leaves height 10.
    const Case cases[] = {
        {Rectf(10, 10, 20, 20), Rectf(0, 0, 100, 100), Rectf(10, 10, 20, 20)},
        {Rectf(-10, -5, 50, 20), Rectf(0, 0, 30, 30), Rectf(0, 0, 30, 15)},
        {Rectf(40, 40, 10, 10), Rectf(0, 0, 30, 30), Rectf(40, 40, 0, 0)},
        {Rectf(30, 0, 10, 10), Rectf(0, 0, 30, 30), Rectf(30, 0, 0, 10)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectRects(c.rect, c.clip), c.expected);
}
