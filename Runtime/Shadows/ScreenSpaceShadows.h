#pragma once
// Screen-space shadows: a cascaded directional light's shadowing collected for every screen pixel into
// a screen-sized mask, by one full-screen quad of the graphics settings' screen-space-shadows shader,
// which reads the camera's depth texture and the cascaded map. Receivers then sample the mask
// ("SHADOWS_SCREEN"). Main thread.
#include "Runtime/CommandBuffers/RenderingEvents.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rectf.h"

#include <cstdint>

class RenderTexture;
class SharedLightData;
struct ShaderPassContext;

namespace ScreenSpaceShadows
{
// Runs a light's event command buffers whose mask meets `mask`: the camera layer's run of them.
using LightEventRun = void (*)(const RenderingEvents& events, LightEvent event, uint32_t mask,
                               ShaderPassContext& passContext);

// What the collect pass reads of the camera and its settings, which the camera layer fills.
struct CollectView
{
    Rectf pixelRect;
    Matrix4x4f projection;
    bool stereo = false;
    bool scriptProjection = false; // the projection matrix set in place of the camera's own
    bool orthographic = false;
    float orthographicSize = 0.0f;
    float fieldOfView = 0.0f;
    float aspect = 1.0f;
    float projectionFar = 0.0f;
    // The graphics settings' screen-space-shadows shader entry: mode 0 (off, also with no settings)
    // and the shader's instance ID.
    int32_t collectShaderMode = 0;
    int32_t collectShaderID = 0;
    LightEventRun runLightEvent = nullptr;
};

// The indices of the collect shader's passes whose "ShadowmapFilter" tag has each value (-1: none).
struct CollectPasses
{
    int32_t softForced = -1; // "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS"
    int32_t soft = -1;       // "PCF_SOFT"
    int32_t hardForced = -1; // "HardShadow_FORCE_INV_PROJECTION_IN_PS"
};
// Soft and forced: the soft forced pass, else the soft one; soft: the soft pass; forced: the hard forced
// pass; otherwise pass 0; a pass not there is pass 0.
int32_t ChooseCollectPass(const CollectPasses& passes, bool soft, bool forceInverseProjection);

// The mask (a temporary the caller returns), or null when screen-space shadows are off in the graphics
// settings (a warning, once) or the collect material cannot be made. The cascaded map goes back to the
// render-buffer manager unless the camera renders stereo. shadowType: 1 hard, 2 soft.
RenderTexture* CollectScreenSpaceShadows(const CollectView& view, const SharedLightData& light,
                                         RenderTexture* cascadedMap, int32_t shadowType, int32_t shadowProjection,
                                         ShaderPassContext& passContext);
// The collect material goes (the camera class's clean-up).
void CleanupScreenSpaceShadows();
} // namespace ScreenSpaceShadows
