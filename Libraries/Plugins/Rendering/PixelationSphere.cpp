/*
 * Copies the transform's position and the component's fields into global shader state, so that
 * materials need no reference to the component. Update sends the values and then the two keywords,
 * with names passed through GlowShaderIds. The gizmo is filled from the same position and radius,
 * so the wire sphere matches the published one.
 */
#include "Libraries/Plugins/Rendering/PixelationSphere.h"

#include "Libraries/Plugins/Highlight/GlowCameraEffect.h"
#include "Libraries/Plugins/Highlight/GlowShaderNames.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector4.h"

namespace OstrevanPlugins
{
namespace PixelationSphereCpp
{
// A global keyword keeps its state until it is changed, so the off case has to disable it
// explicitly.
void SetGlobalKeyword(const char* keyword, bool on)
{
    if (on)
        QuarnEngine::Shader::EnableKeyword(GlowShaderIds::Text(keyword));
    else
        QuarnEngine::Shader::DisableKeyword(GlowShaderIds::Text(keyword));
}
} // namespace PixelationSphereCpp
using namespace PixelationSphereCpp;

void PixelationSphere::Update()
{
    namespace Names = GlowShaderNames;
    const QuarnEngine::Vector3 position = get_transform()->get_position();
    // The position fills x, y and z; w is only padding.
    QuarnEngine::Shader::SetGlobalVector(GlowShaderIds::Text(Names::kPixelationCentre),
                                         QuarnEngine::Vector4{position.x, position.y, position.z, 0.0f});
    QuarnEngine::Shader::SetGlobalFloat(GlowShaderIds::Text(Names::kPixelationRadius), radius);
    QuarnEngine::Shader::SetGlobalFloat(GlowShaderIds::Text(Names::kPixelationDensity), density);
    QuarnEngine::Shader::SetGlobalFloat(GlowShaderIds::Text(Names::kPixelationCurve), fadeCurve);
    // The whole number is published as a float, so the default 5 arrives as 5.0.
    QuarnEngine::Shader::SetGlobalFloat(QuarnEngine::Shader::PropertyToID(GlowShaderIds::Text(Names::kPixelationMaxSize)),
                                        static_cast<float>(maxPixelSize));
    SetGlobalKeyword(Names::kPixelationInterpolateKeyword, interpolate);
    SetGlobalKeyword(Names::kPixelationMaskKeyword, showMask);
}

void PixelationSphere::OnDrawGizmos()
{
    gizmo = WireSphereGizmo{QuarnEngine::Color{0.0f, 1.0f, 0.0f, 1.0f}, get_transform()->get_position(), radius, true};
}
} // namespace OstrevanPlugins
