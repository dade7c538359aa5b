#pragma once
// The deferred lighting pass: every visible light but the main one, then the main light, drawn with
// pass 0 of the deferred shading material over the G-buffer into the light buffer, as a light volume
// (a sphere for point lights, a pyramid for spot lights) or a full-screen quad (directional lights and
// volumes crossing both clip planes). The G-buffer stencil keeps each light to covered pixels of the
// layers it lights; volumes wholly between the clip planes are stencil-marked first. LDR light buffers
// multiply (they hold exp2(-light)), HDR ones add. The light-volume meshes and the quad draws serve the
// reflections pass as well.
// Threads: main thread.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/LightData/LightCulling.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class GfxDevice;
class Material;
class Mesh;
class RenderTexture;
class DeferredRenderLoop;
struct RenderLoopContext;
struct ForwardShadowState;
struct LayerStencilBits;
struct ProfilerMarker;
struct RenderSurfaceBase;

// The built-in light-volume meshes, by their resource names.
enum class LightVolumeMesh : int32_t
{
    CoarseSphere = 0, // "icosahedron.fbx"
    FineSphere = 1,   // "icosphere.fbx"
    Pyramid = 2,      // "pyramid.fbx"
    Count = 3,
};
const char* GetLightVolumeMeshName(LightVolumeMesh mesh);
// How the deferred passes load a built-in mesh by its resource name (the built-in resource table,
// which lives above this library, installs it); without one nothing loads.
using BuiltinMeshLoader = Mesh* (*)(const char* name);
void SetDeferredBuiltinMeshLoader(BuiltinMeshLoader loader);
Mesh* LoadDeferredBuiltinMesh(const char* name);
// The process-wide instance ids of the three meshes; an id that no longer resolves is loaded again.
int32_t& LightVolumeMeshID(LightVolumeMesh mesh);
void LoadLightVolumeMeshes();
// Point lights whose screen rectangle is taller than this draw the fine sphere.
constexpr float kFineSphereScreenHeight = 0.25f;

// How one light is drawn.
enum class LightVolumeKind : int32_t
{
    Quad = 0,
    Sphere = 1,
    Pyramid = 2,
};
struct LightVolumeChoice
{
    LightVolumeKind kind = LightVolumeKind::Quad;
    LightVolumeMesh mesh = LightVolumeMesh::CoarseSphere;
    bool marked = false;     // stencil-marked first
    bool fromInside = false; // back faces with depth test greater: the camera is inside the volume
};
LightVolumeChoice ChooseLightVolume(LightType type, bool crossesNear, bool crossesFar, int32_t bakeMode,
                                    float screenRectHeight);

// The stencil of a light draw: reference, read mask and the state.
struct LightStencil
{
    uint32_t reference = 0;
    StencilStateDesc state;
};
LightStencil GetLightDrawStencil(int32_t bakeMode, uint32_t excludedBits, bool marked);
// The marking draw's stencil (reference excludedBits | referenceBits).
LightStencil GetVolumeMarkingStencil(uint32_t excludedBits, uint32_t referenceBits);
// The stencil bits of the layers the light's culling mask leaves out.
uint32_t GetLightStencilExcludeBits(uint32_t cullingMask, const LayerStencilBits& layers);
// "_SrcBlend" and "_DstBlend" of a light: one, one with HDR; destination colour, zero without.
void GetLightBlend(bool hdr, float& source, float& destination);

// One light of the list.
struct DeferredLightEntry
{
    const ActiveLight* light = nullptr;
    int32_t bakeMode = 0;
};
struct DeferredLightList
{
    dynamic_array<DeferredLightEntry> lights{kMemTempAlloc};
    DeferredLightEntry mainLight; // light null without a main light
};
void BuildDeferredLightList(DeferredLightList& list, const ActiveLights& lights);
void ReleaseDeferredLightList(DeferredLightList& list);

// Draws a rectangle of the camera's viewport at a view depth, each corner's world position in its
// normal; eye 2 without stereo.
void DrawDeferredQuad(GfxDevice& device, const Camera& camera, const Rectf& rect, int32_t eye, float depth);
void DrawDeferredQuadAllEyes(GfxDevice& device, const Camera& camera, const Rectf& rect, float depth);
// The device's projection as an orthographic one over the viewport reaching the far plane, the view and
// world matrices identity.
void LoadDeferredOrtho(GfxDevice& device, const Camera& camera);

// How one loop draws its lights over its surface textures: the deferred shading loop into the light
// buffer, the light pre-pass into its own light buffer.
struct DeferredLightPass
{
    RenderLoopContext* context = nullptr;
    Material* material = nullptr;
    int32_t pass = 0; // the material's light pass
    bool hdr = false;
    const LayerStencilBits* layers = nullptr;
    const ProfilerMarker* marker = nullptr; // one light's GPU section
    // The deferred shading loop's own steps: the blend through "_SrcBlend" and "_DstBlend", quads
    // unculled under an inverted projection, the stereo cube-map keyword off around the draws.
    bool shadingSteps = false;
    // Binds the target a light draws into over the camera's depth; false: the light does not draw.
    bool (*bindTarget)(void* user) = nullptr;
    void* user = nullptr;
};
// The shadow maps of the list's shadowed lights for the receivers within the bounds (minimum x, y, z,
// then maximum; empty when a minimum exceeds its maximum), drawn (or taken from the camera's cache)
// before any light. False when shadows are off this frame: nothing to release.
bool RenderDeferredShadowMaps(ForwardShadowState& shadows, RenderLoopContext& context, const float receiverBounds[6],
                              const DeferredLightList& list);
// Every light of the list, then the main light, each as a volume or a quad with its shadows.
void DrawDeferredLights(const DeferredLightPass& how, const DeferredLightList& list, ForwardShadowState& shadows);

void RenderDeferredLighting(DeferredRenderLoop& loop, Material& material, const DeferredLightList& list,
                            RenderTexture* cameraTarget, RenderTexture* const* gbuffer, int32_t gbufferCount,
                            RenderSurfaceBase* depth);
