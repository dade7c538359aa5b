/*
 * Gives animation clips float access to a light's settings through a table that pairs each
 * property name with a getter and a setter. A call starts from a plain Object, which is cast to
 * Light, and then reads the light's current record or writes through a Light setter or
 * WriteLightRecord. Switches travel as floats too, 1 or 0 when read and compared with a small
 * threshold when written. Create installs the table for the Light type under kBindingKind, and
 * Destroy takes it out again through the same s_Binding pointer and kind.
 */
#include "Runtime/LightData/LightAnimationBinding.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightManager.h"

namespace LightAnimationBindingCpp
{
using LightAnimationBinding::Binding;

constexpr float kBoolThreshold = 0.001f;

// Shared by Create and Destroy, which both hand it to the install helpers; null until a binding is
// installed.
IAnimationBinding* s_Binding = nullptr;

// The cast is unchecked, so the target must really be a Light; Create registers the table for
// Light's type alone.
Light& AsLight(Object& target)
{
    return static_cast<Light&>(target);
}

bool AsBool(float value)
{
    // Both bounds are exclusive and the sign is ignored: 0.5 and -1 give true, while 0, 0.001 and
    // NaN give false.
    return value < -kBoolThreshold || value > kBoolThreshold;
}

template <int kChannel> float GetColorChannel(Object& target)
{
    const ColorRGBAf color = AsLight(target).GetColor();
    const float channels[4] = {color.r, color.g, color.b, color.a};
    return channels[kChannel];
}

// Channels are animated one at a time but a light takes its colour whole, so the current colour is
// read, one channel replaced and the result set. Writing 0.5 to channel 1 of (1, 1, 1, 1) sets (1,
// 0.5, 1, 1).
template <int kChannel> void SetColorChannel(Object& target, float value)
{
    Light& light = AsLight(target);
    ColorRGBAf color = light.GetColor();
    // Pointers into the local copy, so nothing reaches the light before SetColor.
    float* channels[4] = {&color.r, &color.g, &color.b, &color.a};
    *channels[kChannel] = value;
    light.SetColor(color);
}

// The shadow values and the colour-temperature switch are stored into a private record, then the
// light manager hears of the change.
template <class Write> void WriteLightRecord(Light& light, Write write)
{
    // The writable record must be fetched for each write, because a job may have taken a reference
    // since the last one; writing to a kept record could change what that job reads. The manager
    // is told after the store, and without a manager the value is still stored.
    write(light.GetWritableLightData());
    if (LightManager* manager = GetLightManagerPtr())
        manager->DirtyLight(light);
}

float GetCookieSize(Object& target)
{
    return AsLight(target).GetCookieSize();
}
void SetCookieSize(Object& target, float value)
{
    AsLight(target).SetCookieSize(value);
}
float GetDrawHalo(Object& target)
{
    return AsLight(target).GetDrawHalo() ? 1.0f : 0.0f;
}
void SetDrawHalo(Object& target, float value)
{
    AsLight(target).SetDrawHalo(AsBool(value));
}
float GetIntensity(Object& target)
{
    return AsLight(target).GetIntensity();
}
void SetIntensity(Object& target, float value)
{
    AsLight(target).SetIntensity(value);
}
float GetRange(Object& target)
{
    return AsLight(target).GetRange();
}
void SetRange(Object& target, float value)
{
    AsLight(target).SetRange(value);
}
float GetShadowStrength(Object& target)
{
    return AsLight(target).GetShadows().m_Strength;
}
void SetShadowStrength(Object& target, float value)
{
    // Stored exactly as the curve gives it, with no clamp at this point; the same holds for the
    // three other shadow values.
    WriteLightRecord(AsLight(target), [value](SharedLightData& data) { data.m_Shadows.m_Strength = value; });
}
float GetShadowBias(Object& target)
{
    return AsLight(target).GetShadows().m_Bias;
}
void SetShadowBias(Object& target, float value)
{
    WriteLightRecord(AsLight(target), [value](SharedLightData& data) { data.m_Shadows.m_Bias = value; });
}
float GetShadowNormalBias(Object& target)
{
    return AsLight(target).GetShadows().m_NormalBias;
}
void SetShadowNormalBias(Object& target, float value)
{
    WriteLightRecord(AsLight(target), [value](SharedLightData& data) { data.m_Shadows.m_NormalBias = value; });
}
float GetShadowNearPlane(Object& target)
{
    return AsLight(target).GetShadows().m_NearPlane;
}
void SetShadowNearPlane(Object& target, float value)
{
    WriteLightRecord(AsLight(target), [value](SharedLightData& data) { data.m_Shadows.m_NearPlane = value; });
}
float GetSpotAngle(Object& target)
{
    return AsLight(target).GetSpotAngle();
}
void SetSpotAngle(Object& target, float value)
{
    AsLight(target).SetSpotAngle(value);
}
// A switch over the stored temperature: 1 when it is non-zero.
float GetColorTemperature(Object& target)
{
    return AsLight(target).GetLightData().m_ColorTemperature != 0.0f ? 1.0f : 0.0f;
}
void SetColorTemperature(Object& target, float value)
{
    const float stored = AsBool(value) ? 1.0f : 0.0f;
    WriteLightRecord(AsLight(target), [stored](SharedLightData& data) { data.m_ColorTemperature = stored; });
}

// Needed because a pointer to CreateBinding, which returns the derived type, does not convert to a
// pointer to a function returning IAnimationBinding*.
IAnimationBinding* MakeBinding()
{
    return LightAnimationBinding::CreateBinding();
}
} // namespace LightAnimationBindingCpp

namespace LightAnimationBinding
{
using namespace LightAnimationBindingCpp;

// Makes a new table on each call, allocated under kMemAnimation, and leaves it to the caller;
// s_Binding is not touched here.
Binding* CreateBinding()
{
    Binding* binding = QUARN_NEW(Binding, kMemAnimation);
    binding->Register("m_Color.r", &GetColorChannel<0>, &SetColorChannel<0>);
    binding->Register("m_Color.g", &GetColorChannel<1>, &SetColorChannel<1>);
    binding->Register("m_Color.b", &GetColorChannel<2>, &SetColorChannel<2>);
    binding->Register("m_Color.a", &GetColorChannel<3>, &SetColorChannel<3>);
    binding->Register("m_CookieSize", &GetCookieSize, &SetCookieSize);
    // Marked "bool" to match its accessors, which exchange only on or off through the float.
    binding->Register("m_DrawHalo", &GetDrawHalo, &SetDrawHalo, 0, "bool");
    binding->Register("m_Intensity", &GetIntensity, &SetIntensity);
    binding->Register("m_Range", &GetRange, &SetRange);
    binding->Register("m_Shadows.m_Strength", &GetShadowStrength, &SetShadowStrength);
    binding->Register("m_Shadows.m_Bias", &GetShadowBias, &SetShadowBias);
    binding->Register("m_Shadows.m_NormalBias", &GetShadowNormalBias, &SetShadowNormalBias);
    binding->Register("m_Shadows.m_NearPlane", &GetShadowNearPlane, &SetShadowNearPlane);
    binding->Register("m_SpotAngle", &GetSpotAngle, &SetSpotAngle);
    binding->Register("m_ColorTemperature", &GetColorTemperature, &SetColorTemperature, 0, "bool");
    return binding;
}

void Create()
{
    InstallClassBinding(s_Binding, &MakeBinding, Light::GetTypeStatic(), kBindingKind);
}

void Destroy()
{
    UninstallClassBinding(s_Binding, kBindingKind);
}
} // namespace LightAnimationBinding
