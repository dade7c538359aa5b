#pragma once
// The forward loop's shadowed lights: one record per light that casts shadows on some object of the
// run, with the bounds of the objects that receive them, gathered while the loop prepares its objects;
// before drawing each light's map is found in the camera's cache or prepared and drawn, a cascaded
// main light collected into a screen-space mask, and per draw the map and keywords are applied.
// Threads: main thread; the render jobs only read the records (ApplyLightShadows writes the job's own
// pass context).
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct ActiveLight;
class Camera;
class CullResults;
class GfxDevice;
class PersistentShadowMaps;
struct PersistentShadowMapEntry;
class RenderTexture;
class ShadowMapJobHeader;
struct ShaderPassContext;

struct ShadowedLightRecord
{
    const ActiveLight* m_Light = nullptr;
    RenderTexture* m_ShadowMap = nullptr;       // the map, or the screen-space mask that replaces it
    RenderTexture* m_ScreenSpaceMask = nullptr; // a temporary to return at the end of the run
    Matrix4x4f m_ShadowMatrix;
    MinMaxAABB m_ReceiverBounds;
    PersistentShadowMapEntry* m_CachedShadow = nullptr;
    ShadowMapJobHeader* m_ShadowData = nullptr; // one reference held until the run's release
    bool m_OwnsScreenSpaceMask = false;
    // The receiver data of the drawn or cached map.
    Matrix4x4f m_WorldToShadow[4];
    float m_SplitDistances[5] = {};
    Vector4f m_SplitSpheres[4];
    int32_t m_CascadeCount = 1;
    bool m_ScreenSpace = false; // m_ShadowMap is the light's screen-space mask
};

// A forward run's shadow state (the loop object holds one).
struct ForwardShadowState
{
    ForwardShadowState();
    const ActiveLight* m_MainShadowLight = nullptr;
    ShadowedLightRecord m_MainShadow; // its receiver bounds start empty
    dynamic_array<ShadowedLightRecord> m_ShadowLights;
    int32_t m_ShadowProjection = 1;
    bool m_SoftShadows = false;
    bool m_Any = false; // a main shadowed light or another shadowed light: shadows are drawn this run
    Vector4f m_FadeCenterAndType;
    float m_CameraFar = 0.0f;
    float m_ShadowDistance = 0.0f;
    float m_FadeDistance = 0.0f;
    CullResults* m_CullResults = nullptr;
    PersistentShadowMaps* m_Cache = nullptr;
    Camera* m_Camera = nullptr;
};

namespace ForwardShadows
{
// Adds an object's bounds to the light's receiver bounds, making the light's record first; a local
// light whose reach begins beyond the shadow distance (view depth - range) gets none.
void AddShadowReceiver(const AABB& bounds, const ActiveLight& light, const Matrix4x4f& worldToCamera,
                       dynamic_array<ShadowedLightRecord>& shadowLights, float shadowDistance);
// The bounds grown by margin on every side (an empty box stays empty).
MinMaxAABB GrowReceiverBounds(const MinMaxAABB& bounds, float margin);

// The main light's record (its bounds grown) or the other records' shadow data, from the cache or
// prepared; returns the main shadowed light, or null when it has neither.
const ActiveLight* PrepareForwardShadows(ForwardShadowState& state, const ActiveLight* mainLight);
// Draws or takes every prepared light's map, collects the main cascaded light on screen, and puts the
// camera's target and matrices back when any map was drawn.
void RenderForwardShadows(ForwardShadowState& state, ShaderPassContext& passContext);
// The screen-space mask of the main light's cascaded map, or null.
RenderTexture* CollectMainLightShadows(ForwardShadowState& state, ShadowedLightRecord& record,
                                       ShaderPassContext& passContext);
// The map, matrix and light constants receivers read; false without a map.
bool SetupLightShadowParams(GfxDevice& device, const ForwardShadowState& state, const ActiveLight& light,
                            RenderTexture* shadowMap, const Matrix4x4f& worldToShadow, ShaderPassContext& passContext);
// The record of the light (the main one or another), or null.
const ShadowedLightRecord* FindShadowRecord(const ForwardShadowState& state, const ActiveLight& light);
// A draw's shadows: the record's map and keywords when it has a map (true), else the keywords cleared.
bool ApplyLightShadows(GfxDevice& device, const ForwardShadowState& state, const ActiveLight& light,
                       const ShadowedLightRecord* record, ShaderPassContext& passContext);
// The shadow data references dropped; maps not stored in the camera's cache go back to the manager.
void ReleaseForwardShadows(ForwardShadowState& state);
// "quarn_ShadowFadeCenterAndType": the culling sphere's centre and 1 with a stable fit, else the
// camera position and 0.
Vector4f GetShadowFadeCenterAndType(const Vector4f& sphereCentreAndFlag, const Vector3f& cameraPosition);
} // namespace ForwardShadows
