#pragma once
// The light maths the renderers share: how much a light matters to a point (importance
// attenuation), the falloff curve realtime lighting samples, and a light's contribution to an
// object's spherical-harmonics lighting. Pure functions: any thread.
#include "Runtime/Math/AABB.h"

class SharedLightData;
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
} // namespace LightUtil
