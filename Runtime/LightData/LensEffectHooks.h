#pragma once
// The calls of lights and the camera layer into the lens effects (halos and lens flares,
// Runtime/LensEffects), which sit above them: the lens effects install the hooks with their classes
// and remove them at clean-up; without them a light keeps no halo or flare entry and nothing is drawn.
// Main thread.
class Camera;
class CullResults;
class Light;
class Matrix4x4f;

struct LensEffectHooks
{
    // The light's halo or flare entry made, refreshed or removed as its settings, its enabled state
    // and its game object's activity say.
    void (*updateHalo)(Light& light);
    void (*updateFlare)(Light& light);
    // Both entries removed (a light leaving the scene).
    void (*removeLight)(Light& light);
    // The halos the cull sees, drawn with the current camera's matrix.
    void (*renderHalos)(CullResults& cullResults, const Matrix4x4f& worldToCamera);
    // The camera's lens flares, when its game object has an enabled flare layer.
    void (*renderFlares)(Camera& camera);
};

void SetLensEffectHooks(const LensEffectHooks* hooks);
const LensEffectHooks* GetLensEffectHooks();
