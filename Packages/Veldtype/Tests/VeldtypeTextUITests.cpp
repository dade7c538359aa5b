// The canvas text on an overlay canvas: waking with and without a font asset, the rebuild registry's
// queue and stages, the container auto-size, the text info of another string, the distance-field scale
// refresh after a scale change, and the mesh handed to the canvas renderer.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/assets/VLD_StyleSheet.h"
#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "Packages/Veldtype/core/VLD_ChangeEvents.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace VeldtypeTests
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::UI::CanvasUpdateRegistry;
using QuarnEngine::UI::ICanvasElement;
using ScriptRuntime::Ref;
using Veldtype::VeldtypeTextUI;
using Veldtype::VLD_FontAsset;
using Veldtype::VLD_Settings;

namespace
{
// Each test gets an overlay canvas, a four-glyph font asset as the settings' default, and a count
// of the TextChanged events raised for the label in m_Watched. Frame() sends the canvas event on
// which the rebuild registry works; the tests then read the label's records and mesh.
class TextUITest : public VeldtypeTest
{
public:
    void SetUp() override
    {
        VeldtypeTest::SetUp();
        // Called for its effect: the registry has to exist before the first Frame(), or the queued
        // labels would not be processed.
        CanvasUpdateRegistry::get_instance();
        // The last number of each entry is the advance, so "AbA" measures 3 x 6 = 18 units, which
        // the auto-size test relies on.
        m_Font = MakeFont("ui", {{'A', 5.0f, 6.0f}, {'b', 5.0f, 6.0f}, {' ', 0.0f, 3.0f}, {'_', 6.0f, 6.0f}});
        for (int32_t i = 0; i < m_Font->get_glyphList()->Count(); ++i)
            (*m_Font->get_glyphList())[i]->m_height = 10.0f;
        m_Font->get_faceInfo()->m_lineHeight = 14.0f;
        m_Settings = ScriptRuntime::Cast<VLD_Settings>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<VLD_Settings>()).Get());
        m_Assets.push_back(m_Settings);
        m_Settings->m_defaultFontAsset = m_Font;
        m_Settings->m_defaultFontSize = 12.0f;
        m_Settings->m_defaultContainerSizeUI = Vector2{200.0f, 50.0f};
        // Installed before any label exists, because a label without a font of its own takes the
        // default from these settings as it wakes.
        VLD_Settings::SetInstance(m_Settings);
        m_CanvasObject = ScriptRuntime::New<QuarnEngine::GameObject>(S("Canvas"));
        m_Made.push_back(m_CanvasObject);
        m_CanvasObject->AddComponent<QuarnEngine::RectTransform>();
        m_Canvas = m_CanvasObject->AddComponent<QuarnEngine::Canvas>();
        m_Canvas->set_renderMode(QuarnEngine::RenderMode::ScreenSpaceOverlay);
        // Counts events of the label in m_Watched and ignores other texts. The lambda captures
        // this, so TearDown must remove it before the fixture goes.
        m_Listener = System::Action<Ref<System::Object>>::FromLambda([this](Ref<System::Object> text) {
            if (text.Get() == m_Watched.Get())
                ++m_Rebuilds;
        });
        Veldtype::VLD_ChangeEvents::TextChanged().Add(m_Listener);
    }
    void TearDown() override
    {
        // Works off whatever the test left queued while the canvas, the settings and the listener
        // are all still in place; the steps below take them away.
        Frame();
        Veldtype::VLD_ChangeEvents::TextChanged().Remove(m_Listener);
        VLD_Settings::SetInstance(nullptr);
        Veldtype::VLD_StyleSheet::ResetInstance();
        VeldtypeTest::TearDown();
    }

    // A label under the parent (the canvas by default), laid out once.
    Ref<VeldtypeTextUI> Label(const char* text, Ref<QuarnEngine::Transform> parent = nullptr)
    {
        Ref<QuarnEngine::GameObject> object = ScriptRuntime::New<QuarnEngine::GameObject>(S("Label"));
        object->AddComponent<QuarnEngine::RectTransform>();
        // Parented before the text component is added, so the label wakes with the canvas already
        // above it.
        object->get_transform()->SetParent(parent ? parent : m_CanvasObject->get_transform());
        Ref<VeldtypeTextUI> label = object->AddComponent<VeldtypeTextUI>();
        label->set_text(S(text));
        // Set before Frame(), so the first layout is already counted and a fresh label leaves
        // m_Rebuilds at 1. A second Label() would move the count to the newer label.
        m_Watched = Ref<System::Object>(label.Get());
        Frame();
        return label;
    }
    static void Frame() { QuarnEngine::Canvas::SendWillRenderCanvases(); }
    static bool IsQueued(const Ref<VeldtypeTextUI>& text)
    {
        // Probes the graphic queue by trying to join it: a refusal means the label is already in.
        // A label the probe did add is taken out again, so asking leaves no entry behind.
        const bool added = CanvasUpdateRegistry::TryRegisterForGraphicRebuild(Ref<ICanvasElement>(text.Get()));
        if (added)
            CanvasUpdateRegistry::UnregisterForRebuild(Ref<ICanvasElement>(text.Get()));
        return !added;
    }
    // The vertices of the canvas renderer's mesh in quads that are not all at the origin (the mesh info's
    // unused quads are zeroed).
    static int32_t UploadedVertexCount(const Ref<VeldtypeTextUI>& text)
    {
        const SharedMeshData* data = static_cast<::CanvasRenderer*>(text->get_canvasRenderer()->GetCachedPtr())->GetMeshData();
        if (data == nullptr)
            return 0;
        const VertexData& vertices = data->m_VertexData;
        int32_t used = 0;
        // Adding 3 to the index, not subtracting it from the unsigned count, keeps an empty mesh
        // from wrapping round to a huge bound.
        for (uint32_t quad = 0; quad + 3 < vertices.GetVertexCount(); quad += 4)
        {
            bool zero = true;
            for (uint32_t k = quad; k < quad + 4; ++k)
            {
                Vector3 p;
                // Vertex k's position sits in raw bytes at the data start plus the channel's
                // offset plus k strides; memcpy reads it without asking for float alignment.
                std::memcpy(&p, vertices.GetData() + vertices.GetChannelOffset(0) + k * vertices.GetChannelStride(0), sizeof p);
                zero = zero && p.x == 0.0f && p.y == 0.0f && p.z == 0.0f;
            }
            used += zero ? 0 : 4;
        }
        return used;
    }
    // The distance-field scale is kept in y of texCoords1, and the character's first vertex stands
    // for its whole quad. Mesh 0 is the one read, so the character must be drawn with the first
    // material.
    static float ScaleOf(const Ref<VeldtypeTextUI>& text, int32_t character)
    {
        const Veldtype::VLD_CharacterInfo& r = text->m_textInfo->characterInfo[static_cast<size_t>(character)];
        return (*text->m_textInfo->meshInfo[0].texCoords1)[r.vertexIndex].y;
    }

    Ref<VLD_FontAsset> m_Font;
    Ref<VLD_Settings> m_Settings;
    Ref<QuarnEngine::GameObject> m_CanvasObject;
    Ref<QuarnEngine::Canvas> m_Canvas;
    Ref<System::Action<Ref<System::Object>>> m_Listener;
    Ref<System::Object> m_Watched;
    int32_t m_Rebuilds = 0;
};
} // namespace

TEST_F(TextUITest, AChangedLabelIsQueuedOnceAndRebuiltOnceAFrame)
{
    Ref<VeldtypeTextUI> label = Label("Ab");
    EXPECT_EQ(m_Rebuilds, 1) << "the first frame lays the label out";
    EXPECT_EQ(UploadedVertexCount(label), 8) << "four vertices for each visible character";
    EXPECT_EQ(static_cast<int32_t>(m_Canvas->get_additionalShaderChannels()), 25);

    Frame();
    EXPECT_EQ(m_Rebuilds, 1) << "an unchanged label is not rebuilt";

    label->set_text(S("Abb"));
    label->set_color(QuarnEngine::Color{1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(IsQueued(label));
    EXPECT_TRUE(label->m_verticesAlreadyDirty);
    Frame();
    EXPECT_EQ(m_Rebuilds, 2) << "two changes, one rebuild";
    EXPECT_EQ(UploadedVertexCount(label), 12);
    EXPECT_FALSE(label->m_verticesAlreadyDirty);
    EXPECT_FALSE(label->m_layoutAlreadyDirty) << "cleared with its vertex twin after the pre-render stage";
    EXPECT_FALSE(IsQueued(label));
}

TEST_F(TextUITest, MarkingDuringTheGraphicStageQueuesNothing)
{
    Ref<VeldtypeTextUI> label = Label("Ab");
    // TextChanged is raised from inside the rebuild, so this marks the label while the graphic
    // queue is being worked through. The flag is cleared first so that a label already counted as
    // marked can't explain the result.
    Ref<System::Action<Ref<System::Object>>> marker = System::Action<Ref<System::Object>>::FromLambda([&](Ref<System::Object>) {
        label->m_verticesAlreadyDirty = false;
        label->SetVerticesDirty();
        label->SetMaterialDirty();
    });
    Veldtype::VLD_ChangeEvents::TextChanged().Add(marker);
    label->set_text(S("bA"));
    Frame();
    // The lambda refers to the local label, so it must be gone before the test ends and TearDown
    // runs another frame.
    Veldtype::VLD_ChangeEvents::TextChanged().Remove(marker);
    EXPECT_FALSE(IsQueued(label)) << "nothing joins the graphic queue while it runs";
    EXPECT_FALSE(m_Log.HasEntryContaining("refused")) << "and nothing is refused with an error";
}

TEST_F(TextUITest, AutoSizingTheContainerTakesThePreferredSizeAtTheNextLayoutStage)
{
    Ref<VeldtypeTextUI> label = Label("AbA");
    Ref<QuarnEngine::RectTransform> rect = ScriptRuntime::Cast<QuarnEngine::RectTransform>(label->get_transform());
    // 300 x 80 is neither the default container of 200 x 50 nor the preferred size, so a resize to
    // either would show.
    rect->set_sizeDelta(Vector2{300.0f, 80.0f});
    label->set_autoSizeTextContainer(false);
    Frame();
    EXPECT_EQ(rect->get_sizeDelta().x, 300.0f) << "off leaves the rectangle";

    label->set_autoSizeTextContainer(true);
    // Infinite bounds leave the line unwrapped. The value is taken before the frame, so it can't
    // merely echo the resized rectangle.
    const Vector2 preferred = label->GetPreferredValues(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    Frame();
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().x, preferred.x);
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().y, preferred.y);
    EXPECT_NEAR(preferred.x, 18.01f, 1e-4f) << "three 6-unit advances, cut to hundredths";
}

TEST_F(TextUITest, TextInfoOfAnotherStringKeepsTheText)
{
    Ref<VeldtypeTextUI> label = Label("Ab");
    // Four characters ending in 'A' can't be mistaken for a layout of the label's own "Ab", which
    // has two.
    Veldtype::VLD_TextInfo* info = label->GetTextInfo(S("bbbA"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->characterCount, 4);
    EXPECT_EQ(info->characterInfo[3].character, u'A');
    EXPECT_EQ(label->get_text()->ToUtf8(), "Ab");
    EXPECT_EQ(label->get_renderMode(), Veldtype::VLD_TextRenderFlags::Render);
}

TEST_F(TextUITest, AParentScaleChangeRewritesOnlyTheDistanceFieldScaleAtTheNextFrame)
{
    Ref<QuarnEngine::GameObject> parent = ScriptRuntime::New<QuarnEngine::GameObject>(S("Parent"));
    m_Made.push_back(parent);
    parent->AddComponent<QuarnEngine::RectTransform>();
    parent->get_transform()->SetParent(m_CanvasObject->get_transform());
    Ref<VeldtypeTextUI> label = Label("Ab", parent->get_transform());
    const float glyphScale = label->m_textInfo->characterInfo[0].scale;
    const Vector3 before = label->m_textInfo->characterInfo[1].bottomLeft;
    const Vector3 firstVertex = (*label->m_textInfo->meshInfo[0].positions)[0];
    const float canvasScale = m_Canvas->get_scaleFactor();
    ASSERT_FLOAT_EQ(ScaleOf(label, 0), glyphScale / canvasScale);

    struct Case
    {
        float scaleY;
        float expected; // the lossy scale the shader's scale follows
    };
    // One label goes through the cases in this order: y = 2 doubles the scale, y = 0 counts as 1,
    // and y = 0.5 halves it. The expected value starts from the original glyph scale each time, so
    // the step after zero also shows that no earlier factor is carried along.
    for (const Case& c : {Case{2.0f, 2.0f}, Case{0.0f, 1.0f}, Case{0.5f, 0.5f}})
    {
        SCOPED_TRACE(testing::Message() << "scale y " << c.scaleY);
        parent->get_transform()->set_localScale(Vector3{1.0f, c.scaleY, 1.0f});
        const int32_t rebuilds = m_Rebuilds;
        Frame();
        EXPECT_EQ(m_Rebuilds, rebuilds) << "no new layout";
        EXPECT_FLOAT_EQ(ScaleOf(label, 0), c.expected * glyphScale / canvasScale);
        EXPECT_FLOAT_EQ(ScaleOf(label, 1), c.expected * glyphScale / canvasScale);
        EXPECT_EQ(label->m_textInfo->characterInfo[1].bottomLeft.x, before.x) << "records untouched";
        EXPECT_EQ((*label->m_textInfo->meshInfo[0].positions)[0].x, firstVertex.x) << "positions untouched";
    }
}

TEST_F(TextUITest, TheCanvasModeDecidesTheScaleAndBoldFromTheRegularFaceIsNegative)
{
    m_Canvas->set_scaleFactor(2.0f);
    Ref<VeldtypeTextUI> label = Label("Ab");
    const float glyphScale = label->m_textInfo->characterInfo[0].scale;
    EXPECT_FLOAT_EQ(ScaleOf(label, 0), glyphScale / 2.0f) << "an overlay canvas divides by its scale factor";

    label->set_fontStyle(Veldtype::VLD_FontStyles::Bold);
    Frame();
    EXPECT_LT(ScaleOf(label, 0), 0.0f) << "bold drawn from the regular face";

    m_Canvas->set_renderMode(QuarnEngine::RenderMode::ScreenSpaceCamera);
    // The switch back to Normal queues a new layout, which picks up the camera mode, and removes
    // the negative sign. The scale factor is still 2 but no longer divides.
    label->set_fontStyle(Veldtype::VLD_FontStyles::Normal);
    Frame();
    EXPECT_FLOAT_EQ(ScaleOf(label, 0), glyphScale) << "a camera canvas without camera gives 1";
}

TEST_F(TextUITest, BoldFromABoldWeightAssetIsPositive)
{
    // The bold face goes into entry 7 of the weight table before the label exists, so the bold
    // layout finds it instead of marking the regular face by a negative scale.
    Ref<VLD_FontAsset> bold = MakeFont("ui bold", {{'A', 5.0f, 6.0f}, {'b', 5.0f, 6.0f}});
    (*m_Font->get_fontWeightTable())[7].regularTypeface = bold;
    Ref<VeldtypeTextUI> label = Label("Ab");
    label->set_fontStyle(Veldtype::VLD_FontStyles::Bold);
    Frame();
    ASSERT_TRUE(label->m_textInfo->characterInfo[0].usesAlternateTypeface);
    EXPECT_GT(ScaleOf(label, 0), 0.0f);
}

TEST_F(TextUITest, AnEmptyTextKeepsItsScaleAfterAScaleChange)
{
    Ref<VeldtypeTextUI> label = Label("");
    // With no characters there are no stored scales to rewrite, so the remembered y scale is
    // expected to stay put although the transform goes from 1 to 3.
    const float before = label->LastLossyScaleY();
    label->get_transform()->set_localScale(Vector3{1.0f, 3.0f, 1.0f});
    Frame();
    EXPECT_EQ(label->LastLossyScaleY(), before);
}

TEST_F(TextUITest, WithoutAnyFontAssetTheLabelWarnsAndNeverWakes)
{
    m_Settings->m_defaultFontAsset = nullptr;
    Ref<VeldtypeTextUI> label = Label("Ab");
    EXPECT_FALSE(label->m_isAwake);
    EXPECT_EQ(m_Rebuilds, 0);
    EXPECT_EQ(UploadedVertexCount(label), 0) << "it draws nothing";
    // The loop checks the type and context of a matching entry, but an empty log would pass it;
    // the flag makes a missing warning fail.
    bool warned = false;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (std::string(entry.message.c_str()).find("\"Label\" has no font asset") != std::string::npos)
        {
            warned = true;
            EXPECT_EQ(entry.type, LogType::Warning);
            EXPECT_EQ(entry.instanceID, label->GetInstanceID()) << "the component is the context";
        }
    EXPECT_TRUE(warned);
}

TEST_F(TextUITest, AFontAssetWithoutMaterialWarnsAndKeepsTheMaterial)
{
    Ref<VeldtypeTextUI> label = Label("Ab");
    Ref<QuarnEngine::Material> kept = label->m_sharedMaterial;
    Ref<VLD_FontAsset> bare = MakeFont("bare", {{'A', 5.0f, 6.0f}});
    bare->set_material(nullptr);
    // The material is gone before set_font, so the table build has to do without the padding and
    // the material's name hash.
    const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { label->set_font(bare); });
    EXPECT_EQ(raised.className, "") << "its tables build without a material: " << raised.message;
    EXPECT_EQ(label->m_sharedMaterial.Get(), kept.Get());
    EXPECT_TRUE(m_Log.HasEntryContaining("\"bare\" of text object \"Label\" has no material"));
}
} // namespace VeldtypeTests
