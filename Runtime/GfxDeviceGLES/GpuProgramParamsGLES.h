#pragma once
// What a linked GLSL program needs, learnt by asking GL: ReflectGlslProgramParameters walks the
// program's uniform blocks, active uniforms, atomic-counter buffers and storage blocks and writes
// the engine's parameter layout. Names made by the shader cross-compiler are taken apart here:
// "hlslcc_mtx<r>x<c>" vectorised matrices, "hlslcc_zcmp" comparison samplers, "[0]" array
// suffixes and members of instanced struct arrays. A uniform that cannot be used is reported and
// skipped; the reflection as a whole never fails.
//
// Threads: the GL thread, with the program linked and bound (sampler units are set on it).
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ApiGLES;

// The GL uniform indices behind a program's parameters, so that a further variant of the same
// program can look its locations up by name.
struct UniformIndexTableGLES
{
    dynamic_array<int32_t> valueUniformIndices{kMemGfxDevice}; // per plain value parameter
    int32_t builtinUniformIndices[GpuProgramParams::kBuiltinMatrixSlotCount] = {-1, -1, -1, -1, -1, -1};
    // In a block: the byte offset; plain: the GL uniform index.
    int32_t builtinLocationOrIndex[GpuProgramParams::kBuiltinMatrixSlotCount] = {-1, -1, -1, -1, -1, -1};
    // In a block: (rounded size << 32) | name ID; plain: 0.
    uint64_t builtinBlockKeys[GpuProgramParams::kBuiltinMatrixSlotCount] = {};
    dynamic_array<int32_t> samplerUniformIndices{kMemGfxDevice}; // per texture and buffer sampler
};

// Fills params (finalised) from the program; names receives the property IDs used, the table
// (when given) the uniform indices.
void ReflectGlslProgramParameters(ApiGLES& api, uint32_t program, GpuProgramParams& params,
                                  dynamic_array<int32_t>* names, UniformIndexTableGLES* table);
