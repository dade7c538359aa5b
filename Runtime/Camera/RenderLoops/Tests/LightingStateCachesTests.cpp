// The per-object state caches: which (previous, next) object values write the device's built-in
// vectors, with which values and after which flush; and the light-probe sampling they read.
#include "Runtime/Camera/RenderLoops/LightingStateCaches.h"
#include "Runtime/Camera/RenderLoops/Tests/DrawBatcherTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/LightProbes/Tests/LightProbeTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <vector>

// Beside Vector4f, in the global namespace, where gtest's failure messages look a value's printer up (by
// argument-dependent lookup, which skips the unnamed namespace).
static std::ostream& operator<<(std::ostream& out, const Vector4f& v)
{
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

namespace
{
// Stands for "no write" both in the device and in the step tables, and is compared exactly, so no
// step may expect a cache to really write (-9, -9, -9, -9).
const Vector4f kSentinel(-9.0f, -9.0f, -9.0f, -9.0f);
// Scale 1 and offset 0 leave lightmap coordinates as they are; static-batch nodes are expected to
// get this in place of their own scale-offset.
const Vector4f kNoST(1.0f, 1.0f, 0.0f, 0.0f);
// Has to be the same keyword index that LightProbeStateCache switches in the pass context, since
// the test asks the keyword set by number.
constexpr int32_t kLightProbeSHKeyword = 16;

// Each test builds its own batcher and cache over the fixture's device, nodes and pass context.
// What a cache remembers therefore starts afresh in every test but carries over from step to step
// inside one.
class LightingStateCacheTest : public DrawBatcherTest
{
protected:
    void SetUp() override
    {
        DrawBatcherTest::SetUp();
        // The single quad becomes node 0, which the queued draw refers to and the lightmap test
        // edits in place.
        AddQuads(1);
    }
    // One draw waiting in the batcher and the vector poisoned, so a write and its flush both show.
    void Prepare(DrawBatcher& batcher, int32_t vector)
    {
        // The pass comes first because the draw is queued under it, and the sentinel goes in last
        // so that nothing done while setting up the pass can replace it. These facts do not mark
        // any built-in as instanced, so a changed value has to flush the waiting draw.
        batcher.SetPass(m_PassContext, BatchingPass(), false, nullptr, nullptr);
        batcher.AddDraw(0, 0);
        m_Device.SetBuiltinParamVector(vector, kSentinel);
    }
    // The vector's value when it was written, kSentinel when not.
    Vector4f Written(int32_t vector) const { return m_Device.GetBuiltinParamVector(vector); }
};

TEST_F(LightingStateCacheTest, LightmapScaleOffsetIsWrittenOnlyWhenTheNodeNeedsOtherValues)
{
    struct Step
    {
        const char* what;
        uint16_t baked;
        uint16_t realtime;
        uint16_t staticBatchCount;
        Vector4f st;
        Vector4f expected; // kSentinel: no write
    };
    const Vector4f st(0.5f, 0.25f, 0.125f, 0.75f);
    // The rows share one cache, so each expectation depends on the rows before it and reordering
    // them changes the results. Row three changes only the lightmap index, from 0 to 1, and
    // expects no write: the scale-offset decides, not the index. The last row writes st again
    // because the static-batch rows had replaced it.
    const std::vector<Step> steps = {
        {"not lightmapped after construction", 0xFFFF, 0xFFFF, 0, st, kSentinel},
        {"lightmapped", 0, 0xFFFF, 0, st, st},
        {"same scale-offset again", 1, 0xFFFF, 0, st, kSentinel},
        {"a static-batch node", 0, 0xFFFF, 2, st, kNoST},
        {"another static-batch node", 3, 0xFFFF, 4, st, kSentinel},
        {"index 0xFFFE is not rendered lightmapped", 0xFFFE, 0xFFFE, 0, st, kSentinel},
        {"a realtime lightmap alone", 0xFFFF, 2, 0, st, st},
    };
    DrawBatcher batcher(m_Device, m_Nodes, true, false, false);
    LightmapSTStateCache cache(batcher);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        Prepare(batcher, kShaderVecLightmapST);
        RenderNode& node = m_Nodes.GetNode(0);
        node.lightmapIndex = step.baked;
        node.realtimeLightmapIndex = step.realtime;
        node.staticBatchSubMeshCount = step.staticBatchCount;
        node.lightmapST = step.st;
        // Both scale-offsets hold the same value, so a row's expectation does not depend on which
        // of the two the cache picks.
        node.realtimeLightmapST = step.st;
        // The device's flush counters keep running through the test, so each row compares the
        // difference and not the total.
        const uint32_t flushesBefore = Flushes(BatchFlushReason::Lightmap);
        cache.Set(node);
        EXPECT_EQ(Written(kShaderVecLightmapST), step.expected);
        const bool written = !(step.expected == kSentinel);
        EXPECT_EQ(Flushes(BatchFlushReason::Lightmap) - flushesBefore, written ? 1u : 0u);
        // The waiting draw was queued under the old value and must go out before a new one is
        // written. When nothing changes it has to stay queued, or consecutive objects with equal
        // values could not share a batch.
        EXPECT_EQ(batcher.HasPendingDraws(), !written);
        // Empties what a row without a write left queued, so the next row starts with only its own
        // draw. The reason differs from the one counted above.
        batcher.Flush(BatchFlushReason::LoopEnd);
    }
}

TEST_F(LightingStateCacheTest, LODFadeFollowsItsModeAndIgnoresBitsTheModeDoesNotShow)
{
    struct Step
    {
        uint16_t fade;
        uint8_t mode;
        bool written;
    };
    // In mode 2, 0x1234 and 0x1FFF both reduce to 0x1000 without their low 12 bits, so the second
    // is skipped, while 0x2000 differs. In mode 1, 0x2001 and 0x2008 both reduce to 0x2000 without
    // the low 4 bits, and 0x2010 is the next visible value.
    const std::vector<Step> steps = {
        {0x0000, 0, false}, // the constructed value
        {0x1234, 2, true},  // mode changed
        {0x1FFF, 2, false}, // low 12 bits only in cross-fade
        {0x2000, 2, true},
        {0x2000, 3, true},  // mode 3 is negated
        {0x2001, 1, true},
        {0x2008, 1, false}, // low 4 bits only in percentage mode
        {0x2010, 1, true},
    };
    DrawBatcher batcher(m_Device, m_Nodes, true, false, false);
    LODFadeStateCache cache(batcher);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "fade " << step.fade << " mode " << int(step.mode));
        Prepare(batcher, kShaderVecLODFade);
        const uint32_t before = Flushes(BatchFlushReason::StateChange);
        cache.Set(step.fade, step.mode);
        // The expected vector comes from the same helper for every row, so the loop proves when a
        // write happens; the fixed numbers after it check the helper itself.
        EXPECT_EQ(Written(kShaderVecLODFade), step.written ? MakeLODFadeVector(step.fade, step.mode) : kSentinel);
        EXPECT_EQ(Flushes(BatchFlushReason::StateChange) - before, step.written ? 1u : 0u);
        batcher.Flush(BatchFlushReason::LoopEnd);
    }
    // 0x2000 is 8192, and 8192 / 65535 is about 0.125, so mode 3 must give about -0.125 in both x
    // and y.
    const Vector4f negated = MakeLODFadeVector(0x2000, 3);
    EXPECT_FLOAT_EQ(negated.x, -0x2000 / 65535.0f);
    EXPECT_FLOAT_EQ(negated.y, -0x2000 / 65535.0f);
}

TEST_F(LightingStateCacheTest, InstancedValuesGoToTheDeviceWithoutAFlushOrAPerDrawWrite)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared by the whole process, so the old bits are kept and put back at the end;
    // otherwise later tests would run with instancing switched on.
    const uint32_t savedCaps = caps.m_ShaderCaps;
    caps.m_ShaderCaps |= kShaderCapsInstancing;
    {
        // The inner scope destroys the batcher and the cache before the caps are restored, so both
        // live entirely under the changed caps.
        DrawBatcher batcher(m_Device, m_Nodes, true, true, false);
        LODFadeStateCache fade(batcher);
        BatchPassFacts facts = BatchingPass();
        facts.hasInstancingVariant = true;
        // Marking the LOD fade as an instanced built-in is what takes the cache off the flushing
        // path that the previous test covers.
        facts.instancedBuiltins = InstancedBuiltins::kLODFade | InstancedBuiltins::kLightmapST;
        batcher.SetPass(m_PassContext, facts, true, nullptr, nullptr);
        EXPECT_TRUE(m_PassContext.keywords.IsEnabled(kKeywordInstancingOn));
        // In mode 2 these three values look the same once the low 12 bits are dropped, so the path
        // without instancing would write only the first. Here each call must reach the device,
        // even the exact repeat.
        for (uint16_t f : {0x1000, 0x1001, 0x1001})
        {
            m_Device.SetBuiltinParamVector(kShaderVecLODFade, kSentinel);
            fade.Set(f, 2);
            EXPECT_EQ(Written(kShaderVecLODFade), MakeLODFadeVector(f, 2));
        }
        // Summing over all reasons makes the test fail on a flush of any kind, not just a state
        // change.
        uint32_t total = 0;
        for (uint32_t count : m_Device.GetStats().batchFlushes)
            total += count;
        EXPECT_EQ(total, 0u);
    }
    caps.m_ShaderCaps = savedCaps;
}

TEST_F(LightingStateCacheTest, ProbeOcclusionByProbeMode)
{
    // One probe with light 0 at 0.25 in channel 0 and light 1 at 0.5 in channel 1. Channels
    // without a light are expected to read 1, which gives (0.25, 0.5, 1, 1) in the table below.
    LightProbeOcclusion occlusion;
    occlusion.lightIndex[0] = 0;
    occlusion.occlusion[0] = 0.25f;
    occlusion.channel[0] = 0;
    occlusion.lightIndex[1] = 1;
    occlusion.occlusion[1] = 0.5f;
    occlusion.channel[1] = 1;
    const float baked[kSHCoefficientCount] = {};
    // The scene data holds plain pointers, so the coefficient and occlusion locals have to outlive
    // every use of it.
    LightProbeSceneData probes;
    probes.bakedCoefficients = baked;
    probes.occlusion = &occlusion;
    probes.probeCount = 1;
    LightingEnvironment environment;
    const float ambient[kSHCoefficientCount] = {};
    FillLightingEnvironment(ambient, 1.0f, &probes, environment);

    ShaderPropertySheet custom(kMemTempAlloc);
    // The sheet stores the vector under the built-in's index plus 0x40000000; the custom row finds
    // its value only if the cache looks under that same name.
    custom.SetVector(0x40000000 + kShaderVecProbesOcclusion, Vector4f(0.1f, 0.2f, 0.3f, 0.4f), 0);
    ShaderPropertySheet empty(kMemTempAlloc);

    struct Step
    {
        const char* what;
        LightProbeMode mode;
        bool wanted;
        const ShaderPropertySheet* sheet;
        Vector4f expected;
    };
    const Vector4f ones(1.0f);
    // The resulting value decides, not the mode: Ambient after Off and BakedAndRealtime after
    // Baked change the mode yet write nothing. Unlike the lightmap and fade caches, this one
    // writes on its very first row, because its starting value is not what an object without
    // probes needs.
    const std::vector<Step> steps = {
        {"no probes: from (0, 0, 0, 0) to ones", LightProbeMode::Off, true, nullptr, ones},
        {"ambient mode stays ones", LightProbeMode::Ambient, true, nullptr, kSentinel},
        {"baked probes interpolated", LightProbeMode::Baked, true, nullptr, Vector4f(0.25f, 0.5f, 1.0f, 1.0f)},
        {"same value again", LightProbeMode::BakedAndRealtime, true, nullptr, kSentinel},
        {"not asked by the loop", LightProbeMode::Baked, false, nullptr, ones},
        {"custom value", LightProbeMode::Custom, true, &custom, Vector4f(0.1f, 0.2f, 0.3f, 0.4f)},
        {"custom without a value", LightProbeMode::Custom, true, &empty, ones},
    };
    DrawBatcher batcher(m_Device, m_Nodes, true, false, false);
    OcclusionProbeStateCache cache(batcher, environment);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        Prepare(batcher, kShaderVecProbesOcclusion);
        ObjectProbeInput input;
        input.mode = step.mode;
        input.record.index = 0;
        input.customProperties = step.sheet;
        const uint32_t before = Flushes(BatchFlushReason::ProbeOcclusion);
        cache.Set(input, step.wanted);
        EXPECT_EQ(Written(kShaderVecProbesOcclusion), step.expected);
        EXPECT_EQ(Flushes(BatchFlushReason::ProbeOcclusion) - before, step.expected == kSentinel ? 0u : 1u);
        batcher.Flush(BatchFlushReason::LoopEnd);
    }
}

TEST_F(LightingStateCacheTest, LightProbeSHByModeWithTheKeyword)
{
    float ambient[kSHCoefficientCount] = {};
    // Coefficient i is 0.01 * (i + 1), so each one is distinct and a swapped index shows up in the
    // result.
    for (int32_t i = 0; i < kSHCoefficientCount; ++i)
        ambient[i] = 0.01f * static_cast<float>(i + 1);
    LightingEnvironment environment;
    FillLightingEnvironment(ambient, 0.0f, nullptr, environment);
    ShaderPropertySheet noValues(kMemTempAlloc);

    struct Step
    {
        const char* what;
        LightProbeMode mode;
        bool proxyVolume;
        bool written;
        Vector4f shar;
        bool keyword;
    };
    // Built from red coefficients 3, 1 and 2, then 0 minus 6: 0.04, 0.02, 0.03 and 0.01 - 0.07 =
    // -0.06.
    const Vector4f ambientSHAr(0.04f, 0.02f, 0.03f, 0.01f - 0.07f);
    const Vector4f zero(0.0f);
    // The last two rows write although the SH was already zero: going from custom to off, and from
    // off to a proxy volume, changes the keyword. Comparing coefficients alone would miss both.
    const std::vector<Step> steps = {
        {"off after construction", LightProbeMode::Off, false, false, kSentinel, false},
        {"ambient probe", LightProbeMode::Ambient, false, true, ambientSHAr, true},
        {"same SH again", LightProbeMode::Ambient, false, false, kSentinel, true},
        {"custom without SH values: zero SH, keyword on", LightProbeMode::Custom, false, true, zero, true},
        {"off: zero SH, keyword off", LightProbeMode::Off, false, true, zero, false},
        {"proxy volume without the SH fallback", LightProbeMode::Ambient, true, true, zero, true},
    };
    DrawBatcher batcher(m_Device, m_Nodes, true, false, false);
    LightProbeStateCache cache(batcher, environment, m_PassContext);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        Prepare(batcher, kShaderVecSHAr);
        ObjectProbeInput input;
        input.mode = step.mode;
        input.customProperties = &noValues;
        input.usesProxyVolume = step.proxyVolume;
        input.proxyVolumeSHFallback = false;
        cache.Set(input);
        const Vector4f seen = Written(kShaderVecSHAr);
        if (step.written)
        {
            EXPECT_FLOAT_EQ(seen.x, step.shar.x);
            EXPECT_FLOAT_EQ(seen.w, step.shar.w);
        }
        else
        {
            EXPECT_EQ(seen, kSentinel);
        }
        // Checked after rows without a write too, where the keyword must keep the state the
        // earlier row gave it.
        EXPECT_EQ(m_PassContext.keywords.IsEnabled(kLightProbeSHKeyword), step.keyword);
        EXPECT_EQ(batcher.HasPendingDraws(), !step.written);
        batcher.Flush(BatchFlushReason::LoopEnd);
    }
}

TEST_F(LightingStateCacheTest, ReflectionProbeRecordWrittenOnChangeWithBoxesAndBlend)
{
    DrawBatcher batcher(m_Device, m_Nodes, true, false, false);
    ReflectionProbeStateCache cache(batcher, m_PassContext);
    ReflectionProbeRecord record;
    // The box runs from centre minus extents to centre plus extents: (0.5, 1.5, 2.5) to (1.5, 2.5,
    // 3.5). The blend travels in the w of the first probe's minimum.
    record.probes[0].center = Vector3f(1.0f, 2.0f, 3.0f);
    record.probes[0].extents = Vector3f(0.5f, 0.5f, 0.5f);
    record.blend = 0.25f;
    // The same record is set twice; the second call must find it equal to the remembered one and
    // leave both the device and the queued draw alone.
    for (bool expectWrite : {true, false})
    {
        Prepare(batcher, kShaderVecSpecCube0BoxMin);
        const uint32_t before = Flushes(BatchFlushReason::ReflectionProbe);
        cache.Set(record);
        EXPECT_EQ(Flushes(BatchFlushReason::ReflectionProbe) - before, expectWrite ? 1u : 0u);
        EXPECT_EQ(Written(kShaderVecSpecCube0BoxMin), expectWrite ? Vector4f(0.5f, 1.5f, 2.5f, 0.25f) : kSentinel);
        batcher.Flush(BatchFlushReason::LoopEnd);
    }
    // Prepare poisons only the first probe's minimum, so these two vectors still hold what the
    // first round wrote. The second probe was left at its defaults and yields an empty box at the
    // origin.
    EXPECT_EQ(Written(kShaderVecSpecCube0BoxMax), Vector4f(1.5f, 2.5f, 3.5f, 1.0f));
    EXPECT_EQ(Written(kShaderVecSpecCube1BoxMin), Vector4f(0.0f, 0.0f, 0.0f, 1.0f));

    // The cubes go to the pass context the loop draws with; only a texture change asks for the pass again.
    // The built-in texture IDs of "quarn_SpecCube0" and "quarn_SpecCube1".
    constexpr int32_t kSpecCube0 = 23;
    constexpr int32_t kSpecCube1 = 24;
    const auto textureIn = [&](int32_t builtinIndex) {
        const ShaderTextureProperty* property = m_PassContext.properties.GetTextureProperty(
            static_cast<int32_t>(FastPropertyName::kBuiltinTextureTag | static_cast<uint32_t>(builtinIndex)));
        // A property that was not set reads as 0, which cannot be mistaken for the IDs 41 and 42
        // used below.
        return property != nullptr ? property->textureID : 0u;
    };
    record.probes[0].texture = TextureID(41);
    record.probes[1].texture = TextureID(42);
    EXPECT_TRUE(cache.Set(record));
    EXPECT_EQ(textureIn(kSpecCube0), 41u);
    EXPECT_EQ(textureIn(kSpecCube1), 42u);
    // The blend, the record's last bytes, alone differs: the values are written again.
    record.blend = 0.5f;
    // The result reports a texture change, not whether anything was written: here it is false
    // although the new blend reaches the device.
    EXPECT_FALSE(cache.Set(record));
    EXPECT_EQ(Written(kShaderVecSpecCube0BoxMin).w, 0.5f);
    batcher.Flush(BatchFlushReason::LoopEnd);
}

TEST_F(LightingStateCacheTest, ProbeVolumeWrittenWhenItsIndexOrModeChanges)
{
    DrawBatcher batcher(m_Device, m_Nodes, true, false, false);
    ProbeVolumeStateCache cache(batcher, m_PassContext);
    ProbeVolumeRecord volume;
    // The inverse size is 1 / (2 * halfSize): 1/4, 1/8 and 1/1, the (0.25, 0.125, 1) of the
    // enabled rows.
    volume.halfSize = Vector3f(2.0f, 4.0f, 0.5f);
    volume.sizeFactor = 3.0f;
    struct Step
    {
        int32_t index;
        LightProbeMode mode;
        bool enabled;
        Vector4f sizeInv; // kSentinel: no write
    };
    // The volume record stays the same throughout, so only the other arguments can cause a write.
    // Row three changes the index and, being disabled, expects a neutral size of 1. Row four keeps
    // index 1 and changes the mode, with enabled back on.
    const std::vector<Step> steps = {
        {0, LightProbeMode::Baked, true, Vector4f(0.25f, 0.125f, 1.0f, 0.0f)},
        {0, LightProbeMode::Baked, true, kSentinel},
        {1, LightProbeMode::Baked, false, Vector4f(1.0f, 1.0f, 1.0f, 0.0f)},
        {1, LightProbeMode::Realtime, true, Vector4f(0.25f, 0.125f, 1.0f, 0.0f)},
    };
    for (const Step& step : steps)
    {
        Prepare(batcher, kShaderVecProbeVolumeSizeInv);
        cache.Set(volume, step.index, step.mode, step.enabled);
        EXPECT_EQ(Written(kShaderVecProbeVolumeSizeInv), step.sizeInv);
        batcher.Flush(BatchFlushReason::LoopEnd);
    }
    // Left by the last row, as Prepare does not poison this vector: x is 1 for the enabled volume
    // and z is the size factor 3.
    EXPECT_EQ(Written(kShaderVecProbeVolumeParams), Vector4f(1.0f, 0.0f, 3.0f, 0.0f));
}

TEST(LightProbeSampling, ShaderConstantsAndTetrahedronInterpolation)
{
    // Probe p has every coefficient p + 1; the position sits at the tetrahedron's centre.
    std::vector<float> baked(4 * kSHCoefficientCount);
    for (int32_t p = 0; p < 4; ++p)
        for (int32_t i = 0; i < kSHCoefficientCount; ++i)
            baked[p * kSHCoefficientCount + i] = static_cast<float>(p + 1);
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    LightProbeTetrahedron tetrahedron;
    for (int32_t i = 0; i < 4; ++i)
    {
        tetrahedron.probes[i] = i;
        // With cell 0 as the neighbour across every face, a walk that leaves the cell comes
        // straight back to it.
        tetrahedron.neighbors[i] = 0;
    }
    tetrahedron.matrix = LightProbeTestSupport::InnerMatrix(positions[0], positions[1], positions[2], positions[3]);
    LightProbeSceneData probes;
    probes.bakedCoefficients = baked.data();
    probes.positions = positions;
    probes.probeCount = 4;
    probes.tetrahedra = &tetrahedron;
    probes.tetrahedronCount = 1;
    LightingEnvironment environment;
    const float ambient[kSHCoefficientCount] = {};
    FillLightingEnvironment(ambient, 0.5f, &probes, environment);
    EXPECT_EQ(environment.flags, LightingEnvironmentFlags::kHasProbePositions | LightingEnvironmentFlags::kHasProbeTetrahedra);

    LightProbeInterpolation record;
    ASSERT_TRUE(FindLightProbeTetrahedron(environment, Vector3f(0.25f, 0.25f, 0.25f), 0, record));
    EXPECT_TRUE(record.isTetrahedron);
    float sh[kSHCoefficientCount];
    InterpolateLightProbeSH(environment, record, LightProbeMode::Baked, sh);
    // At (0.25, 0.25, 0.25) all four weights are 0.25, so the result is (1 + 2 + 3 + 4) / 4 = 2.5.
    EXPECT_NEAR(sh[0], 2.5f, 1e-5f);
    InterpolateLightProbeSH(environment, record, LightProbeMode::Realtime, sh);
    // The array still holds 2.5 from the baked call, so an exact 0 also proves that it is
    // overwritten when there is nothing to interpolate.
    EXPECT_EQ(sh[0], 0.0f) << "no realtime coefficients";
    // Outside the only cell the walk ends in it with a negative weight; without tetrahedra it finds none.
    ASSERT_TRUE(FindLightProbeTetrahedron(environment, Vector3f(2.0f, 2.0f, 2.0f), 0, record));
    EXPECT_EQ(record.index, 0);
    // For (2, 2, 2) the barycentric weights are 2, 2, 2 and 1 - 6 = -5; the negative one marks the
    // point as outside.
    EXPECT_LT(std::min({record.weights[0], record.weights[1], record.weights[2], record.weights[3]}), 0.0f);
    // Only the count is cleared while the pointer stays set, so the count has to decide whether
    // there are cells. The environment is filled again to take the change in.
    probes.tetrahedronCount = 0;
    FillLightingEnvironment(ambient, 0.5f, &probes, environment);
    EXPECT_FALSE(FindLightProbeTetrahedron(environment, Vector3f(2.0f, 2.0f, 2.0f), 0, record));
    // The record held index 0 from the search before, so a failed search has to reset it.
    EXPECT_EQ(record.index, -1);

    float c[kSHCoefficientCount];
    // Each coefficient equals its own index, so the expected numbers below name the coefficients
    // they come from. Green starts at 9 and blue at 18.
    for (int32_t i = 0; i < kSHCoefficientCount; ++i)
        c[i] = static_cast<float>(i);
    Vector4f v[kSHVectorCount];
    SHToShaderConstants(c, v);
    EXPECT_EQ(v[1], Vector4f(12.0f, 10.0f, 11.0f, 9.0f - 15.0f)); // SHAg
    // Blue coefficients 4 to 7 are 22, 23, 24 and 25; the third is multiplied by 3, giving 72. The
    // constant part of SHAg above has the matching term subtracted, 9 - 15.
    EXPECT_EQ(v[5], Vector4f(22.0f, 23.0f, 72.0f, 25.0f));       // SHBb
    // The last coefficient of each colour, 8, 17 and 26, with w fixed at 1.
    EXPECT_EQ(v[6], Vector4f(8.0f, 17.0f, 26.0f, 1.0f));         // SHC
}
} // namespace
