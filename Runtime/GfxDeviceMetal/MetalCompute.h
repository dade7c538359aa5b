#pragma once
// The Metal device's compute programs: a blob is the kernel's source text followed by the
// thread-group size as three little-endian u32 values (x, y, z); the kernel is "computeMain".
//
// Threads: the thread that drives the device.
#include <cstddef>
#include <cstdint>

class MTLComputePipelineState;

// The handle the engine keeps for a compute program.
struct ComputeProgramMetal
{
    MTLComputePipelineState* pipeline = nullptr; // one reference
    uint32_t threadGroupSize[3] = {1, 1, 1};
};

struct MetalComputeBlob
{
    static constexpr size_t kSizeBytes = 12;
    const char* source = nullptr;
    size_t sourceLength = 0;
    uint32_t threadGroupSize[3] = {0, 0, 0};
    bool valid = false; // false when the blob is shorter than the size words
};
MetalComputeBlob ReadMetalComputeBlob(const void* code, size_t size);
