#pragma once
// The bindings of one dispatch (SetComputeResources), built by the compute-shader system: four
// groups of parallel arrays, each group with its count. The device layer and the threaded command
// stream carry the arrays in order without reading them; what each value means is the
// compute-shader system's and the real device's.
#include <cstdint>

struct ComputeProgramResources
{
    // Textures: IDs (0 skips), dimensions, texture units, sampler states.
    uint32_t textureCount = 0;
    const uint32_t* textureIDs = nullptr;
    const uint32_t* textureDimensions = nullptr;
    const uint32_t* textureUnits = nullptr;
    const uint32_t* textureSamplers = nullptr;
    // Built-in samplers: sampler states and bind points.
    uint32_t samplerCount = 0;
    const uint32_t* samplers = nullptr;
    const uint32_t* samplerBindPoints = nullptr;
    // Buffers: compute-buffer IDs, binding codes, counter pairs (two values an entry).
    uint32_t bufferCount = 0;
    const uint32_t* bufferIDs = nullptr;
    const uint32_t* bufferBindings = nullptr;
    const uint32_t* bufferCounters = nullptr;
    // Random-write targets: compute-buffer IDs, texture IDs, texture dimensions, mip levels, bind
    // codes (bit 31 set: the texture at an image unit), counter pairs (two values an entry).
    uint32_t targetCount = 0;
    const uint32_t* targetBufferIDs = nullptr;
    const uint32_t* targetTextureIDs = nullptr;
    const uint32_t* targetDimensions = nullptr;
    const uint8_t* targetMipLevels = nullptr;
    const uint32_t* targetBindCodes = nullptr;
    const uint32_t* targetCounters = nullptr;
};
