#pragma once
// PixelationSphere: publishes a sphere in world space to every shader, each frame, as global values
// (centre, radius, density, fade-out curve, largest pixel size) and two global keywords (interpolation
// between pixel sizes, and the sphere's mask shown). With several spheres the one updated last in a
// frame wins. Draws nothing but its gizmo. Main thread.
#include "Libraries/Plugins/Rendering/WireSphereGizmo.h"
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace OstrevanPlugins
{
class PixelationSphere final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PixelationSphere, QuarnEngine::MonoBehaviour)

public:
    void Update();
    void OnDrawGizmos();

    // Parameters.
    SCRIPT_ATTR(Tooltip("The radius of the sphere")) float radius = 3.0f;
    SCRIPT_ATTR(Tooltip("The density of the sphere")) float density = 1.0f;
    SCRIPT_ATTR(Tooltip("The curve of the fade-out")) float fadeCurve = 0.33333334f;
    SCRIPT_ATTR(Tooltip("The maximum pixelization size")) int32_t maxPixelSize = 5;
    SCRIPT_ATTR(Tooltip("Enabled the interpolation between the layers of different pixels size")) bool interpolate = true;
    // Debug.
    SCRIPT_ATTR(Tooltip("Outputs the sphere mask")) bool showMask = false;

    SCRIPT_HIDDEN WireSphereGizmo gizmo;
};
} // namespace OstrevanPlugins
