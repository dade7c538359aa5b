/*
 * Reads a light component and fills the description record for its kind. Each Extract overload
 * first runs the shared part, which rejects a null light and sets identity, shadows, mode and both
 * colours, and then adds placement and shape. Colours pass through LinearLightColor::Convert,
 * which splits them into a normalised colour and a scale. The caller picks the overload; the
 * light's own type is not checked here.
 */
#include "ScriptAPI/Core/LightExtraction.h"

#include "ScriptAPI/Core/GraphicsSettings.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace QuarnEngine::Experimental::GlobalIllumination
{
using ScriptRuntime::Ref;

namespace
{
// Pi / 180, since the light component gives angles in degrees and the descriptions hold radians.
constexpr float kDegreesToRadians = 0.017453292f;
// The inner cone's half-angle tangent as a share of the outer one's: 46/64.
constexpr float kInnerConeTangentShare = 46.0f * 0.015625f;

void RequireLight(const Ref<QuarnEngine::Light>& light)
{
    if (light == nullptr)
        ScriptRuntime::ThrowNullReference();
}

// Dereferences the light without a check, so callers run ExtractCommon first.
Ref<Transform> TransformOf(const Ref<QuarnEngine::Light>& light)
{
    Ref<Transform> transform = light->get_transform();
    if (transform == nullptr)
        ScriptRuntime::ThrowNullReference();
    return transform;
}

// Works on any description that has these five field names, so renaming one in a single record
// breaks the build here.
template <class Description> void ExtractCommon(const Ref<QuarnEngine::Light>& light, Description& description)
{
    RequireLight(light);
    description.lightInstanceID = light->GetInstanceID();
    description.castsShadows = light->get_shadows() != LightShadows::None;
    description.bakeMode = LightMode::Realtime;
    description.directColor = LinearLightColor::Convert(light->get_color(), light->get_intensity());
    description.indirectColor = LightExtraction::ExtractIndirect(light);
}

// Spot, rectangle and disc lights: placed, turned, with a range and the legacy falloff.
template <class Description> void ExtractPlaced(const Ref<QuarnEngine::Light>& light, Description& description)
{
    ExtractCommon(light, description);
    Ref<Transform> transform = TransformOf(light);
    description.position = transform->get_position();
    description.orientation = transform->get_rotation();
    description.range = light->get_range();
    description.falloffKind = FalloffType::Legacy;
}
} // namespace

LinearLightColor LinearLightColor::Convert(Color color, float intensity)
{
    Color linear;
    if (QuarnEngine::Rendering::GraphicsSettings::get_lightsUseLinearIntensity())
    {
        // Linear intensity: the colour is linearised first and then scaled, so doubling the
        // intensity doubles the light.
        linear = color.get_linear();
        linear.r *= intensity;
        linear.g *= intensity;
        linear.b *= intensity;
    }
    else
    {
        // Otherwise the scaled colour is linearised as a whole, so the intensity goes through the
        // colour curve too.
        linear = Color{color.r * intensity, color.g * intensity, color.b * intensity, color.a}.get_linear();
    }
    const float largest = linear.get_maxColorComponent();
    // Written as a negation so that NaN is also caught, and it keeps the division below from
    // dividing by 0.
    if (!(largest > 0.0f))
        return get_Black();
    // A linear colour of (2, 1, 0) is stored as (1, 0.5, 0) with intensity 2; multiplying back
    // restores it.
    return LinearLightColor{linear.r / largest, linear.g / largest, linear.b / largest, largest};
}

void LightExtraction::Extract(Ref<QuarnEngine::Light> light, DirectionalLightDesc& description)
{
    ExtractCommon(light, description);
    // A directional light is described by its facing alone, so its position is not read.
    description.direction = TransformOf(light)->get_forward();
    description.penumbraWidth = 0.0f;
}

void LightExtraction::Extract(Ref<QuarnEngine::Light> light, PointLightDesc& description)
{
    ExtractCommon(light, description);
    description.position = TransformOf(light)->get_position();
    description.range = light->get_range();
    description.sphereRadius = 0.0f;
    description.falloffKind = FalloffType::Legacy;
}

void LightExtraction::Extract(Ref<QuarnEngine::Light> light, SpotLightDesc& description)
{
    ExtractPlaced(light, description);
    description.sphereRadius = 0.0f;
    // The full cone angle, not the half: 90 degrees becomes about 1.571.
    description.coneAngle = light->get_spotAngle() * kDegreesToRadians;
    description.innerConeAngle = ExtractInnerCone(light);
}

void LightExtraction::Extract(Ref<QuarnEngine::Light> light, RectangleLightDesc& description)
{
    ExtractPlaced(light, description);
    description.width = 0.0f;
    description.height = 0.0f;
}

void LightExtraction::Extract(Ref<QuarnEngine::Light> light, DiscLightDesc& description)
{
    ExtractPlaced(light, description);
    description.radius = 0.0f;
}

LinearLightColor LightExtraction::ExtractIndirect(Ref<QuarnEngine::Light> light)
{
    RequireLight(light);
    // With intensity 2 and bounce intensity 0.5 the bounced colour is converted at intensity 1. A
    // bounce intensity of 0 gives black.
    return LinearLightColor::Convert(light->get_color(), light->get_intensity() * light->get_bounceIntensity());
}

float LightExtraction::ExtractInnerCone(Ref<QuarnEngine::Light> light)
{
    RequireLight(light);
    const float halfAngle = light->get_spotAngle() * 0.5f * kDegreesToRadians;
    // The share applies to tangents, not angles, hence the halving and doubling. For a 90 degree
    // spot the half-angle is 45 degrees with tangent 1; atan(0.71875) is about 35.7 degrees, so
    // the inner cone is about 71.4 degrees, or 1.25 radians.
    return 2.0f * std::atan(std::tan(halfAngle) * kInnerConeTangentShare);
}
} // namespace QuarnEngine::Experimental::GlobalIllumination
