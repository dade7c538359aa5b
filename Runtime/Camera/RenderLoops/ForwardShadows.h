#pragma once
// The forward loop's shadowed lights: one record per light that casts shadows on some object of the
// run, with the bounds of the objects that receive them, gathered while the loop prepares its objects.
// Threads: main thread; the render jobs only read the records.
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ActiveLight;
struct PersistentShadowMapEntry;
class RenderTexture;

struct ShadowedLightRecord
{
    const ActiveLight* m_Light = nullptr;
    RenderTexture* m_ShadowMap = nullptr;       // the map, or the screen-space mask that replaces it
    RenderTexture* m_ScreenSpaceMask = nullptr; // a temporary to return at the end of the run
    Matrix4x4f m_ShadowMatrix;
    MinMaxAABB m_ReceiverBounds;
    PersistentShadowMapEntry* m_CachedShadow = nullptr;
    bool m_OwnsScreenSpaceMask = false;
};

namespace ForwardShadows
{
// Adds an object's bounds to the light's receiver bounds, making the light's record first; a local
// light whose reach begins beyond the shadow distance (view depth - range) gets none.
void AddShadowReceiver(const AABB& bounds, const ActiveLight& light, const Matrix4x4f& worldToCamera,
                       dynamic_array<ShadowedLightRecord>& shadowLights, float shadowDistance);
// The bounds grown by margin on every side (an empty box stays empty).
MinMaxAABB GrowReceiverBounds(const MinMaxAABB& bounds, float margin);
} // namespace ForwardShadows
