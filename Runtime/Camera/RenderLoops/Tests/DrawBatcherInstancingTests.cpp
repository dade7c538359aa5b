// The draw batcher's instanced passes: the batcher prepared from the programs the pass chose, the
// run handed over with its instance units, a node whose sheet cannot travel per instance drawn alone
// with the plain variant, and a pass whose instancing buffers are unusable drawn without instancing.
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/Tests/DrawBatcherTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace DrawBatcherInstancingTestsLocal
{
// The programs a test pass applies with, and how often it was applied.
struct AppliedPass
{
    // Not owned: it points at the running fixture's m_Params, or is null until a test sets it.
    const GpuProgramParams* params = nullptr;
    int applies = 0;
};
AppliedPass s_Applied;

// Stands in for applying a real pass. It counts each application, including those where the
// batcher passes null because it does not ask for the programs, and reports the test's parameters
// as the program of stage 0.
bool ApplyTestPass(GfxDevice&, ShaderPassContext&, void*, BatchPassPrograms* programs)
{
    ++s_Applied.applies;
    if (programs != nullptr)
        programs->stages[0] = s_Applied.params;
    return true;
}

class DrawBatcherInstancingTest : public DrawBatcherTest
{
protected:
    void SetUp() override
    {
        DrawBatcherTest::SetUp();
        // The capabilities are global to the process, so they are saved before the instancing bit
        // is added and put back in TearDown.
        m_SavedCaps = GetGraphicsCaps().m_ShaderCaps;
        GetGraphicsCaps().m_ShaderCaps |= kShaderCapsInstancing;
        SetGfxPropertyNameResolver(&FastPropertyName::ToID);
        // s_Applied outlives each fixture, so without this reset a test would start with the
        // previous count and a pointer into a destroyed m_Params.
        s_Applied = AppliedPass();
        // Must follow the base SetUp, which sets the source to null; otherwise the submissions
        // would record the instancing keyword as off.
        BatcherKeywordSource() = &m_PassContext;
    }
    void TearDown() override
    {
        SetGfxPropertyNameResolver(nullptr);
        GetGraphicsCaps().m_ShaderCaps = m_SavedCaps;
        DrawBatcherTest::TearDown();
    }
    static BatchPassFacts InstancedPass()
    {
        BatchPassFacts facts = BatchingPass();
        facts.hasInstancingVariant = true;
        return facts;
    }
    // An instancing buffer of one struct array: the first SH vector and a tint per instance.
    void MakeInstancedProgram()
    {
        // The sizes fit together: each struct holds two four-float vectors, at offsets 0 and 16,
        // making 32 bytes, and two structs fill the 64-byte buffer.
        const int32_t buffer = m_Params.AddConstantBuffer("QuarnInstancing_Draw", 64, 0, true, nullptr);
        const int32_t array = m_Params.AddStructParam("DrawArray", buffer, 0, 32, 2, nullptr);
        m_Params.AddValueParam("quarn_SHArArray", 0, 0, 0, 4, buffer, array, nullptr);
        m_Params.AddValueParam("_Tint", 16, 0, 0, 4, buffer, array, nullptr);
        s_Applied.params = &m_Params;
    }
    // Runs one whole pass. The SHAr vector changes before each AddDraw, so the batcher has to
    // capture it per draw; reading it at the flush would give all three draws the last value. The
    // closing Flush submits the pending run, so callers can inspect the submissions at once.
    void DrawThree(DrawBatcher& batcher)
    {
        batcher.SetPass(m_PassContext, InstancedPass(), true, &ApplyTestPass, nullptr);
        for (uint32_t i = 0; i < 3; ++i)
        {
            batcher.WriteDeviceVector(kShaderVecSHAr, Vector4f(float(i), 0.5f, 0.25f, 1.0f));
            batcher.AddDraw(i, 0);
        }
        batcher.Flush(BatchFlushReason::LoopEnd);
    }

    GpuProgramParams m_Params;
    uint32_t m_SavedCaps = 0;
};
} // namespace DrawBatcherInstancingTestsLocal
using namespace DrawBatcherInstancingTestsLocal;

TEST_F(DrawBatcherInstancingTest, AnInstancedPassHandsItsRunOverWithTheBatcherAndEachDrawsUnits)
{
    MakeInstancedProgram();
    AddQuads(3);
    DrawBatcher batcher(m_Device, m_Nodes, true, true, false);
    DrawThree(batcher);
    EXPECT_TRUE(batcher.IsPassInstanced());
    EXPECT_EQ(batcher.GetInstancedBuiltins(), 1u << 4) << "the SH group, as the prepared layout has it";
    ASSERT_EQ(BatcherSubmissions().size(), 1u);
    const BatcherSubmission& run = BatcherSubmissions()[0];
    EXPECT_TRUE(run.instanced);
    EXPECT_TRUE(run.instancingKeyword);
    EXPECT_EQ(run.nodes, (std::vector<uint32_t>{0, 1, 2}));
    // Three draws of eight units make 24. Draw i starts at unit i * 8 with its header, and its
    // SHAr follows at i * 8 + 1.
    ASSERT_EQ(run.units.size(), 3u * 8) << "a header and seven SH units each";
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(run.units[i * 8].GetNodeIndex(), i);
        EXPECT_EQ(run.units[i * 8 + 1].GetValues()[0], float(i)) << "the SHAr the device held at its draw";
    }
    // The three draws share a single application of the pass.
    EXPECT_EQ(s_Applied.applies, 1);
}

// A texture in node 1's property sheet splits the run in three: node 0 instanced, node 1 through
// the single draw callback, node 2 instanced again. The pass is applied anew at each change of
// variant, hence three applications.
TEST_F(DrawBatcherInstancingTest, ANodeWhoseSheetCannotTravelPerInstanceDrawsAloneWithThePlainVariant)
{
    MakeInstancedProgram();
    AddQuads(3);
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetTextureWithDimension(FastPropertyName::ToID("_MainTex"), TextureID(), 2, 0);
    m_Nodes.GetNode(1).customProperties = &sheet;
    {
        DrawBatcher batcher(m_Device, m_Nodes, true, true, false);
        DrawThree(batcher);
    }
    // The node queue belongs to the fixture and outlives the local sheet, so the pointer is
    // cleared before the sheet goes, and only after the batcher's scope has ended.
    m_Nodes.GetNode(1).customProperties = nullptr;
    ASSERT_EQ(BatcherSubmissions().size(), 3u);
    EXPECT_TRUE(BatcherSubmissions()[0].instanced);
    EXPECT_EQ(BatcherSubmissions()[0].nodes, (std::vector<uint32_t>{0}));
    EXPECT_FALSE(BatcherSubmissions()[1].batched);
    EXPECT_FALSE(BatcherSubmissions()[1].instancingKeyword) << "the pass applied without the variant";
    EXPECT_EQ(BatcherSubmissions()[1].nodes, (std::vector<uint32_t>{1}));
    EXPECT_TRUE(BatcherSubmissions()[2].instanced);
    EXPECT_TRUE(BatcherSubmissions()[2].instancingKeyword) << "and with it again after";
    EXPECT_EQ(s_Applied.applies, 3);
}

TEST_F(DrawBatcherInstancingTest, APassWhoseInstancingBufferHoldsNonStructArraysDrawsUninstancedWithTheWarning)
{
    const int32_t buffer = m_Params.AddConstantBuffer("QuarnInstancing_Loose", 64, 0, true, nullptr);
    // The struct index -1 places the value directly in the instancing buffer instead of in a
    // struct array, which is what makes the buffer unusable.
    m_Params.AddValueParam("_Loose", 0, 4, 0, 4, buffer, -1, nullptr);
    s_Applied.params = &m_Params;
    AddQuads(3);
    // Capturing starts before the batcher exists, so a warning raised while the pass is being set
    // is recorded.
    LogCapture log;
    {
        DrawBatcher batcher(m_Device, m_Nodes, true, true, false);
        DrawThree(batcher);
        EXPECT_FALSE(batcher.IsPassInstanced());
        EXPECT_EQ(batcher.GetInstancedBuiltins(), 0u);
    }
    EXPECT_TRUE(log.HasEntryContaining("Instancing: CB 'QuarnInstancing_Loose' has non-struct arrays. Ignoring."));
    ASSERT_EQ(BatcherSubmissions().size(), 1u);
    EXPECT_TRUE(BatcherSubmissions()[0].batched) << "one run of the plain variant";
    EXPECT_FALSE(BatcherSubmissions()[0].instanced);
    EXPECT_FALSE(BatcherSubmissions()[0].instancingKeyword);
    // The programs become known only by applying the variant. Once their buffer is rejected, the
    // pass is applied a second time without the keyword and the three quads still batch.
    EXPECT_EQ(s_Applied.applies, 2) << "once with the variant, once without";
}

TEST_F(DrawBatcherInstancingTest, ADrawThatMustGoAloneInAnInstancedPassIsAnInstancedRunOfOne)
{
    MakeInstancedProgram();
    AddQuads(3);
    // Clearing the flags removes kBatchable from the middle node, which separates its neighbours
    // too: three submissions of one node each. Unlike a node with an unsuitable sheet, it keeps
    // the instanced variant and goes through the batch callback.
    m_Nodes.GetNode(1).drawFlags = 0;
    {
        DrawBatcher batcher(m_Device, m_Nodes, true, true, false);
        DrawThree(batcher);
    }
    ASSERT_EQ(BatcherSubmissions().size(), 3u);
    for (const BatcherSubmission& s : BatcherSubmissions())
    {
        EXPECT_TRUE(s.instanced) << "the instanced variant draws only instanced";
        EXPECT_EQ(s.nodes.size(), 1u);
    }
}
