// The canvas step of a frame with the batch build: renderers made by code end up in the canvas's
// vertex and index buffers in root-canvas space under their group alpha; groups multiplying to alpha
// 0 build nothing; the depth grid's cell size follows the canvas's rectangle and bucket size.
#include "Modules/UI/CanvasUpdate.h"
#include "Modules/UI/Tests/CanvasBatchTestSupport.h"
#include "Runtime/BaseClasses/BatchDeleteObjects.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/Math/Quaternionf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using CanvasBatchTests::CanvasBatchTest;

// Adds renderers that have something to draw and a way to read the built vertices back. The tests
// set up a hierarchy, run frames, wait for the batch build and then look at its data.
class CanvasUpdateTest : public CanvasBatchTest
{
protected:
    CanvasRenderer& DrawnRenderer(const char* name, Transform* parent, Material& material)
    {
        CanvasRenderer& renderer = MakeRenderer(name, parent);
        renderer.SetMesh(&MakeMesh(1));
        // The slot has to exist before a material is set at index 0.
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(&material, 0);
        return renderer;
    }
    Material& MakeMaterial()
    {
        Material* material = Object::Produce<Material>();
        Keep(material);
        return *material;
    }
    // Raw buffer bytes are copied over this struct, so its members must match the built vertex
    // layout in order and size: 12 + 4 + 8 = 24 bytes with no padding.
    struct Vertex
    {
        float position[3];
        uint8_t colour[4];
        float uv[2];
    };
    // Returns an empty vector when there is no geometry, so callers assert the size before
    // indexing. The count must not exceed what the buffer holds, since the copy takes it as given.
    static std::vector<Vertex> VerticesOf(Canvas& canvas, uint32_t count)
    {
        CanvasBatchData& data = canvas.GetBatchData();
        // The build may still be filling the data, so geometry is looked at after the wait.
        WaitForBatchBuild(data);
        std::vector<Vertex> out(count);
        if (data.geometry == nullptr)
            return {};
        memcpy(out.data(), Bytes(data.geometry->vertexBuffer).data(), sizeof(Vertex) * count);
        return out;
    }
};

TEST_F(CanvasUpdateTest, AFrameBuildsTheCanvasMeshInRootCanvasSpaceUnderGroupAlpha)
{
    Canvas& canvas = MakeCanvas("Canvas", CanvasRenderMode::WorldSpace);
    // Off the origin on purpose: a vertex at x = 10 in canvas space would be at 15 in world space,
    // so a mix-up of the two shows.
    TransformOf(canvas).SetPosition(Vector3f(5, 0, 0));
    Add<CanvasGroup>(canvas.GetGameObject()).SetAlpha(0.5f);
    Material& material = MakeMaterial();
    // Turned a quarter about z and scaled 2 at (10, 0); the drawn child sits at (1, 0) inside it.
    GameObject& turned = MakeGameObject("Turned", &TransformOf(canvas), true);
    turned.QueryTransform()->SetLocalPosition(Vector3f(10, 0, 0));
    // A quaternion holds the sine and cosine of half the angle: 0.7071 for both means 45 degrees,
    // so the turn is 90.
    turned.QueryTransform()->SetLocalRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    turned.QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    CanvasRenderer& child = DrawnRenderer("Child", turned.QueryTransform(), material);
    child.GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(1, 0, 0));
    // A nested canvas at (0, 100) builds its own mesh, also in the root canvas's space.
    Canvas& nested = MakeCanvas("Nested", CanvasRenderMode::WorldSpace, &TransformOf(canvas));
    TransformOf(nested).SetLocalPosition(Vector3f(0, 100, 0));
    DrawnRenderer("NestedGraphic", &TransformOf(nested), material);
    RunCanvasFrame();
    // The first frame sets up the nested canvas's links; the second runs with them in place.
    RunCanvasFrame();
    const std::vector<Vertex> nestedVertices = VerticesOf(nested, 4);
    ASSERT_EQ(nestedVertices.size(), 4u);
    // Corner 2 of the mesh is (10, 10), and the nested canvas's offset of (0, 100) makes it (10,
    // 110).
    EXPECT_NEAR(nestedVertices[2].position[0], 10.0f, 1e-4f);
    EXPECT_NEAR(nestedVertices[2].position[1], 110.0f, 1e-4f);

    CanvasBatchData& data = canvas.GetBatchData();
    WaitForBatchBuild(data);
    ASSERT_EQ(data.batches.size(), 2u) << "the child's batch, then the nested canvas's marker";
    EXPECT_EQ(data.batches[0].material, material.GetInstanceID());
    EXPECT_EQ(data.batches[1].nestedCanvas, 1);
    // The marker has no geometry here, so two batches use one sub-batch.
    ASSERT_EQ(data.subBatchesUsed, 1);
    EXPECT_EQ(data.subBatches[0].range.vertexCount, 4u);
    EXPECT_EQ(data.subBatches[0].range.indexCount, 6u);
    const std::vector<Vertex> vertices = VerticesOf(canvas, 4);
    ASSERT_EQ(vertices.size(), 4u);
    // Mesh corner (x, y) at (1 + x, y), times 2, turned: (-2y, 2 + 2x), then (10, 0) on.
    const float corners[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    for (int v = 0; v < 4; ++v)
    {
        // For corner (10, 10): (11, 10) doubled is (22, 20), turned it is (-20, 22), and moved by
        // 10 it is (-10, 22).
        EXPECT_NEAR(vertices[v].position[0], 10 - 2 * corners[v][1], 1e-4f) << v;
        EXPECT_NEAR(vertices[v].position[1], 2 + 2 * corners[v][0], 1e-4f) << v;
        // Half of 255 is 127.5, stored as 128.
        EXPECT_EQ(vertices[v].colour[3], 128) << "white under group alpha 0.5";
    }
    const MinMaxAABB& bounds = canvas.GetCanvasBounds();
    // The two limits come from different canvases: x = -10 is the turned child's, whose y ends at
    // 22, and y = 110 is the nested graphic's.
    EXPECT_NEAR(bounds.m_Min.x, -10.0f, 1e-4f) << "the canvas's bounds: the built ones with the nested canvas's";
    EXPECT_NEAR(bounds.m_Max.y, 110.0f, 1e-4f);

    std::vector<uint16_t> indices(6);
    // Six 16-bit indices take 12 bytes.
    memcpy(indices.data(), Bytes(data.geometry->indexBuffer).data(), 12);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST_F(CanvasUpdateTest, GroupsMultiplyingToAlphaZeroBuildNoBatches)
{
    Canvas& canvas = MakeCanvas("Canvas", CanvasRenderMode::WorldSpace);
    Material& material = MakeMaterial();
    DrawnRenderer("Graphic", &TransformOf(canvas), material);
    RunCanvasFrame();
    WaitForBatchBuild(canvas.GetBatchData());
    // Shows that the renderer does produce a batch without the group; otherwise the empty list
    // below would prove nothing.
    ASSERT_EQ(canvas.GetBatchData().batches.size(), 1u);

    Add<CanvasGroup>(canvas.GetGameObject()).SetAlpha(0.0f);
    // Marked by hand, so the result rests on the build and not on whether adding a group marks the
    // canvas.
    canvas.MarkDirty(CanvasChange::kRebuildBatches);
    RunCanvasFrame();
    WaitForBatchBuild(canvas.GetBatchData());
    // Zero alpha takes away the batches but not the elements, and the rebuild flag is used up even
    // though nothing was built.
    EXPECT_FALSE(canvas.GetRenderData().elements.empty());
    EXPECT_TRUE(canvas.GetBatchData().batches.empty());
    EXPECT_EQ(canvas.GetRenderData().changeFlags & CanvasChange::kRebuildBatches, 0);
}

TEST_F(CanvasUpdateTest, DepthGridCellSizeTable)
{
    Canvas& canvas = MakeCanvas("Canvas", CanvasRenderMode::WorldSpace);
    RectTransform& rect = *canvas.GetRectTransform();
    struct Case
    {
        float width, height, bucket;
        int32_t expected;
    };
    // The cell is the longer side times the bucket size: 1920 x 0.5 = 960 and 400 x 0.1 = 40. A
    // bucket of 0 acts as 0.1, giving 192, and 5 x 0.1 = 0.5 comes out as the smallest cell, 1.
    const Case cases[] = {{1920, 1080, 0.0f, 192}, {1920, 1080, 0.5f, 960}, {100, 400, 0.1f, 40}, {5, 5, 0.1f, 1}};
    for (const Case& c : cases)
    {
        // A world canvas keeps the size it is given; a screen-space one would be sized to the
        // screen.
        rect.SetSizeDelta(Vector2f(c.width, c.height));
        canvas.SetSortingBucketNormalizedSize(c.bucket);
        EXPECT_EQ(GetDepthGridCellSize(canvas), c.expected) << c.width << " x " << c.height << " bucket " << c.bucket;
    }
}

// After the sibling change the root's children are First (holding Inside), Empty, Nested and Last.
// The walk gives the elements first, inside, pop, placeholder, last, and depths 0 to 4 in that
// order, with the nested canvas's renderer taking the placeholder's depth.
TEST_F(CanvasUpdateTest, TheElementWalkNumbersNestedCanvasesAtTheirPlaceholdersAndPopsAfterTheirChildren)
{
    Canvas& root = MakeCanvas("Root", CanvasRenderMode::WorldSpace);
    Material& material = MakeMaterial();
    CanvasRenderer& first = DrawnRenderer("First", &TransformOf(root), material);
    first.SetHasPopInstruction(true);
    CanvasRenderer& inside = DrawnRenderer("Inside", &TransformOf(first), material);
    Canvas& nested = MakeCanvas("Nested", CanvasRenderMode::WorldSpace, &TransformOf(root));
    CanvasRenderer& nestedRenderer = DrawnRenderer("NestedGraphic", &TransformOf(nested), material);
    Canvas& empty = MakeCanvas("Empty", CanvasRenderMode::WorldSpace, &TransformOf(root));
    CanvasRenderer& last = DrawnRenderer("Last", &TransformOf(root), material);
    // The empty nested canvas comes before the drawn one in the hierarchy: only being met places it.
    TransformOf(empty).SetSiblingIndex(1);
    RunCanvasFrame();
    RunCanvasFrame(); // the nested canvas's own links exist from the first frame on

    const CanvasRenderData& data = root.GetRenderData();
    ASSERT_EQ(data.elements.size(), 5u) << "first, inside, first's pop, one placeholder, last";
    EXPECT_EQ(data.elements[3].nestedCanvas, 1);
    EXPECT_EQ(first.GetPopLink().elementIndex, 2) << "the pop element follows its children";
    EXPECT_EQ(first.GetAbsoluteDepth(), 0);
    EXPECT_EQ(inside.GetAbsoluteDepth(), 1);
    EXPECT_EQ(first.GetPopLink().absoluteDepth, 2) << "a pop element has a depth of its own";
    EXPECT_EQ(nestedRenderer.GetAbsoluteDepth(), 3) << "numbered at the placeholder's place";
    EXPECT_EQ(last.GetAbsoluteDepth(), 4);
    // Order indices count the nested canvases that the walk met, so Nested gets 0 although Empty
    // is the earlier sibling.
    EXPECT_EQ(nested.GetNestedOrderIndex(), 0);
    EXPECT_EQ(empty.GetNestedOrderIndex(), -1) << "a nested canvas without renderers gets no placeholder";
    ASSERT_EQ(root.GetNestedCanvases().size(), 2u);
    EXPECT_EQ(root.GetNestedCanvases()[0], &nested) << "the canvas the walk did not meet sorts last";
}

TEST_F(CanvasUpdateTest, ASiblingChangeOfANestedCanvasRebuildsItsParentsOrder)
{
    Canvas& root = MakeCanvas("Root", CanvasRenderMode::WorldSpace);
    Material& material = MakeMaterial();
    CanvasRenderer& first = DrawnRenderer("First", &TransformOf(root), material);
    Canvas& nested = MakeCanvas("Nested", CanvasRenderMode::WorldSpace, &TransformOf(root));
    CanvasRenderer& inner = DrawnRenderer("Inner", &TransformOf(nested), material);
    RunCanvasFrame();
    RunCanvasFrame();
    // The starting order: First is element 0 and the placeholder is element 1, the reverse of what
    // the move must give.
    ASSERT_EQ(root.GetRenderData().elements.size(), 2u);
    ASSERT_EQ(root.GetRenderData().elements[1].nestedCanvas, 1);

    TransformOf(nested).SetSiblingIndex(0);
    // Nothing is marked dirty by hand: the sibling change itself has to make this one frame
    // rebuild the order.
    RunCanvasFrame();
    const CanvasRenderData& data = root.GetRenderData();
    ASSERT_EQ(data.elements.size(), 2u);
    EXPECT_EQ(data.elements[0].nestedCanvas, 1) << "the placeholder moved with the nested canvas";
    EXPECT_EQ(first.GetMainLink().elementIndex, 1);
    EXPECT_EQ(inner.GetAbsoluteDepth(), 0);
    EXPECT_EQ(first.GetAbsoluteDepth(), 1);
}

namespace
{
const RecordingGfxDevice* s_DestroyedCanvasDevice = nullptr;
// Starts at -1, which no expected count can equal, so the test also fails if the observer is not
// called.
int s_ReleasedWhenCommitted = -1;
void RecordReleasedBuffers(uint32_t)
{
    s_ReleasedWhenCommitted = s_DestroyedCanvasDevice->released;
}
} // namespace

// A destroyed object is deleted on the batch-delete thread, while the main thread goes on writing device
// commands: the canvas's buffers go back while it is unregistered, before the batch is handed over.
TEST_F(CanvasUpdateTest, ADestroyedCanvasHandsItsBuffersBackBeforeItsDeletionIsHandedOver)
{
    Canvas& canvas = MakeCanvas("Canvas", CanvasRenderMode::WorldSpace);
    DrawnRenderer("Graphic", &TransformOf(canvas), MakeMaterial());
    RunCanvasFrame();
    WaitForBatchBuild(canvas.GetBatchData());
    ASSERT_NE(canvas.GetBatchData().geometry, nullptr);
    // Counted after the build, so that the difference is what the destruction releases.
    const int releasedBefore = m_Device.released;

    // Set before the observer is installed, because the observer reads through this pointer.
    s_DestroyedCanvasDevice = &m_Device;
    SetBatchDeleteCommitObserver(&RecordReleasedBuffers);
    DestroyObjectHighLevel(&canvas.GetGameObject());
    // Removed at once, so that deletions during teardown don't reach the observer.
    SetBatchDeleteCommitObserver(nullptr);
    EXPECT_EQ(s_ReleasedWhenCommitted, releasedBefore + 2) << "the vertex and index buffers";
}
