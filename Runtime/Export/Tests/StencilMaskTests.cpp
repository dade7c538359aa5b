// Stencil masks as the canvas update runs them: the stencil settings of the materials a mask and the
// graphics under nested masks render with, the pop material each mask hands its canvas renderer, one
// counted variant shared by the graphics of one depth and base material, and the limit of eight nested
// masks.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/RectMask2D.h"
#include "ScriptAPI/UI/StencilMaterial.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <string>
#include <vector>

namespace StencilMaskTests
{
using QuarnEngine::Material;
using QuarnEngine::Vector2;
using QuarnEngine::UI::Image;
using QuarnEngine::UI::Mask;
using QuarnEngine::UI::MaskUtilities;
using QuarnEngine::UI::StencilMaterial;
using ScriptRuntime::Ref;
using ScriptCanvas = QuarnEngine::Canvas;
using ScriptRenderer = QuarnEngine::CanvasRenderer;

class StencilMaskTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        QuarnEngine::UI::CanvasUpdateRegistry::get_instance();
        m_Root = Node("Canvas", nullptr);
        m_Root->AddComponent<ScriptCanvas>();
        m_Base = ScriptRuntime::New<Material>(Ref<QuarnEngine::Shader>());
        m_Base->set_name(System::String::FromUtf8("UI Base"));
        for (const char* property : {"_Stencil", "_StencilOp", "_StencilComp", "_StencilReadMask", "_StencilWriteMask",
                                     "_ColorMask", "_UseUIAlphaClip"})
            m_Base->SetFloat(System::String::FromUtf8(property), 0.0f);
    }
    void TearDown() override
    {
        QuarnEngine::Object::DestroyImmediate(m_Root);
        ScriptCanvas::SendWillRenderCanvases();
        StencilMaterial::ClearAll();
        QuarnEngine::Object::DestroyImmediate(m_Base);
        ScriptAPIFixture::TearDown();
    }

    Ref<QuarnEngine::GameObject> Node(const char* name, const Ref<QuarnEngine::GameObject>& parent)
    {
        ::Transform* parentTransform = parent ? static_cast<::Transform*>(parent->get_transform()->GetCachedPtr()) : nullptr;
        Ref<QuarnEngine::GameObject> object = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject(name, parentTransform, true));
        ScriptRuntime::Cast<QuarnEngine::RectTransform>(object->get_transform())->set_sizeDelta(Vector2{100, 100});
        return object;
    }
    // An image drawn with the stencil-capable base material.
    Ref<Image> Picture(const char* name, const Ref<QuarnEngine::GameObject>& parent)
    {
        Ref<QuarnEngine::GameObject> object = Node(name, parent);
        object->AddComponent<ScriptRenderer>();
        Ref<Image> image = object->AddComponent<Image>();
        image->set_material(m_Base);
        return image;
    }
    Ref<Mask> MaskOf(const char* name, const Ref<QuarnEngine::GameObject>& parent, bool showGraphic = true)
    {
        Ref<Image> image = Picture(name, parent);
        Ref<Mask> mask = image->get_gameObject()->AddComponent<Mask>();
        mask->set_showMaskGraphic(showGraphic);
        return mask;
    }
    static Ref<Material> Drawn(const Ref<QuarnEngine::UI::Graphic>& graphic)
    {
        return graphic->get_canvasRenderer()->GetMaterial(0);
    }
    static ::CanvasRenderer& Native(const Ref<QuarnEngine::UI::Graphic>& graphic)
    {
        return *static_cast<::CanvasRenderer*>(graphic->get_canvasRenderer()->GetCachedPtr());
    }

    Ref<QuarnEngine::GameObject> m_Root;
    Ref<Material> m_Base;
};

struct Stencil
{
    int32_t id, operation, comparison, colorMask, readMask, writeMask, alphaClip;
};

Stencil SettingsOf(const Ref<Material>& material)
{
    auto read = [&material](const char* property) {
        return static_cast<int32_t>(material->GetFloat(System::String::FromUtf8(property)));
    };
    return Stencil{read("_Stencil"),         read("_StencilOp"),        read("_StencilComp"),    read("_ColorMask"),
                   read("_StencilReadMask"), read("_StencilWriteMask"), read("_UseUIAlphaClip")};
}

// An outer mask with its graphic hidden, a second mask inside it and a graphic under both, beside a
// graphic under no mask: what each renders with and pops with (operations 0 keep, 1 zero, 2 replace;
// comparisons 3 equal, 8 always; colour masks 15 all, 0 none).
TEST_F(StencilMaskTest, NestedMasksWriteTheirBitAndTheGraphicsBelowTestAllOfThem)
{
    Ref<Image> plain = Picture("Unmasked", m_Root);
    Ref<Mask> outer = MaskOf("Outer", m_Root, false);
    Ref<Mask> inner = MaskOf("Inner", outer->get_gameObject());
    Ref<Image> graphic = Picture("Graphic", inner->get_gameObject());
    ScriptCanvas::SendWillRenderCanvases();

    EXPECT_EQ(Drawn(plain).Get(), m_Base.Get()) << "depth 0: the base material";
    EXPECT_EQ(plain->MaskMaterial().Get(), nullptr);
    struct Case
    {
        const char* name;
        Ref<Material> material;
        Stencil expected;
    };
    const std::vector<Case> cases{
        {"the outer mask writes bit 1 without colour", Drawn(outer->get_graphic()), {1, 2, 8, 0, 255, 255, 1}},
        {"the outer mask's pop clears the stencil", outer->UnmaskMaterial(), {1, 1, 8, 0, 255, 255, 1}},
        {"the second mask writes 3 where 1 is set", Drawn(inner->get_graphic()), {3, 2, 3, 15, 1, 3, 1}},
        {"the second mask's pop puts back 1", inner->UnmaskMaterial(), {1, 2, 3, 0, 1, 3, 1}},
        {"a graphic under both draws where 3 is set", Drawn(graphic), {3, 0, 3, 15, 3, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.material.IsNull());
        ASSERT_NE(c.material.Get(), m_Base.Get());
        const Stencil got = SettingsOf(c.material);
        EXPECT_EQ(got.id, c.expected.id);
        EXPECT_EQ(got.operation, c.expected.operation);
        EXPECT_EQ(got.comparison, c.expected.comparison);
        EXPECT_EQ(got.colorMask, c.expected.colorMask);
        EXPECT_EQ(got.readMask, c.expected.readMask);
        EXPECT_EQ(got.writeMask, c.expected.writeMask);
        EXPECT_EQ(got.alphaClip, c.expected.alphaClip);
    }
    EXPECT_EQ(graphic->StencilValue(), 2);
    EXPECT_EQ(Native(inner->get_graphic()).GetPopMaterialCount(), 1);
    EXPECT_EQ(Native(inner->get_graphic()).GetPopMaterial(0), inner->UnmaskMaterial()->GetCachedPtr());
    EXPECT_TRUE(Native(inner->get_graphic()).GetHasPopInstruction());
    EXPECT_EQ(MaskUtilities::GetStencilDepth(graphic->get_transform(), m_Root->get_transform()), 2);
    EXPECT_EQ(MaskUtilities::GetStencilDepth(m_Root->get_transform(), m_Root->get_transform()), 0);

    // Off, the inner mask lets go of its variants and of its pop material; the graphic below it tests 1.
    inner->set_enabled(false);
    EXPECT_TRUE(inner->UnmaskMaterial().IsNull());
    EXPECT_EQ(Native(inner->get_graphic()).GetPopMaterialCount(), 0);
    EXPECT_FALSE(Native(inner->get_graphic()).GetHasPopInstruction());
    ScriptCanvas::SendWillRenderCanvases();
    EXPECT_EQ(graphic->StencilValue(), 1);
    EXPECT_EQ(SettingsOf(Drawn(graphic)).id, 1);
}

// The graphics of one depth and base material hold one variant, counted per holder; the last holder
// going off destroys it. Setting maskable to its own value marks nothing.
TEST_F(StencilMaskTest, GraphicsOfOneDepthShareACountedVariant)
{
    Ref<Mask> mask = MaskOf("Mask", m_Root);
    Ref<Image> first = Picture("First", mask->get_gameObject());
    Ref<Image> second = Picture("Second", mask->get_gameObject());
    ScriptCanvas::SendWillRenderCanvases();
    Ref<Material> shared = Drawn(first);
    ASSERT_EQ(shared.Get(), Drawn(second).Get());
    EXPECT_EQ(StencilMaterial::HolderCount(shared), 2);
    const int32_t entries = StencilMaterial::EntryCount();

    first->set_maskable(true);
    EXPECT_FALSE(first->IsMaterialDirty());
    first->set_enabled(false);
    EXPECT_EQ(StencilMaterial::HolderCount(shared), 1);
    second->set_enabled(false);
    EXPECT_FALSE(static_cast<bool>(shared)) << "destroyed with its last holder";
    EXPECT_EQ(StencilMaterial::EntryCount(), entries - 1);

    // A graphic that is not maskable renders with its base under the mask.
    second->set_maskable(false);
    second->set_enabled(true);
    ScriptCanvas::SendWillRenderCanvases();
    EXPECT_EQ(Drawn(second).Get(), m_Base.Get());
}

// Eight nested masks work; the ninth warns with its object and draws with the base material.
TEST_F(StencilMaskTest, ANinthNestedMaskWarnsAndHasNoEffect)
{
    Ref<QuarnEngine::GameObject> parent = m_Root;
    std::vector<Ref<Mask>> masks;
    for (int32_t depth = 0; depth < 9; ++depth)
    {
        masks.push_back(MaskOf(("Mask" + std::to_string(depth)).c_str(), parent));
        parent = masks.back()->get_gameObject();
    }
    LogCapture capture;
    ScriptCanvas::SendWillRenderCanvases();
    EXPECT_EQ(SettingsOf(Drawn(masks[7]->get_graphic())).writeMask, 255) << "depth 7 owns the last bit";
    EXPECT_EQ(Drawn(masks[8]->get_graphic()).Get(), m_Base.Get());
    int32_t warnings = 0;
    for (const auto& entry : capture.GetEntries())
        if (entry.type == LogType::Warning)
        {
            ++warnings;
            EXPECT_EQ(entry.instanceID, masks[8]->get_gameObject()->GetInstanceID());
        }
    EXPECT_EQ(warnings, 1);
}
} // namespace StencilMaskTests
