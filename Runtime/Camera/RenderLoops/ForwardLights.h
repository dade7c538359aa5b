#pragma once
// The forward light set-up of one drawn object: from its per-object light list, one main directional
// light, the per-pixel lights up to the quality level's count, up to four vertex lights (eight on the
// vertex-lit pass) and the rest folded into the object's spherical harmonics, with fades where a light
// sits at the border between two of these groups. Threads: the thread that prepares the draws.
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/RenderLoops/LightingStateCaches.h"
#include "Runtime/LightData/LightUtil.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
class Matrix4x4f;
class Texture;
struct RenderNode;
struct ShaderPassContext;
class SphericalHarmonicsL2;

// Bits of an object's lighting flags, built during preparation.
namespace ForwardLightingFlags
{
constexpr uint8_t kLightmapped = 1u << 0;
constexpr uint8_t kVertexLit = 1u << 1;
constexpr uint8_t kLightingKindShift = 2; // bits 2-4
constexpr uint8_t kNoForwardAdd = 1u << 5; // only the main light may be per pixel
constexpr uint8_t kForwardBaseOnlyDirectional = 1u << 6; // the pass takes no light but the main one
} // namespace ForwardLightingFlags

// One object's light block in a byte buffer: the fixed part, then one ActiveLights index per light
// (the pixel lights first, then the vertex lights) and one occlusion value per light.
struct ForwardLightBlock
{
    Vector4f sh[kSHVectorCount];
    int32_t lightingKind = 0; // the probe mode: the probe flag is set when it is not 0
    int32_t mainLight = -1;   // -1: none
    float mainLightFade = 1.0f; // the main light's occlusion
    int32_t pixelLightCount = 0;  // the "FORWARDADD" lights
    int32_t vertexLightCount = 0; // the further lights
    float lastPixelLightBlend = 1.0f;
    float lastVertexLightBlend = 1.0f;

    bool HasProbes() const { return lightingKind != 0; }
    int32_t LightCount() const { return pixelLightCount + vertexLightCount; }
    const int32_t* Lights() const { return reinterpret_cast<const int32_t*>(this + 1); }
    const int32_t* VertexLights() const { return Lights() + pixelLightCount; }
    const float* Fades() const { return reinterpret_cast<const float*>(Lights() + LightCount()); }
    // The vertex lights with their occlusion, as the vertex-light set-up takes them.
    LightUtil::VertexLightList VertexLightEntries() const
    {
        return {VertexLights(), Fades() + pixelLightCount, vertexLightCount};
    }
    // The block's bytes with its lights.
    size_t ByteSize() const { return sizeof(ForwardLightBlock) + static_cast<size_t>(LightCount()) * 8u; }
};

namespace ForwardLights
{
constexpr int32_t kMaxVertexLights = 4;
constexpr int32_t kMaxVertexLitPassLights = 8;
// Two neighbours this far apart in importance are in different groups: no border fade.
constexpr float kBorderFadeGap = 1000.0f;

// What the loop passes for one object besides its list.
struct SetupInput
{
    uint8_t flags = 0;            // ForwardLightingFlags bits
    int32_t maxPixelLights = 0;   // the quality level's pixel light count (0 on the vertex-lit path)
    const float* ambientProbe = nullptr; // kSHCoefficientCount floats, for probe modes 0 and 1
    const float* probeCoefficients = nullptr; // the blended light probes, for probe modes 2 to 4
};

// The textures a light without a cookie binds as "_LightTexture0": spot lights the spot cookie, point
// lights the point texture; either may be null (nothing bound).
struct LightDefaultTextures
{
    const Texture* spotCookie = nullptr;
    const Texture* pointTexture = nullptr;
};

// Exactly one of "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE" on (none for
// other types).
void SetLightTypeKeyword(const ActiveLight& light, ShaderPassContext& context);
// "_LightColor0" = display colour x multiplier; "_LightTexture0" = the cookie or the type's default.
void SetLightColorAndCookie(GfxDevice& device, const ActiveLight& light, ShaderPassContext& context,
                            const LightDefaultTextures& defaults, float multiplier);
// The world-to-light texture matrix of point and spot lights and of cookied directional lights; false
// (nothing to write) for the others.
bool CalculateLightMatrix(const ActiveLight& light, Matrix4x4f& out);
// One per-pixel light of an additive pass: position, light matrix, type keyword, colour and cookie.
void SetupAdditiveLight(GfxDevice& device, const ActiveLight& light, ShaderPassContext& context,
                        const LightDefaultTextures& defaults, float multiplier);
// The base pass: the block's vertex lights ("VERTEXLIGHT_ON" with the four-light vectors, which stay
// as they were without vertex lights) and its main light, or a black main light without one.
void SetupBaseLights(GfxDevice& device, const ForwardLightBlock& block, const ActiveLights& lights,
                     ShaderPassContext& context, const LightDefaultTextures& defaults);

// The render settings' ambient probe (linear) as the forward passes add it to light colours of the
// active colour space: in gamma space each channel is scaled so that its constant term is the gamma
// value of the linear one.
void AmbientProbeInActiveColorSpace(const SphericalHarmonicsL2& linear, float out[kSHCoefficientCount]);

// Appends the object's block to buffer and returns its offset.
size_t Setup(dynamic_array<uint8_t>& buffer, const LightEntry* entries, size_t count, bool listHasOffScreenLights,
             const ActiveLights& lights, const RenderNode& node, const SetupInput& input);
} // namespace ForwardLights
