#pragma once
// The GPU side of the GI environment: the render settings' skybox material drawn into the six faces
// of a small cube (+X, -X, +Y, -Y, +Z, -Z) seen from the origin with a 90-degree projection, each face
// read back and converted into the environment's linear colours. It lives above the skybox drawing and
// registers itself with the GI side (SetGISkyboxRenderer). Main thread (it drives the graphics device).
#include <cstdint>

class RenderSettings;

// The warning given when the sun's transform has no hierarchy to read its direction from.
extern const char* const kGISkyboxTransformWarning;

// Renders the skybox into size x size x 6 texels of four floats; false without a usable device, a
// render texture, or a sun whose transform is ready (the device's state restored in every case).
bool RenderGISkybox(const RenderSettings& settings, int32_t size, float* output);

// Puts the skybox renderer in place for the GI side (start-up), or takes it away (shut-down).
void RegisterGISkyboxRenderer();
void UnregisterGISkyboxRenderer();
