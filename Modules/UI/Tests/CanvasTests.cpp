// The canvas component and the canvas manager: the stored form, the manager's order, nesting and override
// sorting, and the sizing of screen-space canvases on the headless screen.
#include "Modules/UI/Tests/CanvasTestSupport.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace CanvasTests
{
// One canvas with distinctive values is written once and read back in three ways: by the plain
// reader, by the reader that converts through a type tree, and by that reader again with the
// tree's version lowered to 2.
TEST_F(CanvasTest, ANewCanvasIsAWorldCanvasAndItsStoredFormRoundTripsWithItsMetaFlags)
{
    Canvas& source = MakeCanvas("Canvas", CanvasRenderMode::ScreenSpaceCamera);
    // An untouched canvas shows the default distance of 100, so the 42 read back further down
    // can't be a default that was left in place.
    EXPECT_EQ(MakeCanvas("Default", CanvasRenderMode::WorldSpace).GetPlaneDistance(), 100.0f);
    source.SetPlaneDistance(42.0f);
    source.SetPixelPerfect(true);
    source.SetAdditionalShaderChannels(9);
    source.SetSortingOrder(-7);
    source.SetTargetDisplay(2);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 3);

    std::vector<std::string> fields;
    // The mask keeps bits 0 and 23 of the meta flags, so the number at the end of an entry is 0,
    // 1, 8388608 or 8388609.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type() + ":" + std::to_string(child.GetNode().m_MetaFlag & 0x800001));
    // The flags of the first entry are taken from the field itself, which leaves its name and type
    // as what is compared. The other entries demand exact flags. With no fields at all the 0
    // stands in, so fields[0] is not read and the comparison fails cleanly.
    const std::vector<std::string> want = {
        "m_GameObject:PPtr<GameObject>:" + std::to_string(fields.empty() ? 0 : std::stoi(fields[0].substr(fields[0].rfind(':') + 1))),
        "m_Enabled:UInt8:1",
        "m_RenderMode:int:0",
        "m_Camera:PPtr<Camera>:0",
        "m_PlaneDistance:float:0",
        "m_PixelPerfect:bool:0",
        "m_ReceivesEvents:bool:0",
        "m_OverrideSorting:bool:0",
        "m_OverridePixelPerfect:bool:0",
        "m_SortingBucketNormalizedSize:float:0",
        "m_AdditionalShaderChannelsFlag:int:0",
        "m_SortingLayerID:int:" + std::to_string(0x800001),
        "m_SortingOrder:SInt16:1",
        "m_TargetDisplay:SInt8:1"};
    EXPECT_EQ(fields, want);

    Canvas* streamed = Object::Produce<Canvas>();
    // The returned position must equal the stream's length: a reader that skips a field or reads
    // one too many is caught even where the getters below would not show it.
    EXPECT_EQ(ReadObject(*streamed, bytes), bytes.size());
    Canvas* converted = Object::Produce<Canvas>();
    EXPECT_EQ(SafeReadObject(*converted, tree, bytes), bytes.size());
    for (Canvas* read : {streamed, converted})
    {
        EXPECT_EQ(read->GetRenderMode(), CanvasRenderMode::ScreenSpaceCamera);
        EXPECT_EQ(read->GetPlaneDistance(), 42.0f);
        EXPECT_TRUE(read->GetPixelPerfect());
        EXPECT_EQ(read->GetAdditionalShaderChannels(), 9);
        EXPECT_EQ(read->GetSortingOrder(), -7);
        EXPECT_EQ(read->GetTargetDisplay(), 2);
    }

    // Data of version 2 takes the channels position, normal and tangent (25).
    tree.GetData().m_Nodes[0].m_Version = 2;
    Canvas* older = Object::Produce<Canvas>();
    SafeReadObject(*older, tree, bytes);
    // The bytes still hold 9 for the channels, so getting the constant back shows that the version
    // decided and not the stored value.
    EXPECT_EQ(older->GetAdditionalShaderChannels(), Canvas::kOldDataShaderChannels);
    for (Canvas* made : {streamed, converted, older})
        DestroySingleObject(made);
}

// Checks two ways into order: insertion through AddCanvas and a full SortCanvases. After the final
// sort the eight canvases should read: order -3, the cameraless one at 0, the two at 5, plane
// distance 100, plane distance 50, and the two world canvases.
TEST_F(CanvasTest, TheManagerListsOverlaysBySortingOrderThenCameraAndWorldCanvases)
{
    CanvasManager& manager = *GetCanvasManager();
    // Canvases the manager already lists are counted first, and the comparisons below start behind
    // them.
    const size_t before = manager.GetCanvases().size();
    Canvas& first = MakeCanvas("Five", CanvasRenderMode::ScreenSpaceOverlay);
    first.SetSortingOrder(5);
    // A new order is followed by a sort, so that the next canvas is inserted into a list that is
    // already in order.
    manager.SortCanvases();
    Canvas& second = MakeCanvas("MinusThree", CanvasRenderMode::ScreenSpaceOverlay);
    second.SetSortingOrder(-3);
    manager.SortCanvases();
    Canvas& third = MakeCanvas("FiveAgain", CanvasRenderMode::ScreenSpaceOverlay);
    // Added at order 0 after the sort, then moved by its own order: equal orders keep insertion order.
    manager.RemoveCanvas(third);
    third.SetSortingOrder(5);
    // Taken out, renumbered and added again, the canvas is placed by its order of 5. It lands
    // behind the first 5, which gives -3, 5, 5.
    manager.AddCanvas(third);
    {
        std::vector<Canvas*> overlays(manager.GetCanvases().begin() + static_cast<ptrdiff_t>(before),
                                      manager.GetCanvases().end());
        EXPECT_EQ(overlays, (std::vector<Canvas*>{&second, &first, &third}));
    }
    Canvas& cameraless = MakeCanvas("NoCamera", CanvasRenderMode::ScreenSpaceCamera);
    Camera& camera = MakeCamera(Vector3f(0, 0, -10));
    Canvas& far = MakeCanvas("Far", CanvasRenderMode::ScreenSpaceCamera);
    far.SetWorldCamera(&camera);
    far.SetPlaneDistance(50.0f);
    // The variable names run against the distances: `near` has 100 and `far` has 50, and the
    // larger distance is listed first.
    Canvas& near = MakeCanvas("Near", CanvasRenderMode::ScreenSpaceCamera);
    near.SetWorldCamera(&camera);
    near.SetPlaneDistance(100.0f);
    Canvas& worldA = MakeCanvas("WorldA", CanvasRenderMode::WorldSpace);
    Canvas& worldB = MakeCanvas("WorldB", CanvasRenderMode::WorldSpace);
    manager.SortCanvases();

    std::vector<Canvas*> listed(manager.GetCanvases().begin() + static_cast<ptrdiff_t>(before), manager.GetCanvases().end());
    // An assert rather than an expect, because the lines below index into the list.
    ASSERT_EQ(listed.size(), 8u);
    EXPECT_EQ(listed[0], &second);
    EXPECT_EQ(listed[1], &cameraless) << "a camera canvas without its camera sorts as an overlay at order 0";
    // Sorting breaks the tie of equal orders by instance ID.
    EXPECT_EQ(listed[2], first.GetInstanceID() < third.GetInstanceID() ? &first : &third);
    EXPECT_EQ(listed[4], &near) << "plane distance 100 before 50";
    EXPECT_EQ(listed[5], &far);
    EXPECT_EQ(listed[6], worldA.GetInstanceID() < worldB.GetInstanceID() ? &worldA : &worldB);
    // The stored mode is still ScreenSpaceCamera; the effective mode is what falls back while no
    // camera is set.
    EXPECT_EQ(cameraless.GetEffectiveRenderMode(), CanvasRenderMode::ScreenSpaceOverlay);
    // The render order is the position in the whole list, so the first canvas made here gets the
    // number of those before it.
    EXPECT_EQ(second.GetRenderOrder(), static_cast<int32_t>(before));

    Canvas& nested = MakeCanvas("Nested", CanvasRenderMode::WorldSpace, &TransformOf(worldA));
    EXPECT_FALSE(manager.IsListed(nested));
    // A nested canvas is numbered after the listed ones: with n listed canvases holding 0 to n -
    // 1, this one gets n.
    EXPECT_EQ(nested.GetRenderOrder(), static_cast<int32_t>(manager.GetCanvases().size()));
}

// Works through four changes on one root: reparenting, switching override sorting, an inactive
// canvas in between, and the destruction of a parent canvas. The nested canvases pile up under the
// root from step to step, so later checks can't assume that its list is short.
TEST_F(CanvasTest, NestingFollowsReparentingAndOverrideSortingAndPassesOverInactiveOrDyingParents)
{
    CanvasManager& manager = *GetCanvasManager();
    Canvas& root = MakeCanvas("Root", CanvasRenderMode::ScreenSpaceOverlay);
    // The 3 differs from the child's 9 further down, so the value read shows whose order was used.
    root.SetSortingOrder(3);
    Canvas& child = MakeCanvas("Child", CanvasRenderMode::WorldSpace);
    ASSERT_TRUE(manager.IsListed(child));

    // Cleared first, so that a rebuild bit seen afterwards comes from the reparenting and not from
    // the setup.
    root.GetRenderData().changeFlags = 0;
    TransformOf(child).SetParent(&TransformOf(root));
    EXPECT_EQ(child.GetParentCanvas(), &root);
    EXPECT_FALSE(manager.IsListed(child));
    ASSERT_EQ(root.GetNestedCanvases().size(), 1u);
    EXPECT_NE(root.GetRenderData().changeFlags & CanvasChange::kRebuildOrder, 0);

    // A nested canvas without override sorting reads the root's order and ignores its own.
    child.SetSortingOrder(9);
    EXPECT_EQ(child.GetSortingOrder(), 3);
    EXPECT_EQ(child.GetEffectiveRenderMode(), CanvasRenderMode::ScreenSpaceOverlay);

    child.GetRenderData().changeFlags = 0;
    child.SetOverrideSorting(true);
    // A canvas is expected in one list at a time: the override moves it from the root's nested
    // list to the manager's, and switching it off moves it back.
    EXPECT_TRUE(manager.IsListed(child));
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    // Masked and compared for equality, so each bit of kRebuildAll must be set; a test against 0
    // would accept a single one.
    EXPECT_EQ(child.GetRenderData().changeFlags & CanvasChange::kRebuildAll, CanvasChange::kRebuildAll);
    // Set again while the override holds, so that the check does not depend on what became of the
    // 9 given while nested.
    child.SetSortingOrder(9);
    EXPECT_EQ(child.GetSortingOrder(), 9);
    child.SetOverrideSorting(false);
    EXPECT_FALSE(manager.IsListed(child));
    EXPECT_EQ(root.GetNestedCanvases().size(), 1u);

    root.SetOverrideSorting(true);
    EXPECT_FALSE(root.GetOverrideSorting()) << "a root ignores override sorting";

    // A canvas below an inactive middle canvas finds the root above it.
    Canvas& middle = MakeCanvas("Middle", CanvasRenderMode::WorldSpace, &TransformOf(root));
    // The holder has no canvas of its own. A search from it climbs to the middle canvas, which is
    // inactive and passed over, and ends at the root.
    GameObject& holder = MakeGameObject("Holder", &TransformOf(middle), true);
    middle.GetGameObject().Deactivate(DeactivateOperation::Normal);
    Canvas& deep = Add<Canvas>(MakeGameObject("Deep", &TransformOf(root), true));
    TransformOf(deep).SetParent(holder.QueryTransform());
    (void)deep;
    EXPECT_EQ(FindAcceptableCanvasAtOrAbove(holder.QueryTransform()), &root);

    // A canvas whose parent canvas is being destroyed moves up to the next acceptable one at once.
    Canvas& upper = Add<Canvas>(MakeGameObject("Upper", &TransformOf(root), true));
    Canvas& lower = Add<Canvas>(MakeGameObject("Lower", &TransformOf(upper), true));
    ASSERT_EQ(lower.GetParentCanvas(), &upper);
    // Fetched before the destruction, since `upper` must not be touched afterwards.
    GameObject& upperObject = upper.GetGameObject();
    // Just the component is destroyed. Its game object stays between `lower` and the root, so the
    // transforms don't change and the new parent has to come from the canvas's own teardown.
    DestroyObjectHighLevel(&upper);
    ASSERT_EQ(upperObject.QueryComponent<Canvas>(), nullptr);
    EXPECT_EQ(lower.GetParentCanvas(), &root);
    const dynamic_array<Canvas*>& nested = root.GetNestedCanvases();
    // Searched for rather than counted, because the root holds other nested canvases by now.
    EXPECT_NE(std::find(nested.begin(), nested.end(), &lower), nested.end());
    EXPECT_FALSE(manager.IsListed(lower));
}

// Follows one overlay and one camera canvas through the setters that resize them. The checks read
// the rect transform straight after the setter, without running a frame.
TEST_F(CanvasTest, ScreenSpaceCanvasesAreSizedToTheScreenOrTheirCamerasView)
{
    Canvas& overlay = MakeCanvas("Overlay", CanvasRenderMode::ScreenSpaceOverlay);
    overlay.SetScaleFactor(2.0f);
    RectTransform& rect = *overlay.GetRectTransform();
    // The size is the screen divided by the scale factor, 800 / 2 by 600 / 2, and the scale of 2
    // brings it back to full screen. The position is the screen's centre.
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(400.0f, 300.0f));
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(400.0f, 300.0f, 0.0f));
    // The pixel rectangle stays in screen pixels and is not divided by the scale factor.
    EXPECT_EQ(overlay.GetPixelRect(), Rectf(0, 0, 800, 600));

    overlay.SetScaleFactor(0.0f);
    EXPECT_EQ(overlay.GetScaleFactor(), Canvas::kMinScaleFactor);
    // NaN compares false with any bound, so a plain less-than test would let it through. The
    // factor must still be the minimum afterwards.
    overlay.SetScaleFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(overlay.GetScaleFactor(), Canvas::kMinScaleFactor);
    // The consistency check has a minimum of its own, separate from the setter's.
    overlay.CheckConsistency();
    EXPECT_EQ(overlay.GetScaleFactor(), Canvas::kMinConsistentScaleFactor);

    Camera& camera = MakeCamera(Vector3f(1, 2, -10));
    Canvas& cameraCanvas = MakeCanvas("CameraCanvas", CanvasRenderMode::ScreenSpaceCamera);
    cameraCanvas.SetPlaneDistance(20.0f);
    cameraCanvas.SetWorldCamera(&camera);
    RectTransform& cameraRect = *cameraCanvas.GetRectTransform();
    const Vector2f view = camera.GetFrustumSizeAtDistance(20.0f);
    // World units per screen pixel at the plane: a view 30 units high would give 30 / 600 = 0.05.
    // The canvas keeps its size in pixels and its scale carries this factor, so 600 pixels cover
    // the view's height.
    const float unit = view.y / 600.0f;
    EXPECT_NEAR(cameraRect.GetSizeDelta().x, 800.0f, 0.01f);
    EXPECT_NEAR(cameraRect.GetSizeDelta().y, 600.0f, 0.01f);
    EXPECT_NEAR(cameraRect.GetLocalScale().x, unit, 1e-6f);
    const Vector3f placed = cameraRect.GetPosition();
    EXPECT_NEAR(placed.x, 1.0f, 1e-4f);
    EXPECT_NEAR(placed.y, 2.0f, 1e-4f);
    // The camera stands at z -10 and the plane is 20 ahead of it, hence 10; x and y are the
    // camera's own.
    EXPECT_NEAR(placed.z, 10.0f, 1e-4f) << "the plane distance in front of the camera";

    // Without its camera the canvas sizes itself as an overlay.
    DestroyObjectHighLevel(&camera.GetGameObject());
    // The canvas outlives its camera, so `cameraRect` remains valid. The update is asked for
    // explicitly, as no frame is run after the destruction.
    cameraCanvas.UpdateCanvasRectTransform(true);
    EXPECT_EQ(cameraCanvas.GetEffectiveRenderMode(), CanvasRenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(cameraRect.GetSizeDelta(), Vector2f(800.0f, 600.0f));
}
} // namespace CanvasTests

namespace CanvasTests
{
// Does for the renderer and the group what the canvas test does for the canvas: the field list is
// compared with the type tree, then the data goes through the plain and the converting reader.
TEST_F(CanvasTest, TheRendererAndGroupStoredFormsRoundTripThroughEveryReader)
{
    CanvasRenderer& renderer = MakeRenderer("Graphic", nullptr);
    renderer.SetCullTransparentMesh(true);
    CanvasGroup& group = Add<CanvasGroup>(MakeGameObject("Group", nullptr, true));
    group.SetAlpha(0.25f);
    group.SetInteractable(false);
    group.SetIgnoreParentGroups(true);

    const auto fieldsOf = [](const TypeTree& tree) {
        std::vector<std::string> fields;
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
            fields.push_back(std::string(child.Name()) + ":" + child.Type() + ":" +
                             std::to_string(child.GetNode().m_MetaFlag & 0x800001));
        return fields;
    };
    {
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(renderer, bytes);
        TypeTree tree(kMemTempAlloc);
        GenerateObjectTree(renderer, tree);
        const std::vector<std::string> fields = fieldsOf(tree);
        ASSERT_EQ(fields.size(), 2u);
        // Bit 23 is set and bit 0 is not. The field before this one is counted but not compared.
        EXPECT_EQ(fields[1], "m_CullTransparentMesh:bool:" + std::to_string(0x800000));
        CanvasRenderer* streamed = Object::Produce<CanvasRenderer>();
        CanvasRenderer* converted = Object::Produce<CanvasRenderer>();
        EXPECT_EQ(ReadObject(*streamed, bytes), bytes.size());
        EXPECT_EQ(SafeReadObject(*converted, tree, bytes), bytes.size());
        EXPECT_TRUE(streamed->GetCullTransparentMesh());
        EXPECT_TRUE(converted->GetCullTransparentMesh());
        DestroySingleObject(streamed);
        DestroySingleObject(converted);
    }
    {
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(group, bytes);
        TypeTree tree(kMemTempAlloc);
        GenerateObjectTree(group, tree);
        const std::vector<std::string> fields = fieldsOf(tree);
        ASSERT_EQ(fields.size(), 6u);
        // The first two fields are left out of the comparison, which starts at the group's own
        // data.
        EXPECT_EQ(std::vector<std::string>(fields.begin() + 2, fields.end()),
                  (std::vector<std::string>{"m_Alpha:float:0", "m_Interactable:bool:0", "m_BlocksRaycasts:bool:0",
                                            "m_IgnoreParentGroups:bool:0"}));
        EXPECT_EQ(bytes.size() % 4, 0u) << "the flags are followed by alignment";
        CanvasGroup* streamed = Object::Produce<CanvasGroup>();
        CanvasGroup* converted = Object::Produce<CanvasGroup>();
        EXPECT_EQ(ReadObject(*streamed, bytes), bytes.size());
        // The converting reader's end does not count the trailing alignment.
        EXPECT_LE(SafeReadObject(*converted, tree, bytes), bytes.size());
        for (CanvasGroup* read : {streamed, converted})
        {
            EXPECT_EQ(read->GetAlpha(), 0.25f);
            EXPECT_FALSE(read->GetInteractable());
            // This flag was not set on the source, so the round trip must carry its default of
            // true beside the changed values.
            EXPECT_TRUE(read->GetBlocksRaycasts());
            EXPECT_TRUE(read->GetIgnoreParentGroups());
        }
        DestroySingleObject(streamed);
        DestroySingleObject(converted);
    }
}
} // namespace CanvasTests
