// The texts' materials: look properties written into instance materials, depth test and queue,
// padding, the canvas clip rectangle, stencil copies under masks, and the sub-mesh children that draw
// the characters of a fallback font, for the canvas text and the 3D text.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/assets/VLD_StyleSheet.h"
#include "Packages/Veldtype/components/VLD_MaterialManager.h"
#include "Packages/Veldtype/components/VLD_SubMesh.h"
#include "Packages/Veldtype/components/VLD_UpdateManager.h"
#include "Packages/Veldtype/components/VeldtypeText.h"
#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "ScriptAPI/Core/Camera.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace VeldtypeTests
{
using QuarnEngine::Material;
using QuarnEngine::Matrix4x4;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
using ScriptRuntime::Ref;
using Veldtype::VeldtypeText;
using Veldtype::VeldtypeTextUI;
using Veldtype::VLD_MaterialManager;
using Veldtype::VLD_Settings;
using Veldtype::VLD_SubMesh;
using Veldtype::VLD_SubMeshUI;
using Veldtype::VLD_UpdateManager;
using SU = Veldtype::VLD_ShaderUtilities;

namespace
{
// Only the fallback font has this character, so a text that holds it needs a second material and a
// child to draw it.
constexpr char16_t kOmega = u'\u03A9';

// Every test here gets two linked fonts, a settings instance that names the first as default, and
// an overlay canvas. Label and Text3D build a text from these and run one Frame before returning,
// so materials, renderers and meshes are in place when a test reads them. A test that changes a
// text afterwards must call Frame or the update itself to see the result.
class TextMaterialsTest : public VeldtypeTest
{
public:
    void SetUp() override
    {
        VeldtypeTest::SetUp();
        // The registry is created before any text exists, so it is there when Frame sends the
        // canvas event.
        QuarnEngine::UI::CanvasUpdateRegistry::get_instance();
        // The last number of each entry is the advance: letters move the pen by 6 and the space by
        // 3.
        m_Font = MakeFont("latin", {{'A', 5.0f, 6.0f}, {'b', 5.0f, 6.0f}, {' ', 0.0f, 3.0f}, {'_', 6.0f, 6.0f}});
        m_Greek = MakeFont("greek", {{kOmega, 5.0f, 6.0f}});
        auto fallbacks = ScriptRuntime::New<System::Collections::Generic::List<Veldtype::VLD_FontAsset>>();
        fallbacks->Add(m_Greek);
        // The first font lacks the omega, so a lookup of it goes on to this list and ends at the
        // second font with that font's own material.
        m_Font->set_fallbackFontAssets(fallbacks);
        // The stencil properties a distance-field material declares.
        for (const Ref<Veldtype::VLD_FontAsset>& font : {m_Font, m_Greek})
        {
            // Both fonts get the properties because the mask tests read the stencil value from
            // copies of either material, the first font's for a text and the second's for a child.
            font->get_material()->SetFloat(Id(SU::kStencilId), 0.0f);
            font->get_material()->SetFloat(Id(SU::kStencilComp), 8.0f);
        }
        m_Settings = ScriptRuntime::Cast<VLD_Settings>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<VLD_Settings>()).Get());
        m_Assets.push_back(m_Settings);
        // Label and Text3D assign no font themselves. Their components take this one, which is why
        // the tests can compare with the material of m_Font.
        m_Settings->m_defaultFontAsset = m_Font;
        m_Settings->m_defaultFontSize = 12.0f;
        m_Settings->m_defaultContainerSizeUI = Vector2{200.0f, 50.0f};
        m_Settings->m_defaultContainerSize3D = Vector2{20.0f, 5.0f};
        // The instance is global state shared by all texts. It has to be set before a component is
        // added and is cleared again in TearDown.
        VLD_Settings::SetInstance(m_Settings);
        m_CanvasObject = Node("Canvas", nullptr);
        m_Canvas = m_CanvasObject->AddComponent<QuarnEngine::Canvas>();
        // The overlay test depends on this mode: it expects a canvas text to draw without depth
        // test even when its own overlay flag is off.
        m_Canvas->set_renderMode(QuarnEngine::RenderMode::ScreenSpaceOverlay);
    }
    void TearDown() override
    {
        // One last frame runs while the settings are still installed, so a text that a test left
        // queued is worked off with them. Clearing the instance first would leave that work
        // without its default font.
        Frame();
        VLD_Settings::SetInstance(nullptr);
        Veldtype::VLD_StyleSheet::ResetInstance();
        VeldtypeTest::TearDown();
    }

    // Stands in for one engine frame. The first event rebuilds the canvas texts, the second makes
    // the update manager work off the queues of the 3D texts. No real camera is needed, so a null
    // one is passed.
    static void Frame()
    {
        QuarnEngine::Canvas::SendWillRenderCanvases();
        QuarnEngine::Camera::FireOnPreCull(Ref<QuarnEngine::Camera>());
    }
    // Without a parent the label hangs directly under the canvas; the mask tests pass a mask node
    // instead.
    Ref<VeldtypeTextUI> Label(const char* text, Ref<QuarnEngine::GameObject> parent = nullptr)
    {
        Ref<QuarnEngine::GameObject> object = Node("Label", parent ? parent : m_CanvasObject);
        Ref<VeldtypeTextUI> label = object->AddComponent<VeldtypeTextUI>();
        label->set_text(S(text));
        Frame();
        return label;
    }
    Ref<VeldtypeText> Text3D(const char* text)
    {
        Ref<QuarnEngine::GameObject> object = Node("Text3D", nullptr);
        // The layer here and the sorting order below differ from the usual 0, so the fallback test
        // can tell that a child took them over from its text. Both are set before Frame, in which
        // the child is created.
        object->set_layer(5);
        Ref<VeldtypeText> label = object->AddComponent<VeldtypeText>();
        label->get_renderer()->set_sortingOrder(7);
        label->set_text(S(text));
        Frame();
        return label;
    }
    // This is the material that is really drawn with. Under a mask it is a stencil copy and
    // differs from the text's m_sharedMaterial.
    static Ref<Material> RendererMaterial(const Ref<VeldtypeTextUI>& label)
    {
        return label->get_canvasRenderer()->GetMaterial(0);
    }
    // Tells whether a mesh draws nothing because its quads are collapsed onto the origin. Only x
    // and y are compared, and a mesh without vertices also gives true.
    static bool AllZero(const Ref<QuarnEngine::Mesh>& mesh)
    {
        Ref<System::Array<Vector3>> vertices = mesh->get_vertices();
        for (int32_t i = 0; i < vertices->Length(); ++i)
            if ((*vertices)[i].x != 0.0f || (*vertices)[i].y != 0.0f)
                return false;
        return true;
    }

    Ref<Veldtype::VLD_FontAsset> m_Font;
    Ref<Veldtype::VLD_FontAsset> m_Greek;
    Ref<VLD_Settings> m_Settings;
    Ref<QuarnEngine::GameObject> m_CanvasObject;
    Ref<QuarnEngine::Canvas> m_Canvas;
};
} // namespace

// A thickness outside 0 to 1 is cut to the nearer end: 1.5 is written as 1 and -0.2 as 0, while
// 0.25 passes unchanged. Setting it gives the text a material of its own, since a write to the
// font's material would change each text that shares it.
TEST_F(TextMaterialsTest, OutlineThicknessIsClampedIntoTheInstanceMaterialOfBothTexts)
{
    Ref<VeldtypeTextUI> label = Label("Ab");
    Ref<VeldtypeText> scene = Text3D("Ab");
    struct Case
    {
        float given;
        float written;
    };
    for (const Case& c : {Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}})
    {
        label->SetOutlineThickness(c.given);
        EXPECT_FLOAT_EQ(label->m_sharedMaterial->GetFloat(Id(SU::kOutlineWidth)), c.written) << c.given;
        scene->SetOutlineThickness(c.given);
        EXPECT_FLOAT_EQ(scene->m_sharedMaterial->GetFloat(Id(SU::kOutlineWidth)), c.written) << c.given;
    }
    EXPECT_NE(label->m_sharedMaterial.Get(), m_Font->get_material().Get()) << "the font's material is left alone";
    // The renderer must hold the very instance that was written, or the new thickness would never
    // be drawn. The next line asks the same of the 3D text.
    EXPECT_EQ(RendererMaterial(label).Get(), label->m_sharedMaterial.Get());
    EXPECT_EQ(scene->m_sharedMaterial.Get(), scene->get_renderer()->get_material().Get());
}

TEST_F(TextMaterialsTest, OverlayMeansNoDepthTestAndThe3DTextDrawsInTheOverlayQueue)
{
    Ref<VeldtypeTextUI> label = Label("Ab");
    // The flag ends as false, so the 0 expected below has to hold because of the canvas mode and
    // not because overlay was asked for.
    label->set_isOverlay(true);
    label->set_isOverlay(false);
    EXPECT_FLOAT_EQ(label->m_sharedMaterial->GetFloat(S(SU::s_keywords[SU::kZTestModeName])), 0.0f)
        << "a screen-space overlay canvas draws without depth test";

    Ref<VeldtypeText> scene = Text3D("Ab");
    scene->set_isOverlay(true);
    EXPECT_EQ(scene->get_renderer()->get_material()->get_renderQueue(), VeldtypeText::kOverlayQueue);
    EXPECT_FLOAT_EQ(scene->m_sharedMaterial->GetFloat(S(SU::s_keywords[SU::kZTestModeName])), 0.0f);
    // With no canvas to decide for it, the 3D text follows its flag in both directions: the depth
    // test value is 0 with overlay on and 4 with it off.
    scene->set_isOverlay(false);
    EXPECT_FLOAT_EQ(scene->m_sharedMaterial->GetFloat(S(SU::s_keywords[SU::kZTestModeName])), 4.0f);
}

// The clip vector holds the centre in x and y and half the width and height in z and w. A 200 by
// 100 rectangle with a central pivot at (10, 20) therefore gives (10, 20, 100, 50).
TEST_F(TextMaterialsTest, TheClipRectangleIsTheRectangleInsideItsMarginsAndNegativeMarginsCountAsNone)
{
    Ref<VeldtypeTextUI> label = Label("Ab");
    Ref<QuarnEngine::RectTransform> rect = ScriptRuntime::Cast<QuarnEngine::RectTransform>(label->get_transform());
    rect->set_sizeDelta(Vector2{200.0f, 100.0f});
    rect->set_pivot(Vector2{0.5f, 0.5f});
    rect->set_localPosition(Vector3{10.0f, 20.0f, 0.0f});
    struct Case
    {
        Vector4 margin;
        Vector4 clip;
    };
    // In the last case the left margin of 20 moves the centre right by 10 and cuts the half width
    // from 100 to 90. The top margin of 10 moves the centre down by 5, to 15, and cuts the half
    // height from 50 to 45.
    for (const Case& c : {Case{Vector4{0, 0, 0, 0}, Vector4{10, 20, 100, 50}}, Case{Vector4{-5, -5, -5, -5}, Vector4{10, 20, 100, 50}},
                          Case{Vector4{20, 10, 0, 0}, Vector4{20, 15, 90, 45}}})
    {
        // The margin goes straight into the field and UpdateMask is called by hand, so the clip
        // rectangle is tested without a layout pass in between.
        label->m_margin = c.margin;
        label->UpdateMask();
        EXPECT_EQ(label->m_sharedMaterial->GetVector(Id(SU::kClipRect)), c.clip) << c.margin.x;
    }
}

TEST_F(TextMaterialsTest, WithoutASharedMaterialThereIsNoPaddingAndNothingIsPushed)
{
    Ref<VeldtypeTextUI> label = Label("Ab");
    // A non-zero start value shows that the query returns 0 without storing it: the padding field
    // must still hold 3 afterwards.
    label->m_padding = 3.0f;
    label->m_sharedMaterial = nullptr;
    EXPECT_FLOAT_EQ(label->GetPaddingForMaterial(), 0.0f);
    EXPECT_FLOAT_EQ(label->m_padding, 3.0f) << "nothing changes";
    // The renderer still holds the material from the frame inside Label. PushMaterial must leave
    // it there and not replace it with null.
    Ref<Material> before = RendererMaterial(label);
    label->PushMaterial();
    EXPECT_EQ(RendererMaterial(label).Get(), before.Get());
}

// Texts with the same base material and the same mask depth share one stencil copy, which the
// material manager counts by its users. The test follows that count from two users down to none,
// where the copy is destroyed.
TEST_F(TextMaterialsTest, ACanvasTextUnderMasksDrawsWithTheSharedStencilCopyOfItsDepth)
{
    Ref<VeldtypeTextUI> plain = Label("Ab");
    EXPECT_EQ(RendererMaterial(plain).Get(), plain->m_sharedMaterial.Get()) << "depth 0: the shared material";

    Ref<QuarnEngine::GameObject> outer = MaskNode("Outer", m_CanvasObject);
    Ref<QuarnEngine::GameObject> inner = MaskNode("Inner", outer);
    Ref<VeldtypeTextUI> first = Label("Ab", inner);
    Ref<VeldtypeTextUI> second = Label("bA", inner);
    Ref<Material> mask = RendererMaterial(first);
    ASSERT_TRUE(static_cast<bool>(mask));
    // Two nested masks use one stencil bit each, so the id is 1 + 2 = 3. A single mask would give
    // 1.
    EXPECT_EQ(first->StencilId(), 3);
    EXPECT_NE(mask.Get(), m_Font->get_material().Get());
    EXPECT_FLOAT_EQ(mask->GetFloat(Id(SU::kStencilId)), 3.0f);
    // The manager can lead from a copy back to the material it was made from, here the font's
    // material and not another copy.
    EXPECT_EQ(VLD_MaterialManager::FindBaseOfMaskMaterial(mask).Get(), m_Font->get_material().Get());
    EXPECT_EQ(RendererMaterial(second).Get(), mask.Get()) << "one font material, one mask: one copy";
    EXPECT_EQ(VLD_MaterialManager::MaskReferenceCount(mask), 2);

    // Disabling a text gives back its one reference. The copy has to survive this, because the
    // first text still draws with it.
    second->get_gameObject()->SetActive(false);
    EXPECT_EQ(VLD_MaterialManager::MaskReferenceCount(mask), 1);
    first->get_gameObject()->SetActive(false);
    // The local Ref is still held here, yet it reads as false once the object behind it has been
    // destroyed.
    EXPECT_FALSE(static_cast<bool>(mask)) << "the last release destroys it";
}

// Index 0 is the text's own material and index 1 the first child, so one fallback font fills index
// 1 and leaves index 2 empty. Both kinds of text follow this, and the child is named after the
// fallback's material.
TEST_F(TextMaterialsTest, AFallbackCharacterDrawsThroughOneChildOfEachTextNamedAfterItsMaterial)
{
    Ref<VeldtypeTextUI> label = Label("A\u03A9");
    Ref<VLD_SubMeshUI> ui = label->SubMeshObject(1);
    ASSERT_TRUE(static_cast<bool>(ui));
    EXPECT_FALSE(static_cast<bool>(label->SubMeshObject(2)));
    EXPECT_EQ(ui->get_gameObject()->get_name()->ToUtf8(), std::string(VLD_SubMeshUI::kObjectNamePrefix) + "greek]");
    EXPECT_EQ(ui->get_transform()->get_parent().Get(), label->get_transform().Get());
    EXPECT_EQ(ui->get_sharedMaterial().Get(), m_Greek->get_material().Get());
    EXPECT_EQ(ui->get_canvasRenderer()->GetMaterial(0).Get(), m_Greek->get_material().Get());
    EXPECT_FALSE(AllZero(ui->get_mesh())) << "the omega's quad reaches the child's mesh";

    Ref<VeldtypeText> scene = Text3D("A\u03A9");
    Ref<VLD_SubMesh> child = scene->SubMeshObject(1);
    ASSERT_TRUE(static_cast<bool>(child));
    EXPECT_EQ(child->get_gameObject()->get_name()->ToUtf8(), std::string(VLD_SubMesh::kObjectNamePrefix) + "greek]");
    // A child with no offset and a scale of 1 shares the space of its text, so vertices computed
    // for the text can go into the child's mesh unchanged.
    EXPECT_EQ(child->get_transform()->get_localPosition(), (Vector3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(child->get_transform()->get_localScale(), (Vector3{1.0f, 1.0f, 1.0f}));
    // Layer and sorting order come from the text. With other values the omega could be culled or
    // sorted apart from the letters beside it.
    EXPECT_EQ(child->get_gameObject()->get_layer(), 5);
    EXPECT_EQ(child->get_renderer()->get_sortingOrder(), 7);
    EXPECT_EQ(child->get_renderer()->get_sharedMaterial().Get(), m_Greek->get_material().Get());
    EXPECT_EQ(child->get_meshFilter()->get_sharedMesh().Get(), child->get_mesh().Get());
    EXPECT_FALSE(AllZero(child->get_mesh()));

    // One material fewer: the unused children stay and draw nothing.
    label->set_text(S("Ab"));
    scene->set_text(S("Ab"));
    Frame();
    // The same child object is kept, not destroyed and made again, so it is at hand when a later
    // text needs the fallback. Its quads are collapsed meanwhile, which is how it draws nothing.
    EXPECT_EQ(label->SubMeshObject(1).Get(), ui.Get());
    EXPECT_EQ(scene->SubMeshObject(1).Get(), child.Get());
    EXPECT_TRUE(AllZero(child->get_mesh()));
}

// The child of a masked text takes a stencil copy of its own font's material, not of the text's.
// Each request for the rendering material acquires a copy and releases the one held before, so
// asking repeatedly leaves the count level.
TEST_F(TextMaterialsTest, AUISubMeshUnderTwoMasksDrawsWithStencilThreeAndKeepsItsCountWhenRecomputed)
{
    Ref<QuarnEngine::GameObject> outer = MaskNode("Outer", m_CanvasObject);
    Ref<QuarnEngine::GameObject> inner = MaskNode("Inner", outer);
    Ref<VeldtypeTextUI> label = Label("A\u03A9", inner);
    Ref<VLD_SubMeshUI> ui = label->SubMeshObject(1);
    ASSERT_TRUE(static_cast<bool>(ui));
    Ref<Material> mask = ui->get_materialForRendering();
    EXPECT_FLOAT_EQ(mask->GetFloat(Id(SU::kStencilId)), 3.0f);
    EXPECT_EQ(VLD_MaterialManager::FindBaseOfMaskMaterial(mask).Get(), m_Greek->get_material().Get());
    // The count is taken before the second request. If that request did not release the held copy,
    // the count would rise by one each time and the copy could never reach zero users.
    const int32_t count = VLD_MaterialManager::MaskReferenceCount(mask);
    EXPECT_EQ(ui->get_materialForRendering().Get(), mask.Get());
    EXPECT_EQ(VLD_MaterialManager::MaskReferenceCount(mask), count) << "one acquired, the held one released";
}

// The child owns its mesh and only lends it to the filter. Disabling empties the filter so that
// nothing is drawn, and enabling hands the same mesh back without building a new one.
TEST_F(TextMaterialsTest, ADisabled3DSubMeshLeavesItsFilterEmptyAndGetsTheSameMeshBack)
{
    Ref<VeldtypeText> scene = Text3D("A\u03A9");
    Ref<VLD_SubMesh> child = scene->SubMeshObject(1);
    ASSERT_TRUE(static_cast<bool>(child));
    Ref<QuarnEngine::Mesh> mesh = child->get_mesh();
    child->set_enabled(false);
    EXPECT_FALSE(static_cast<bool>(child->get_meshFilter()->get_sharedMesh()));
    child->set_enabled(true);
    EXPECT_EQ(child->get_meshFilter()->get_sharedMesh().Get(), mesh.Get());

    // With 0 passed, the box is not fitted to the omega: the centre stays at zero, both sides come
    // out as the same large negative number, and only the depth of 0.1 is positive.
    child->UpdateColliders(0);
    EXPECT_EQ(child->get_boxCollider()->get_center(), (Vector3{0.0f, 0.0f, 0.0f}));
    const Vector3 size = child->get_boxCollider()->get_size();
    EXPECT_FLOAT_EQ(size.x, -65534.0f);
    EXPECT_FLOAT_EQ(size.y, -65534.0f);
    EXPECT_FLOAT_EQ(size.z, 0.1f);
}

// A changed 3D text is not rebuilt at once but waits in the update manager's queues until a camera
// is about to cull. Disabling takes it out of both queues, so the manager does not work on a text
// that is switched off.
TEST_F(TextMaterialsTest, The3DTextQueuesWithTheUpdateManagerOnlyWhileEnabled)
{
    Ref<VeldtypeText> scene = Text3D("Ab");
    Ref<VLD_UpdateManager> manager = VLD_UpdateManager::get_instance();
    EXPECT_EQ(scene->get_meshFilter()->get_sharedMesh().Get(), scene->get_mesh().Get());
    // The frame inside Text3D has emptied the queues, so this change accounts for the one entry
    // expected next.
    scene->set_text(S("bA"));
    EXPECT_EQ(manager->GraphicQueueCount(), 1);
    scene->set_enabled(false);
    EXPECT_EQ(manager->GraphicQueueCount(), 0);
    EXPECT_EQ(manager->LayoutQueueCount(), 0);
    EXPECT_FALSE(static_cast<bool>(scene->get_meshFilter()->get_sharedMesh()));
    scene->set_enabled(true);

    // The container size is taken at the next pre-cull; a second camera finds nothing left.
    scene->set_autoSizeTextContainer(true);
    EXPECT_EQ(manager->LayoutQueueCount(), 1);
    // Infinite limits measure the text without wrapping. The expected size is read before the
    // event that resizes the container, so it does not come from the result under test.
    const Vector2 preferred = scene->GetPreferredValues(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    // Only the camera event is fired, without the canvas event that Frame sends first, which shows
    // that this event alone works off both queues.
    QuarnEngine::Camera::FireOnPreCull(Ref<QuarnEngine::Camera>());
    EXPECT_EQ(manager->LayoutQueueCount(), 0);
    EXPECT_EQ(manager->GraphicQueueCount(), 0);
    EXPECT_EQ(ScriptRuntime::Cast<QuarnEngine::RectTransform>(scene->get_transform())->get_sizeDelta(), preferred);
}

TEST_F(TextMaterialsTest, The3DLayoutInputsKeepAutoSizingAndAZeroScaleZeroesTheDistanceFieldScale)
{
    Ref<VeldtypeText> scene = Text3D("Ab A");
    scene->set_enableAutoSizing(true);
    // Raised by hand so the layout inputs have a size to recompute. It is raised again before the
    // second round, which then does not depend on what the first round left behind.
    scene->m_sizeRecalcRequired = true;
    scene->ComputeLayoutInputHorizontal();
    scene->ComputeLayoutInputVertical();
    EXPECT_TRUE(scene->get_enableAutoSizing());
    scene->set_enableAutoSizing(false);
    scene->m_sizeRecalcRequired = true;
    scene->ComputeLayoutInputHorizontal();
    scene->ComputeLayoutInputVertical();
    EXPECT_FALSE(scene->get_enableAutoSizing());

    // Builds characters and vertices for the current settings first, since the scale update below
    // is checked against those vertices.
    scene->ForceMeshUpdate();
    scene->UpdateDistanceFieldScale(0.0f);
    int32_t visible = 0;
    for (int32_t i = 0; i < scene->m_textInfo->characterCount; ++i)
    {
        const Veldtype::VLD_CharacterInfo& r = scene->m_textInfo->characterInfo[static_cast<size_t>(i)];
        // The space has no quad of its own, so its vertex index must not be used to look up a
        // coordinate.
        if (!r.isVisible)
            continue;
        ++visible;
        // The y of the second texture coordinate carries the distance-field scale, so a scale of 0
        // must leave 0 there.
        EXPECT_EQ((*scene->m_textInfo->meshInfo[0].texCoords1)[r.vertexIndex].y, 0.0f) << i;
    }
    // "Ab A" has four characters, three of them visible. Without this check the loop would also
    // pass if no letter had been looked at.
    EXPECT_EQ(visible, 3);
}

// The x and y extremes of what a mesh info draws (its used positions).
struct Span
{
    float left, bottom, right, top;
};
Span SpanOf(const Veldtype::VLD_MeshInfo& info)
{
    // The span starts inside out, so the first vertex replaces all four values. With no used
    // vertex it is returned that way, with left greater than right.
    Span span{1e9f, 1e9f, -1e9f, -1e9f};
    // The position array may be longer than what is drawn, so the loop stops at the used count.
    for (int32_t i = 0; i < info.usedVertexCount; ++i)
    {
        const Vector3 p = (*info.positions)[i];
        span = Span{std::min(span.left, p.x), std::min(span.bottom, p.y), std::max(span.right, p.x), std::max(span.top, p.y)};
    }
    return span;
}

TEST_F(TextMaterialsTest, TheBoundsOfATextTakeInTheCharactersItsSubMeshesDraw)
{
    // Both texts are held through their common base, so one body checks the canvas and the 3D kind
    // alike.
    const std::vector<Ref<Veldtype::VLD_Text>> texts = {Label("A\u03A9"), Text3D("A\u03A9")};
    for (const Ref<Veldtype::VLD_Text>& text : texts)
    {
        SCOPED_TRACE(text->get_gameObject()->get_name()->ToUtf8());
        // An assert, not an expect, because the second mesh info is read right below and has to
        // exist.
        ASSERT_EQ(text->m_textInfo->materialCount, 2);
        const Span own = SpanOf(text->m_textInfo->meshInfo[0]);
        const Span greek = SpanOf(text->m_textInfo->meshInfo[1]);
        // Makes sure the omega alone decides the right edge. Bounds that left the child out would
        // then be too narrow and fail.
        ASSERT_LT(own.right, greek.right) << "the omega follows the A";
        const QuarnEngine::Bounds bounds = text->get_bounds();
        EXPECT_FLOAT_EQ(bounds.get_min().x, std::min(own.left, greek.left));
        EXPECT_FLOAT_EQ(bounds.get_max().x, greek.right);
        EXPECT_FLOAT_EQ(bounds.get_min().y, std::min(own.bottom, greek.bottom));
        EXPECT_FLOAT_EQ(bounds.get_max().y, std::max(own.top, greek.top));
        EXPECT_EQ(bounds.get_size().z, 0.0f);

        // Back to one material: the unused child's empty mesh does not reach the origin.
        text->set_text(S("A"));
        Frame();
        // The span is measured anew because the text was rebuilt. The child still has a mesh with
        // collapsed quads, and counting its zeros could pull an edge to the origin.
        const Span alone = SpanOf(text->m_textInfo->meshInfo[0]);
        EXPECT_FLOAT_EQ(text->get_bounds().get_max().x, alone.right);
        EXPECT_FLOAT_EQ(text->get_bounds().get_min().x, alone.left);
    }
}

TEST_F(TextMaterialsTest, TheEnvironmentMatrixRotatesByTheMaterialsAnglesOnlyWithAnEnvironmentTexture)
{
    Ref<QuarnEngine::Texture2D> environment = ScriptRuntime::New<QuarnEngine::Texture2D>(4, 4, QuarnEngine::TextureFormat::RGBA32, false);
    m_Assets.push_back(environment);
    Ref<VeldtypeTextUI> label = Label("Ab");
    Ref<VeldtypeText> scene = Text3D("Ab");
    const Matrix4x4 zero{};
    // The angles are set before the first update, so the texture added later is the only
    // difference between no matrix and a rotated one.
    for (const Ref<Material>& material : {label->m_sharedMaterial, scene->m_sharedMaterial})
        material->SetVector(Id(SU::kEnvMatrixRotation), Vector4{0.0f, 90.0f, 0.0f, 0.0f});
    label->UpdateEnvMapMatrix();
    scene->UpdateEnvMapMatrix();
    EXPECT_TRUE(label->EnvMapMatrix().Equals(zero)) << "no environment texture: nothing";
    EXPECT_TRUE(scene->EnvMapMatrix().Equals(zero));

    for (const Ref<Material>& material : {label->m_sharedMaterial, scene->m_sharedMaterial})
    {
        // A shader with an environment texture declares it.
        static_cast<::Material*>(material->GetCachedPtr())->GetSavedPropertiesForWrite().m_TexEnvs[Id(SU::kEnvCube)];
        material->SetTexture(Id(SU::kEnvCube), environment);
    }
    label->UpdateEnvMapMatrix();
    scene->UpdateEnvMapMatrix();
    for (const Matrix4x4& matrix : {label->EnvMapMatrix(), scene->EnvMapMatrix()})
    {
        // A turn of 90 degrees about y takes (1, 0, 0) to (0, 0, -1). The small tolerance covers
        // the rounding of sine and cosine.
        const Vector3 x = matrix.MultiplyVector(Vector3{1.0f, 0.0f, 0.0f});
        EXPECT_NEAR(x.x, 0.0f, 1e-6f);
        EXPECT_NEAR(x.z, -1.0f, 1e-6f) << "a quarter turn about y";
        // The point lies on the axis of rotation, so turning leaves it in place. A vertical offset
        // or scale would move its y away from 2.
        EXPECT_NEAR(matrix.MultiplyPoint(Vector3{0.0f, 2.0f, 0.0f}).y, 2.0f, 1e-6f) << "no translation, no scale";
    }
    // Reads the matrix from the engine-side material, so the test sees what was written for the
    // shader and not just what the text remembers.
    const dynamic_array<Matrix4x4f> written =
        static_cast<::Material*>(scene->m_sharedMaterial->GetCachedPtr())->GetProperties().GetMatrixArray(Id(SU::kEnvMatrix));
    ASSERT_EQ(written.size(), 1u);
    // Compares the raw bytes, which demands the very same matrix and not one that is merely close.
    EXPECT_EQ(std::memcmp(&written[0], &scene->EnvMapMatrix(), sizeof(Matrix4x4)), 0) << "the material holds the matrix";
}
} // namespace VeldtypeTests
