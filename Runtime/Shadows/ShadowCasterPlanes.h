#pragma once
// The planes a light's shadow casters are culled with and the split of a directional light's casters
// among its cascades: the planes that bound where a caster's shadow can reach the view, the cascade
// masks from the cascades' spheres and planes, and the lists one split draws. Computations on values
// handed in and on one cull's shadow context (ShadowCullData.h), whose split planes the cascade step
// records; any thread. The shadow-caster culling and the map's fitting job call them.
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shadows/KeptCasterMasks.h"
#include "Runtime/Shadows/ShadowCullData.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

constexpr int kMaxShadowCasterPlanes = 10;

// One cascade as the cascade-mask step reads it.
struct ShadowCascadeInfo
{
    bool enabled = false;
    Vector3f sphereCentre;
    float sphereRadius = 0.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
};

namespace ShadowCulling
{
// A plane's normal: its first three values.
inline Vector3f PlaneNormal(const Vector4f& plane)
{
    return Vector3f(plane.x, plane.y, plane.z);
}

// The unit vector along v, or zero when v is no longer than minimumLength.
inline Vector3f NormalizeOrZero(const Vector3f& v, float minimumLength)
{
    const float length = std::sqrt(Dot(v, v));
    return length > minimumLength ? v * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

// At most kMaxShadowCasterPlanes planes that bound where casters of the light can reach the frustum;
// skip[i] leaves camera plane i out (it still takes part in the silhouette). Returns the count.
int32_t CalculateShadowCasterCullingPlanes(bool orthographic, const Vector4f (&cameraPlanes)[6],
                                           const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                           bool directional, const Vector3f& lightDirectionOrPosition,
                                           Vector4f* outPlanes, const uint8_t (&skip)[6], float nearFraction,
                                           float farFraction);

// One byte per caster: bit i when the caster belongs to cascade i. With kept masks, a caster whose
// bounds and inputs are the kept ones takes its kept mask, and the kept masks become these.
void ComputeCascadeCasterMasks(uint8_t* masks, const AABB* casterBounds, size_t casterCount,
                               const ShadowCascadeInfo* cascades, int32_t cascadeCount, const Matrix4x4f& lightMatrix,
                               ShadowCullData& data, bool directional, const Vector3f& lightDirection,
                               KeptCasterMasks* kept = nullptr);
// List i: the caster indices whose mask has bit i, in caster order.
void SplitCastersByMask(dynamic_array<int32_t>* outLists, const uint8_t* masks, const int32_t* casterIndices,
                        size_t casterCount, int32_t splitCount);
} // namespace ShadowCulling
