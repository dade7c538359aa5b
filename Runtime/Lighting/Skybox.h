#pragma once
// The sky around a camera: a material of six passes draws the six faces of a cube, one pass each;
// any other material draws a tessellated unit sphere, denser near the horizon. The geometry is
// centred on the camera, scaled far beyond its far plane and drawn with a projection whose far
// plane is at infinity, so the sky never clips and never shows its edges. The cube and sphere
// buffers are made on first use and kept until ReleaseSkyboxBuffers (graphics shutdown).
//
// Threads: main thread (it draws on the device).
#include <cstdint>

class Camera;
class GfxBuffer;
class GfxDevice;
class Material;
class VertexDeclaration;

constexpr int32_t kSkyboxCubeFaceCount = 6;
constexpr int32_t kSkyboxCubeVertexCount = 36;
constexpr uint32_t kSkyboxCubeStride = 24;   // position, colour, uv
constexpr uint32_t kSkyboxSphereStride = 28; // position, colour, uvw

// Draws the sky; nothing for a null material.
void RenderSkybox(Material* material, const Camera& camera);
// The sun record sky shaders read: the render settings' sun for the camera's scenes (the stored
// one, else the brightest directional light) as the main light's direction (its backward axis) and
// final colour on the device; no sun: direction (0, 0, -1), colour 0. The vertex lights are cleared.
void SetupSkyboxSun(const Camera& camera, GfxDevice& device);
// Pass `face` of the material over that face of the cube; false when the pass does not apply.
bool DrawSkyboxFace(Material& material, int32_t face);
// Every normal pass of the material over the sphere; the number of passes drawn.
int32_t DrawSkyboxSphere(Material& material);

GfxBuffer* GetSkyboxCubeBuffer();
GfxBuffer* GetSkyboxSphereBuffer();
VertexDeclaration* GetSkyboxSphereDeclaration();
uint32_t GetSkyboxSphereVertexCount();
// Releases the cube and sphere buffers and forgets the declaration (the device owns it).
void ReleaseSkyboxBuffers();
