// Rectangular clipping as the canvas update runs it: rect masks intersect their canvas rectangles down
// the hierarchy, hand the result to the graphics registered with them (clip or cull), leave graphics
// behind a canvas that sorts on its own alone, and let go of their graphics at once when switched off;
// and the root sorting canvas the mask utilities find.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Export/Tests/CanvasUpdateTestScripts.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/RectMask2D.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <functional>
#include <string>
#include <vector>

namespace RectMaskTests
{
using QuarnEngine::Rect;
using QuarnEngine::RenderMode;
using QuarnEngine::Vector2;
using QuarnEngine::UI::Clipping;
using QuarnEngine::UI::Graphic;
using QuarnEngine::UI::IClippable;
using CanvasUpdateTestScripts::QuietGraphic;
using QuarnEngine::UI::MaskUtilities;
using QuarnEngine::UI::RectMask2D;
using ScriptRuntime::Ref;
using ScriptCanvas = QuarnEngine::Canvas;
using MaskList = System::Collections::Generic::List<RectMask2D>;

// Holds one overlay canvas per test and builds hierarchies below it from the top down. A test
// places masks and graphics with the helpers, sends a canvas update where a frame would, and reads
// the outcome from the native renderer. The helpers are public because the build functions in the
// case table reach them through a RectMaskTest reference, which protected access would not allow.
class RectMaskTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // A 1000 x 1000 screen, which the overlay root canvas spans: (-500, -500) to (500, 500) around its centre.
        ResetScreenState();
        SetScreenDeviceFacts(ScreenDeviceFacts{});
        // A screen manager may already exist when the test starts. Only one made here is destroyed
        // in TearDown, so an existing one outlives the test.
        m_MadeScreenManager = GetScreenManagerPtr() == nullptr;
        if (m_MadeScreenManager)
            CreateScreenManager();
        ReportResizeView(1000, 1000, kScreenOrientationLandscapeLeft);
        SetCurrentResolution(1000, 1000);
        // The result is dropped: the call is there so that the registry exists before any canvas
        // update is sent.
        QuarnEngine::UI::CanvasUpdateRegistry::get_instance();
        m_Root = Node("Canvas", nullptr, {-500, -500, 1000, 1000});
        m_Canvas = m_Root->AddComponent<ScriptCanvas>();
        // Node leaves the pivot in the lower-left corner, which suits the placed rectangles. The
        // root needs it in the centre so that its own origin is the middle of the screen and its
        // rectangle runs from -500 to 500 on both axes.
        ScriptRuntime::Cast<QuarnEngine::RectTransform>(m_Root->get_transform())->set_pivot(Vector2{0.5f, 0.5f});
    }
    void TearDown() override
    {
        // Destroyed here, so that the masks leave the clipper registry before the next test's update.
        QuarnEngine::Object::DestroyImmediate(m_Root);
        // One more update runs with the hierarchy gone but the screen manager and the base fixture
        // still up, so work left in the queue meets this test's surroundings and not the next
        // one's.
        ScriptCanvas::SendWillRenderCanvases();
        if (m_MadeScreenManager)
            DestroyScreenManager();
        ResetScreenState();
        ScriptAPIFixture::TearDown();
    }
    // True only if SetUp created the screen manager; TearDown reads it to decide whether to
    // destroy it.
    bool m_MadeScreenManager = false;

public:
    // A rectangle object whose lower-left corner sits at (x, y) from its parent's centre.
    Ref<QuarnEngine::GameObject> Node(const char* name, const Ref<QuarnEngine::GameObject>& parent, Rect place)
    {
        ::Transform* parentTransform = parent ? static_cast<::Transform*>(parent->get_transform()->GetCachedPtr()) : nullptr;
        ::GameObject& gameObject = MakeGameObject(name, parentTransform, true);
        Ref<QuarnEngine::GameObject> object = WrapperOf<QuarnEngine::GameObject>(&gameObject);
        Ref<QuarnEngine::RectTransform> rect = ScriptRuntime::Cast<QuarnEngine::RectTransform>(object->get_transform());
        // With the pivot at (0, 0), the anchored position places the lower-left corner. Places
        // nest from centre to centre: a node at {0, 0, 100, 100} under the root has its centre at
        // (50, 50), so a child given the same place spans 50 to 150 in canvas coordinates.
        rect->set_pivot(Vector2{0, 0});
        rect->set_sizeDelta(Vector2{place.m_Width, place.m_Height});
        rect->set_anchoredPosition(Vector2{place.m_XMin, place.m_YMin});
        return object;
    }
    Ref<RectMask2D> Mask(const char* name, const Ref<QuarnEngine::GameObject>& parent, Rect place)
    {
        return Node(name, parent, place)->AddComponent<RectMask2D>();
    }
    // A maskable graphic with its canvas renderer.
    Ref<QuietGraphic> Picture(const char* name, const Ref<QuarnEngine::GameObject>& parent, Rect place)
    {
        Ref<QuarnEngine::GameObject> object = Node(name, parent, place);
        // The renderer goes on before the graphic, so the graphic finds it on its object from the
        // moment it is added.
        object->AddComponent<QuarnEngine::CanvasRenderer>();
        return object->AddComponent<QuietGraphic>();
    }
    // Reaches through the script wrapper to the native renderer, where clipping and culling end
    // up. The graphic must be alive and have a renderer, as those from Picture do; the reference
    // must not be used after its object is destroyed.
    static ::CanvasRenderer& Native(const Ref<QuietGraphic>& graphic)
    {
        return *static_cast<::CanvasRenderer*>(graphic->get_canvasRenderer()->GetCachedPtr());
    }

    // Parent of what the tests build, so destroying it takes the whole hierarchy along.
    Ref<QuarnEngine::GameObject> m_Root;
    Ref<ScriptCanvas> m_Canvas;
};

// Each hierarchy runs one canvas update; the graphic ends clipped to the rectangle or not, and culled or
// not. Places are relative to the parent's centre; the root canvas spans (-500, -500) to (500, 500).
TEST_F(RectMaskTest, TheClipPassIntersectsTheMasksAboveAGraphicAndCullsWhatFallsOutside)
{
    struct Case
    {
        const char* name;
        // Builds the hierarchy under the fixture's root and returns the graphic whose renderer is
        // checked.
        std::function<Ref<QuietGraphic>(RectMaskTest&)> build;
        bool clipped;
        // Compared only when `clipped` is true; the other rows fill it with zeros.
        Rect clip;
        // Independent of `clipped`: the rows cover all four combinations of the two flags.
        bool culled;
    };
    const std::vector<Case> cases{
        {"nested masks clip to their intersection",
         [](RectMaskTest& t) {
             // Outer spans 0 to 100 and Inner 50 to 150 on both axes, so they share 50 to 100.
             // Inner's centre is (100, 100), which puts the graphic at 60 to 80, inside the shared
             // part.
             Ref<RectMask2D> outer = t.Mask("Outer", t.m_Root, {0, 0, 100, 100});
             Ref<RectMask2D> inner = t.Mask("Inner", outer->get_gameObject(), {0, 0, 100, 100});
             return t.Picture("Shown", inner->get_gameObject(), {-40, -40, 20, 20});
         },
         true, {50, 50, 50, 50}, false},
        {"touching masks leave no area: unclipped and culled",
         [](RectMaskTest& t) {
             // Inner spans x 100 to 150 and y 0 to 50, so it meets Outer only along the line x =
             // 100. The overlap has no width and counts as no rectangle at all.
             Ref<RectMask2D> outer = t.Mask("Outer", t.m_Root, {0, 0, 100, 100});
             Ref<RectMask2D> inner = t.Mask("Inner", outer->get_gameObject(), {50, -50, 50, 50});
             return t.Picture("Hidden", inner->get_gameObject(), {-5, -5, 10, 10});
         },
         false, {0, 0, 0, 0}, true},
        {"a graphic beside the mask is culled",
         [](RectMaskTest& t) {
             // The graphic spans x 150 to 170, outside the mask's 0 to 100. Being culled does not
             // switch the clipping off: the renderer still receives the mask's rectangle.
             Ref<RectMask2D> mask = t.Mask("Mask", t.m_Root, {0, 0, 100, 100});
             return t.Picture("Beside", mask->get_gameObject(), {100, 0, 20, 20});
         },
         true, {0, 0, 100, 100}, true},
        {"an overlay mask scrolled off the root canvas culls what it holds",
         [](RectMaskTest& t) {
             // The graphic spans 2010 to 2030 and so lies inside the mask's 2000 to 2100. The cull
             // therefore comes from the mask missing the root canvas, not from the graphic missing
             // the mask.
             Ref<RectMask2D> mask = t.Mask("Mask", t.m_Root, {2000, 2000, 100, 100});
             return t.Picture("Inside", mask->get_gameObject(), {-40, -40, 20, 20});
         },
         false, {0, 0, 0, 0}, true},
        {"a world-space mask off the canvas still clips",
         [](RectMaskTest& t) {
             // Same places as in the row before; only the render mode differs. In world space the
             // root canvas rectangle does not bound the mask, so the graphic is clipped and stays
             // visible.
             t.m_Canvas->set_renderMode(RenderMode::WorldSpace);
             Ref<RectMask2D> mask = t.Mask("Mask", t.m_Root, {2000, 2000, 100, 100});
             return t.Picture("Inside", mask->get_gameObject(), {-40, -40, 20, 20});
         },
         true, {2000, 2000, 100, 100}, false},
        {"a sorting canvas between graphic and mask cuts the link",
         [](RectMaskTest& t) {
             // The graphic spans 600 to 620, far outside the mask. If the link held it would be
             // culled, so both flags being false shows that the mask no longer reaches it.
             Ref<RectMask2D> mask = t.Mask("Mask", t.m_Root, {0, 0, 100, 100});
             Ref<QuarnEngine::GameObject> sorting = t.Node("Sorting", mask->get_gameObject(), {0, 0, 100, 100});
             sorting->AddComponent<ScriptCanvas>()->set_overrideSorting(true);
             return t.Picture("Free", sorting, {500, 500, 20, 20});
         },
         false, {0, 0, 0, 0}, false},
        {"a mask on the graphic's own object leaves it to the one above",
         [](RectMaskTest& t) {
             // The graphic and its own mask span 0 to 60, Outer 0 to 100. A clip width of 100
             // shows that the rectangle comes from Outer alone, not from the mask beside the
             // graphic.
             Ref<RectMask2D> outer = t.Mask("Outer", t.m_Root, {0, 0, 100, 100});
             Ref<QuietGraphic> graphic = t.Picture("Own", outer->get_gameObject(), {-50, -50, 60, 60});
             graphic->get_gameObject()->AddComponent<RectMask2D>();
             return graphic;
         },
         true, {0, 0, 100, 100}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuietGraphic> graphic = c.build(*this);
        // Layout and clip pass both run inside this call; before it the new graphic has not been
        // given a rectangle.
        ScriptCanvas::SendWillRenderCanvases();
        const ::CanvasRenderer& renderer = Native(graphic);
        EXPECT_EQ(renderer.GetRectClipping(), c.clipped);
        if (c.clipped)
        {
            EXPECT_FLOAT_EQ(renderer.GetClipRect().x, c.clip.m_XMin);
            EXPECT_FLOAT_EQ(renderer.GetClipRect().y, c.clip.m_YMin);
            EXPECT_FLOAT_EQ(renderer.GetClipRect().width, c.clip.m_Width);
            EXPECT_FLOAT_EQ(renderer.GetClipRect().height, c.clip.m_Height);
        }
        EXPECT_EQ(renderer.GetCull(), c.culled);
        // Counts down because DestroyImmediate removes the child at once and moves later siblings
        // to lower indices. The renderer reference above dies here, so the checks have to come
        // first.
        for (int32_t i = m_Root->get_transform()->get_childCount() - 1; i >= 0; --i)
            QuarnEngine::Object::DestroyImmediate(m_Root->get_transform()->GetChild(i)->get_gameObject());
        // Undoes the world-space row's change, so that each row starts from an overlay canvas. The
        // update after it runs on the emptied root before the next hierarchy is built.
        m_Canvas->set_renderMode(RenderMode::ScreenSpaceOverlay);
        ScriptCanvas::SendWillRenderCanvases();
    }
}

// The chain runs from the outermost mask down to the clipper; touching rectangles and an empty chain give
// the invalid empty rectangle.
TEST_F(RectMaskTest, TheIntersectionOfAChainIsValidOnlyWithArea)
{
    Ref<RectMask2D> outer = Mask("Outer", m_Root, {0, 0, 100, 100});
    Ref<RectMask2D> inner = Mask("Inner", outer->get_gameObject(), {0, 0, 100, 100});
    // Outer's centre is (50, 50), so this mask spans x 100 to 150 and y 0 to 50 and shares only an
    // edge with Outer.
    Ref<RectMask2D> touching = Mask("Touching", outer->get_gameObject(), {50, -50, 50, 50});
    Ref<MaskList> chain = ScriptRuntime::New<MaskList>();
    // Starts as true, so the false expected for the empty chain must have been written by the
    // call.
    bool valid = true;
    Rect clip = Clipping::FindCullAndClipWorldRect(chain, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(clip.m_Width, 0.0f);

    MaskUtilities::GetRectMasksForClip(inner, chain);
    // Stops the test on a wrong count, because the next lines index both entries. The clipper
    // itself is part of its own chain.
    ASSERT_EQ(chain->Count(), 2);
    EXPECT_EQ((*chain)[0].Get(), outer.Get());
    EXPECT_EQ((*chain)[1].Get(), inner.Get());
    clip = Clipping::FindCullAndClipWorldRect(chain, valid);
    EXPECT_TRUE(valid);
    EXPECT_FLOAT_EQ(clip.m_XMin, 50.0f);
    EXPECT_FLOAT_EQ(clip.m_Width, 50.0f);

    MaskUtilities::GetRectMasksForClip(touching, chain);
    clip = Clipping::FindCullAndClipWorldRect(chain, valid);
    EXPECT_FALSE(valid);
    // The result is reset as a whole: xMin is 0, not the 100 at which the two masks touch.
    EXPECT_EQ(clip.m_XMin, 0.0f);
    EXPECT_EQ(clip.m_Width, 0.0f);
}

// Switching the inner mask off unclips and shows its graphic at once; from the next pass the outer mask
// clips it. A graphic added under an unchanged rectangle still gets it in the next pass.
TEST_F(RectMaskTest, MasksLetGoOfTheirGraphicsAtOnceAndApplyTheirRectangleToNewOnes)
{
    Ref<RectMask2D> outer = Mask("Outer", m_Root, {-200, -200, 400, 400});
    Ref<RectMask2D> inner = Mask("Inner", outer->get_gameObject(), {0, 0, 100, 100});
    // Inner spans 0 to 100 and Outer -200 to 200, so this graphic at 150 to 170 is outside the
    // first and inside the second. Its cull flag thus tells which of the two masks is in charge.
    Ref<QuietGraphic> graphic = Picture("Graphic", inner->get_gameObject(), {100, 100, 20, 20});
    ScriptCanvas::SendWillRenderCanvases();
    // Both flags must be set first, otherwise the false values checked after the switch would
    // prove nothing.
    ASSERT_TRUE(Native(graphic).GetRectClipping());
    ASSERT_TRUE(Native(graphic).GetCull());

    // No canvas update is sent before the next two checks, so the release has to happen while the
    // mask is being disabled.
    inner->set_enabled(false);
    EXPECT_FALSE(Native(graphic).GetRectClipping());
    EXPECT_FALSE(Native(graphic).GetCull());
    ScriptCanvas::SendWillRenderCanvases();
    EXPECT_TRUE(Native(graphic).GetRectClipping());
    // A width of 400 is Outer's; Inner's would be 100.
    EXPECT_FLOAT_EQ(Native(graphic).GetClipRect().width, 400.0f);
    EXPECT_FALSE(Native(graphic).GetCull());

    // Outer's rectangle is the same as in the last pass. A pass that only handed out changed
    // rectangles would leave this graphic unclipped.
    Ref<QuietGraphic> added = Picture("Added", outer->get_gameObject(), {0, 0, 20, 20});
    ScriptCanvas::SendWillRenderCanvases();
    EXPECT_TRUE(Native(added).GetRectClipping());
    EXPECT_FLOAT_EQ(Native(added).GetClipRect().x, -200.0f);

    // By now both graphics belong to Outer, the first one having moved there when Inner was
    // switched off, so both must be released together.
    outer->set_enabled(false);
    EXPECT_FALSE(Native(added).GetRectClipping());
    EXPECT_FALSE(Native(graphic).GetRectClipping());
    // Both mask components are still on their objects, so the null result shows that the search
    // passes over disabled masks.
    EXPECT_EQ(MaskUtilities::GetRectMaskForClippable(Ref<IClippable>(graphic.Get())).Get(), nullptr);
}
// The root sorting canvas of a graphic: the nearest canvas that sorts on its own, else the outermost.
TEST_F(RectMaskTest, TheRootSortCanvasIsTheNearestSortingCanvasElseTheOutermost)
{
    Ref<QuarnEngine::GameObject> inner = Node("Inner", m_Root, {0, 0, 100, 100});
    Ref<ScriptCanvas> innerCanvas = inner->AddComponent<ScriptCanvas>();
    // The object in between has no canvas, so the search has to climb past it to reach Inner.
    Ref<QuietGraphic> graphic = Picture("Graphic", Node("Between", inner, {0, 0, 50, 50}), {0, 0, 10, 10});
    innerCanvas->set_overrideSorting(true);
    EXPECT_EQ(MaskUtilities::FindRootSortOverrideCanvas(graphic->get_transform()).Get(), inner->get_transform().Get());
    innerCanvas->set_overrideSorting(false);
    // With sorting off, Inner is only a canvas on the way up and the search goes on to the root.
    EXPECT_EQ(MaskUtilities::FindRootSortOverrideCanvas(graphic->get_transform()).Get(), m_Root->get_transform().Get());
    // The ancestor is the first argument and the descendant the second; swapping them gives false.
    EXPECT_TRUE(MaskUtilities::IsDescendantOrSelf(m_Root->get_transform(), graphic->get_transform()));
    EXPECT_FALSE(MaskUtilities::IsDescendantOrSelf(graphic->get_transform(), m_Root->get_transform()));
}
} // namespace RectMaskTests
