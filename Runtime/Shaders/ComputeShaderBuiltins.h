#pragma once
// The built-in compute shaders the base device skins with (GPUSkinning.h), served from compute
// shader assets: a higher layer, which reads the default resource file, installs the asset lookup,
// and the device's built-in lookup is answered through it. The device's values, buffers and
// dispatches go to the asset's kernels; a dispatch runs on the device the caller names.
//
// Threads: installed and removed on the main thread while no device runs; used on the thread that
// owns the main-thread device.

class ComputeShader;

// The compute shader asset of a built-in resource name ("Internal-Skinning.compute"), or null.
using ComputeShaderResourceLookup = ComputeShader* (*)(const char* resourceName);

// Installs the asset lookup and the device's built-in compute shader lookup over it; null removes
// both, and forgets the shaders found.
void SetComputeShaderResourceLookup(ComputeShaderResourceLookup lookup);
