#pragma once
// The deferred paths' picture tests' fixture over the GLES picture fixture: flat ambient light, the
// render, quality and graphics settings of their own, the deferred shading and legacy lighting
// shaders in their slots, the light volumes as the data builder makes them, and a "Diffuse" material
// of one albedo; with the lights, the perspective camera and the read-backs the tests share.
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/Math/Quaternionf.h"

#include <cstdint>
#include <vector>

class GraphicsSettings;
class QualitySettings;
class RenderSettings;
class RenderTexture;

namespace DeferredGLESTestSupport
{
inline const ColorRGBAf kAlbedo(0.8f, 0.6f, 0.4f, 1.0f);
constexpr float kAmbient = 0.3f;
constexpr int32_t kTolerance = 2;

// A 0..1 value as the 8-bit targets store it.
int Byte(float value);
// A rotation turning +Z (a light's forward axis) onto the unit direction.
Quaternionf FacingAlong(const Vector3f& direction);

// Reads a region of a render texture's colour: bytes (RGBA8) or floats, bottom row first. False
// when the texture cannot be bound for reading.
bool ReadRenderTexture(const RenderTexture& texture, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint8_t* rgba);
bool ReadRenderTexture(const RenderTexture& texture, int32_t x, int32_t y, int32_t width, int32_t height,
                       float* rgba);

// Two pictures of one scene compared away from the first one's edges (where a channel changes by more
// than 8 within two pixels): how many pixels were compared, how many differ by more than the
// tolerance, and how many of the first are at most darkAt in red (in shadow).
struct EdgeFreeComparison
{
    int32_t compared = 0;
    int32_t differing = 0;
    int32_t dark = 0;
};
EdgeFreeComparison CompareAwayFromEdges(const BackBufferImage& reference, const BackBufferImage& other,
                                        int32_t tolerance, int32_t darkAt);

class DeferredGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    Light& MakeLight(LightType type, const Vector3f& position, const Vector3f& forward, const ColorRGBAf& color,
                     float intensity, float range = 10.0f);
    // A perspective camera of 60 degrees at the origin looking along +Z, clearing to black.
    Camera& MakePerspectiveCamera(bool hdr);
    // Magenta over the back buffer, so a frame that draws nothing there shows.
    void ClearBackBuffer();

    RenderSettings* m_Settings = nullptr;
    QualitySettings* m_Quality = nullptr;
    GraphicsSettings* m_Graphics = nullptr;
    GraphicsSettings* m_PreviousGraphics = nullptr;
    Material* m_Diffuse = nullptr;
    bool m_SavedShadingSupport = false;
    bool m_SavedLightingSupport = false;
};
} // namespace DeferredGLESTestSupport
