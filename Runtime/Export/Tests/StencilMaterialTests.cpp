// The stencil variant cache: what Add hands back for each setting, how holders share and release one
// variant, and the base material kept as it is when its shader cannot stencil.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/UI/StencilMaterial.h"

#include <string>
#include <vector>

namespace StencilMaterialTests
{
using QuarnEngine::Material;
using QuarnEngine::Rendering::ColorWriteMask;
using QuarnEngine::Rendering::CompareFunction;
using QuarnEngine::Rendering::StencilOp;
using QuarnEngine::UI::StencilMaterial;
using ScriptRuntime::Ref;

// The variant cache is static and outlives a test, so the fixture empties it each time; checks on
// absolute entry counts, such as 3, rely on starting from an empty cache.
class StencilMaterialTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // Cached variants are destroyed before the base materials they were made from, and both before
    // the base fixture ends.
    void TearDown() override
    {
        StencilMaterial::ClearAll();
        for (const Ref<Material>& material : m_Materials)
            QuarnEngine::Object::DestroyImmediate(material);
        ScriptAPIFixture::TearDown();
    }
    // A material without a shader holding the named float properties (its sheet holds what was set).
    Ref<Material> MaterialWith(const char* name, const std::vector<const char*>& properties)
    {
        Ref<Material> material = ScriptRuntime::New<Material>(Ref<QuarnEngine::Shader>());
        material->set_name(System::String::FromUtf8(name));
        // The value 0 only makes the property exist; which names are in the list decides whether
        // Add accepts the material as a stencil base.
        for (const char* property : properties)
            material->SetFloat(System::String::FromUtf8(property), 0.0f);
        m_Materials.push_back(material);
        return material;
    }
    // Makes a new material on each call. It has the six properties that Add requires, and
    // _UseUIAlphaClip as a seventh.
    Ref<Material> StencilBase(const char* name = "Base")
    {
        return MaterialWith(name, {"_Stencil", "_StencilOp", "_StencilComp", "_StencilReadMask", "_StencilWriteMask",
                                   "_ColorMask", "_UseUIAlphaClip"});
    }

    // Holds base materials only; variants belong to the cache and go through Remove or ClearAll.
    std::vector<Ref<Material>> m_Materials;
};

// Each setting gives the base back or a variant carrying the settings as its float properties.
TEST_F(StencilMaterialTest, AddGivesTheBaseOrAVariantWithTheStencilSettings)
{
    Ref<Material> base = StencilBase();
    struct Case
    {
        const char* name;
        int32_t id;
        StencilOp op;
        CompareFunction comparison;
        ColorWriteMask colorMask;
        int32_t readMask;
        int32_t writeMask;
        bool variant;
        // In these rows it is 1 where a mask writes with Replace and a non-zero write mask, and 0
        // where the operation is Keep.
        float alphaClip;
    };
    // Id 3 is bits 1 and 2 together. The second mask compares under read mask 1, so 3 & 1 = 1
    // passes where the outer mask wrote 1, and write mask 3 then stores 3. The graphic reads
    // through mask 3, so it draws only where both bits are set, and its write mask 0 changes
    // nothing.
    const std::vector<Case> cases{
        {"id 0 writing every colour: the base", 0, StencilOp::Keep, CompareFunction::Always, ColorWriteMask::All, 255, 255, false, 0},
        {"id 0 writing no colour: a variant", 0, StencilOp::Keep, CompareFunction::Always, static_cast<ColorWriteMask>(0), 255, 255, true, 0},
        {"a graphic under two masks", 3, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, 3, 0, true, 0},
        {"an outermost mask's hidden write", 1, StencilOp::Replace, CompareFunction::Always, static_cast<ColorWriteMask>(0), 255, 255, true, 1},
        {"the second mask's write", 3, StencilOp::Replace, CompareFunction::Equal, ColorWriteMask::All, 1, 3, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Variants from earlier rows stay in the cache, so the growth is measured, not the total.
        // Each variant row needs settings of its own, or Add would share an earlier entry and the
        // count would not grow.
        const int32_t before = StencilMaterial::EntryCount();
        Ref<Material> got = StencilMaterial::Add(base, c.id, c.op, c.comparison, c.colorMask, c.readMask, c.writeMask);
        ASSERT_FALSE(got.IsNull());
        EXPECT_EQ(got.Get() != base.Get(), c.variant);
        EXPECT_EQ(StencilMaterial::EntryCount() - before, c.variant ? 1 : 0);
        // The base keeps its own zeros, so its _ColorMask of 0 would not match this row's All.
        if (!c.variant)
            continue;
        auto read = [&got](const char* property) { return got->GetFloat(System::String::FromUtf8(property)); };
        EXPECT_EQ(read("_Stencil"), static_cast<float>(c.id));
        EXPECT_EQ(read("_StencilOp"), static_cast<float>(c.op));
        EXPECT_EQ(read("_StencilComp"), static_cast<float>(c.comparison));
        EXPECT_EQ(read("_StencilReadMask"), static_cast<float>(c.readMask));
        EXPECT_EQ(read("_StencilWriteMask"), static_cast<float>(c.writeMask));
        EXPECT_EQ(read("_ColorMask"), static_cast<float>(c.colorMask));
        EXPECT_EQ(read("_UseUIAlphaClip"), c.alphaClip);
        // The shader keyword has to agree with the float property: on at 1, off at 0.
        EXPECT_EQ(got->IsKeywordEnabled(System::String::FromUtf8("QUARN_UI_ALPHACLIP")), c.alphaClip == 1.0f);
        EXPECT_EQ(got->get_hideFlags(), QuarnEngine::HideFlags::HideAndDontSave);
    }
    EXPECT_TRUE(StencilMaterial::Add(Ref<Material>(), 1, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All).IsNull());
    EXPECT_TRUE(StencilMaterial::Add(base, 1).IsNull()) << "the old form answers none";
}

// Holders of one identity share a counted variant, destroyed with its last holder; another setting or
// another base is another variant.
TEST_F(StencilMaterialTest, HoldersShareOneCountedVariantUntilTheLastRemovesIt)
{
    Ref<Material> base = StencilBase();
    Ref<Material> first = StencilMaterial::Add(base, 1, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, 1, 0);
    Ref<Material> second = StencilMaterial::Add(base, 1, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, 1, 0);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(StencilMaterial::HolderCount(first), 2);
    // Differs from the first only in the write mask, 1 against 0.
    Ref<Material> other = StencilMaterial::Add(base, 1, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, 1, 1);
    Ref<Material> otherBase = StencilMaterial::Add(StencilBase("Other"), 1, StencilOp::Keep, CompareFunction::Equal,
                                                   ColorWriteMask::All, 1, 0);
    EXPECT_NE(other.Get(), first.Get());
    EXPECT_NE(otherBase.Get(), first.Get());
    // Four calls to Add but three entries, since the second call joined the first one's.
    EXPECT_EQ(StencilMaterial::EntryCount(), 3);

    StencilMaterial::Remove(first);
    EXPECT_EQ(StencilMaterial::HolderCount(first), 1);
    EXPECT_TRUE(static_cast<bool>(first));
    // Both Refs name one material, so this second removal takes the last holder and first tests
    // false too.
    StencilMaterial::Remove(second);
    EXPECT_FALSE(static_cast<bool>(first)) << "the last holder destroys it";
    EXPECT_EQ(StencilMaterial::EntryCount(), 2);
    StencilMaterial::Remove(base);
    StencilMaterial::Remove(Ref<Material>());
    EXPECT_EQ(StencilMaterial::EntryCount(), 2) << "materials not in the cache change nothing";

    // Destroys variants whatever their count: other and otherBase each still have a holder here.
    StencilMaterial::ClearAll();
    EXPECT_EQ(StencilMaterial::EntryCount(), 0);
    EXPECT_FALSE(static_cast<bool>(other));
    EXPECT_FALSE(static_cast<bool>(otherBase));
}

// A shader without one of the six stencil properties: the base as it is, with a warning naming it.
TEST_F(StencilMaterialTest, ABaseWithoutAStencilPropertyWarnsAndIsUsedAsItIs)
{
    // Two of the six properties are present. Add names the first one missing, _StencilComp, and
    // stops there, so four absences give one warning.
    Ref<Material> plain = MaterialWith("Plain", {"_Stencil", "_StencilOp"});
    // Capturing starts after the material is made, so the count below covers Add's messages alone.
    LogCapture capture;
    Ref<Material> got = StencilMaterial::Add(plain, 1, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All);
    EXPECT_EQ(got.Get(), plain.Get());
    EXPECT_EQ(StencilMaterial::EntryCount(), 0);
    ASSERT_EQ(capture.GetEntries().size(), 1u);
    EXPECT_EQ(capture.GetEntries()[0].type, LogType::Warning);
    EXPECT_TRUE(capture.HasEntryContaining("\"Plain\" has no \"_StencilComp\"")) << capture.GetEntries()[0].message.c_str();
}
} // namespace StencilMaterialTests
