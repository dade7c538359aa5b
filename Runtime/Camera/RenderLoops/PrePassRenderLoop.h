#pragma once
// The light pre-pass loop (the legacy deferred path): the opaque objects whose shaders have
// "PREPASSBASE" passes write their normals into one texture over the camera's depth ("Deferred
// NormalsSpec"); every visible light is then drawn as the deferred shading loop draws it (a light
// volume or a quad, the same stencil, its shadow map) into a light buffer ("Light Buffer": 2^-light
// per channel multiplied into white in low dynamic range, the light added onto black in high dynamic
// range); the objects' "PREPASSFINAL" passes then draw the picture reading it. Objects without pre-pass passes go back to the driver for the forward loop. Without
// lights the final pass reads a 16 x 16 "Fake Light Buffer" cleared to no light.
// Threads: main thread only; no render jobs.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cstdint>

struct RenderNode;

// The built-in temporary kinds and sizes the loop asks the camera stack for.
constexpr int32_t kFakeLightBufferSize = 16;
// The colour format of the normals and the low-dynamic-range light buffer (8-bit RGBA).
constexpr int32_t kPrePassLDRFormat = 8;
// The legacy lighting material's passes.
constexpr int32_t kPrePassLightLDRPass = 0;
constexpr int32_t kPrePassLightHDRPass = 1;
constexpr int32_t kPrePassLightingMinimumPasses = 2;

// The order the base and final passes draw the opaque objects in: sorting key, queue, the distance
// bucket when distances sort, then static batches together, then lightmaps, material, instancing key
// and distance (nearer first).
struct PrePassObjectSorter
{
    const RenderNode* nodes = nullptr;
    bool distanceSort = true;
    bool operator()(const RenderObjectData& a, const RenderObjectData& b) const;
};

// The sub-shader whose passes the loop draws the object with: its own, else the shader's active one
// when that has a "PREPASSBASE" pass; -1 when the shader has no pre-pass support.
int32_t FindPrePassSubShader(const RenderObjectData& object);

// The driver's light pre-pass entry. outputs.depth is the normals texture.
void DoPrePassRenderLoop(RenderLoopContext& context, const RenderObjectList& opaque, RenderObjectList& leftovers,
                         CullResults& cullResults, DeferredOutputs& outputs);
// Fills the light pre-pass entry of the driver's phase table.
void InstallPrePassRenderLoop();
// The cached material of the legacy lighting shader goes.
void ReleasePrePassLightingMaterial();
// The engine's clean-up: the material is forgotten (the object registry destroys it with the rest).
void ForgetPrePassLightingMaterial();
