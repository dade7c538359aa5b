#pragma once
// The deferred reflections pass: the default (sky) reflection over every covered pixel, then each
// visible reflection probe as a box over the pixels inside it, blended over each other larger and less
// important first, into a reflections buffer; then that buffer is added (HDR) or multiplied (LDR,
// exp2(-x)) into the light buffer. Objects then carry no probe reflections of their own in the G-buffer.
// Threads: main thread.
#include "Runtime/Math/Vector3f.h"

#include <cstdint>

class DeferredRenderLoop;
class Material;
class RenderTexture;

// How a probe box is drawn, from where it lies between the clip planes (beyondNear: its nearest point
// lies past the near plane; beforeFar: its farthest before the far plane).
enum class ProbeBoxDraw : int32_t
{
    Quad = 0,           // crosses both planes: a full-screen quad
    MarkedBox = 1,      // wholly between them: stencil-marked first, then its front faces
    FrontFaces = 2,     // reaches past the far plane only
    BackFacesInside = 3, // reaches the camera: back faces with depth test greater
};
struct ProbeBoxFacts
{
    ProbeBoxDraw draw = ProbeBoxDraw::Quad;
    float blendDistance = 0.001f; // as the shader takes it
};
// centre and extents of the probe's box, blend distance, the camera's position, view axis and clip planes.
ProbeBoxFacts GetProbeBoxFacts(const Vector3f& centre, const Vector3f& extents, float blendDistance,
                               const Vector3f& cameraPosition, const Vector3f& viewAxis, float nearPlane,
                               float farPlane);
// Probe order: importance ascending, then the larger box first.
struct ProbeOrderKey
{
    int32_t importance = 1;
    float extentsSqrLength = 0.0f;
};
bool ReflectionProbeSorter(const ProbeOrderKey& a, const ProbeOrderKey& b);

// The probe box mesh ("Cube.fbx", a unit cube), by instance id; looked up again when it no longer resolves.
int32_t& ReflectionProbeBoxMeshID();

// Returns the reflections buffer (null when it could not be made: nothing drawn).
RenderTexture* RenderDeferredReflections(DeferredRenderLoop& loop, Material& material, RenderTexture* cameraTarget);
void ReflectionsToEmissive(DeferredRenderLoop& loop, Material& material, RenderTexture* reflections,
                           RenderTexture* emissionTarget);
