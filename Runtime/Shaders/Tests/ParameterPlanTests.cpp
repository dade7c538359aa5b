// A variant's binding plans against the full way: the parameter buffer a plan writes is the one
// GpuProgramParams::PrepareValues writes from the same sheets, byte for byte, when values were set
// after the plan was made, when a sheet gained a property (a re-layout), for another sheet of the same
// layout, for more layouts than a variant keeps, and a sheet supplying what no plan holds is left to
// the full way.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ParameterPlan.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ParameterPlanTests
{
int32_t Id(const char* name)
{
    return FastPropertyName::ToID(name);
}

// The full way's second place: the global sheet, the defaults, then the device's built-ins, as a
// material's draw looks.
class GlobalThenDefaults final : public ShaderPropertyLookup
{
public:
    // Only references are kept, so both sheets and the device have to outlive this object.
    GlobalThenDefaults(const ShaderPropertySheet& global, const ShaderPropertySheet& defaults, const GfxDevice& device)
        : m_Global(global), m_Defaults(defaults), m_Device(device)
    {
    }
    bool FindValues(ShaderValueKind kind, int32_t nameID, ShaderPropertyFound& found) const override
    {
        // The order is the precedence: the defaults are asked only when the global sheet misses,
        // and the built-ins below only when both do.
        if (m_Global.FindValues(kind, nameID, found) || m_Defaults.FindValues(kind, nameID, found))
            return true;
        const uint32_t id = static_cast<uint32_t>(nameID);
        // Built-in matrices carry a tag in the high part of their identifier. The tag is compared
        // as unsigned bits, and a request of another kind or with another tag is a plain miss.
        if (kind != ShaderValueKind::Matrix || (id & FastPropertyName::kTagMask) != FastPropertyName::kBuiltinMatrixTag)
            return false;
        // With the tag masked off, what remains is the index the device knows the matrix by. The
        // result points at the device's matrix instead of a copy, so it is good only while the
        // device lives.
        found.data = &m_Device.GetBuiltinParamMatrix(static_cast<int32_t>(id & FastPropertyName::kIndexMask));
        found.count = 1;
        return true;
    }
    bool FindTexture(int32_t nameID, int32_t textureIndex, int32_t samplerIndex, int32_t dimension, ShaderStage stage,
                     GfxTextureBinding& binding, ShaderPropertyFound& found) const override
    {
        // Textures have no built-in fallback here: a miss in both sheets is the final answer.
        return m_Global.FindTexture(nameID, textureIndex, samplerIndex, dimension, stage, binding, found) ||
               m_Defaults.FindTexture(nameID, textureIndex, samplerIndex, dimension, stage, binding, found);
    }
    bool FindConstantBuffer(int32_t nameID, uint32_t& value, ShaderPropertyFound& found) const override
    {
        return m_Global.FindConstantBuffer(nameID, value, found) || m_Defaults.FindConstantBuffer(nameID, value, found);
    }
    bool FindRandomWrite(int32_t nameID, int32_t& value, ShaderPropertyFound& found) const override
    {
        return m_Global.FindRandomWrite(nameID, value, found) || m_Defaults.FindRandomWrite(nameID, value, found);
    }

private:
    const ShaderPropertySheet& m_Global;
    const ShaderPropertySheet& m_Defaults;
    const GfxDevice& m_Device;
};

// The fixture holds what a draw shares: the program's parameters, the global and default sheets
// and the device. The tests supply the local sheet and vary it. Each test starts with its own
// m_Plans, but within a test it persists, so a later call can meet a plan made by an earlier one,
// which is what several tests rely on.
class ParameterPlanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This is the same function Id() calls, so the parameter names below and the keys in the
        // sheets resolve to equal identifiers.
        SetGfxPropertyNameResolver(&FastPropertyName::ToID);
        // A float, a vector, an array of three vectors, a built-in matrix, a block with a vector of
        // its own, two textures, a random-write target.
        m_Params.AddValueParam("_PlanScale", 0, 0, 0, 1, -1, -1, nullptr);
        m_Params.AddValueParam("_PlanColor", 1, 0, 0, 4, -1, -1, nullptr);
        m_Params.AddValueParam("_PlanWeights", 2, 3, 0, 4, -1, -1, nullptr);
        m_Params.AddMatrixParam("quarn_MatrixV", 3, 0, 0, 4, 4, -1, -1, 0, nullptr);
        // The block is added before its vector because the returned index is what ties
        // _PlanBlockTint to it.
        const int32_t block = m_Params.AddConstantBuffer("PlanBlock", 32, 0, false, nullptr);
        m_Params.AddValueParam("_PlanBlockTint", 0, 0, 0, 4, block, -1, nullptr);
        m_Params.AddTextureParam("_PlanTex", 0, -1, 2, 0, nullptr);
        m_Params.AddTextureParam("_PlanOtherTex", 1, 3, 2, 0, nullptr);
        // No sheet gets a value for this target in SetUp, which is why plans can be made at all;
        // the last test supplies one.
        m_Params.AddRandomWriteParam("_PlanOutput", 0, nullptr, 0, 0);
        m_Params.Finalize();
        Matrix4x4f view;
        for (int32_t i = 0; i < 16; ++i)
            view.m_Data[i] = static_cast<float>(i);
        // The sixteen elements all differ, so a plan that shifted or transposed the matrix would
        // not match the full way's bytes.
        m_Device.SetViewMatrix(view);
        m_Defaults.SetVector(Id("_PlanColor"), Vector4f(0.1f, 0.2f, 0.3f, 0.4f), 0);
        m_Defaults.SetFloat(Id("_PlanScale"), 0, 2.0f);
        ShaderTextureName texture(Id("_PlanTex"));
        m_Defaults.GetOrAddTexture(texture);
        m_Global.SetLookupSource(ShaderPropertySource::Global);
        m_Global.SetVector(Id("_PlanBlockTint"), Vector4f(5.0f, 6.0f, 7.0f, 8.0f), 0);
    }
    // The resolver is set through a free function and not held by the fixture, so it is cleared
    // here to keep it from reaching other tests.
    void TearDown() override { SetGfxPropertyNameResolver(nullptr); }

    // These are the same places in the same roles as the local sheet plus GlobalThenDefaults, so
    // both ways see equal input. Only addresses are stored: the local sheet has to live until
    // Prepare has returned.
    ParameterSources Sources(const ShaderPropertySheet& local) const
    {
        ParameterSources sources;
        sources.local = &local;
        sources.global = &m_Global;
        sources.defaults = &m_Defaults;
        sources.device = &m_Device;
        return sources;
    }
    // The full way's buffer and the plan's for the local sheet: equal, and the plan's returned.
    std::vector<uint8_t> ExpectPlanIsTheFullWay(const ShaderPropertySheet& local)
    {
        const GlobalThenDefaults global(m_Global, m_Defaults, m_Device);
        dynamic_array<uint8_t> full(kMemTempAlloc);
        bool perDraw = false;
        m_Params.PrepareValues(&local, &global, full, ShaderStage::Vertex, nullptr, perDraw);
        dynamic_array<uint8_t> planned(kMemTempAlloc);
        // A false return means the plan declined, and then there would be no planned buffer to
        // compare. It is an expectation because gtest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(m_Plans.Prepare(m_Params, Sources(local), planned));
        // Copies into vectors let gtest print the differing bytes and let the result outlive the
        // two local arrays.
        const std::vector<uint8_t> expected(full.begin(), full.end());
        const std::vector<uint8_t> actual(planned.begin(), planned.end());
        EXPECT_EQ(actual, expected);
        return actual;
    }

    GfxDeviceNull m_Device;
    GpuProgramParams m_Params;
    ShaderPropertySheet m_Global{kMemTempAlloc};
    ShaderPropertySheet m_Defaults{kMemTempAlloc};
    ParameterPlans m_Plans;
};

// The cases share m_Plans while each builds a fresh local sheet with other contents, so a plan
// made for one case must not be applied to the next.
TEST_F(ParameterPlanTest, APlanWritesTheFullWaysBufferForValuesFromEveryPlace)
{
    struct Case
    {
        const char* what;
        bool localColor;
        int32_t localWeights; // elements of the array the local sheet holds; 0: none
        bool localTexture;
    };
    const Case cases[] = {
        {"everything from the globals, the defaults and the built-ins", false, 0, false},
        {"the local colour over the default", true, 0, false},
        {"an array shorter than the parameter's, the rest zeros", false, 2, false},
        {"a whole array and the local texture over the default", true, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShaderPropertySheet local(kMemTempAlloc);
        if (c.localColor)
            local.SetVector(Id("_PlanColor"), Vector4f(1.0f, 0.5f, 0.25f, 1.0f), 0);
        if (c.localWeights > 0)
        {
            const Vector4f weights[3] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), Vector4f(9, 10, 11, 12)};
            // The count may not exceed the three vectors above. With 2, the first two elements
            // come from the sheet and the parameter's third has to be written as zeros, not left
            // over or read past the sheet's array.
            local.SetArrayProperty(Id("_PlanWeights"), ShaderPropertyKind::Vector, weights, c.localWeights);
        }
        if (c.localTexture)
            local.SetTextureWithDimension(Id("_PlanTex"), TextureID(77), 2, 0);
        ExpectPlanIsTheFullWay(local);
    }
}

TEST_F(ParameterPlanTest, APlanReadsTheValuesOfTheDrawAndFollowsAReLayout)
{
    ShaderPropertySheet local(kMemTempAlloc);
    local.SetVector(Id("_PlanColor"), Vector4f(1.0f, 0.0f, 0.0f, 1.0f), 0);
    const std::vector<uint8_t> first = ExpectPlanIsTheFullWay(local);

    // A scoped trace lasts to the end of the test, so a later failure prints the earlier traces as
    // well; the newest one names the step.
    SCOPED_TRACE("values set after the plan was made, in every sheet");
    // All three names are already in their sheets, so only values change. A plan that had stored
    // values instead of where to read them would produce the first buffer again.
    local.SetVector(Id("_PlanColor"), Vector4f(0.0f, 1.0f, 0.0f, 1.0f), 0);
    m_Global.SetVector(Id("_PlanBlockTint"), Vector4f(1.0f, 1.0f, 1.0f, 1.0f), 0);
    m_Defaults.SetFloat(Id("_PlanScale"), 0, 3.0f);
    // Comparing with the first buffer proves that the new values really reached the output.
    EXPECT_NE(ExpectPlanIsTheFullWay(local), first);

    SCOPED_TRACE("the local sheet gains the float the defaults gave");
    const uint64_t layout = local.GetLayoutStamp();
    // The scale's source moves from the defaults (3.0) to the local sheet (9.0). The changed stamp
    // is how an outdated plan can be told apart; reusing it would still write 3.0.
    local.SetFloat(Id("_PlanScale"), 0, 9.0f);
    EXPECT_NE(local.GetLayoutStamp(), layout);
    ExpectPlanIsTheFullWay(local);

    SCOPED_TRACE("the global sheet gains a value placed before the local one's in its layout");
    // Neither value reaches the buffer: the local sheet's own colour wins, and no parameter is
    // called _PlanOther. What changes is where _PlanBlockTint lies in the global sheet, so a plan
    // that checked only the local layout would read the wrong place.
    m_Global.SetVector(Id("_PlanColor"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f), 0);
    m_Global.SetFloat(Id("_PlanOther"), 0, 1.0f);
    ExpectPlanIsTheFullWay(local);

    SCOPED_TRACE("a copy shares the layout and draws its own values");
    // Equal stamps let a plan made for one sheet serve the other, so it must read from the sheet
    // passed in and not from the one it was made with.
    ShaderPropertySheet copy(kMemTempAlloc, local);
    EXPECT_EQ(copy.GetLayoutStamp(), local.GetLayoutStamp());
    copy.SetVector(Id("_PlanColor"), Vector4f(0.0f, 0.0f, 1.0f, 1.0f), 0);
    EXPECT_NE(ExpectPlanIsTheFullWay(copy), ExpectPlanIsTheFullWay(local));

    SCOPED_TRACE("a cleared sheet");
    // With the local values gone, the colour has to come from the global sheet (0.5 throughout)
    // and the scale from the defaults (3.0) again.
    local.Clear(true);
    ExpectPlanIsTheFullWay(local);
}

TEST_F(ParameterPlanTest, MoreLayoutsThanAVariantKeepsEachDrawTheirOwn)
{
    // Holding the sheets by pointer keeps each at a fixed address while the vector grows.
    std::vector<std::unique_ptr<ShaderPropertySheet>> sheets;
    // Two sheets more than the number of plans kept, so they cannot all have a plan at once.
    for (int32_t i = 0; i < ParameterPlans::kKeptPlans + 2; ++i)
    {
        sheets.push_back(std::make_unique<ShaderPropertySheet>(kMemTempAlloc));
        // Each sheet's own number of values before the colour moves the colour's offset.
        for (int32_t extra = 0; extra < i; ++extra)
            sheets.back()->SetFloat(Id(("_PlanPadding" + std::to_string(extra)).c_str()), 0, 1.0f);
        // The first component is the sheet's index, which makes a colour taken from another sheet
        // visible.
        sheets.back()->SetVector(Id("_PlanColor"), Vector4f(static_cast<float>(i), 0.0f, 0.0f, 1.0f), 0);
    }
    // The second round returns to sheets whose plans may have been pushed out by later ones; they
    // have to be made anew and give the same bytes as the full way.
    for (int32_t round = 0; round < 2; ++round)
        for (size_t i = 0; i < sheets.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "round " << round << ", sheet " << i);
            ExpectPlanIsTheFullWay(*sheets[i]);
        }
}

TEST_F(ParameterPlanTest, ARandomWriteTargetASheetSuppliesIsLeftToTheFullWay)
{
    ShaderPropertySheet local(kMemTempAlloc);
    local.SetBuffer(Id("_PlanOutput"), 5, 0);
    dynamic_array<uint8_t> planned(kMemTempAlloc);
    EXPECT_FALSE(m_Plans.Prepare(m_Params, Sources(local), planned));
    // A refusal has to leave the output empty, with no partly written buffer.
    EXPECT_TRUE(planned.empty());
    // The first call finds out that this layout cannot be planned; the second asks again with
    // nothing changed and must get the same refusal.
    EXPECT_FALSE(m_Plans.Prepare(m_Params, Sources(local), planned)) << "the layout is known to take the full way";
    EXPECT_TRUE(planned.empty());
    // The refusal belongs to the layout, not to the program: once the target is gone from the
    // sheet, the same m_Plans has to plan again.
    local.Clear(true);
    ExpectPlanIsTheFullWay(local);
}
} // namespace ParameterPlanTests
