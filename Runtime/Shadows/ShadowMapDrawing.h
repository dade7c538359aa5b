#pragma once
// The values shadow-map drawing is made of: how a split's casters are shared among render jobs, the
// light's depth-bias constants ("quarn_LightShadowBias") per light kind, and the 64-bit caster sort key
// with the batch break it implies. Pure computations; any thread.
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

// Casters one render job draws at most.
constexpr int32_t kShadowCastersPerRenderJob = 128;
constexpr int32_t kMaxShadowRenderJobs = 64;

struct ShadowRenderJobRange
{
    int32_t first = 0;
    int32_t count = 0;
};

// Why a caster does not join the batch before it (0: it joins).
enum class ShadowBatchBreak : int32_t
{
    kNone = 0,
    kOther = 1,
    kOddNegativeScale = 5,
    kTwoSided = 9,
    kMaterial = 10,
};

// The fields of one caster item's sort key.
struct ShadowCasterKeyFields
{
    bool twoSided = false;
    uint32_t materialSortID = 0;
    bool oddNegativeScale = false;
    uint32_t meshIdentity = 0;
    uint32_t subMeshIndex = 0;
    uint32_t staticBatchSubMeshCount = 0; // not 0: the node draws a static batch
    uint32_t staticBatchFirstSubMesh = 0;
    float clipDepth = 0.0f; // z / w of the node's box centre under the camera's world-to-clip
};

namespace ShadowMapDrawing
{
// jobs = min(the device's job count for the items, ceil(items / 128)), each items / jobs, the last the
// remainder; no job for no items. Returns the job count.
int32_t SplitShadowRenderJobs(int32_t items, int32_t deviceJobCount, ShadowRenderJobRange* ranges);
// The normal-bias factor: 3.65 for soft cascaded shadows the build, quality and device all allow, else 1.
float NormalBiasFactor(bool softCascadedShadows);
// Point lights: (bias k, 0, 0, 0), k = 2 when clip depth runs from -1 to 1.
Vector4f PointLightShadowBias(float bias, bool minusOneToOneDepth);
// Spot lights: (bias k s, 0, 0, 0), s = -1 with reversed depth.
Vector4f SpotLightShadowBias(float bias, bool minusOneToOneDepth, bool reversedDepth);
// Directional cascades: (-bias P22, 1, normal bias max(texel) factor, 0); P22 is the device's.
Vector4f DirectionalShadowBias(float bias, float projection22, float normalBias, const Vector2f& texelSize,
                               float normalBiasFactor);
uint64_t BuildShadowCasterSortKey(const ShadowCasterKeyFields& fields);
// The break between two consecutive keys as far as the keys tell (equal high parts: kNone, left to
// the batcher's own test).
ShadowBatchBreak GetShadowKeyBatchBreak(uint64_t previous, uint64_t key);
} // namespace ShadowMapDrawing
