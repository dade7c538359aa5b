#pragma once
// Lens flares: the one FlareManager keeps a table of flare entries (a Flare asset following a
// transform, with colour, brightness and fade speed; the index is the owner's handle, reused once
// freed) and, per camera with an enabled FlareLayer, one fade per entry. A render first updates its
// camera's fades (occlusion jobs of at most 10 flares cast rays through the optional 3D and 2D
// physics interfaces), then draws the visible flares from one vertex and one index chunk, applying
// the pass once per run of flares sharing a texture. Its base is shared with the halo manager.
// Threads: main thread; occlusion jobs write only their own flares' fades while the main thread
// waits, geometry jobs write only their own flare's part of the chunks.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/LensEffects/Flare.h"
#include "Runtime/LensEffects/LensEffectManager.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class Camera;
class Material;
class Transform;

struct FlareEntry
{
    ColorRGBAf color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    // The world position, or for a directional flare the transform's forward direction.
    Vector3f worldPoint{0.0f, 0.0f, 0.0f};
    int32_t flare = 0; // the asset's instance ID, 0 for none
    Transform* transform = nullptr;
    uint32_t layerBit = 0xFFFFFFFFu;
    uint32_t ignoreLayers = 0xFFFFFFFFu; // layers that do not occlude the flare
    float brightness = 0.0f;
    float fadeSpeed = 3.0f; // per second
    int32_t systemIndex = 0;
    bool directional = false;
    bool used = true;
};

// A flare's vertex in the chunk.
using FlareVertex = LensEffectVertex;

constexpr uint32_t kFlaresPerOcclusionJob = 10;
// The ray a directional flare is tested with.
constexpr float kDirectionalFlareRayLength = 10000.0f;

// What one flare's quads are made from: the camera's matrices, the flare's values and its asset's.
struct FlareGeometryInput
{
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    float brightness = 0.0f; // brightness x fade
    ColorRGBAf color;
    FlareAtlasLayout layout = FlareAtlasLayout::kLargeRestSmall;
    float fogDensity = 0.0f;
    float nearDistance = 0.0f; // twice the near clip plane: where directional flares sit
    bool directional = false;
    bool applyFog = false;
    Vector3f worldPoint{0.0f, 0.0f, 0.0f};
    bool stereo = false;
    bool linearColor = false;
    Vector2f halfTexel{0.0f, 0.0f};
    const FlareElement* elements = nullptr;
    uint32_t elementCount = 0;
};

// 4 vertices and 6 indices per element (indices relative to the flare's first vertex). Any thread.
void WriteFlareGeometry(const FlareGeometryInput& input, FlareVertex* vertices, uint16_t* indices);

// An image's rectangle of the atlas, top-down: x0..x1 and y0..y1 in 0..1.
struct FlareImageRect
{
    float x0 = 0.0f;
    float x1 = 0.0f;
    float y0 = 0.0f;
    float y1 = 0.0f;
};
FlareImageRect GetFlareImageRect(FlareAtlasLayout layout, int32_t imageIndex, const Vector2f& halfTexel);

// One fade step towards the target: in at speed x dt, out at half that; clamped to 0..1.
float StepFlareFade(float value, float target, float fadeSpeed, float deltaTime);

// The rays that occlude flares, from the camera position. Any thread.
struct FlareOcclusionQuery
{
    Vector3f viewportPoint{0.0f, 0.0f, 0.0f}; // x, y across the viewport, z in front of the camera
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    Vector3f worldPoint{0.0f, 0.0f, 0.0f}; // a directional flare's direction
    float farClip = 0.0f;
    uint32_t ignoreLayers = 0xFFFFFFFFu;
    int32_t physicsScene = -1;
    int32_t physicsScene2D = 0;
    bool directional = false;
};
// 0 outside the viewport (its border included) or, for a point flare, at or beyond the far plane;
// 0 when a ray hits a collider on a layer the flare does not ignore; else 1.
float ComputeFlareTargetVisibility(const FlareOcclusionQuery& query);

// What the last RenderFlares drew: the flares and elements collected, the pass set-ups and draws.
struct FlareDrawRecord
{
    uint32_t flareCount = 0;
    uint32_t elementCount = 0;
    uint32_t passSetups = 0;
    uint32_t draws = 0;
};

class FlareManager final : public LensEffectManager
{
public:
    FlareManager();
    ~FlareManager();

    // Reuses the first unused entry (its fade 0 for every camera), else appends one.
    int32_t AddFlare(int32_t systemIndex);
    void UpdateFlare(int32_t handle, Flare* flare, Transform* transform, bool directional, const ColorRGBAf& color,
                     uint32_t layerBit, uint32_t ignoreLayers, float brightness, float fadeSpeed);
    void RemoveFlare(int32_t handle);
    // The camera's fades: one 0 per entry.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    // The current camera's fades, then its visible flares drawn (vertices in camera space).
    void RenderFlares(const Matrix4x4f& worldToCamera);
    // The fade update for the camera alone (RenderFlares' first step); returns the jobs scheduled.
    uint32_t UpdateVisibility(Camera& camera);

    const dynamic_array<FlareEntry>& GetEntries() const { return m_Entries; }
    // Null for a camera without a fade array.
    const dynamic_array<float>* GetFades(const Camera& camera) const;
    const FlareDrawRecord& GetLastDraw() const { return m_LastDraw; }

private:
    void SetFlareTransform(FlareEntry& entry, Transform* transform);
    static void OnTransformsReplaced(const TransformAccess* transforms, size_t count);

    std::map<const Camera*, dynamic_array<float>> m_Fades;
    dynamic_array<FlareEntry> m_Entries;
    FlareDrawRecord m_LastDraw;
};

// Null before the lens effects start and after they end.
FlareManager* GetFlareManagerPtr();
FlareManager& GetFlareManager();
void InitializeFlareManager();
void CleanupFlareManager();
