// The canvas module's script helpers with logic of their own: layout flips and transposes of rect
// transforms, the overlay canvas's ray, the canvas renderer's material with a texture (over natives the
// test stands in for), and the canvas group as a ray-cast filter.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Export/Tests/CanvasUpdateTestScripts.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"
#include "ScriptAPI/UI/Selectable.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace CanvasScriptHelperTests
{
using QuarnEngine::RectTransform;
using QuarnEngine::RectTransformUtility;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;

// One rect transform's layout as plain values, so a whole state compares and prints at once. The
// rows in the flip test fill it by position, so reordering these fields silently changes what each
// row means: two vectors trade places and it still compiles.
struct Layout
{
    Vector2 pivot;
    Vector2 anchoredPosition;
    Vector2 anchorMin;
    Vector2 anchorMax;
    Vector2 sizeDelta;
};

// Every field takes part, so a flip that touches a field it should leave alone fails the row. How
// close counts as equal is left to Vector2's own ==, which matters because float results such as 1
// - 0.6f are not bit for bit 0.4f.
bool operator==(const Layout& a, const Layout& b)
{
    return a.pivot == b.pivot && a.anchoredPosition == b.anchoredPosition && a.anchorMin == b.anchorMin &&
           a.anchorMax == b.anchorMax && a.sizeDelta == b.sizeDelta;
}

// GoogleTest finds this through the namespace of Layout and prints both sides of a failed
// EXPECT_EQ with it, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Layout& l)
{
    auto v = [&out](const char* name, Vector2 value) { out << name << "(" << value.x << ", " << value.y << ") "; };
    v("pivot", l.pivot);
    v("position", l.anchoredPosition);
    v("min", l.anchorMin);
    v("max", l.anchorMax);
    v("size", l.sizeDelta);
    return out;
}

// The x and y parts differ in every field and no anchor or pivot is 0.5, so flipping the wrong
// axis, or not at all, cannot pass by symmetry.
const Layout kStart{{0.25f, 0.75f}, {10.0f, -4.0f}, {0.1f, 0.2f}, {0.6f, 0.9f}, {100.0f, 30.0f}};

class CanvasScriptHelperTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // Makes a game object with a rect transform already set to kStart. With no parent given, the
    // native pointer stays null and the object is made without one.
    Ref<RectTransform> Rect(const char* name, const Ref<RectTransform>& parent = {})
    {
        ::Transform* native = parent ? static_cast<::Transform*>(parent->GetCachedPtr()) : nullptr;
        // The script side transform is reached through the game object's wrapper and cast down, so
        // this depends on MakeGameObject having given the object a RectTransform.
        Ref<RectTransform> rect =
            ScriptRuntime::Cast<RectTransform>(WrapperOf<QuarnEngine::GameObject>(&MakeGameObject(name, native, true))->get_transform());
        Apply(rect, kStart);
        return rect;
    }
    static void Apply(const Ref<RectTransform>& rect, const Layout& layout)
    {
        rect->set_anchorMin(layout.anchorMin);
        rect->set_anchorMax(layout.anchorMax);
        rect->set_pivot(layout.pivot);
        rect->set_sizeDelta(layout.sizeDelta);
        rect->set_anchoredPosition(layout.anchoredPosition);
    }
    // Reads back through the script getters the same five values Apply writes. The order here
    // follows the declaration of Layout, not the order of the setters in Apply.
    static Layout Read(const Ref<RectTransform>& rect)
    {
        return Layout{rect->get_pivot(), rect->get_anchoredPosition(), rect->get_anchorMin(), rect->get_anchorMax(),
                      rect->get_sizeDelta()};
    }
};

TEST_F(CanvasScriptHelperTest, FlipsChangeWhatKeepPositioningAllowsWhenAppliedToAParentAndChild)
{
    // A full flip on x mirrors pivot and anchors about the middle and negates the position: pivot
    // 1 - 0.25 = 0.75, position 10 to -10. The anchors also trade roles, min = 1 - 0.6 = 0.4 and
    // max = 1 - 0.1 = 0.9, which keeps min below max. Size is untouched.
    const Layout flippedX{{0.75f, 0.75f}, {-10.0f, -4.0f}, {0.4f, 0.2f}, {0.9f, 0.9f}, {100.0f, 30.0f}};
    // The same on y: pivot 1 - 0.75 = 0.25, position -4 to 4, min 1 - 0.9 = 0.1, max 1 - 0.2 =
    // 0.8.
    const Layout flippedY{{0.25f, 0.25f}, {10.0f, 4.0f}, {0.1f, 0.1f}, {0.6f, 0.8f}, {100.0f, 30.0f}};
    // Keeping the positioning leaves position and anchors as they were, so only the pivot is
    // mirrored.
    const Layout pivotOnlyX{{0.75f, 0.75f}, {10.0f, -4.0f}, {0.1f, 0.2f}, {0.6f, 0.9f}, {100.0f, 30.0f}};
    // Swapping axes exchanges x and y within each vector; nothing is mirrored or negated.
    const Layout transposed{{0.75f, 0.25f}, {-4.0f, 10.0f}, {0.2f, 0.1f}, {0.9f, 0.6f}, {30.0f, 100.0f}};
    // With positioning kept, only pivot and size are transposed, so 100 by 30 becomes 30 by 100 at
    // the same anchors and position.
    const Layout transposedKept{{0.75f, 0.25f}, {10.0f, -4.0f}, {0.1f, 0.2f}, {0.6f, 0.9f}, {30.0f, 100.0f}};
    // The lambdas capture nothing, so they convert to the plain function pointer held here. Parent
    // and child are the layouts expected after the flip.
    struct Case
    {
        const char* name;
        void (*flip)(const Ref<RectTransform>&);
        Layout parent;
        Layout child;
    };
    // The last two arguments are keep positioning, then recursive. In the third row the parent
    // keeps its position while the child gets the full flip: keeping applies to the rect named in
    // the call and is not handed down. Rows without recursion expect the child still at kStart.
    const Case cases[] = {
        {"x in full, alone", [](const Ref<RectTransform>& r) { RectTransformUtility::FlipLayoutOnAxis(r, 0, false, false); }, flippedX, kStart},
        {"y in full, recursive", [](const Ref<RectTransform>& r) { RectTransformUtility::FlipLayoutOnAxis(r, 1, false, true); }, flippedY, flippedY},
        {"x keeping positions, recursive", [](const Ref<RectTransform>& r) { RectTransformUtility::FlipLayoutOnAxis(r, 0, true, true); }, pivotOnlyX, flippedX},
        {"axes in full, recursive", [](const Ref<RectTransform>& r) { RectTransformUtility::FlipLayoutAxes(r, false, true); }, transposed, transposed},
        {"axes keeping positions, alone", [](const Ref<RectTransform>& r) { RectTransformUtility::FlipLayoutAxes(r, true, false); }, transposedKept, kStart},
    };
    // Flips change the rects in place, so each row builds a new pair from kStart.
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        Ref<RectTransform> parent = Rect("Parent");
        Ref<RectTransform> child = Rect("Child", parent);
        // Only the parent is passed, so any change in the child comes from the recursion.
        row.flip(parent);
        EXPECT_EQ(Read(parent), row.parent);
        EXPECT_EQ(Read(child), row.child);
    }
    Ref<RectTransform> rect = Rect("Axis");
    // Axis 0 is x and 1 is y; 2 is out of range and must raise the script exception rather than
    // touch other memory.
    EXPECT_EQ(RaisedBy([&] { RectTransformUtility::FlipLayoutOnAxis(rect, 2, false, false); }).className,
              "IndexOutOfRangeException");
    // An empty reference is accepted and ignored, even with recursion asked for.
    EXPECT_NO_THROW(RectTransformUtility::FlipLayoutOnAxis(Ref<RectTransform>(), 0, false, true));
    EXPECT_EQ(RectTransformUtility::GetTransposed(Vector2{1.0f, 2.0f}), (Vector2{2.0f, 1.0f}));
}

// With no camera the screen point is used as the position itself: (10, 20) gives an origin of (10,
// 20, -100) looking along +z, so the ray crosses the plane z = 0 at (10, 20, 0).
TEST(RectTransformUtility, CameralessRayStartsBehindTheScreenPointWhenTheCanvasIsAnOverlay)
{
    QuarnEngine::Ray ray = RectTransformUtility::ScreenPointToRay(Ref<QuarnEngine::Camera>(), Vector2{10.0f, 20.0f});
    EXPECT_EQ(ray.m_Origin, (Vector3{10.0f, 20.0f, -100.0f}));
    EXPECT_EQ(ray.m_Direction, (Vector3{0.0f, 0.0f, 1.0f}));
}

// Stand-ins for the canvas module's renderer natives: a material count and the calls in order.
namespace RendererNatives
{
// Set by the test before each pass and overwritten by SetMaterialCount, as a real renderer would
// remember its slots.
int32_t s_MaterialCount = 0;
// One entry per native call, in call order. The test compares these strings exactly, so their
// wording is part of the expectation.
std::vector<std::string> s_Calls;
int32_t GetMaterialCount(ScriptingObjectPtr)
{
    s_Calls.push_back("get_materialCount");
    return s_MaterialCount;
}
void SetMaterialCount(ScriptingObjectPtr, int32_t count)
{
    s_Calls.push_back("set_materialCount " + std::to_string(count));
    s_MaterialCount = count;
}
// Logs only whether a material arrived, together with its slot index; which material it was is not
// checked.
void SetMaterial(ScriptingObjectPtr, ScriptingObjectPtr material, int32_t index)
{
    s_Calls.push_back(std::string("SetMaterial ") + (material ? "material" : "none") + " " + std::to_string(index));
}
void SetTexture(ScriptingObjectPtr, ScriptingObjectPtr texture)
{
    s_Calls.push_back(std::string("SetTexture ") + (texture ? "texture" : "none"));
}
} // namespace RendererNatives

using CanvasRendererTest = CanvasScriptHelperTest;

TEST_F(CanvasRendererTest, MaterialWithATextureKeepsTheSlotsWhenTheRendererHasSome)
{
    // A wrapper created with New alone has no engine object behind it, so calling a member raises
    // the exception.
    EXPECT_EQ(RaisedBy([] { ScriptRuntime::New<QuarnEngine::CanvasRenderer>()->Clear(); }).className,
              "NullReferenceException") << "a renderer without its engine component";
    // In a child process of its own: a stand-in takes effect only where no earlier test called the
    // renderer's natives, which each call site resolves once.
    EXPECT_EXIT(
        {
            ScriptRuntime::RuntimeAddInternalCall("QuarnEngine.CanvasRenderer::get_materialCount",
                                                  reinterpret_cast<const void*>(&RendererNatives::GetMaterialCount));
            ScriptRuntime::RuntimeAddInternalCall("QuarnEngine.CanvasRenderer::set_materialCount",
                                                  reinterpret_cast<const void*>(&RendererNatives::SetMaterialCount));
            ScriptRuntime::RuntimeAddInternalCall("QuarnEngine.CanvasRenderer::SetMaterial",
                                                  reinterpret_cast<const void*>(&RendererNatives::SetMaterial));
            ScriptRuntime::RuntimeAddInternalCall("QuarnEngine.CanvasRenderer::SetTexture",
                                                  reinterpret_cast<const void*>(&RendererNatives::SetTexture));
            Ref<QuarnEngine::CanvasRenderer> renderer = ScriptRuntime::New<QuarnEngine::CanvasRenderer>();
            Ref<QuarnEngine::Material> material =
                ScriptRuntime::New<QuarnEngine::Material>(System::String::FromUtf8("Shader \"X\" { }"));
            Keep(static_cast<::Object*>(material->GetCachedPtr()));
            bool same = true;
            for (int32_t count : {3, 0})
            {
                // Both must be reset for each pass: the previous pass has written its own count
                // here and left its calls in the log.
                RendererNatives::s_MaterialCount = count;
                RendererNatives::s_Calls.clear();
                // The overload taking a texture is called with an empty one, which must still
                // reach SetTexture, as "none".
                renderer->SetMaterial(material, Ref<QuarnEngine::Texture>());
                // At least one slot is needed to hold the material: 3 stays 3, while 0 becomes 1.
                const std::string kept = "set_materialCount " + std::to_string(count == 0 ? 1 : count);
                if (RendererNatives::s_Calls !=
                    std::vector<std::string>{"get_materialCount", kept, "SetMaterial material 0", "SetTexture none"})
                {
                    // A failed expectation inside the child process would not reach the parent, so
                    // the result travels as the exit code, 0 or 1. The loop goes on, so both
                    // counts get reported.
                    same = false;
                    fprintf(stderr, "with %d slots the calls were:", count);
                    for (const std::string& call : RendererNatives::s_Calls)
                        fprintf(stderr, " [%s]", call.c_str());
                    fprintf(stderr, "\n");
                }
            }
            std::_Exit(same ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(CanvasScriptHelperTest, TheScriptCanvasIsTheEngineCanvasAndItsDefaultMaterialsComeFromTheEngine)
{
    ::GameObject& gameObject = MakeGameObject("Canvas");
    Ref<QuarnEngine::Canvas> canvas = WrapperOf<QuarnEngine::GameObject>(&gameObject)->AddComponent<QuarnEngine::Canvas>();
    // The lines below dereference the canvas, so a failed add has to end the test here.
    ASSERT_TRUE(canvas);
    ::Canvas* native = gameObject.QueryComponent<::Canvas>();
    ASSERT_NE(native, nullptr) << "adding the script class adds the engine component";
    // The wrapper and the component query must lead to one engine object; the checks below write
    // on one side and read on the other.
    EXPECT_EQ(static_cast<::Canvas*>(canvas->GetCachedPtr()), native);
    EXPECT_EQ(canvas->get_renderMode(), QuarnEngine::RenderMode::WorldSpace);
    EXPECT_EQ(canvas->get_scaleFactor(), 1.0f);
    // With no canvas above it, the canvas is a root and names itself as its root canvas.
    EXPECT_TRUE(canvas->get_isRootCanvas());
    EXPECT_EQ(canvas->get_rootCanvas().Get(), canvas.Get());

    canvas->set_renderMode(QuarnEngine::RenderMode::ScreenSpaceOverlay);
    canvas->set_scaleFactor(2.0f);
    // The values set through the script are read from the engine component, which shows that they
    // are not merely stored in the wrapper.
    EXPECT_EQ(native->GetRenderMode(), CanvasRenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(native->GetScaleFactor(), 2.0f);
    // Zero is below the allowed range, so the getter returns the minimum and not the value just
    // set.
    canvas->set_scaleFactor(0.0f);
    EXPECT_EQ(canvas->get_scaleFactor(), ::Canvas::kMinScaleFactor) << "the engine's clamp answers";
    canvas->set_additionalShaderChannels(QuarnEngine::AdditionalCanvasShaderChannels::Normal);
    // The script's Normal flag reaches the engine as the integer 8.
    EXPECT_EQ(native->GetAdditionalShaderChannels(), 8);
    EXPECT_FALSE(canvas->get_worldCamera());

    // The default materials come from the engine, the same object each time.
    Ref<QuarnEngine::Material> material = QuarnEngine::Canvas::GetDefaultCanvasMaterial();
    ASSERT_TRUE(material);
    // Comparing Get() checks the identity of the script object, not just equal contents.
    EXPECT_EQ(material.Get(), QuarnEngine::Canvas::GetDefaultCanvasMaterial().Get());
    ::Object* materialNative = static_cast<::Object*>(material->GetCachedPtr());
    ASSERT_NE(materialNative, nullptr);
    EXPECT_STREQ(materialNative->GetName(), "Default UI Material");
    DestroySingleObject(materialNative);

    // This must come last, since native dangles afterwards. The script reference itself is still
    // held, but its engine object is gone, so a member call raises the exception.
    DestroyObjectHighLevel(native);
    EXPECT_EQ(RaisedBy([&] { canvas->get_scaleFactor(); }).className, "NullReferenceException");
}

using CanvasGroupTest = CanvasScriptHelperTest;

TEST_F(CanvasGroupTest, RaycastFilterAnswersTheSameWhereverItIsAsked)
{
    Ref<QuarnEngine::CanvasGroup> group =
        WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("Group"))->AddComponent<QuarnEngine::CanvasGroup>();
    for (bool blocks : {true, false})
    {
        group->set_blocksRaycasts(blocks);
        // The answer follows blocksRaycasts alone: a point far away and a missing camera make no
        // difference.
        for (Vector2 point : {Vector2{0.0f, 0.0f}, Vector2{-5.0f, 1e6f}})
        {
            EXPECT_EQ(group->IsRaycastLocationValid(point, Ref<QuarnEngine::Camera>()), blocks);
            // The same object is asked again through the interface, the way a caller knowing only
            // the filter type would reach it.
            Ref<QuarnEngine::ICanvasRaycastFilter> filter(group.Get());
            EXPECT_EQ(filter->IsRaycastLocationValid(point, Ref<QuarnEngine::Camera>()), blocks);
        }
    }
}

// The objects are nested Outer, Inner, Leaf, with a group on the first two and the control on the
// last, so the control's answer depends on how far up the groups are consulted.
TEST_F(CanvasGroupTest, GroupsAboveAGroupIgnoringItsParentsDoNotCountWhenControlsAsk)
{
    ::GameObject& outer = MakeGameObject("Outer");
    ::GameObject& inner = MakeGameObject("Inner", outer.QueryTransform());
    ::GameObject& leaf = MakeGameObject("Leaf", inner.QueryTransform());
    Ref<QuarnEngine::CanvasGroup> outerGroup = WrapperOf<QuarnEngine::GameObject>(&outer)->AddComponent<QuarnEngine::CanvasGroup>();
    Ref<QuarnEngine::CanvasGroup> innerGroup = WrapperOf<QuarnEngine::GameObject>(&inner)->AddComponent<QuarnEngine::CanvasGroup>();
    Ref<QuarnEngine::UI::Selectable> control = WrapperOf<QuarnEngine::GameObject>(&leaf)->AddComponent<QuarnEngine::UI::Selectable>();
    // The inner group is still interactable, but a group higher up that is not also disables the
    // control.
    outerGroup->set_interactable(false);
    EXPECT_FALSE(control->IsInteractable());
    EXPECT_EQ(control->get_currentSelectionState(), QuarnEngine::UI::Selectable::SelectionState::Disabled)
        << "the group's change reached the control below";
    EXPECT_FALSE(innerGroup->get_ignoreParentGroups());
    // Script code has no setter for it: the engine group's stored value.
    static_cast<::CanvasGroup*>(innerGroup->GetCachedPtr())->SetIgnoreParentGroups(true);
    EXPECT_TRUE(innerGroup->get_ignoreParentGroups());
    EXPECT_FALSE(control->IsInteractable()) << "the groups' answer is kept until they say they changed";
    // Telling the control by hand makes it ask the groups again. Inner allows interaction and
    // ignores its parents, so the search ends there and Outer's false is not counted.
    control->OnCanvasGroupChanged();
    EXPECT_TRUE(control->IsInteractable());
    // Unlike the direct write to the engine group above, this setter's change reaches the control
    // without a call by hand.
    innerGroup->set_interactable(false);
    EXPECT_FALSE(control->IsInteractable()) << "the ignoring group itself still counts";
    EXPECT_EQ(control->get_currentSelectionState(), QuarnEngine::UI::Selectable::SelectionState::Disabled);
    innerGroup->set_interactable(true);
    // Outer is still set to not interactable here, so Normal is only possible because Inner hides
    // it.
    EXPECT_EQ(control->get_currentSelectionState(), QuarnEngine::UI::Selectable::SelectionState::Normal)
        << "the control was told and shows its state again, the outer group cut off";
}
} // namespace CanvasScriptHelperTests
