#pragma once
// The lights that reach one camera's picture, as the light culling (Runtime/LightData/LightCulling.h)
// leaves them in the camera's cull results: ActiveLight records in the order directional (the main
// light first), on-screen spot, point and area lights, then off-screen ones with a fade weight. With
// them the rules the culling and the render settings' sun search share: a light's bake class, whether
// it can be culled in, and the main-light weight.
//
// Threads: the records are written by the culling's jobs before their fence completes and read after
// it; the rules are pure functions of a record, but for the brightest-light search (main thread).
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Light;

// What a light contributes to baking decisions: 0 realtime, 1 mixed with subtractive lighting, 2
// baked only (never culled in).
enum class LightBakeClass : int32_t
{
    kRealtime = 0,
    kSubtractive = 1,
    kBakedOnly = 2,
};

// One light that reaches a camera. Copies share the light's record; the owning ActiveLights holds one
// reference per record.
struct ActiveLight
{
    const SharedLightData* light = nullptr;
    LightBakingOutput bakingOutput;
    int32_t shadowIndex = -1;
    bool castsShadows = false;
    bool isOnScreen = false;
    LightBakeClass bakeClass = LightBakeClass::kRealtime;
    uint32_t cullingMask = 0;
    bool crossesNearPlane = false;
    bool crossesFarPlane = false;
    AABB bounds;
    Rectf screenRects[2];
    bool stereo = false;
    bool hasCookie = false;
    LightCookieRecord cookie;
    int32_t renderMode = 0;
    LightType type = LightType::kPoint;
    Vector4f boundingSphere = Vector4f(0.0f, 0.0f, 0.0f, 0.0f); // centre xyz, radius w
    Vector3f position;
    float range = 0.0f;
    float luminanceIntensity = 0.0f;
    bool isOffScreen = false;
    float visibilityFade = 1.0f;
    // The nearest view depth the light reaches (positional lights): beyond the shadow distance it
    // casts no visible shadows.
    float shadowDepth = 0.0f;
};

// Indices of the three positional kinds in the count arrays.
enum ActiveLightKind : int32_t
{
    kActiveLightSpot = 0,
    kActiveLightPoint = 1,
    kActiveLightArea = 2,
    kActiveLightKindCount = 3,
};

class ActiveLights
{
public:
    ActiveLights();
    explicit ActiveLights(MemLabelId label);
    // Releases every record's reference.
    ~ActiveLights();
    ActiveLights(const ActiveLights&) = delete;
    ActiveLights& operator=(const ActiveLights&) = delete;

    void Clear();
    // Takes one reference on the record's light.
    void Append(const ActiveLight& light);
    // Takes over the reference the caller holds on the record's light.
    void AppendHeld(const ActiveLight& light);
    // The other's records (one more reference each) and counts in place of these.
    void CopyFrom(const ActiveLights& other);

    dynamic_array<ActiveLight> lights;
    bool hasMainLight = false;
    int32_t directionalCount = 0;
    int32_t onScreenCounts[kActiveLightKindCount] = {};
    int32_t offScreenCounts[kActiveLightKindCount] = {};
    bool directionalCastsShadows = false;
    bool directionalUsesShadowmask = false;
    bool onScreenUsesShadowmask = false;
};

namespace LightCulling
{
// Lights carry the default scene's mask: the scene a light's game object belongs to is not recorded
// per light.
inline constexpr uint64_t kLightSceneCullingMask = QuarnScene::kDefaultSceneCullingMask;

LightBakeClass GetBakeClass(const SharedLightData& light);
// Not baked only, sharing a layer with the mask, bright enough, and of a usable range and angle.
bool IsLightCullable(const SharedLightData& light, uint32_t mask);
// The main-light rule: the largest luminance intensity, 16 times over with shadows, among lights not
// always per vertex; the first wins ties. Over the manager's lights (only the cullable ones when
// asked) whose scene mask meets sceneMask; null when none is directional.
Light* FindBrightestDirectionalLight(bool onlyCullable, uint64_t sceneMask);
// intensity x (0.3 r + 0.59 g + 0.11 b) of the light's colour.
float LuminanceIntensity(const SharedLightData& light);
// The luminance intensity, 16 times over for a light with shadows.
float MainLightWeight(const SharedLightData& light);
} // namespace LightCulling
