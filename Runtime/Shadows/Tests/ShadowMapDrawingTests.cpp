// Shadow-map drawing values: render-job shares, the bias constants per light kind, and caster sort keys
// with the batch breaks they imply.
#include "Runtime/Shadows/ShadowMapDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>

// Pins down the numbers that shadow-map drawing computes before it draws. The first test splits
// casters into job ranges and walks them to prove that they join without a gap. The second
// compares bias constants with values worked out by hand. The third packs caster fields into a
// 64-bit key, reads the bit fields back and compares pairs of keys for the batch break they cause,
// so the key layout and the break test have to change together.
TEST(ShadowRenderJobs, CastersAreSharedEvenlyWithTheRemainderLast)
{
    struct Case
    {
        int32_t items;
        int32_t deviceJobs;
        int32_t jobs;
        int32_t share;
        int32_t last;
    };
    // The job count is the smaller of ceil(items / 128) and the device's jobs, and the share is
    // rounded down. For 301 items and 8 device jobs that is 3 jobs of 100, and the last takes 301
    // - 200 = 101.
    const Case cases[] = {
        {300, 8, 3, 100, 100}, // at most ceil(300 / 128) jobs
        {300, 1, 1, 300, 300}, // the GLES device's one job
        {300, 2, 2, 150, 150},
        {301, 8, 3, 100, 101},
        {128, 8, 1, 128, 128},
        {129, 8, 2, 64, 65},
        {5, 4, 1, 5, 5},
        {0, 4, 0, 0, 0}, // a split without casters gets no job
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.items << " items, " << c.deviceJobs << " device jobs");
        ShadowRenderJobRange ranges[kMaxShadowRenderJobs];
        const int32_t jobs = ShadowMapDrawing::SplitShadowRenderJobs(c.items, c.deviceJobs, ranges);
        // This has to stop the test on a mismatch, because the loop below reads as many ranges as
        // the call reported.
        ASSERT_EQ(jobs, c.jobs);
        // Tracks where the next range must start, so a gap or an overlap fails at the job that
        // causes it.
        int32_t next = 0;
        for (int32_t job = 0; job < jobs; ++job)
        {
            EXPECT_EQ(ranges[job].first, next);
            EXPECT_EQ(ranges[job].count, job == jobs - 1 ? c.last : c.share);
            next += ranges[job].count;
        }
        EXPECT_EQ(next, c.items);
    }
}

TEST(ShadowBias, ConstantsPerLightKind)
{
    // A point light with bias 0.05 on a device with -1..1 clip depth: x = 0.1.
    EXPECT_FLOAT_EQ(ShadowMapDrawing::PointLightShadowBias(0.05f, true).x, 0.1f);
    EXPECT_FLOAT_EQ(ShadowMapDrawing::PointLightShadowBias(0.05f, false).x, 0.05f);
    EXPECT_FLOAT_EQ(ShadowMapDrawing::SpotLightShadowBias(0.05f, true, false).x, 0.1f);
    // With the second flag set the bias changes sign, and with the first one clear it is not
    // doubled.
    EXPECT_FLOAT_EQ(ShadowMapDrawing::SpotLightShadowBias(0.05f, false, true).x, -0.05f);
    const Vector4f directional =
        ShadowMapDrawing::DirectionalShadowBias(0.05f, -0.02f, 0.4f, Vector2f(0.1f, 0.2f), ShadowMapDrawing::NormalBiasFactor(true));
    // 0.05 * 0.02 = 0.001: the result is positive although the second argument is negative.
    EXPECT_FLOAT_EQ(directional.x, 0.001f);
    EXPECT_FLOAT_EQ(directional.y, 1.0f);
    // Of the pair (0.1, 0.2) the result uses 0.2, and 3.65 is the factor NormalBiasFactor gives
    // for true.
    EXPECT_FLOAT_EQ(directional.z, 0.4f * 0.2f * 3.65f);
    EXPECT_FLOAT_EQ(directional.w, 0.0f);
    EXPECT_FLOAT_EQ(ShadowMapDrawing::NormalBiasFactor(false), 1.0f);
}

TEST(ShadowCasterSortKeys, FieldsOrderAndBatchBreaks)
{
    ShadowCasterKeyFields near;
    near.materialSortID = 7;
    near.meshIdentity = 3;
    near.subMeshIndex = 1;
    near.clipDepth = 0.25f;
    const uint64_t key = ShadowMapDrawing::BuildShadowCasterSortKey(near);
    // The shift has no mask, so this also proves that no bit above the material ID is set for a
    // one-sided, unmirrored caster.
    EXPECT_EQ(key >> 40, 7u);
    EXPECT_EQ((key >> 24) & 0x7FFF, 3u);
    EXPECT_EQ((key >> 16) & 0xFF, 1u);
    // 0.25 * 16383 = 4095.75, and the cast cuts it to 4095 instead of rounding.
    EXPECT_EQ(key & 0xFFFF, static_cast<uint64_t>(0.25f * 16383.0f));

    ShadowCasterKeyFields far = near;
    far.clipDepth = 2.0f; // clamped to 1
    EXPECT_EQ(ShadowMapDrawing::BuildShadowCasterSortKey(far) & 0xFFFF, 16383u);
    ShadowCasterKeyFields batched = near;
    batched.staticBatchSubMeshCount = 4;
    batched.staticBatchFirstSubMesh = 9;
    const uint64_t batchedKey = ShadowMapDrawing::BuildShadowCasterSortKey(batched);
    // Sub-mesh 1, copied from near, must vanish here: if it stayed in bits 16 to 23 the value
    // would be 65545 instead of 9.
    EXPECT_EQ(batchedKey & 0xFFFFFF, 9u); // no sub-mesh, the first static sub-mesh in place of the depth

    // Two-sided casters sort after one-sided ones; a material change always breaks the batch.
    ShadowCasterKeyFields twoSided = near;
    twoSided.twoSided = true;
    ShadowCasterKeyFields otherMaterial = near;
    otherMaterial.materialSortID = 8;
    ShadowCasterKeyFields mirrored = near;
    mirrored.oddNegativeScale = true;
    ShadowCasterKeyFields otherMesh = near;
    otherMesh.meshIdentity = 4;
    EXPECT_LT(key, ShadowMapDrawing::BuildShadowCasterSortKey(twoSided));
    using ShadowMapDrawing::GetShadowKeyBatchBreak;
    EXPECT_EQ(GetShadowKeyBatchBreak(key, ShadowMapDrawing::BuildShadowCasterSortKey(twoSided)), ShadowBatchBreak::kTwoSided);
    EXPECT_EQ(GetShadowKeyBatchBreak(key, ShadowMapDrawing::BuildShadowCasterSortKey(otherMaterial)), ShadowBatchBreak::kMaterial);
    EXPECT_EQ(GetShadowKeyBatchBreak(key, ShadowMapDrawing::BuildShadowCasterSortKey(mirrored)), ShadowBatchBreak::kOddNegativeScale);
    // Mesh and depth change the key and so the sorting, but not the batch: casters with different
    // keys may still share one.
    EXPECT_EQ(GetShadowKeyBatchBreak(key, ShadowMapDrawing::BuildShadowCasterSortKey(otherMesh)), ShadowBatchBreak::kNone);
    EXPECT_EQ(GetShadowKeyBatchBreak(key, ShadowMapDrawing::BuildShadowCasterSortKey(far)), ShadowBatchBreak::kNone);
}
