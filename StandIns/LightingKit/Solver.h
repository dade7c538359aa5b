#pragma once
// The solver's inputs that the worker owns (lights, environments, worker properties) and the output
// encodings; the formulas are in README.md. Worker thread, and the thread-group threads while a pass
// runs (they only read the scene).
#include "StandIns/LightingKit/UpdateManager.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Enlighten
{
// Six faces (+X, -X, +Y, -Y, +Z, -Z) of resolution x resolution texels, four floats (RGBA) each.
struct SolverEnvironment
{
    int32_t resolution = 0;
    std::vector<float> values;
};

struct SolverScene
{
    std::map<Geo::GeoGuid, DirectionalLight> directionalLights;
    std::map<Geo::GeoGuid, PointLight> pointLights;
    std::map<Geo::GeoGuid, Spotlight> spotlights;
    std::map<Geo::GeoGuid, SolverEnvironment> environments;
    UpdateManagerWorkerProperties properties;
    bool directionalOutput = false;
};

// Floats per environment texel.
constexpr size_t kEnvironmentTexelFloats = 4;

uint32_t EncodeRGB9E5(const float rgb[3]);
void DecodeRGB9E5(uint32_t packed, float rgb[3]);
// RGBM over kRGBMRange: alpha holds the largest channel over the range, rounded up to 1/255.
constexpr float kRGBMRange = 5.0f;
uint32_t EncodeRGBM(const float rgb[3]);
void DecodeRGBM(uint32_t packed, float rgb[3]);
// The falloff table's value at a squared distance (0 beyond the range).
float SampleFalloff(const PointLight& light, float squaredDistance);
} // namespace Enlighten
