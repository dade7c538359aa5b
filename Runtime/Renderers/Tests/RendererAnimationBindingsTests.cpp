// The renderers' animation bindings: the material-slot and material-property paths as the table of
// the edge cases gives them, slots past the material count, property overrides written through the
// renderer's own sheet (a sheet a node holds is copied first), the two generic properties, the sprite
// renderer's sprite reference, and the line and trail width written into a copy of shared parameters.
#include "Runtime/Renderers/LineRenderer/LineRenderer.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/TrailRenderer/TrailRenderer.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstring>
#include <functional>
#include <memory>

using namespace RendererAnimationBindings;

namespace
{
using RendererAnimationBindingsTest = GraphicsObjectTest;

// Builds the expected name part of an attribute: the CRC32 of the name cut to its low 28 bits. The
// top four bits stay free for the component index and the kind flags that the table below ORs in.
uint32_t Key(const char* name)
{
    return ComputeCRC32(name, std::strlen(name)) & 0x0FFFFFFFu;
}

// The value a sheet stores for one component of a new colour or vector.
float StoredComponent(float value, int component, bool colour)
{
    // The expected value comes from a separate sheet instead of a constant, so the comparison
    // includes whatever conversion the sheet applies to a colour component.
    ShaderPropertySheet sheet(kMemShader);
    const int32_t name = FastPropertyName::ToID("_AnimationTestReference");
    sheet.SetVectorComponent(name, component, Vector4f(0, 0, 0, 0), colour ? kShaderPropertyColor : 0, value);
    return sheet.GetVector(sheet.FindPropertyIndex(name, ShaderPropertyKind::Vector))[component];
}
} // namespace

TEST_F(RendererAnimationBindingsTest, PathsBindAsTheTableSays)
{
    struct SlotCase
    {
        const char* path;
        bool reference;
        bool binds;
        int32_t slot;
    };
    // A leading space and plus sign are accepted, so "[ +7]" gives slot 7, while a negative index,
    // a missing closing bracket or another array name is refused. The first two rows share one
    // path and differ only in the curve kind: object curves bind, float curves don't.
    const SlotCase slots[] = {{"m_Materials.Array.data[2]", true, true, 2},
                              {"m_Materials.Array.data[2]", false, false, 0},
                              {"m_Materials.Array.data[-1]", true, false, 0},
                              {"m_Materials.Array.data[ +7]", true, true, 7},
                              {"m_Materials.Array.data[3", true, false, 0},
                              {"m_Other.Array.data[1]", true, false, 0}};
    for (const SlotCase& c : slots)
    {
        int32_t slot = 0;
        EXPECT_EQ(ParseMaterialSlotPath(c.path, c.reference, slot), c.binds) << c.path;
        // The slot is compared only for paths that bind; a refused path makes no promise about the
        // output.
        if (c.binds)
            EXPECT_EQ(slot, c.slot) << c.path;
    }

    struct PropertyCase
    {
        const char* path;
        bool binds;
        uint32_t attribute;
    };
    // Bits 28 and 29 hold the component, and the flags sit above them. For "_Color.a", 3u << 28 is
    // 0x30000000, and with the colour flag 0x40000000 the top digit becomes 7; ".r" is component 0
    // and gives 4. "_Offset.y" uses a vector letter, so it has component 1 and no colour flag. A
    // name without a suffix gets 0x80000000 alone.
    const PropertyCase properties[] = {{"material._Color.a", true, Key("_Color") | 3u << 28 | 0x40000000u},
                                       {"material._Color.r", true, Key("_Color") | 0x40000000u},
                                       {"material._Offset.y", true, Key("_Offset") | 1u << 28},
                                       {"material._Glossiness", true, Key("_Glossiness") | 0x80000000u},
                                       {"material._Color.rgb", false, 0},
                                       {"material._Color.q", false, 0},
                                       {"materials._Color", false, 0}};
    for (const PropertyCase& c : properties)
    {
        uint32_t attribute = 0;
        EXPECT_EQ(ParseMaterialPropertyPath(c.path, false, attribute), c.binds) << c.path;
        if (c.binds)
            EXPECT_EQ(attribute, c.attribute) << c.path;
    }
    uint32_t attribute = 0;
    EXPECT_FALSE(ParseMaterialPropertyPath("material._Color.a", true, attribute)) << "no reference curve";
}

TEST_F(RendererAnimationBindingsTest, MaterialSlotsPastTheCountAreLeftAlone)
{
    MeshRenderer& renderer = MakeLoose<MeshRenderer>();
    renderer.SetMaterialCount(3);
    Material& material = MakeLoose<Material>();
    MaterialSlotBinding binding;
    // FindAttribute isn't given the renderer, so it can't compare a slot with the material count.
    // That limit applies when a value is set or read: with a count of 3, slots 0 to 2 are valid
    // and 5 is not.
    const int32_t slot1 = binding.FindAttribute("m_Materials.Array.data[1]", true);
    const int32_t slot5 = binding.FindAttribute("m_Materials.Array.data[5]", true);
    binding.SetReferenceValue(renderer, slot1, material.GetInstanceID());
    binding.SetReferenceValue(renderer, slot5, material.GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialInstanceID(1), material.GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialCount(), 3) << "slot 5 of 3 changes nothing";
    // Reading a slot past the count gives 0, the ID of no object.
    EXPECT_EQ(binding.GetReferenceValue(renderer, slot5), 0);
    EXPECT_EQ(binding.GetReferenceValue(renderer, slot1), material.GetInstanceID());
}

TEST_F(RendererAnimationBindingsTest, PropertiesAreWrittenIntoTheRenderersOwnSheet)
{
    MeshRenderer& renderer = MakeLoose<MeshRenderer>();
    MaterialPropertyBinding binding;
    // Red and alpha are two components of one vector property and have separate bound indices;
    // gloss is a plain float property.
    const int32_t red = binding.FindAttribute("material._AnimTint.r", false);
    const int32_t alpha = binding.FindAttribute("material._AnimTint.a", false);
    const int32_t gloss = binding.FindAttribute("material._AnimGloss", false);
    ASSERT_GE(red, 0);
    ASSERT_GE(gloss, 0);
    EXPECT_EQ(binding.FindAttribute("material._AnimTint.r", false), red) << "one bound index per attribute";
    EXPECT_EQ(binding.GetFloatValue(renderer, gloss), 0.0f) << "no override and no material: 0";

    // Red and alpha get the same input, so a difference in what is read back comes from the
    // component: red goes through the colour conversion and alpha doesn't.
    binding.SetFloatValue(renderer, red, 0.5f);
    binding.SetFloatValue(renderer, alpha, 0.5f);
    binding.SetFloatValue(renderer, gloss, 0.25f);
    const ShaderPropertySheet* sheet = renderer.GetCustomProperties();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(binding.GetFloatValue(renderer, red), StoredComponent(0.5f, 0, true)) << "converted in linear space";
    EXPECT_EQ(binding.GetFloatValue(renderer, alpha), 0.5f) << "alpha is never converted";
    EXPECT_EQ(binding.GetFloatValue(renderer, gloss), 0.25f);

    // A render node holds the sheet: the next write goes to a copy and the node's values stay.
    sheet->AddRef();
    binding.SetFloatValue(renderer, gloss, 0.75f);
    // The pointers must differ before the values mean anything: if the renderer still used the
    // held sheet, the old gloss could not have survived the write.
    ASSERT_NE(renderer.GetCustomProperties(), sheet);
    EXPECT_EQ(binding.GetFloatValue(renderer, gloss), 0.75f);
    // The held sheet is read directly, because the binding sees only the sheet the renderer uses
    // now. It must still have 0.25 after 0.75 was written.
    EXPECT_EQ(sheet->GetFloat(sheet->FindPropertyIndex(FastPropertyName::ToID("_AnimGloss"), ShaderPropertyKind::Float)),
              0.25f);
    EXPECT_EQ(binding.GetFloatValue(renderer, alpha), 0.5f) << "the copy keeps the other values";
    // Gives back the reference taken above. It comes after the last read of the old sheet, which
    // may be gone once the reference is dropped.
    sheet->Release();
}

TEST_F(RendererAnimationBindingsTest, ReceiveShadowsAndSortingOrderRoundAsTheTableSays)
{
    MeshRenderer& renderer = MakeLoose<MeshRenderer>();
    // The binding is freed with QUARN_DELETE under the kMemAnimation label, not with plain delete.
    // A lambda without captures converts to the function pointer the unique_ptr stores.
    std::unique_ptr<GenericBinding, void (*)(GenericBinding*)> binding(
        CreateGenericBinding(), [](GenericBinding* b) { QUARN_DELETE(b, kMemAnimation); });
    const int32_t shadows = binding->FindAttribute("m_ReceiveShadows", false);
    const int32_t order = binding->FindAttribute("m_SortingOrder", false);
    ASSERT_GE(shadows, 0);
    ASSERT_GE(order, 0);
    // Values very near zero count as off, so 0.0005 gives false, yet -0.002 gives true: a negative
    // value can switch the flag on. Reading returns 1 and not the value written.
    binding->SetFloatValue(renderer, shadows, 0.0005f);
    EXPECT_FALSE(renderer.GetReceiveShadows());
    binding->SetFloatValue(renderer, shadows, -0.002f);
    EXPECT_TRUE(renderer.GetReceiveShadows());
    EXPECT_EQ(binding->GetFloatValue(renderer, shadows), 1.0f);

    struct OrderCase
    {
        float value;
        int16_t order;
    };
    // Halves round upwards, not away from zero: 2.5 + 0.5 has floor 3, and -2.5 + 0.5 has floor
    // -2. A value outside 16 bits wraps instead of clamping, so 40000 becomes 40000 - 65536 =
    // -25536.
    const OrderCase orders[] = {{2.5f, 3}, {-2.5f, -2}, {40000.0f, static_cast<int16_t>(40000 - 65536)}};
    for (const OrderCase& c : orders)
    {
        binding->SetFloatValue(renderer, order, c.value);
        EXPECT_EQ(renderer.GetSortingOrder(), c.order) << c.value;
        // Reading returns the stored order, so after writing 2.5 the curve sees 3.
        EXPECT_EQ(binding->GetFloatValue(renderer, order), float(c.order)) << c.value;
    }
}

TEST_F(RendererAnimationBindingsTest, SpriteBindsOnlyObjectCurvesOnItsPathAndTheSameSpriteChangesNothing)
{
    SpriteBinding binding;
    struct Case
    {
        const char* path;
        bool reference;
        bool binds;
    };
    const Case cases[] = {{"m_Sprite", true, true}, {"m_Sprite", false, false}, {"m_Color", true, false},
                          {"m_Sprite.x", true, false}};
    // The one attribute has index 0, so a path binds exactly when the result equals 0.
    for (const Case& c : cases)
        EXPECT_EQ(binding.FindAttribute(c.path, c.reference) == 0, c.binds) << c.path << " " << c.reference;
    EXPECT_STREQ(binding.GetValueType(0), "PPtr<Sprite>");

    SpriteRenderer& renderer = MakeLoose<SpriteRenderer>();
    Sprite& sprite = MakeLoose<Sprite>();
    const int32_t bound = binding.FindAttribute("m_Sprite", true);
    binding.SetReferenceValue(renderer, bound, sprite.GetInstanceID());
    EXPECT_EQ(binding.GetReferenceValue(renderer, bound), sprite.GetInstanceID());
    // The size serves as a marker between two writes of the same sprite: if the second write reset
    // the size, 7 x 7 would be lost.
    renderer.SetSize(Vector2f(7, 7));
    binding.SetReferenceValue(renderer, bound, sprite.GetInstanceID());
    EXPECT_EQ(renderer.GetSize(), Vector2f(7, 7)) << "the same sprite again changes nothing";
    // A float read of this object reference gives 0 even though a sprite is set.
    EXPECT_EQ(binding.GetFloatValue(renderer, bound), 0.0f);
}

TEST_F(RendererAnimationBindingsTest, WidthOfSharedLineParametersChangesOnlyTheAnimatedRenderer)
{
    using Deleter = void (*)(GenericBinding*);
    const Deleter free = [](GenericBinding* b) { QUARN_DELETE(b, kMemAnimation); };
    struct Case
    {
        const char* name;
        // Creating a renderer needs the fixture, so this is a std::function that can capture it;
        // the binding's creator needs no state and stays a plain function pointer.
        std::function<Renderer&()> make;
        GenericBinding* (*create)();
        std::function<const LineParameters&(Renderer&)> parameters;
    };
    // Each row keeps its renderer type, binding creator and parameter getter together. The
    // getters' static_cast is valid only because a row's getter receives the renderer that the
    // same row made.
    const Case cases[] = {
        {"line", [this]() -> Renderer& { return MakeLoose<LineRenderer>(); },
         &CreateLineWidthBinding, [](Renderer& r) -> const LineParameters& { return static_cast<LineRenderer&>(r).GetParameters(); }},
        {"trail", [this]() -> Renderer& { return MakeLoose<TrailRenderer>(); },
         &CreateTrailWidthBinding, [](Renderer& r) -> const LineParameters& { return static_cast<TrailRenderer&>(r).GetParameters(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GenericBinding, Deleter> binding(c.create(), free);
        Renderer& renderer = c.make();
        const int32_t width = binding->FindAttribute("m_Parameters.widthMultiplier", false);
        ASSERT_GE(width, 0);
        EXPECT_LT(binding->FindAttribute("m_Parameters.widthMultiplier", true), 0) << "float curves only";
        // The starting width of 1 is the baseline that the other holder must still show after the
        // write.
        EXPECT_EQ(binding->GetFloatValue(renderer, width), 1.0f);
        // Another holder (a second renderer or a geometry job) shares the block.
        const LineParameters& shared = c.parameters(renderer);
        // The extra reference makes the block shared and also keeps it alive once the renderer
        // moves to its copy, so the reference to it stays usable until Release.
        shared.AddRef();
        binding->SetFloatValue(renderer, width, 2.5f);
        EXPECT_EQ(binding->GetFloatValue(renderer, width), 2.5f);
        // The parameters are fetched again, since the renderer's block is expected to be at a new
        // address after the write.
        EXPECT_NE(&c.parameters(renderer), &shared) << "copied on write";
        EXPECT_EQ(shared.widthMultiplier, 1.0f) << "the other holder's width stays";
        shared.Release();
        // The renderer must still accept writes after the copy: 3 has to reach the block it uses
        // now.
        binding->SetFloatValue(renderer, width, 3.0f);
        EXPECT_EQ(c.parameters(renderer).widthMultiplier, 3.0f);
    }
}
