// The shared derived materials: mask materials counted per base and stencil id, fallback materials per
// source and atlas with their release deferred to the next rendering, the stencil id a place in a
// canvas hierarchy gets, and preset copies that keep the atlas.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/components/VLD_MaterialManager.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <gtest/gtest.h>

namespace VeldtypeTests
{
using QuarnEngine::Material;
using ScriptRuntime::Ref;
using Veldtype::VLD_MaterialManager;
using SU = Veldtype::VLD_ShaderUtilities;

namespace
{
// The property setters below decide what a material can do: a bare MakeMaterial result has neither
// stencil properties nor a gradient scale, and some tests use it as the unsupported case.
class MaterialManagerTest : public VeldtypeTest
{
public:
    // A material with the stencil properties, as the distance-field shader declares them.
    Ref<Material> StencilMaterial(const char* name)
    {
        Ref<Material> material = MakeMaterial(name);
        material->SetFloat(Id(SU::kStencilId), 0.0f);
        // The same comparison value ApplyStencil writes for id 0, so a fresh material starts out
        // unmasked.
        material->SetFloat(Id(SU::kStencilComp), 8.0f);
        return material;
    }
    // A distance-field material of the given atlas size (the test engine keeps no texture on a material).
    Ref<Material> FontMaterial(const char* name, int32_t atlasSize, float gradientScale)
    {
        Ref<Material> material = MakeMaterial(name);
        material->SetFloat(Id(SU::kGradientScale), gradientScale);
        material->SetFloat(Id(SU::kTextureWidth), static_cast<float>(atlasSize));
        material->SetFloat(Id(SU::kTextureHeight), static_cast<float>(atlasSize));
        return material;
    }
};
} // namespace

TEST_F(MaterialManagerTest, MaskMaterialsAreSharedPerBaseAndStencilIdAndDieWithTheirLastUser)
{
    Ref<Material> base = StencilMaterial("font");
    // The count is static and can include entries this test did not make, so later checks are
    // relative to it.
    const int32_t before = VLD_MaterialManager::MaskMaterialCount();
    Ref<Material> first = VLD_MaterialManager::AcquireMaskMaterial(base, 3);
    Ref<Material> second = VLD_MaterialManager::AcquireMaskMaterial(base, 3);
    // Asserted rather than expected, because the reference counts below only make sense if both
    // names hold one material.
    ASSERT_EQ(first.Get(), second.Get());
    EXPECT_NE(first.Get(), base.Get());
    // Acquiring already counts a user, so two calls give 2. Fallback materials differ: acquiring
    // one leaves its count at 0 until it is retained.
    EXPECT_EQ(VLD_MaterialManager::MaskReferenceCount(first), 2);
    EXPECT_FLOAT_EQ(first->GetFloat(Id(SU::kStencilId)), 3.0f);
    EXPECT_FLOAT_EQ(first->GetFloat(Id(SU::kStencilComp)), VLD_MaterialManager::kCompareEqual);
    EXPECT_EQ(static_cast<int32_t>(first->get_hideFlags()), VLD_MaterialManager::kDerivedHideFlags);
    EXPECT_EQ(VLD_MaterialManager::FindBaseOfMaskMaterial(first).Get(), base.Get());

    // The id is part of the key. Three acquisitions on one base with ids 3, 3 and 1 therefore make
    // two materials.
    Ref<Material> other = VLD_MaterialManager::AcquireMaskMaterial(base, 1);
    EXPECT_NE(other.Get(), first.Get());
    EXPECT_EQ(VLD_MaterialManager::MaskMaterialCount(), before + 2);

    // Both names refer to one material, so releasing through either lowers the same count: 2 to 1
    // here, then to 0 through the second name.
    VLD_MaterialManager::ReleaseMaskMaterial(first);
    EXPECT_TRUE(static_cast<bool>(first));
    EXPECT_EQ(VLD_MaterialManager::MaskReferenceCount(first), 1);
    VLD_MaterialManager::ReleaseMaskMaterial(second);
    // Nobody reassigned this Ref. It turns false because the last release destroyed the material
    // behind it, at once and without waiting for a rendering.
    EXPECT_FALSE(static_cast<bool>(first));
    VLD_MaterialManager::ReleaseMaskMaterial(other);
    EXPECT_EQ(VLD_MaterialManager::MaskMaterialCount(), before);
    // Unknown: ignored.
    VLD_MaterialManager::ReleaseMaskMaterial(base);
    // A base belongs to its caller, so releasing it by mistake must not destroy it.
    EXPECT_TRUE(static_cast<bool>(base));
}

TEST_F(MaterialManagerTest, ABaseWithoutStencilSupportIsGivenBackWithAWarning)
{
    Ref<Material> plain = MakeMaterial("bitmap");
    // The caller gets its own material back, so a result of AcquireMaskMaterial is not necessarily
    // a derived one.
    EXPECT_EQ(VLD_MaterialManager::AcquireMaskMaterial(plain, 1).Get(), plain.Get());
    EXPECT_TRUE(m_Log.HasEntryContaining(VLD_MaterialManager::kNoStencilSupportEnd));
}

TEST_F(MaterialManagerTest, ApplyStencilComparesAlwaysAtZeroAndEqualOtherwise)
{
    struct Case
    {
        int32_t id;
        float comparison;
    };
    // Id 0 pairs with comparison 8 and a nonzero id with 4. Each case builds its own material, so
    // no value carries over from the previous one.
    for (const Case& c : {Case{0, 8.0f}, Case{5, 4.0f}})
    {
        Ref<Material> material = StencilMaterial("stencil");
        // The values are written into the material passed in and no copy is derived, so whoever
        // shares that material sees the change.
        EXPECT_EQ(VLD_MaterialManager::ApplyStencil(material, c.id).Get(), material.Get());
        EXPECT_FLOAT_EQ(material->GetFloat(Id(SU::kStencilId)), static_cast<float>(c.id));
        EXPECT_FLOAT_EQ(material->GetFloat(Id(SU::kStencilComp)), c.comparison) << c.id;
    }
}

TEST_F(MaterialManagerTest, TheStencilIdCountsActiveMasksBelowTheStencilRoot)
{
    Ref<QuarnEngine::GameObject> root = Node("Canvas", nullptr);
    root->AddComponent<QuarnEngine::Canvas>();
    Ref<QuarnEngine::GameObject> outer = MaskNode("Outer", root);
    Ref<QuarnEngine::GameObject> inner = MaskNode("Inner", outer);
    Ref<QuarnEngine::GameObject> twoDeep = Node("Text", inner);
    // Two masks above the text give 3, not 2: each nesting level adds a bit, as in (1 << 2) - 1.
    EXPECT_EQ(VLD_MaterialManager::ComputeStencilId(twoDeep), 3);
    EXPECT_EQ(VLD_MaterialManager::ComputeStencilId(root), 0);

    // A sorting canvas between the masks and the text starts the count again.
    Ref<QuarnEngine::GameObject> sorting = Node("Sorting", inner);
    // The overriding canvas becomes the stencil root. Outer and Inner now lie above it and no
    // longer count, so the id drops from 3 to 0.
    sorting->AddComponent<QuarnEngine::Canvas>()->set_overrideSorting(true);
    Ref<QuarnEngine::GameObject> underSorting = Node("Text", sorting);
    EXPECT_EQ(VLD_MaterialManager::ComputeStencilId(underSorting), 0);

    // A mask whose graphic is off masks nothing.
    Ref<QuarnEngine::GameObject> offMask = MaskNode("Off", root);
    // Just the Image is disabled; the node stays in place. Were the mask still counted, the id
    // would be 1.
    offMask->GetComponent<QuarnEngine::UI::Image>()->set_enabled(false);
    EXPECT_EQ(VLD_MaterialManager::ComputeStencilId(Node("Text", offMask)), 0);
}

TEST_F(MaterialManagerTest, FallbacksAreSharedPerSourceAndAtlasAndDieAtTheNextRenderingAfterTheLastRelease)
{
    // Source and target differ in atlas size and gradient scale, so each value read from the
    // fallback tells which of the two it came from.
    Ref<Material> source = FontMaterial("latin", 64, 5.0f);
    Ref<Material> target = FontMaterial("greek", 32, 7.0f);
    // Set on the target alone, so finding 0.75 on the fallback shows that the weight follows the
    // target too.
    target->SetFloat(Id(SU::kWeightBold), 0.75f);
    Ref<Material> fallback = VLD_MaterialManager::AcquireFallbackMaterial(source, target);
    EXPECT_EQ(VLD_MaterialManager::AcquireFallbackMaterial(source, target).Get(), fallback.Get());
    // Holds the same values as the first source. Getting a different fallback for it shows that
    // the key is the material itself, not its contents.
    Ref<Material> otherSource = FontMaterial("latin bold", 64, 5.0f);
    EXPECT_NE(VLD_MaterialManager::AcquireFallbackMaterial(otherSource, target).Get(), fallback.Get());
    EXPECT_FLOAT_EQ(fallback->GetFloat(Id(SU::kGradientScale)), 7.0f);
    EXPECT_FLOAT_EQ(fallback->GetFloat(Id(SU::kTextureWidth)), 32.0f);
    EXPECT_FLOAT_EQ(fallback->GetFloat(Id(SU::kWeightBold)), 0.75f);
    // Two acquisitions have happened and the count is still 0; users must retain separately.
    EXPECT_EQ(VLD_MaterialManager::FallbackReferenceCount(fallback), 0);

    // Released to 0: alive until the next rendering, and kept by a retain before then.
    VLD_MaterialManager::RetainFallbackMaterial(fallback);
    // The count goes from 1 to 0, which only marks the list for cleaning. The retain two lines on
    // brings it back to 1, so the cleanup passes over the material.
    VLD_MaterialManager::ReleaseFallbackReference(fallback);
    EXPECT_TRUE(static_cast<bool>(fallback));
    VLD_MaterialManager::RetainFallbackMaterial(fallback);
    QuarnEngine::Canvas::SendWillRenderCanvases();
    EXPECT_TRUE(static_cast<bool>(fallback));
    // The cleanup clears the mark even when it kept this material.
    EXPECT_FALSE(VLD_MaterialManager::IsFallbackListDirty());

    // Dropping alone destroys nothing until a release marks the list.
    VLD_MaterialManager::DropFallbackMaterialReference(fallback);
    QuarnEngine::Canvas::SendWillRenderCanvases();
    EXPECT_TRUE(static_cast<bool>(fallback));
    // Neither an empty reference nor a source material is a fallback, yet after these two calls
    // the list is marked, and the fallback dropped earlier becomes due.
    VLD_MaterialManager::ReleaseFallbackReference(Ref<Material>());
    VLD_MaterialManager::ReleaseFallbackReference(source);
    EXPECT_TRUE(VLD_MaterialManager::IsFallbackListDirty());
    // A camera about to render triggers the cleanup as well as the canvas event does, and a null
    // camera is enough.
    QuarnEngine::Camera::FireOnPreRender(Ref<QuarnEngine::Camera>());
    EXPECT_FALSE(static_cast<bool>(fallback));
    // The lookup entry must go together with the material, or this call would hand out the
    // destroyed one.
    EXPECT_NE(VLD_MaterialManager::AcquireFallbackMaterial(source, target).Get(), fallback.Get());
}

TEST_F(MaterialManagerTest, APresetCopyKeepsTheAtlasValuesAndSkipsBitmapMaterials)
{
    // The outline width exists on the preset only, while scale and size differ on both sides: 0.25
    // must arrive, and 5 and 64 must survive.
    Ref<Material> preset = FontMaterial("preset", 16, 3.0f);
    preset->SetFloat(Id(SU::kOutlineWidth), 0.25f);
    Ref<Material> font = FontMaterial("font", 64, 5.0f);
    Ref<QuarnEngine::Texture> atlas = font->GetTexture(Id(SU::kMainTex));
    VLD_MaterialManager::CopyPresetKeepingAtlas(preset, font);
    EXPECT_FLOAT_EQ(font->GetFloat(Id(SU::kOutlineWidth)), 0.25f);
    EXPECT_FLOAT_EQ(font->GetFloat(Id(SU::kGradientScale)), 5.0f);
    EXPECT_FLOAT_EQ(font->GetFloat(Id(SU::kTextureWidth)), 64.0f);
    EXPECT_EQ(font->GetTexture(Id(SU::kMainTex)).Get(), atlas.Get());

    Ref<Material> bitmap = MakeMaterial("bitmap");
    bitmap->SetFloat(Id(SU::kOutlineWidth), 0.5f);
    // The target has no gradient scale, so the copy leaves it alone: its outline stays 0.5 and it
    // gains no new property.
    VLD_MaterialManager::CopyPresetKeepingAtlas(preset, bitmap);
    EXPECT_FLOAT_EQ(bitmap->GetFloat(Id(SU::kOutlineWidth)), 0.5f);
    EXPECT_FALSE(SU::HasProperty(bitmap, SU::kGradientScale));
}
} // namespace VeldtypeTests
