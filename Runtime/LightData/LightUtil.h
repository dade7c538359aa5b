#pragma once
// The light maths the renderers share: how much a light matters to a point (importance
// attenuation), the falloff curve realtime lighting samples, a light's contribution to an object's
// spherical-harmonics lighting, and the fixed-function vertex lights a device draws with. The maths
// are pure functions (any thread); the vertex-light set-up writes the device's built-in state on
// the thread that renders with it.
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Math/AABB.h"

#include <cstdint>

class ActiveLights;
class GfxDevice;
class SphericalHarmonicsL2;

namespace LightUtil
{
// 1 / (1 + 25 d^2 / r^2) for four lanes at once (d^2 and r^2 per lane).
void AttenuationImportance(const float (&distanceSquared)[4], const float (&rangeSquared)[4], float (&out)[4]);
float AttenuationImportance(float distanceSquared, float rangeSquared);
// x = d^2 / r^2: the importance attenuation, faded linearly to 0 between x = 0.64 and 1.
float FalloffCurve(float x);
// Adds the light, weighted, to the accumulator as a directional light seen from the bounds' centre;
// a positional light inside the bounds counts as if at the distance of the bounds' extents.
void AddLightToSH(const AABB& bounds, const SharedLightData& light, SphericalHarmonicsL2& accumulator, float weight);

// The device's vertex-light slots.
constexpr int32_t kMaxVertexLights = 8;
using LightGpuRecord = float[LightRecord::kFloatCount];

// The first min(count, 8) GPU records into the device's vertex-light slots in view space (colour,
// position or direction, spot direction, attenuation), the slots after them dark; the count into
// "quarn_VertexLightParams" and the lights' kind into the device state.
void SetupVertexLights(int32_t count, const LightGpuRecord* records, GfxDevice& device);
// The vertex lights of one object's forward light block: count indices into the cull's active lights,
// each with its occlusion; the render loops take it from their block.
struct VertexLightList
{
    const int32_t* lights = nullptr;
    const float* occlusion = nullptr;
    int32_t count = 0;
};

// The list's first eight vertex lights, each record's colour scaled by the light's visibility fade
// and its occlusion, alpha 1; then SetupVertexLights.
void SetupForwardVertexLights(const VertexLightList& list, const ActiveLights& lights, GfxDevice& device);
} // namespace LightUtil
