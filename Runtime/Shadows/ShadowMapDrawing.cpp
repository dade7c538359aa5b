/*
 * Supplies the plain calculations behind drawing a shadow map: how casters are shared among render
 * jobs, the bias vectors per light type, and a 64-bit sort key per caster. The key's fields run
 * from costliest change at the top to depth at the bottom, and GetShadowKeyBatchBreak compares two
 * such keys, so both functions must agree on the bit layout.
 */
#include "Runtime/Shadows/ShadowMapDrawing.h"

#include <algorithm>

namespace ShadowMapDrawingCpp
{
constexpr float kSoftNormalBiasFactor = 3.65f;
constexpr uint64_t kTwoSidedBit = 1ull << 63;
constexpr int kMaterialShift = 40;
constexpr uint64_t kMaterialMask = (1ull << 22) - 1;
constexpr uint64_t kOddNegativeScaleBit = 1ull << 39;
constexpr int kMeshShift = 24;
constexpr uint64_t kMeshMask = (1ull << 15) - 1;
constexpr int kSubMeshShift = 16;
constexpr uint64_t kSubMeshMask = 0xFF;
constexpr uint64_t kDepthMask = 0xFFFF;
constexpr float kDepthSteps = 16383.0f;
// Bits 39 to 63: what decides a batch break by the key alone.
constexpr uint64_t kHighPartMask = ~((1ull << 39) - 1);
constexpr uint64_t kMaterialBits = kMaterialMask << kMaterialShift;
} // namespace ShadowMapDrawingCpp

int32_t ShadowMapDrawing::SplitShadowRenderJobs(int32_t items, int32_t deviceJobCount, ShadowRenderJobRange* ranges)
{
    if (items <= 0)
        return 0;
    // Rounded up, so a remainder still counts as a job. The clamp gives at least one job even for
    // a device count of 0.
    const int32_t byItems = (items + kShadowCastersPerRenderJob - 1) / kShadowCastersPerRenderJob;
    const int32_t jobs = std::clamp(std::min(deviceJobCount, byItems), 1, kMaxShadowRenderJobs);
    const int32_t share = items / jobs;
    for (int32_t job = 0; job < jobs; ++job)
    {
        ranges[job].first = job * share;
        // The last job takes the remainder: 10 items over 3 jobs give counts 3, 3 and 4.
        ranges[job].count = job == jobs - 1 ? items - job * share : share;
    }
    return jobs;
}

float ShadowMapDrawing::NormalBiasFactor(bool softCascadedShadows)
{
    return softCascadedShadows ? ShadowMapDrawingCpp::kSoftNormalBiasFactor : 1.0f;
}

Vector4f ShadowMapDrawing::PointLightShadowBias(float bias, bool minusOneToOneDepth)
{
    // A depth range of -1 to 1 is twice as long as 0 to 1, so the same offset needs twice the
    // value.
    return Vector4f(bias * (minusOneToOneDepth ? 2.0f : 1.0f), 0.0f, 0.0f, 0.0f);
}

Vector4f ShadowMapDrawing::SpotLightShadowBias(float bias, bool minusOneToOneDepth, bool reversedDepth)
{
    return Vector4f(bias * (minusOneToOneDepth ? 2.0f : 1.0f) * (reversedDepth ? -1.0f : 1.0f), 0.0f, 0.0f, 0.0f);
}

Vector4f ShadowMapDrawing::DirectionalShadowBias(float bias, float projection22, float normalBias,
                                                 const Vector2f& texelSize, float normalBiasFactor)
{
    // The larger texel side sets the normal offset: 0.4 with texels of 0.02 by 0.05 and factor
    // 3.65 gives 0.073.
    return Vector4f(-bias * projection22, 1.0f, normalBias * std::max(texelSize.x, texelSize.y) * normalBiasFactor, 0.0f);
}

uint64_t ShadowMapDrawing::BuildShadowCasterSortKey(const ShadowCasterKeyFields& fields)
{
    using namespace ShadowMapDrawingCpp;
    uint64_t key = fields.twoSided ? kTwoSidedBit : 0;
    key |= (static_cast<uint64_t>(fields.materialSortID) & kMaterialMask) << kMaterialShift;
    key |= fields.oddNegativeScale ? kOddNegativeScaleBit : 0;
    key |= (static_cast<uint64_t>(fields.meshIdentity) & kMeshMask) << kMeshShift;
    // A static batch stores its first submesh in the low 16 bits in place of depth, and leaves the
    // submesh bits zero.
    if (fields.staticBatchSubMeshCount != 0)
        return key | (static_cast<uint64_t>(fields.staticBatchFirstSubMesh) & kDepthMask);
    key |= (static_cast<uint64_t>(fields.subMeshIndex) & kSubMeshMask) << kSubMeshShift;
    const float depth = std::clamp(fields.clipDepth, 0.0f, 1.0f);
    // Depth 0.5 becomes 8191, as the cast truncates.
    return key | (static_cast<uint64_t>(depth * kDepthSteps) & kDepthMask);
}

ShadowBatchBreak ShadowMapDrawing::GetShadowKeyBatchBreak(uint64_t previous, uint64_t key)
{
    using namespace ShadowMapDrawingCpp;
    // Differences in mesh, submesh or depth are masked off, so they never report a break here.
    const uint64_t changed = (previous ^ key) & kHighPartMask;
    if (changed == 0)
        return ShadowBatchBreak::kNone;
    // Tested from the top bit down: if material and negative scale both change, the material is
    // reported.
    if ((changed & kTwoSidedBit) != 0)
        return ShadowBatchBreak::kTwoSided;
    if ((changed & kMaterialBits) != 0)
        return ShadowBatchBreak::kMaterial;
    if ((changed & kOddNegativeScaleBit) != 0)
        return ShadowBatchBreak::kOddNegativeScale;
    return ShadowBatchBreak::kOther;
}
