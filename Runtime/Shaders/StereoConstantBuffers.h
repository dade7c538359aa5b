#pragma once
// The built-in constant buffers of single-pass stereo: the names shaders declare them under, as
// property ids, with the byte size each must have. Filled at start-up, after the property names.
//
// Threads: any, after start-up.
#include <cstdint>

struct StereoConstantBuffer
{
    int32_t nameID = -1;
    int32_t size = 0;
};

enum StereoConstantBufferIndex : int32_t
{
    kStereoGlobals = 0,
    kStereoGlobalsLeftRight,
    kStereoEyeIndex,
    kEyeIndexLeft,
    kEyeIndexRight,
    kStereoEyeIndices,
    kStereoEyeIndicesLeftRight,
    kDrawCallInfo,
    kStereoConstantBufferCount
};

const StereoConstantBuffer& GetStereoConstantBuffer(StereoConstantBufferIndex index);
// The stereo buffer of that property id, or null when the id names none.
const StereoConstantBuffer* FindStereoConstantBuffer(int32_t nameID);
// Fills the table from the names; start-up runs it after the property names start, and code that
// restarts the names runs it again.
void InitializeStereoConstantBuffers();
void RegisterStereoConstantBufferStatics();
