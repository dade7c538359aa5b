/*
 * Holds a light's settings together with the values derived from them: the final colour, spot
 * constants, area range and the float record that shaders and the vertex-light set-up read.
 * Setters and loading change the settings; Validate brings them into range, and Precalc then
 * rebuilds the derived values in a fixed order, since the record takes in the final colour and the
 * range. Instances are reference counted and allocated through Create or CreateCopy, and the last
 * Release deletes them under the label they were made with.
 */
#include "Runtime/LightData/SharedLightData.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/GammaCurves.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace SharedLightDataCpp
{
constexpr float kPi = 3.1415927f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr int32_t kGammaColorSpace = 0;
constexpr int32_t kMaxLightType = static_cast<int32_t>(LightType::kDisc);
constexpr float kAttenuationScale = 25.0f;
// The default record's spot-axis floats 4-6.
const Vector3f kDefaultSpotAxis(0.0f, 0.0f, 1.0f);

bool IsAreaType(int32_t type)
{
    return type == static_cast<int32_t>(LightType::kRectangle) || type == static_cast<int32_t>(LightType::kDisc);
}

// A light of range 0 (clamped from a negative one) keeps a finite record rather than an infinity
// every shader reading it would spread.
float AttenuationOf(float range)
{
    return kAttenuationScale / std::max(range * range, FLT_MIN);
}
} // namespace SharedLightDataCpp

// The derived members need values before the first Precalc; the inner angle follows from the outer
// one.
SharedLightData::SharedLightData(MemLabelId label) : m_Label(label), m_CommandBuffers(label, kLightEventCount)
{
    ResetGpuRecord();
    ComputeSpotConstants(m_SpotAngle, m_CotanHalfSpotAngle, m_InvCosHalfSpotAngle);
    m_InnerSpotAngle = DefaultInnerSpotAngle(m_SpotAngle);
}

// Copies settings and derived values alike, so the copy is usable without a Precalc. The reference
// count is not taken over, because the holders of the source do not hold the copy.
SharedLightData::SharedLightData(const SharedLightData& other, MemLabelId label)
    : m_OwnerID(other.m_OwnerID), m_Color(other.m_Color), m_CullingMask(other.m_CullingMask),
      m_RenderingLayerMask(other.m_RenderingLayerMask), m_Type(other.m_Type), m_Intensity(other.m_Intensity),
      m_Range(other.m_Range), m_AreaSize(other.m_AreaSize), m_SpotAngle(other.m_SpotAngle),
      m_InnerSpotAngle(other.m_InnerSpotAngle), m_CookieSize(other.m_CookieSize),
      m_CotanHalfSpotAngle(other.m_CotanHalfSpotAngle), m_InvCosHalfSpotAngle(other.m_InvCosHalfSpotAngle),
      m_RenderMode(other.m_RenderMode), m_BakingOutput(other.m_BakingOutput), m_Lightmapping(other.m_Lightmapping),
      m_LightShadowCasterMode(other.m_LightShadowCasterMode), m_HasCookie(other.m_HasCookie),
      m_DrawHalo(other.m_DrawHalo), m_Cookie(other.m_Cookie), m_CookieRecord(other.m_CookieRecord),
      m_ColorTemperature(other.m_ColorTemperature), m_UseColorTemperature(other.m_UseColorTemperature),
      m_Shadows(other.m_Shadows), m_FinalColor(other.m_FinalColor), m_AreaRange(other.m_AreaRange),
      m_LightToWorld(other.m_LightToWorld), m_WorldToLight(other.m_WorldToLight),
      m_UseBoundingSphereOverride(other.m_UseBoundingSphereOverride),
      m_BoundingSphereOverride(other.m_BoundingSphereOverride), m_BounceIntensity(other.m_BounceIntensity),
      m_Label(label), m_CommandBuffers(label, kLightEventCount)
{
    m_CommandBuffers.ShareCommandBuffers(other.m_CommandBuffers);
    std::copy(std::begin(other.m_GpuRecord), std::end(other.m_GpuRecord), std::begin(m_GpuRecord));
    // The extra block is duplicated and not shared, since each instance frees its own in the
    // destructor.
    if (other.m_ExtraBlock != nullptr)
        m_ExtraBlock = QUARN_NEW_ARGS(LightExtraBlock, m_Label, *other.m_ExtraBlock);
}

SharedLightData::~SharedLightData()
{
    FreeExtraBlock();
}

SharedLightData* SharedLightData::Create(MemLabelId label)
{
    // The label is passed twice: once for the allocation and once for the constructor, which
    // stores it so that Release can delete under the same one.
    return QUARN_NEW_ARGS(SharedLightData, label, label);
}

SharedLightData* SharedLightData::CreateCopy(const SharedLightData& other, MemLabelId label)
{
    return QUARN_NEW_ARGS(SharedLightData, label, other, label);
}

void SharedLightData::Release() const
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire and release ordering makes writes done by other holders before their release
    // visible to the thread that runs the destructor.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        SharedLightData* self = const_cast<SharedLightData*>(this);
        QUARN_DELETE(self, m_Label);
    }
}

void SharedLightData::FreeExtraBlock()
{
    if (m_ExtraBlock != nullptr)
        QUARN_DELETE(m_ExtraBlock, m_Label);
    // Cleared so that a second call, as from the destructor after Reset, does not free the block
    // twice.
    m_ExtraBlock = nullptr;
}

// Restores the settings of a white point light with range 10 and the derived values that follow
// directly from them. The owner, the matrices and the GPU record are left alone; Precalc has to
// run before the record shows the new settings.
void SharedLightData::Reset()
{
    m_CommandBuffers.RemoveAllCommandBuffers();
    FreeExtraBlock();
    m_Type = static_cast<int32_t>(LightType::kPoint);
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_InnerSpotAngle = DefaultInnerSpotAngle(m_SpotAngle);
    m_CookieSize = 10.0f;
    m_Shadows = ShadowSettings();
    m_Cookie = 0;
    m_HasCookie = false;
    m_DrawHalo = false;
    m_BakingOutput = LightBakingOutput();
    m_RenderMode = static_cast<int32_t>(LightRenderMode::kAuto);
    m_CullingMask = 0xFFFFFFFFu;
    m_RenderingLayerMask = 1;
    m_Lightmapping = LightBakeType::kRealtime;
    m_LightShadowCasterMode = 0;
    m_AreaSize = Vector2f(1.0f, 1.0f);
    m_BounceIntensity = 1.0f;
    m_ColorTemperature = 6570.0f;
    m_UseColorTemperature = false;
    m_BoundingSphereOverride = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    m_UseBoundingSphereOverride = false;
    ComputeSpotConstants(m_SpotAngle, m_CotanHalfSpotAngle, m_InvCosHalfSpotAngle);
    // Full white at intensity 1 is the same in gamma and linear space, so no conversion is needed.
    m_FinalColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_CookieRecord = LightCookieRecord();
    // A point light has no surface to add, so both ranges are equal.
    m_AreaRange = m_Range;
}

// Works on half the full angle in degrees: 30 gives a cotangent of about 3.73 and a secant of
// about 1.035 at 15 degrees. An angle of 0 would divide by a sine of zero, and near 180 the cosine
// vanishes; the 1 to 179 degrees that Validate allows avoid both ends.
void SharedLightData::ComputeSpotConstants(float spotAngle, float& cotangent, float& secant)
{
    const float theta = spotAngle * 0.5f * SharedLightDataCpp::kDegToRad;
    cotangent = std::cos(theta) / std::sin(theta);
    secant = 1.0f / std::cos(theta);
}

// Scales the tangent of the half angle and not the angle itself, so the inner cone's radius at a
// given distance is 0.71875 of the outer one's. An outer angle of 30 degrees gives tan 15 = 0.268,
// scaled 0.193, and so an inner angle of about 21.8 degrees.
float SharedLightData::DefaultInnerSpotAngle(float spotAngle)
{
    using SharedLightDataCpp::kDegToRad;
    return 2.0f * std::atan(std::tan(spotAngle * 0.5f * kDegToRad) * 0.71875f) / kDegToRad;
}

float SharedLightData::GetRange() const
{
    // For rectangles and discs this is the value of the last Precalc, so a changed range or area
    // size shows only after the next one.
    return SharedLightDataCpp::IsAreaType(m_Type) ? m_AreaRange : m_Range;
}

// Reads the colour from the GPU record, so it is in the active colour space and dates from the
// last Precalc.
ColorRGBAf SharedLightData::GetDisplayColor() const
{
    using namespace LightRecord;
    return ColorRGBAf(m_GpuRecord[kColor], m_GpuRecord[kColor + 1], m_GpuRecord[kColor + 2], m_GpuRecord[kColor + 3]);
}

// Rebuilds the derived values. The final colour comes before the record because ComputeLightRecord
// copies it. Call this after a change to the settings or the placement, else the renderers go on
// reading old values.
void SharedLightData::Precalc(bool linearIntensity)
{
    UpdateFinalColor(linearIntensity);
    ComputeSpotConstants(m_SpotAngle, m_CotanHalfSpotAngle, m_InvCosHalfSpotAngle);
    ComputeLightRecord();
    if (m_Type == static_cast<int32_t>(LightType::kRectangle))
        m_AreaRange = m_Range + 0.5f * std::sqrt(m_AreaSize.x * m_AreaSize.x + m_AreaSize.y * m_AreaSize.y);
    else if (m_Type == static_cast<int32_t>(LightType::kDisc))
        m_AreaRange = m_Range + 0.5f * m_AreaSize.x;
    else
        m_AreaRange = m_Range;
    // The record's range reads the area range, which the step above has just made.
    m_GpuRecord[LightRecord::kRange] = GetRange();
}

// The result is linear in both modes; they differ in where the intensity is applied. The colour
// temperature counts only with linear intensity.
void SharedLightData::UpdateFinalColor(bool linearIntensity)
{
    const float i = m_Intensity;
    if (linearIntensity)
    {
        const ColorRGBAf tint = m_UseColorTemperature ? CorrelatedColorTemperatureToRGB(m_ColorTemperature)
                                                      : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        // The colour is converted first and scaled afterwards, so doubling the intensity doubles
        // the light: channel 0.5 at intensity 2 is about 0.21 * 2 = 0.43.
        m_FinalColor = ColorRGBAf(GammaToLinearSpace(m_Color.r) * tint.r * i, GammaToLinearSpace(m_Color.g) * tint.g * i,
                                  GammaToLinearSpace(m_Color.b) * tint.b * i, m_Color.a * tint.a * i);
    }
    else
    {
        // The intensity scales the gamma value before the conversion, so the same 0.5 at intensity
        // 2 becomes 1.0 here. Alpha is not converted in either mode.
        m_FinalColor = ColorRGBAf(GammaToLinearSpace(m_Color.r * i), GammaToLinearSpace(m_Color.g * i),
                                  GammaToLinearSpace(m_Color.b * i), m_Color.a * i);
    }
}

void SharedLightData::UpdateMatrices(const Matrix4x4f& lightToWorldNoScale, const Matrix4x4f& worldToLightNoScale)
{
    m_LightToWorld = lightToWorldNoScale;
    m_WorldToLight = worldToLightNoScale;
}

void SharedLightData::UpdateCookieRecord(const Texture* cookie)
{
    if (cookie == nullptr)
    {
        // Only the texture ID is cleared; the filter, wrap and size fields keep their last values
        // and mean nothing while the ID is 0.
        m_CookieRecord.binding.textureID = 0;
        return;
    }
    FillTextureBindingDesc(m_CookieRecord.binding, cookie);
    m_CookieRecord.filterMode = cookie->GetFilterMode();
    m_CookieRecord.wrapMode = cookie->GetWrapModeU();
    m_CookieRecord.width = cookie->GetDataWidth();
    m_CookieRecord.height = cookie->GetDataHeight();
}

// Brings settings into range in an order that matters: the type before the disc test, the range
// before the shadow near plane, and the outer spot angle before the inner one that it limits.
// Derived values are not updated here.
void SharedLightData::Validate()
{
    m_Type = std::clamp(m_Type, 0, SharedLightDataCpp::kMaxLightType);
    // A stored value that is none of the three known modes falls back to realtime.
    if (m_Lightmapping != LightBakeType::kMixed && m_Lightmapping != LightBakeType::kBaked &&
        m_Lightmapping != LightBakeType::kRealtime)
        m_Lightmapping = LightBakeType::kRealtime;
    // Placed after the fallback, so a disc ends up baked whatever mode was stored.
    if (m_Type == static_cast<int32_t>(LightType::kDisc))
        m_Lightmapping = LightBakeType::kBaked;
    m_Range = std::max(m_Range, 0.0f);
    m_Intensity = std::max(m_Intensity, 0.0f);
    m_AreaSize.x = std::max(m_AreaSize.x, 0.0f);
    m_AreaSize.y = std::max(m_AreaSize.y, 0.0f);
    m_SpotAngle = std::max(std::min(m_SpotAngle, 179.0f), 1.0f);
    // The inner cone cannot be wider than the outer one, which has just been clamped.
    m_InnerSpotAngle = std::max(std::min(m_InnerSpotAngle, m_SpotAngle), 0.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = std::clamp(m_Shadows.m_NormalBias, 0.0f, 3.0f);
    // The lower limit follows the range for short lights: 0.05 at range 5, and 0.1 from range 10
    // upwards. It cannot exceed the upper limit of 10, as std::clamp requires.
    m_Shadows.m_NearPlane = std::clamp(m_Shadows.m_NearPlane, std::min(0.01f * m_Range, 0.1f), 10.0f);
    m_Shadows.m_Strength = std::clamp(m_Shadows.m_Strength, 0.0f, 1.0f);
    m_BounceIntensity = std::max(m_BounceIntensity, 0.0f);
}

// Gives the record defined contents before any Precalc: a black directional light whose zero spot
// angle keeps SetupVertexLights from taking it for a spot.
void SharedLightData::ResetGpuRecord()
{
    using namespace LightRecord;
    float* r = m_GpuRecord;
    r[0] = r[1] = r[2] = 0.0f;
    r[3] = 1.0f;
    r[kSpotAxis] = SharedLightDataCpp::kDefaultSpotAxis.x;
    r[kSpotAxis + 1] = SharedLightDataCpp::kDefaultSpotAxis.y;
    r[kSpotAxis + 2] = SharedLightDataCpp::kDefaultSpotAxis.z;
    r[kSpotAxis + 3] = 1.0f;
    r[kColor] = r[kColor + 1] = r[kColor + 2] = 0.0f;
    r[kColor + 3] = 1.0f;
    r[kRange] = r[kAttenuation] = r[kSpotAngle] = 0.0f;
    r[kType] = static_cast<float>(LightType::kDirectional);
}

// Fills the record from the settings, the placement and m_FinalColor. The meaning of the first
// floats depends on the type, so a reader has to check the type or the fourth float before using
// them.
void SharedLightData::ComputeLightRecord()
{
    using namespace LightRecord;
    using namespace SharedLightDataCpp;
    float* r = m_GpuRecord;
    r[kType] = static_cast<float>(m_Type);
    const Vector3f position = GetPosition();
    const Vector3f forward = GetForward();
    switch (m_Type)
    {
        case static_cast<int32_t>(LightType::kSpot):
            r[0] = position.x, r[1] = position.y, r[2] = position.z, r[3] = 1.0f;
            r[4] = forward.x, r[5] = forward.y, r[6] = forward.z, r[7] = 0.0f;
            r[kSpotAngle] = m_SpotAngle;
            // This is the factor 25 / range squared of the importance attenuation, ready to be
            // multiplied by a squared distance: 0.25 for range 10.
            r[kAttenuation] = AttenuationOf(m_Range);
            break;
        case static_cast<int32_t>(LightType::kDirectional):
            // A directional light stores its forward vector in place of a position, with 0 in the
            // fourth float; SetupVertexLights negates it to point towards the light.
            r[0] = forward.x, r[1] = forward.y, r[2] = forward.z, r[3] = 0.0f;
            r[4] = 1.0f, r[5] = 0.0f, r[6] = 0.0f, r[7] = 0.0f;
            r[kAttenuation] = 0.0f;
            // A negative angle says there is no cone; SetupVertexLights tests for a positive one.
            r[kSpotAngle] = -1.0f;
            break;
        case static_cast<int32_t>(LightType::kPoint):
            r[0] = position.x, r[1] = position.y, r[2] = position.z, r[3] = 1.0f;
            r[kSpotAngle] = -1.0f;
            r[kAttenuation] = AttenuationOf(m_Range);
            r[4] = 1.0f, r[6] = 0.0f, r[7] = 0.0f;
            break;
        case static_cast<int32_t>(LightType::kRectangle):
        case static_cast<int32_t>(LightType::kDisc):
            r[kSpotAngle] = -1.0f;
            break;
        default:
            // An unknown type is reported against the owner, and the colour and range below are
            // still written.
            ErrorStringObject("Unsupported light type", m_OwnerID);
            break;
    }
    // m_FinalColor is linear, so it is converted back when the project works in gamma space.
    // Without linear intensity this undoes the earlier conversion: channel 0.5 at intensity 1.5
    // ends up as 0.75 in the record.
    const bool gamma = GetActiveColorSpace() == kGammaColorSpace;
    const ColorRGBAf& c = m_FinalColor;
    r[kColor] = gamma ? LinearToGammaSpace(c.r) : c.r;
    r[kColor + 1] = gamma ? LinearToGammaSpace(c.g) : c.g;
    r[kColor + 2] = gamma ? LinearToGammaSpace(c.b) : c.b;
    r[kColor + 3] = c.a;
    r[kRange] = GetRange();
}

// UpdateFinalColor multiplies the linear colour by this tint. Temperatures outside 1000 to 40000
// are treated as the nearer limit, which keeps the input within bounds for the fit.
ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin)
{
    // The Planckian locus in CIE 1960 (u, v) by Krystek's rational fit, then XYZ with Y = 1, linear
    // sRGB primaries, and the largest channel scaled to 1 (a tint, not a brightness).
    const double t = std::clamp(static_cast<double>(kelvin), 1000.0, 40000.0);
    const double u = (0.860117757 + 1.54118254e-4 * t + 1.28641212e-7 * t * t) /
                     (1.0 + 8.42420235e-4 * t + 7.08145163e-7 * t * t);
    const double v = (0.317398726 + 4.22806245e-5 * t + 4.20481691e-8 * t * t) /
                     (1.0 - 2.89741816e-5 * t + 1.61456053e-7 * t * t);
    // The shared denominator of the conversion from (u, v) to the (x, y) chromaticity that XYZ is
    // built from.
    const double d = 2.0 * u - 8.0 * v + 4.0;
    const double x = 3.0 * u / d;
    const double y = 2.0 * v / d;
    const double X = x / y, Y = 1.0, Z = (1.0 - x - y) / y;
    double rgb[3] = {3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z, -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z,
                     0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z};
    // Warm temperatures lie outside the sRGB gamut and give a negative blue. At 1000 the channels
    // are about 4.6, 0.04 and -0.09; blue is cut to 0, and the division by the largest leaves
    // about (1, 0.009, 0).
    for (double& channel : rgb)
        channel = std::max(channel, 0.0);
    // The tiny floor keeps the divisor above zero even if no channel is positive.
    const double largest = std::max({rgb[0], rgb[1], rgb[2], 1e-12});
    return ColorRGBAf(static_cast<float>(rgb[0] / largest), static_cast<float>(rgb[1] / largest),
                      static_cast<float>(rgb[2] / largest), 1.0f);
}
