#pragma once
// The environment realtime GI lights systems with: the scene's ambient settings turned into a small
// cube of linear colours, six faces (+X, -X, +Y, -Y, +Z, -Z) of size x size texels of four floats.
// Main thread.
#include "Runtime/Math/ColorRGBAf.h"

#include <cstddef>
#include <cstdint>

class RenderSettings;

constexpr size_t kEnvironmentFaces = 6;
constexpr size_t kEnvironmentTexelFloats = 4;

// The floats of an environment cube of the size.
constexpr size_t GetEnvironmentFloatCount(int32_t size)
{
    return static_cast<size_t>(size) * static_cast<size_t>(size) * kEnvironmentFaces * kEnvironmentTexelFloats;
}

// One face read back: texels of four 8-bit channels or four floats, A, R, G, B.
struct EnvironmentFaceImage
{
    enum class Format
    {
        ARGB8,
        ARGBFloat,
    };
    Format format = Format::ARGB8;
    const void* texels = nullptr;
};

// Writes the face's texels into its place of output: red, green and blue (linear values taken to
// gamma first when linearValues is set), times the intensity, taken to linear; alpha 1.
void ConvertSkyboxFace(float* output, int32_t size, float intensity, int32_t face, const EnvironmentFaceImage& image,
                       bool linearValues);
// The colour taken to linear (alpha kept) in every texel of the cube.
bool FillFlatEnvironment(const ColorRGBAf& colour, int32_t size, float* output);
// The cube of the settings' ambient mode: the gradient's three colours, or the flat sky colour (also
// for a skybox mode without a skybox material). A skybox material is rendered by the registered skybox
// renderer; false without one, without output, or when its render fails.
bool ProcessSkybox(const RenderSettings& settings, int32_t size, float* output);

// Renders the settings' skybox material into the six faces of the cube.
using GISkyboxRenderer = bool (*)(const RenderSettings& settings, int32_t size, float* output);
void SetGISkyboxRenderer(GISkyboxRenderer renderer);
GISkyboxRenderer GetGISkyboxRenderer();
