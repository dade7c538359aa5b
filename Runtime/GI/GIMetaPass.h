#pragma once
// What the meta renderer sets up around its draws: the meta pass of a material, the meta controls the
// meta-pass shaders read from the global properties, and which materials the emission render draws.
// Main thread.
#include "Runtime/GI/GIAlbedoRenderer.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

class GfxDevice;
class Material;

// Global property names the meta-pass shaders read.
extern const char* const kMetaVertexControlName;   // "quarn_MetaVertexControl"
extern const char* const kMetaFragmentControlName; // "quarn_MetaFragmentControl"
extern const char* const kOneOverOutputBoostName;  // "quarn_OneOverOutputBoost"
extern const char* const kMaxOutputValueName;      // "quarn_MaxOutputValue"
extern const char* const kUseLinearSpaceName;      // "quarn_UseLinearSpace"
constexpr float kMetaMaxOutputValue = 0.97f;

// The index of the last pass of type "META" in the material's shader's active sub-shader, or -1.
int32_t FindMetaPass(const Material& material);

// (1,0,0,0) with the first-UV-channel flag, else (0,1,0,0).
Vector4f GetMetaVertexControl(int32_t flags);
// x = 1 with the albedo flag or in albedo mode, y = 1 with realtime or baked emission.
Vector4f GetMetaFragmentControl(int32_t flags, GIRenderMode mode);
// In emission mode only materials of realtime (lightmap flags & 5 == 1), respectively baked (& 6 == 2),
// emission that is not black are drawn; albedo mode draws every material.
bool IsDrawnByMetaRender(int32_t flags, GIRenderMode mode, uint32_t lightmapFlags);

// Binds an entry's lightmap scale-offset to the device's built-in "quarn_LightmapST" and
// "quarn_DynamicLightmapST" for its draws (marking the built-in parameters changed).
void BindMetaLightmapST(GfxDevice& device, const Vector4f& lightmapST);

// Sets the five globals for a render; ResetMetaControls zeroes the two controls after it.
void SetMetaPassGlobals(int32_t flags, GIRenderMode mode, float albedoBoost, bool linearColorSpace);
void ResetMetaControls();
