// Scale ratios, padding of distance-field and bitmap materials, masking, and material references.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/util/MaterialReference.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "ScriptAPI/Core/Shader.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

namespace VeldtypeTests
{
using ScriptRuntime::Ref;
using Veldtype::MaterialReference;
using Veldtype::VLD_ShaderUtilities;

namespace
{
// The property argument is an index into s_propertyIds, not a shader property id.
void SetProperty(const Ref<QuarnEngine::Material>& material, int32_t property, float value)
{
    // Has to come before the table is read on the next line, so that the ids are there whichever
    // test runs first.
    VLD_ShaderUtilities::GetShaderPropertyIDs();
    material->SetFloat(VLD_ShaderUtilities::s_propertyIds[static_cast<size_t>(property)], value);
}

// Reads through the same table without filling it, so a SetProperty or another call that fills the
// table must have come earlier.
float Property(const Ref<QuarnEngine::Material>& material, int32_t property)
{
    return material->GetFloat(VLD_ShaderUtilities::s_propertyIds[static_cast<size_t>(property)]);
}
} // namespace

TEST_F(VeldtypeTest, PaddingFollowsTheGradientScaleAndTheExtraPadding)
{
    Ref<QuarnEngine::Material> sdf = MakeMaterial("sdf");
    SetProperty(sdf, VLD_ShaderUtilities::kGradientScale, 5.0f);
    VLD_ShaderUtilities::UpdateShaderRatios(sdf);
    // With a gradient scale of 5 and no other property set, the ratio is 0.8, which equals (5 - 1)
    // / 5.
    EXPECT_FLOAT_EQ(Property(sdf, VLD_ShaderUtilities::kScaleRatioA), 0.8f);
    EXPECT_FLOAT_EQ(VLD_ShaderUtilities::GetPadding(sdf, false, false), 0.5f);
    // The two flags together raise the padding from 0.5 to 5.5, a rise of 5 that matches the
    // gradient scale.
    EXPECT_FLOAT_EQ(VLD_ShaderUtilities::GetPadding(sdf, true, true), 5.5f);

    Ref<QuarnEngine::Material> bitmap = MakeMaterial("bitmap");
    SetProperty(bitmap, VLD_ShaderUtilities::kPadding, 3.7f);
    // This material has a padding property and no gradient scale set. The result is a whole
    // number, so the fraction of 3.7 is lost: 3 + 4 = 7, not 7.7.
    EXPECT_FLOAT_EQ(VLD_ShaderUtilities::GetPadding(bitmap, true, false), 7.0f);
    // A null material gives 0 even with the extra padding requested.
    EXPECT_FLOAT_EQ(VLD_ShaderUtilities::GetPadding(Ref<QuarnEngine::Material>(), true, false), 0.0f);

    Ref<QuarnEngine::Material> off = MakeMaterial("ratios off");
    SetProperty(off, VLD_ShaderUtilities::kGradientScale, 5.0f);
    // The glow and underlay offsets are non-zero so that ratios B and C have something to react
    // to; a result of 1 then comes from the keyword, not from idle inputs.
    SetProperty(off, VLD_ShaderUtilities::kGlowOffset, 0.5f);
    SetProperty(off, VLD_ShaderUtilities::kUnderlayOffsetX, 0.5f);
    off->EnableKeyword(S(VLD_ShaderUtilities::s_keywords[VLD_ShaderUtilities::kKeywordRatiosOff]));
    // Runs after the keyword is enabled, because the update looks at the material's state at the
    // time of the call.
    VLD_ShaderUtilities::UpdateShaderRatios(off);
    for (int32_t ratio : {VLD_ShaderUtilities::kScaleRatioA, VLD_ShaderUtilities::kScaleRatioB, VLD_ShaderUtilities::kScaleRatioC})
        EXPECT_FLOAT_EQ(Property(off, ratio), 1.0f) << ratio;

    // No gradient scale: the ratios stay 1 and the padding finite.
    Ref<QuarnEngine::Material> unset = MakeMaterial("no gradient scale");
    SetProperty(unset, VLD_ShaderUtilities::kGlowOffset, 0.5f);
    SetProperty(unset, VLD_ShaderUtilities::kUnderlayOffsetX, 0.5f);
    VLD_ShaderUtilities::UpdateShaderRatios(unset);
    for (int32_t ratio : {VLD_ShaderUtilities::kScaleRatioA, VLD_ShaderUtilities::kScaleRatioB, VLD_ShaderUtilities::kScaleRatioC})
        EXPECT_FLOAT_EQ(Property(unset, ratio), 1.0f) << ratio;
    // isfinite rejects both infinity and NaN, the results a division by a zero scale would leave.
    // The exact padding is not fixed here.
    EXPECT_TRUE(std::isfinite(VLD_ShaderUtilities::GetPadding(unset, true, true)));
}

TEST_F(VeldtypeTest, MaskingNeedsTheClipRectangleAndAMaskKeyword)
{
    Ref<QuarnEngine::Material> material = MakeMaterial("mask");
    EXPECT_FALSE(VLD_ShaderUtilities::IsMaskingEnabled(material));
    // The conditions are added one at a time: neither, then the keyword alone, then the keyword
    // with the clip rectangle. Only the last state counts as masked.
    material->EnableKeyword(S(VLD_ShaderUtilities::s_keywords[VLD_ShaderUtilities::kKeywordMaskSoft]));
    EXPECT_FALSE(VLD_ShaderUtilities::IsMaskingEnabled(material)) << "no clip rectangle";
    material->SetVector(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kClipRect], QuarnEngine::Vector4{0, 0, 1, 1});
    EXPECT_TRUE(VLD_ShaderUtilities::IsMaskingEnabled(material));
    EXPECT_FALSE(VLD_ShaderUtilities::IsMaskingEnabled(Ref<QuarnEngine::Material>()));
}

TEST_F(VeldtypeTest, TheSameMaterialTwiceGetsOneReferenceIndex)
{
    Ref<Veldtype::VLD_FontAsset> font = MakeFont("font", {{'A', 1.0f, 1.0f}});
    Ref<QuarnEngine::Material> other = MakeMaterial("other");
    std::vector<MaterialReference> references(4);
    // The lookup remembers which material has which index, so it and the reference array must be
    // passed together through all the calls.
    MaterialReference::IndexLookup lookup;
    EXPECT_EQ(MaterialReference::AddMaterialReference(font->get_material(), font, references, lookup), 0);
    EXPECT_EQ(MaterialReference::AddMaterialReference(font->get_material(), font, references, lookup), 0);
    // Gets 1, not 2, because the repeated call above reused slot 0 and took no new one.
    EXPECT_EQ(MaterialReference::AddMaterialReference(other, font, references, lookup), 1);
    EXPECT_TRUE(references[0].isDefaultMaterial);
    EXPECT_FALSE(references[1].isDefaultMaterial);
    EXPECT_TRUE(MaterialReference::Contains(references, font));
    // Built directly, without the lookup. The default flag is still worked out by comparing the
    // material with the font's own, and the reference count starts at 0 until a text counts its
    // characters.
    const MaterialReference made(2, font, nullptr, other, 1.5f);
    EXPECT_FALSE(made.isDefaultMaterial);
    EXPECT_EQ(made.referenceCount, 0);
}
} // namespace VeldtypeTests
