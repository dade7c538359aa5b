#pragma once
// Compute shader assets written by the data builder: a shader with one variant of GLSL ES compute
// kernels (one text a kernel), its bind points left for the device to resolve from the linked
// programs, and its object data as a file stores it.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>
#include <vector>

class ComputeShader;

struct ComputeKernelSource
{
    std::string name;
    std::string glsl; // GLSL ES 3.10 compute text
};

// The renderer and level a GLSL ES 3.10 variant is written for: OpenGL ES 3, level ES 3.1.
constexpr int32_t kComputeAssetRendererGLES3 = 11;
constexpr int32_t kComputeAssetLevelES31 = 3;

// Adds a variant of the kernels (thread-group sizes from their layout qualifiers).
void AddGlslComputeVariant(ComputeShader& shader, const std::vector<ComputeKernelSource>& kernels,
                           int32_t renderer = kComputeAssetRendererGLES3, int32_t level = kComputeAssetLevelES31);
// The shader's object data (its streamed binary form).
dynamic_array<uint8_t> WriteComputeShaderData(ComputeShader& shader);
