#pragma once
// Cube-map processing for realtime reflection probes: full-face quads drawn with three hidden
// shaders ("Hidden/CubeCopy", "Hidden/CubeBlur", "Hidden/CubeBlend") through the device's immediate
// mode. The convolution turns a rendered top level into a glossy mip chain, ping-ponging between the
// cube and a partner of its size, in two calls that may fall in different frames; the blend writes
// lerp(A, B, factor) into every level of a destination (A twice with factor 1 is the copy). The
// materials are made on first use and kept until CleanupCubemapProcessing. Main thread.
#include <cstdint>

class GfxDevice;
class Material;
class RenderTexture;
class ShaderPropertySheet;

// The last level of a convolution that runs to the smallest level.
constexpr uint32_t kConvolveAllLevels = ~0u;

// Remembers the material of the previous face draw, so that a run of draws with one material
// applies its pass once.
struct CubeFaceDrawState
{
    const Material* lastMaterial = nullptr;
};

// Makes the face of the target at the mip level the active target and draws one quad over it with
// the material's first pass, the sheet's values applied (then the sheet is cleared: callers set the
// values again for every draw). The quad's 3-component texture coordinates are the cube directions
// at its corners; z is its depth.
void DrawCubeFace(GfxDevice& device, CubeFaceDrawState& state, Material& material, ShaderPropertySheet& sheet,
                  RenderTexture& target, int32_t mipLevel, int32_t face, float z);

// Blurs levels firstLevel..lastLevel of A (level L from level L-1, alternately through B) for the
// faces of the mask (bit i = face i); with finalise, once the 1x1 level is reached, B takes the
// whole blurred chain and A's levels 1.. are remapped from it (CubemapConvolutionSourceLevel).
// keep: A's levels below firstLevel are already in place. -1 when A or B is missing or a shader is
// not found (nothing drawn); otherwise 1 when the chain was completed with face 5 drawn, else 0.
int32_t ConvolveCubemap(RenderTexture* a, RenderTexture* b, bool keep, uint32_t faceMask, int32_t firstLevel,
                        uint32_t lastLevel, bool finalise);

// lerp(A, B, factor clamped to 0..1) into every mip level of the destination (level 0 only when it
// has no mip maps or generates them itself). False, drawing nothing, without "Hidden/CubeBlend".
bool BlendCubemap(RenderTexture* a, RenderTexture* b, RenderTexture* destination, float factor);

// The level of the plain blurred chain that output level L of a cube `width` wide is copied from
// (fractional, sampled trilinearly); 7 for the 1x1 level.
float CubemapConvolutionSourceLevel(int32_t width, int32_t level);

// Destroys the cached materials.
void CleanupCubemapProcessing();
