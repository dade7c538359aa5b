// The canvas renderer's setters (the change bits they leave and the dirty set), the sync of one frame
// into the canvas's elements, the element records' releases, the canvas group's alpha and messages, and
// the pixel snapping of points and rectangles.
#include "Modules/UI/PixelAdjust.h"
#include "Modules/UI/Tests/CanvasTestSupport.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"

#include <cstring>
#include <functional>

namespace CanvasTests
{
namespace
{
using namespace CanvasRendererChange;

// Tests unpack this with `auto [canvas, renderer]`, which binds by position, so the two members
// must keep this order. The pointers are plain and own nothing.
struct RendererOnCanvas
{
    Canvas* canvas;
    CanvasRenderer* renderer;
};
} // namespace

class CanvasRendererTest : public CanvasTest
{
protected:
    // The frame run here links the renderer to an element of the canvas and uses up the change
    // bits left by creating it. Tests therefore start from zero bits and an empty dirty state, and
    // a bit seen later comes from the call under test.
    RendererOnCanvas MakeLinked()
    {
        Canvas& canvas = MakeCanvas("Canvas", CanvasRenderMode::ScreenSpaceOverlay);
        CanvasRenderer& renderer = MakeRenderer("Graphic", &TransformOf(canvas));
        RunCanvasFrame();
        return {&canvas, &renderer};
    }
    Material& MakeMaterial()
    {
        Material* material = Object::Produce<Material>();
        Keep(material);
        return *material;
    }
};

// Bits are compared as whole values, not masked, so a setter that leaves one bit too many fails as
// well. 0x800 is present in every row of the table, next to the bits particular to the call.
TEST_F(CanvasRendererTest, SettersLeaveTheirBitsAndPutTheRendererIntoItsCanvassDirtySet)
{
    auto [canvas, renderer] = MakeLinked();
    CanvasManager& manager = *GetCanvasManager();
    ASSERT_EQ(renderer->GetChangeBits(), 0);
    ASSERT_FALSE(manager.IsDirty(canvas, *renderer));
    const float red[4] = {1, 0, 0, 1};
    struct Case
    {
        const char* call;
        // The renderer is passed in as a parameter because, before C++20, a lambda may not capture
        // a structured binding such as `renderer`.
        std::function<void(CanvasRenderer&)> run;
        uint16_t bits;
    };
    // The rows share one renderer and run in order. Setting the same colour again still leaves
    // 0x840, so SetColor does not compare values. Clear's 0xc6d is the colour, material and mesh
    // rows together (0x840 | 0x808 | 0x825 = 0x86d) plus 0x400, which no other row sets; the clip
    // bit 0x10 and the cull bit 0x200 are absent from it.
    const Case cases[] = {
        {"colour", [&](CanvasRenderer& r) { r.SetColor(red); }, 0x840},
        {"same colour", [&](CanvasRenderer& r) { r.SetColor(red); }, 0x840},
        {"cull", [](CanvasRenderer& r) { r.SetCull(true); }, 0xa00},
        {"clip", [](CanvasRenderer& r) { r.EnableRectClipping(Rectf(1, 2, 3, 4)); }, 0x810},
        {"unclip", [](CanvasRenderer& r) { r.DisableRectClipping(); }, 0x810},
        {"material count", [](CanvasRenderer& r) { r.SetMaterialCount(2); }, 0x808},
        {"mesh", [](CanvasRenderer& r) { r.SetMesh(nullptr); }, 0x825},
        {"clear", [](CanvasRenderer& r) { r.Clear(); }, 0xc6d},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // Each row needs a frame first: the bits accumulate until a sync, so without it the
        // previous row's bits would still be in the value compared below.
        RunCanvasFrame();
        ASSERT_EQ(renderer->GetChangeBits(), 0);
        c.run(*renderer);
        EXPECT_EQ(renderer->GetChangeBits(), c.bits);
        EXPECT_TRUE(manager.IsDirty(canvas, *renderer));
    }

    // The same cull state again changes nothing.
    RunCanvasFrame();
    // Cull was set to true in the table and the later Clear did not reset it, so this call finds
    // the state already in place. Unlike SetColor, SetCull compares before it marks anything.
    renderer->SetCull(true);
    EXPECT_EQ(renderer->GetChangeBits(), 0);
    EXPECT_FALSE(manager.IsDirty(canvas, *renderer));

    // A material index at the count is refused and changes nothing.
    m_Log.Clear();
    // Clear, the last row, left the material count at 0. The count becomes 1 so that index 0 is
    // valid and index 1 is the first one refused, and the frame then consumes the count's own
    // 0x808.
    renderer->SetMaterialCount(1);
    RunCanvasFrame();
    renderer->SetMaterial(&MakeMaterial(), 1);
    EXPECT_TRUE(m_Log.HasEntryContaining("Failed setting material. Index is out of bounds."));
    EXPECT_EQ(renderer->GetChangeBits(), 0);
    EXPECT_EQ(renderer->GetMaterial(1), nullptr);
    Material& material = MakeMaterial();
    renderer->SetMaterial(&material, 0);
    EXPECT_EQ(renderer->GetMaterial(0), &material);
    EXPECT_EQ(renderer->GetChangeBits(), 0x808);

    // Clear keeps clipping and the pop materials.
    renderer->EnableRectClipping(Rectf(0, 0, 5, 5));
    // Both values are set right before Clear, so the checks below show that it leaves them alone
    // while the ordinary material count drops to 0.
    renderer->SetPopMaterialCount(2);
    renderer->Clear();
    EXPECT_TRUE(renderer->GetRectClipping());
    EXPECT_EQ(renderer->GetPopMaterialCount(), 2);
    EXPECT_EQ(renderer->GetMaterialCount(), 0);

    // A renderer that never had a canvas's element has depth -1.
    CanvasRenderer& loose = Add<CanvasRenderer>(MakeGameObject("Loose", nullptr, true));
    EXPECT_EQ(loose.GetAbsoluteDepth(), -1);
}

// SetTexture has to compare two things, the texture's identifier and whether it is alpha only.
// With the identifier alone, a texture reinitialised in another format would go unnoticed and the
// element would keep a stale alphaOnlyTexture flag.
TEST_F(CanvasRendererTest, AnAlphaOnlyTextureOfTheSameIdentifierStillCountsAsAMaterialChange)
{
    auto [canvas, renderer] = MakeLinked();
    Texture2D* texture = Object::Produce<Texture2D>();
    Keep(texture);
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
    renderer->SetTexture(texture);
    EXPECT_EQ(renderer->GetChangeBits(), 0x808);
    RunCanvasFrame();
    // Initialising the same object again keeps its identifier, so the format is the only
    // difference the next SetTexture can find.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatAlpha8, 0, 1, 1));
    renderer->SetTexture(texture);
    EXPECT_EQ(renderer->GetChangeBits(), 0x808) << "same identifier, now alpha only";
    EXPECT_TRUE(renderer->IsAlphaOnlyTexture());
    // This frame carries the flag into the element and also clears the bits, which the final check
    // for 0 depends on.
    RunCanvasFrame();
    EXPECT_EQ(canvas->GetRenderData().elements[renderer->GetMainLink().elementIndex].alphaOnlyTexture, 1);
    renderer->SetTexture(texture);
    EXPECT_EQ(renderer->GetChangeBits(), 0) << "nothing changed";
}

// An element's sub-batch count is the smallest of the material count, the mesh's sub-mesh count
// and 8.
TEST_F(CanvasRendererTest, MeshesAreTakenOnlyWhenReadableAndKeepAtMostEightSubMeshes)
{
    auto [canvas, renderer] = MakeLinked();
    Mesh& unreadable = MakeMesh(1);
    unreadable.SetIsReadable(false);
    m_Log.Clear();
    renderer->SetMesh(&unreadable);
    EXPECT_TRUE(m_Log.HasEntryContaining("is not readable and can not be used."));
    EXPECT_EQ(renderer->GetMeshData(), nullptr);
    // A refused mesh leaves the same bits as an accepted one: the renderer now has no mesh data,
    // and the element has to learn that too.
    EXPECT_EQ(renderer->GetChangeBits(), 0x825);

    Mesh& nine = MakeMesh(9);
    // Ten materials on nine sub-meshes put both counts above 8, so the result below can come only
    // from the cap. The ninth sub-mesh is left out of the vertex total as well: 8 * 4 = 32, not
    // 36.
    renderer->SetMaterialCount(10);
    renderer->SetMesh(&nine);
    EXPECT_TRUE(m_Log.HasEntryContaining("has more than the 8 submeshes. Extra submeshes will be ignored."));
    RunCanvasFrame();
    const CanvasElement& element = canvas->GetRenderData().elements[renderer->GetMainLink().elementIndex];
    EXPECT_EQ(element.subBatchCount, 8);
    EXPECT_EQ(canvas->GetRenderData().vertexTotal, 8u * 4u) << "eight sub-meshes of four vertices";
}

// All setters run before a single frame, so one sync has to carry every kind of change at once.
TEST_F(CanvasRendererTest, OneFrameSyncsTheRenderersStateIntoItsElements)
{
    auto [canvas, renderer] = MakeLinked();
    TransformOf(*renderer).SetLocalPosition(Vector3f(5, 6, 0));
    Mesh& mesh = MakeMesh(5);
    Material& material = MakeMaterial();
    renderer->SetMaterialCount(3);
    renderer->SetMaterial(&material, 0);
    renderer->SetMesh(&mesh);
    const float colour[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    renderer->SetColor(colour);
    renderer->EnableRectClipping(Rectf(1, 2, 30, 40));
    RunCanvasFrame();

    const CanvasRenderData& data = canvas->GetRenderData();
    ASSERT_TRUE(renderer->GetMainLink().IsLinked());
    const CanvasElement& element = data.elements[renderer->GetMainLink().elementIndex];
    EXPECT_EQ(element.subBatchCount, 3) << "3 materials on 5 sub-meshes";
    EXPECT_EQ(element.materials[0], material.GetInstanceID());
    EXPECT_EQ(element.meshData, renderer->GetMeshData());
    EXPECT_EQ(element.colour[1], 0.25f);
    EXPECT_EQ(element.rectClipping, 1);
    // The clip rectangle is stored as position and size: the last entry is the height 40, not the
    // upper edge 2 + 40 = 42.
    EXPECT_EQ(element.clipRect[3], 40.0f);
    EXPECT_EQ(element.localBounds.m_Max, Vector3f(10, 10, 0));
    EXPECT_EQ(element.canvasBounds.m_Min.x, 5.0f) << "moved by the renderer's place in the canvas";
    EXPECT_EQ(element.flat, 1);
    // The totals count the whole mesh, not just the three sub-batches: 5 sub-meshes give 5 * 4 =
    // 20 vertices and 5 * 6 = 30 indices.
    EXPECT_EQ(data.vertexTotal, 20u);
    EXPECT_EQ(data.indexTotal, 30u);

    // A colour-only change leaves the transform and sets kind 4.
    Matrix4x4f before = element.transform;
    const float blue[4] = {0, 0, 1, 1};
    renderer->SetColor(blue);
    RunCanvasFrame();
    // The element is looked up through the link again after the frame, so the checks do not rely
    // on it having stayed at the same place in the array.
    const CanvasElement& after = data.elements[renderer->GetMainLink().elementIndex];
    EXPECT_EQ(after.changeKind, CanvasElementChange::kColour);
    // `before` is a copy taken before the frame. A reference into the element array would compare
    // the matrix with itself and always match.
    EXPECT_EQ(std::memcmp(after.transform.m_Data, before.m_Data, sizeof(before.m_Data)), 0);

    // Culled: no contribution, the element stays.
    renderer->SetCull(true);
    RunCanvasFrame();
    EXPECT_EQ(data.vertexTotal, 0u);
    EXPECT_EQ(data.indexTotal, 0u);
    EXPECT_EQ(data.elements[renderer->GetMainLink().elementIndex].cull, 1);
}

// With a pop instruction the renderer has a second link, and its mesh is counted once for each.
// One sub-mesh of 4 vertices and 6 indices thus gives 8 and 12.
TEST_F(CanvasRendererTest, APopInstructionDoublesTheCountsAndTenMaterialsOnTenSubMeshesGiveEight)
{
    auto [canvas, renderer] = MakeLinked();
    renderer->SetHasPopInstruction(true);
    renderer->SetMesh(&MakeMesh(1));
    RunCanvasFrame();
    EXPECT_TRUE(renderer->GetPopLink().IsLinked());
    EXPECT_EQ(canvas->GetRenderData().vertexTotal, 8u);
    EXPECT_EQ(canvas->GetRenderData().indexTotal, 12u);

    // The pop instruction is switched off before the second half, which looks only at the main
    // element's sub-batch count.
    renderer->SetHasPopInstruction(false);
    renderer->SetMaterialCount(10);
    renderer->SetMesh(&MakeMesh(10));
    RunCanvasFrame();
    EXPECT_EQ(canvas->GetRenderData().elements[renderer->GetMainLink().elementIndex].subBatchCount, 8);
}

// An inactive renderer may hold pending changes without being in the dirty set. The bits must
// survive the frames in between, since they are the only record of what to sync once the object is
// active again.
TEST_F(CanvasRendererTest, AnInactiveRendererKeepsItsBitsOutsideTheSync)
{
    auto [canvas, renderer] = MakeLinked();
    GameObject& parent = MakeGameObject("Parent", &TransformOf(*canvas), true);
    // The renderer goes under a parent so that its activity can be switched through the hierarchy.
    // The frame that follows consumes the changes caused by the move.
    TransformOf(*renderer).SetParent(parent.QueryTransform());
    RunCanvasFrame();
    parent.Deactivate(DeactivateOperation::Normal);
    const float green[4] = {0, 1, 0, 1};
    renderer->SetColor(green);
    RunCanvasFrame();
    EXPECT_NE(renderer->GetChangeBits() & kColour, 0) << "kept until the object is active again";
    EXPECT_FALSE(GetCanvasManager()->IsDirty(canvas, *renderer)) << "waiting outside the dirty set";
    parent.Activate();
    EXPECT_TRUE(GetCanvasManager()->IsDirty(canvas, *renderer)) << "activation notifies again";
    RunCanvasFrame();
    EXPECT_EQ(renderer->GetChangeBits(), 0);
    EXPECT_EQ(canvas->GetRenderData().elements[renderer->GetMainLink().elementIndex].colour[1], 1.0f);

    // Clearing marks the sync-while-inactive bit: the inactive renderer is synced all the same.
    parent.Deactivate(DeactivateOperation::Normal);
    // The colour change alone would wait, as shown above. It is Clear that adds the bit which lets
    // the sync take an inactive renderer.
    renderer->SetColor(green);
    renderer->Clear();
    EXPECT_NE(renderer->GetChangeBits() & kSyncWhileInactive, 0);
    RunCanvasFrame();
    EXPECT_EQ(renderer->GetChangeBits(), 0) << "synced while inactive";
    EXPECT_EQ(canvas->GetRenderData().elements[renderer->GetMainLink().elementIndex].colour[1], 1.0f);
    // Green has 0 in channel 0 and white has 1, so this channel is the one that tells the cleared
    // colour from the green set just before Clear.
    EXPECT_EQ(canvas->GetRenderData().elements[renderer->GetMainLink().elementIndex].colour[0], 1.0f)
        << "the cleared white colour reached the element";
}

// Inherited alpha is the product of the groups from the renderer upwards, ending at the first
// group that ignores its parents. A change in a group marks the renderers below it through a
// message, and the next frame computes the product.
TEST_F(CanvasRendererTest, GroupAlphasMultiplyUpToAGroupThatIgnoresItsParents)
{
    Canvas& canvas = MakeCanvas("Canvas", CanvasRenderMode::ScreenSpaceOverlay);
    GameObject& outer = MakeGameObject("Outer", &TransformOf(canvas), true);
    GameObject& inner = MakeGameObject("Inner", outer.QueryTransform(), true);
    CanvasGroup& outerGroup = Add<CanvasGroup>(outer);
    CanvasGroup& innerGroup = Add<CanvasGroup>(inner);
    CanvasRenderer& renderer = MakeRenderer("Graphic", inner.QueryTransform());
    RunCanvasFrame();

    outerGroup.SetAlpha(0.5f);
    EXPECT_NE(renderer.GetChangeBits() & kInheritedAlpha, 0) << "the group's message reached the renderer";
    innerGroup.SetAlpha(0.5f);
    RunCanvasFrame();
    const CanvasRenderData& data = canvas.GetRenderData();
    // 0.5 from the inner group times 0.5 from the outer one gives 0.25.
    EXPECT_EQ(data.elements[renderer.GetMainLink().elementIndex].inheritedAlpha, 0.25f);
    EXPECT_EQ(data.elements[renderer.GetMainLink().elementIndex].changeKind, CanvasElementChange::kColour);

    innerGroup.SetIgnoreParentGroups(true);
    // The message is sent after the flag is set, so the next frame recomputes the alpha with the
    // outer group left out: 0.5 instead of 0.25.
    innerGroup.NotifyCanvasGroupChanged();
    RunCanvasFrame();
    EXPECT_EQ(data.elements[renderer.GetMainLink().elementIndex].inheritedAlpha, 0.5f);

    // No message: the same alpha, a disabled group, a group on an inactive object.
    struct Case
    {
        const char* what;
        std::function<void()> run;
    };
    const Case silent[] = {
        {"unchanged alpha", [&] { outerGroup.SetAlpha(0.5f); }},
        {"disabled group", [&] {
             outerGroup.SetEnabled(false);
             // Disabling the group may itself mark the renderer. This frame consumes such a mark,
             // so the check sees only what SetAlpha on a disabled group does.
             RunCanvasFrame();
             outerGroup.SetAlpha(0.75f);
         }},
        {"mode 5", [&] { innerGroup.AwakeFromLoad(static_cast<AwakeFromLoadMode>(5)); }},
    };
    for (const Case& c : silent)
    {
        SCOPED_TRACE(c.what);
        RunCanvasFrame();
        c.run();
        EXPECT_EQ(renderer.GetChangeBits() & kInheritedAlpha, 0);
    }
    // Load modes 0 and 1 do send the message, in contrast to mode 5 in the table above.
    for (int32_t mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        RunCanvasFrame();
        innerGroup.AwakeFromLoad(static_cast<AwakeFromLoadMode>(mode));
        EXPECT_NE(renderer.GetChangeBits() & kInheritedAlpha, 0);
    }
    // Alpha is clamped to the range 0 to 1 when it is set, so the getter returns the clamped
    // value: 1.5 becomes 1 and -0.2 becomes 0.
    innerGroup.SetAlpha(1.5f);
    EXPECT_EQ(innerGroup.GetAlpha(), 1.0f);
    innerGroup.SetAlpha(-0.2f);
    EXPECT_EQ(innerGroup.GetAlpha(), 0.0f);
}

// Releasing one link empties its slot and drops the element's mesh reference but does not shrink
// the element array, so the other elements keep their indices. Only the full release empties the
// array.
TEST_F(CanvasRendererTest, ReleasesLeaveNullLinksAndFullReleasesUnlinkEveryRenderer)
{
    auto [canvas, renderer] = MakeLinked();
    CanvasRenderer& second = MakeRenderer("Second", &TransformOf(*canvas));
    Mesh& mesh = MakeMesh(1);
    renderer->SetMesh(&mesh);
    RunCanvasFrame();
    CanvasRenderData& data = canvas->GetRenderData();
    ASSERT_EQ(data.elements.size(), 2u);
    // The acquired reference belongs to this test and keeps the block alive, so its count can
    // still be read after the element has let go. It is given back by the Release at the end.
    SharedMeshData* shared = mesh.AcquireSharedMeshData();
    const int32_t held = shared->GetRefCount();

    // The link is copied first because ReleaseLink resets the renderer's own link in place, and
    // the slot index is still needed for the check below.
    CanvasRendererLink link = renderer->GetMainLink();
    ReleaseLink(const_cast<CanvasRendererLink&>(renderer->GetMainLink()), data);
    EXPECT_EQ(data.links[link.slotIndex], nullptr);
    EXPECT_EQ(data.elements.size(), 2u) << "the element stays until the next full release";
    EXPECT_EQ(shared->GetRefCount(), held - 1) << "the element let go of the mesh data";
    EXPECT_EQ(renderer->GetAbsoluteDepth(), -1);

    ReleaseAllLinks(data, canvas->GetBatchFence());
    // The second renderer was never released by itself; the full release has to reach it through
    // the canvas's data and unlink it.
    EXPECT_FALSE(second.GetMainLink().IsLinked());
    EXPECT_TRUE(data.elements.empty());
    EXPECT_EQ(data.vertexTotal, 0u);

    // The renderer and this test share the block; it is freed once both let go (AddressSanitizer).
    renderer->SetMesh(nullptr);
    DestroySingleObject(&mesh);
    // The mesh was destroyed by hand just above, so the fixture's list must not hold on to it.
    m_Meshes.clear();
    shared->Release();
}

// Snapping works in canvas pixels, not in local units: the position is scaled by the canvas's
// factor, rounded and scaled back.
TEST_F(CanvasRendererTest, PixelSnappingRoundsToCanvasPixelsOnPixelPerfectScreenCanvases)
{
    Canvas& canvas = MakeCanvas("Canvas", CanvasRenderMode::ScreenSpaceOverlay);
    canvas.SetPixelPerfect(true);
    canvas.SetScaleFactor(2.0f);
    GameObject& element = MakeGameObject("Element", &TransformOf(canvas), true);
    // The element sits at the canvas rectangle's lower-left corner.
    const Rectf canvasRect = canvas.GetRectTransform()->GetRect();
    // From the corner, a local x is also the distance from the canvas's left edge, so the expected
    // values need no further offset.
    element.QueryTransform()->SetLocalPosition(Vector3f(canvasRect.x, canvasRect.y, 0));
    struct Case
    {
        float x, want;
    };
    // At factor 2 a pixel is half a unit: 10.3 * 2 = 20.6 rounds to 21, which is 10.5, and 10.2 *
    // 2 = 20.4 rounds to 20, which is 10.0.
    for (const Case& c : {Case{10.3f, 10.5f}, Case{10.2f, 10.0f}})
    {
        SCOPED_TRACE(c.x);
        const Vector2f snapped = PixelAdjustPoint(Vector2f(c.x, 0.0f), element.QueryTransform(), &canvas);
        EXPECT_NEAR(snapped.x, c.want, 1e-4f);
    }

    canvas.SetScaleFactor(1.0f);
    // The cast is unchecked, so the element must have been created with a RectTransform.
    RectTransform& rect = *static_cast<RectTransform*>(element.QueryTransform());
    rect.SetPivot(Vector2f(0, 0));
    rect.SetSizeDelta(Vector2f(100.2f, 50.2f));
    // canvasRect was read at scale factor 2. The rectangle is read again at factor 1, so the
    // element is placed from the current corner.
    const Rectf inCanvas = canvas.GetRectTransform()->GetRect();
    rect.SetLocalPosition(Vector3f(inCanvas.x + 0.4f, inCanvas.y + 0.4f, 0));
    const Rectf snapped = PixelAdjustRect(&rect, &canvas);
    EXPECT_NEAR(snapped.x, -0.4f, 1e-3f) << "the local rectangle's left edge lands on a canvas pixel";
    // With pivot (0, 0) the edges lie at 0.4 and 0.4 + 100.2 = 100.6, nearest to pixels 0 and 101,
    // hence the width 101; rounding 100.2 by itself would give 100. The height follows in the same
    // way: 50.6 goes to 51.
    EXPECT_NEAR(snapped.width, 101.0f, 1e-3f);
    EXPECT_NEAR(snapped.height, 51.0f, 1e-3f);

    // Pixel perfect is still on, yet in world space both functions return their input untouched,
    // which is why these checks are exact and have no tolerance.
    canvas.SetRenderMode(CanvasRenderMode::WorldSpace);
    EXPECT_EQ(PixelAdjustPoint(Vector2f(10.3f, 0.2f), element.QueryTransform(), &canvas), Vector2f(10.3f, 0.2f));
    EXPECT_EQ(PixelAdjustRect(&rect, &canvas), rect.GetRect());
}
} // namespace CanvasTests
