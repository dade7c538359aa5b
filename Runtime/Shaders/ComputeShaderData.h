#pragma once
// The records of a compute shader's compiled variants: kernels with the resources they bind, the
// constant buffers they share and the plain values a device keeps outside them. The asset fills them
// from its stored data; a device's resolve step fills what the stored data leaves open (the bind
// points and, on OpenGL ES, the constant-buffer layouts read from the linked program).
//
// Threads: filled while the asset loads, on the thread that owns the device; read at dispatch.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// A texture, buffer, constant buffer or random-write target of a kernel (seven 32-bit words).
struct ComputeShaderResource
{
    int32_t name = -1;          // property name ID it is bound from
    int32_t generatedName = -1; // the compiler's name for it
    int32_t bindPoint = -1;
    int32_t samplerBindPoint = -1;
    // The device's words: for a buffer its counter binding and offset.
    int32_t counterBinding = -1;
    int32_t counterOffset = -1;
    int32_t texDimension = -1; // -1 accepts any
};
static_assert(sizeof(ComputeShaderResource) == 28, "a resource is seven words");

struct ComputeShaderBuiltinSampler
{
    uint32_t sampler = 0; // packed sampler state
    int32_t bindPoint = 0;
};

// Numeric types of a parameter.
enum class ComputeParamType : int32_t
{
    Float = 0,
    Int = 1,
};

// A value inside a constant buffer (offset: bytes) or a plain uniform (offset: its location).
struct ComputeShaderParam
{
    int32_t name = -1;
    int32_t type = 0; // ComputeParamType; other values are unsigned
    int32_t offset = 0;
    int32_t arraySize = 0; // 0 for a single value
    int32_t rowCount = 0;
    int32_t colCount = 0;
};
static_assert(sizeof(ComputeShaderParam) == 24, "a parameter is 24 bytes");

struct ComputeShaderCB
{
    int32_t name = -1;
    int32_t byteSize = 0;
    dynamic_array<ComputeShaderParam> params{kMemShader};
};

struct ComputeShaderKernel
{
    int32_t name = -1;
    dynamic_array<ComputeShaderResource> cbs{kMemShader};
    dynamic_array<ComputeShaderResource> textures{kMemShader};
    dynamic_array<ComputeShaderBuiltinSampler> builtinSamplers{kMemShader};
    dynamic_array<ComputeShaderResource> inBuffers{kMemShader};
    dynamic_array<ComputeShaderResource> outBuffers{kMemShader}; // random-write targets
    dynamic_array<uint8_t> code{kMemShader};
    uint32_t threadGroupSize[3] = {0, 0, 0};
};

// A variant's constant buffers, in buffer-index order.
struct ComputeShaderCBList
{
    dynamic_array<ComputeShaderCB> buffers{kMemShader};
};

// A kernel's plain values (those the device keeps outside constant buffers).
struct ComputeShaderParamList
{
    dynamic_array<ComputeShaderParam> params{kMemShader};
};
