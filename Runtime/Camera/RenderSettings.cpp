/*
 * Turns one scene's stored fog, ambient, halo and reflection values into the state rendering
 * reads: device parameters, shader globals and keywords, the runtime ambient probe, the lights'
 * halos and flares, and the default reflection. Transfer fills the members, and TransferOlderForms
 * then brings data of earlier versions up to the present meaning. ApplySettings pushes everything
 * out, on a scene change or after a load, but only for the object in the manager slot. Some
 * setters apply their value at once, while others only store it until the next update. The stored
 * probe is input and the runtime probe is derived from it, so the two must not be mixed up.
 */
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/ReflectionProbes/ReflectionProbes.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/LightingMath.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(RenderSettings, 104, "", TypeFlags::None)

namespace RenderSettingsCpp
{
// The built-in keywords "FOG_LINEAR", "FOG_EXP" and "FOG_EXP2", indexed by fog mode - 1.
constexpr int32_t kFogKeywords[3] = {17, 18, 19};
constexpr int32_t kLinearColorSpace = 1;
constexpr int32_t kGammaColorSpace = 0;
// A fog range no longer than this gives a linear factor of 0 in ApplyFog, which avoids dividing by
// a value at or near zero.
constexpr float kFogLinearEpsilon = 0.0001f;
// CheckConsistency moves the fog end at least this far past the start. It is larger than
// kFogLinearEpsilon, so at ordinary distances a checked range still gives a usable linear factor.
constexpr float kMinLinearFogRange = 0.01f;

const ColorRGBAf kDefaultFogColor(0.5f, 0.5f, 0.5f, 1.0f);
const ColorRGBAf kDefaultSkyColor(0.212f, 0.227f, 0.259f, 1.0f);
const ColorRGBAf kDefaultEquatorColor(0.114f, 0.125f, 0.133f, 1.0f);
const ColorRGBAf kDefaultGroundColor(0.047f, 0.043f, 0.035f, 1.0f);
const ColorRGBAf kDefaultShadowColor(0.42f, 0.478f, 0.627f, 1.0f);

// Shared by all settings objects. While it is null, FindSoftCookie finds nothing and the spot
// cookie simply stays null.
RenderSettings::TextureResourceLookup s_TextureLookup = nullptr;

// The stored form of the baked ambient probe: its 27 coefficients as "sh[0]" to "sh[26]".
struct StoredAmbientProbe
{
    SphericalHarmonicsL2 probe;

    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The names are part of the stored form and follow the flat order of m_Coefficients, so
        // neither the names nor their order can change without affecting existing data.
        static const char* const kNames[27] = {
            "sh[0]",  "sh[1]",  "sh[2]",  "sh[3]",  "sh[4]",  "sh[5]",  "sh[6]",  "sh[7]",  "sh[8]",
            "sh[9]",  "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < 27; ++i)
            transfer.Transfer(probe.m_Coefficients[i], kNames[i]);
    }
};

Texture2D* FindSoftCookie()
{
    return s_TextureLookup != nullptr ? s_TextureLookup("Soft.psd") : nullptr;
}

bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

// Converts red, green and blue whatever the active colour space is, and passes alpha through. The
// ambient probe needs this form, since it is built from linear values in both colour spaces.
ColorRGBAf Linearised(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

// For colours that shaders take directly: they stay as stored in gamma space and become linear
// only when the project renders in linear space.
ColorRGBAf LinearisedInLinearSpace(const ColorRGBAf& color)
{
    return IsLinear() ? Linearised(color) : color;
}

ColorRGBAf Minus(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
}

Vector4f ToVector(const ColorRGBAf& color)
{
    return Vector4f(color.r, color.g, color.b, color.a);
}

// Nearest power of two; of the two around the value the lower one only when strictly nearer.
int32_t NearestPowerOfTwo(int32_t value)
{
    // Zero and negative values end here, so the loop and the halving below only see values of at
    // least 2.
    if (value <= 1)
        return 1;
    int32_t upper = 1;
    // Stopping at 2^30 keeps the shift from overflowing a signed 32-bit integer; larger values
    // then yield 2^30.
    while (upper < value && upper < (1 << 30))
        upper <<= 1;
    const int32_t lower = upper >> 1;
    // For 150, upper is 256 and lower 128: 22 < 106 gives 128. For 192 both distances are 64, so
    // the upper one, 256, wins. An exact power such as 128 has distance 0 to upper and is returned
    // unchanged.
    return (value - lower) < (upper - value) ? lower : upper;
}

void SetGlobalTexture(ShaderPassContext& context, const char* name, const Texture* texture)
{
    ShaderTextureName textureName(FastPropertyName::ToID(name));
    // A missing texture is still written under its name, so a texture set earlier does not stay
    // bound.
    if (texture == nullptr)
    {
        context.properties.SetTexture(textureName, nullptr);
        return;
    }
    const ShaderTextureFacts facts = GetShaderTextureFacts(*texture);
    context.properties.SetTexture(textureName, &facts);
}

// One cube face of one colour: a 2 x 2 image of 8-bit channels (bytes A, R, G, B) added to the probe.
void AccumulateUniformFace(SphericalHarmonicsL2& probe, int faceIndex, const ColorRGBAf& color)
{
    // A stored colour can hold NaN: it counts as 0, like any value not above 0.
    auto toByte = [](float v) { return static_cast<uint8_t>((v > 0.0f ? std::min(v, 1.0f) : 0.0f) * 255.0f + 0.5f); };
    // Adding 0.5 before truncating rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, and 1 becomes
    // 255. Colours above 1 saturate, and dark linear values are coarse: 0.01 gives 3.05, stored as
    // 3.
    const uint8_t a = toByte(color.a), r = toByte(color.r), g = toByte(color.g), b = toByte(color.b);
    uint8_t texels[2 * 2 * 4];
    for (int i = 0; i < 4; ++i)
    {
        // The byte order has to match the ARGB32 format passed with the image below.
        texels[i * 4 + 0] = a;
        texels[i * 4 + 1] = r;
        texels[i * 4 + 2] = g;
        texels[i * 4 + 3] = b;
    }
    // The standard cube-face axes: +X, -X, +Y, -Y, +Z, -Z.
    static const Vector3f kDirection[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                           Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    // Row n of kU, kV and kDirection describes the same face, so the three tables must keep one
    // order, which is also the order of the faces array in UpdateAmbientProbe.
    static const Vector3f kU[6] = {Vector3f(0, 0, -1), Vector3f(0, 0, 1), Vector3f(1, 0, 0),
                                   Vector3f(1, 0, 0),  Vector3f(1, 0, 0), Vector3f(-1, 0, 0)};
    static const Vector3f kV[6] = {Vector3f(0, -1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1),
                                   Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(0, -1, 0)};
    // The 8 is the length of a row in bytes: 2 texels of 4 bytes each.
    ProjectCubemapFaceToSH(probe, ImageReference{kTexFormatARGB32, 2, 2, 8, texels}, faceIndex, kU[faceIndex],
                           kV[faceIndex], kDirection[faceIndex], false);
}

// Both scene arguments are ignored. The settings come from the manager slot, so the slot must
// already hold the new scene's settings when this runs; with an empty slot nothing happens.
void ApplyCurrentSettings(QuarnScene*, QuarnScene*)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->ApplySettings();
}

} // namespace RenderSettingsCpp

// The probes are cleared here because SetDefaults does not touch them.
RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
    m_AmbientProbe.Clear();
    m_RuntimeAmbientProbe.Clear();
    SetDefaults();
}

void RenderSettings::InitializeClass()
{
    // CleanupClass has to unregister this same function, or the callback would outlive the class.
    GetGlobalCallbacks().activeSceneChanged.Register(&RenderSettingsCpp::ApplyCurrentSettings);
}

void RenderSettings::CleanupClass()
{
    GetGlobalCallbacks().activeSceneChanged.Unregister(&RenderSettingsCpp::ApplyCurrentSettings);
}

void RenderSettings::SetTextureResourceLookup(TextureResourceLookup lookup)
{
    RenderSettingsCpp::s_TextureLookup = lookup;
}

// One function serves reading and writing, so the order of the calls and the Align steps is the
// stored layout. A new field needs a place in this order and, if old data needs other treatment, a
// step in TransferOlderForms.
template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    using namespace RenderSettingsCpp;
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    // Works on a copy that starts with the current probe, so writing stores that value. The copy
    // goes back to the member only when reading.
    StoredAmbientProbe probe{m_AmbientProbe};
    transfer.Transfer(m_Fog, "m_Fog");
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor");
    transfer.Transfer(m_FogMode, "m_FogMode");
    transfer.Transfer(m_FogDensity, "m_FogDensity");
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SubtractiveShadowColor, "m_SubtractiveShadowColor");
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    // The member is handled as a PPtr<Object>, so the type name to store is given explicitly as a
    // cubemap reference.
    transfer.TransferWithTypeString(m_CustomReflection, "m_CustomReflection", "PPtr<Cubemap>");
    transfer.Transfer(probe, "m_AmbientProbe");
    transfer.TransferWithTypeString(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", "PPtr<Cubemap>");
    transfer.Transfer(m_Sun, "m_Sun");
    transfer.Transfer(m_IndirectSpecularColor, "m_IndirectSpecularColor");
    transfer.Transfer(m_UseRadianceAmbientProbe, "m_UseRadianceAmbientProbe");
    if constexpr (TransferFunction::IsReadingAny())
        m_AmbientProbe = probe.probe;
    // Runs after all current fields are read, because the upgrade steps rewrite those members in
    // place.
    if constexpr (TransferFunction::IsSafeReading())
        TransferOlderForms(transfer);
    if (ReadRanOutOfData(transfer))
    {
        // Half a stored form would mix read values with whatever lay past the end.
        SetDefaults();
        // SetDefaults leaves the stored probe, the skybox material, both reflection cubemaps and
        // the sun alone, so these are reset by hand to drop anything partly read.
        m_AmbientProbe.Clear();
        m_SkyboxMaterial = nullptr;
        m_CustomReflection = m_GeneratedSkyboxReflection = PPtr<Object>();
        m_Sun = PPtr<Light>();
        QUARN_FAIL_RETURN_VOID_IF(true, "RenderSettings: the stored render settings run past the end of their "
                                        "data; the scene's render settings are the defaults");
    }
}

// The steps run from the oldest version to the newest, and data passes through every step whose
// limit is not below its version. Version 1 data therefore goes through all of them. The order
// matters, since later steps use values that earlier ones have converted.
template <class TransferFunction> void RenderSettings::TransferOlderForms(TransferFunction& transfer)
{
    if (transfer.IsVersionAtMost(1))
    {
        // One ambient colour lit everything.
        ColorRGBAf ambient = m_AmbientSkyColor;
        // The local starts as the sky colour, so that colour is what remains if the old field is
        // absent.
        transfer.Transfer(ambient, "m_AmbientLight");
        m_AmbientSkyColor = m_AmbientEquatorColor = m_AmbientGroundColor = ambient;
        m_AmbientMode = static_cast<int32_t>(AmbientMode::kFlat);
    }
    // Flat ambient in this older data lives in the equator colour, while UpdateAmbientProbe reads
    // the sky colour for flat mode. After the version 1 step both are equal, and the copy changes
    // nothing.
    if (transfer.IsVersionAtMost(4) && m_AmbientMode == static_cast<int32_t>(AmbientMode::kFlat))
        m_AmbientSkyColor = m_AmbientEquatorColor;
    if (transfer.IsVersionAtMost(5))
    {
        // Intensities were stored as linear values.
        if (m_AmbientMode != static_cast<int32_t>(AmbientMode::kTrilight) && RenderSettingsCpp::IsLinear())
            m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
        // Converted in every ambient mode and colour space, unlike the ambient intensity above.
        m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
    }
    // Must follow the conversion above, as it multiplies by the converted intensity. With
    // intensity 0.5, a channel of 0.4 becomes 0.2. UpdateAmbientProbe applies the intensity only
    // to the stored skybox probe, so the colours are not scaled a second time.
    if (transfer.IsVersionAtMost(6))
    {
        // The intensity scaled the ambient colours rather than the probe.
        for (ColorRGBAf* color : {&m_AmbientSkyColor, &m_AmbientEquatorColor, &m_AmbientGroundColor})
            *color = ColorRGBAf(color->r * m_AmbientIntensity, color->g * m_AmbientIntensity,
                                color->b * m_AmbientIntensity, color->a * m_AmbientIntensity);
    }
    // The colour is read here under its former name, replacing the value that the current name
    // gave.
    if (transfer.IsVersionAtMost(7))
        transfer.Transfer(m_SubtractiveShadowColor, "m_MixedShadowColor");
    // Older scenes keep the cube-face projection for three-colour ambient, so their lighting does
    // not change.
    if (transfer.IsVersionAtMost(8))
        m_UseRadianceAmbientProbe = false;
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(RenderSettings)

void RenderSettings::Reset()
{
    Super::Reset();
    SetDefaults();
    // Has to come after SetDefaults, which sets the cookie to null.
    m_SpotCookie = RenderSettingsCpp::FindSoftCookie();
}

// Sets the plain values only. Probes, skybox material, reflection cubemaps and sun are left to the
// callers: the constructor clears the probes, and a failed read in Transfer resets the stored
// references itself. The null cookie is looked up later, in Reset or ApplySettings.
void RenderSettings::SetDefaults()
{
    using namespace RenderSettingsCpp;
    m_Fog = false;
    m_FogColor = kDefaultFogColor;
    m_FogMode = static_cast<int32_t>(FogMode::kExponentialSquared);
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientSkyColor = kDefaultSkyColor;
    m_AmbientEquatorColor = kDefaultEquatorColor;
    m_AmbientGroundColor = kDefaultGroundColor;
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = static_cast<int32_t>(AmbientMode::kSkybox);
    m_SubtractiveShadowColor = kDefaultShadowColor;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture = nullptr;
    m_SpotCookie = nullptr;
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_ReflectionIntensity = 1.0f;
    m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    m_UseRadianceAmbientProbe = false;
}

void RenderSettings::CheckConsistency()
{
    using namespace RenderSettingsCpp;
    Super::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    // Rounds first and limits second: 100 lies 36 above 64 and 28 below 128, so it becomes 128
    // before the clamp.
    m_DefaultReflectionResolution = std::clamp(NearestPowerOfTwo(m_DefaultReflectionResolution),
                                               kMinReflectionResolution, kMaxReflectionResolution);
    // The end gives way and the start stays: start 50 with end 20 yields an end of 50.01.
    if (m_LinearFogEnd < m_LinearFogStart + kMinLinearFogRange)
        m_LinearFogEnd = m_LinearFogStart + kMinLinearFogRange;
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, kMaxReflectionBounces);
}

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Settings loaded for a scene that is not active yet are not applied here; the scene change
    // callback does it once they are in the slot.
    if (mode == AwakeFromLoadMode::Default && IsCurrent())
        ApplySettings();
}

Light* RenderSettings::GetSun(uint64_t sceneMask) const
{
    // An assigned sun wins without being tested against sceneMask; the mask only limits the search
    // for the brightest directional light.
    if (Light* sun = m_Sun.Resolve())
        return sun;
    return LightCulling::FindBrightestDirectionalLight(false, sceneMask);
}

void RenderSettings::SetStoredSun(Light* sun)
{
    m_Sun = sun;
}

bool RenderSettings::IsCurrent() const
{
    return GetManagerPtrFromContext(kRenderSettingsSlot) == this;
}

void RenderSettings::ApplySettings()
{
    // Keeps the settings of an inactive scene from overwriting the globals of the active one.
    if (!IsCurrent())
        return;
    if (ShaderPassContext* context = GetShaderPassContext())
    {
        using RenderSettingsCpp::SetGlobalTexture;
        // Starting values for the light globals: white cookie and shadow textures and a black
        // light colour. Without a pass context they are skipped, but the steps after this block
        // still run.
        SetGlobalTexture(*context, "_LightTextureB0", GetAttenuationTexture());
        SetGlobalTexture(*context, "_LightTexture0", GetWhiteTexture());
        SetGlobalTexture(*context, "_ShadowMapTexture", GetWhiteTexture());
        ShaderPropertySheet& sheet = context->properties;
        sheet.SetFloat(FastPropertyName::ToID("_LightAsQuad"), 0, 0.0f);
        sheet.SetVector(FastPropertyName::ToID("_LightPos"), Vector4f(0.0f, 0.0f, 0.0f, 1.0f), 0);
        sheet.SetVector(FastPropertyName::ToID("_LightDir"), Vector4f(0.0f, 0.0f, 1.0f, 0.0f), 0);
        sheet.SetVector(FastPropertyName::ToID("_LightColor"), Vector4f(0.0f), 0);
        sheet.SetVector(FastPropertyName::ToID("quarn_Lightmap_HDR"), Vector4f(0.0f), 0);
        sheet.SetVector(FastPropertyName::ToID("quarn_DynamicLightmap_HDR"), Vector4f(0.0f), 0);
    }
    // A cookie that was assigned is kept. A null one is looked up on each apply, so a lookup
    // installed late still takes effect.
    if (GetSpotCookie() == nullptr)
        m_SpotCookie = RenderSettingsCpp::FindSoftCookie();
    UpdateAmbientProbe();
    ApplyFog();
    ApplyHaloTexture();
    ApplyDefaultReflection();
    UpdateIndirectSpecularColor();
    RefreshLightHalosAndFlares();
}

void RenderSettings::RefreshLightHalosAndFlares()
{
    LightManager* lights = GetLightManagerPtr();
    if (lights == nullptr)
        return;
    const List<Light>& list = lights->GetLights();
    for (ListNode<Light>* node = list.Front(); node != nullptr; node = list.Next(*node))
    {
        node->GetData()->UpdateHalo();
        node->GetData()->UpdateFlare();
    }
}

void RenderSettings::SetHaloStrength(float strength)
{
    // Settings that are not current only keep the value; ApplySettings refreshes the lights once
    // they become current.
    m_HaloStrength = strength;
    if (IsCurrent())
        RefreshLightHalosAndFlares();
}

// Rebuilds the runtime probe from scratch, and the first matching case wins: skybox with a
// material, custom, flat, then three colours. It writes only this object's own member, so it needs
// no IsCurrent test.
void RenderSettings::UpdateAmbientProbe()
{
    using namespace RenderSettingsCpp;
    SphericalHarmonicsL2& probe = m_RuntimeAmbientProbe;
    probe.Clear();
    const bool skybox = m_AmbientMode == static_cast<int32_t>(AmbientMode::kSkybox);
    if (skybox && GetSkyboxMaterial() != nullptr)
    {
        // The intensity is stored as a gamma value and made linear before it scales the linear
        // probe.
        probe.AddWeighted(m_AmbientProbe, GammaToLinearSpace(m_AmbientIntensity));
        return;
    }
    if (m_AmbientMode == static_cast<int32_t>(AmbientMode::kCustom))
    {
        probe = m_AmbientProbe;
        return;
    }
    const ColorRGBAf sky = Linearised(m_AmbientSkyColor);
    const ColorRGBAf equator = Linearised(m_AmbientEquatorColor);
    const ColorRGBAf ground = Linearised(m_AmbientGroundColor);
    // Skybox mode without a material has no sky to take light from, so it falls back to the flat
    // sky colour.
    if (skybox || m_AmbientMode == static_cast<int32_t>(AmbientMode::kFlat))
    {
        probe.AddAmbientLight(sky);
        return;
    }
    // The equator colour lights every direction, and two opposite lights add the differences. With
    // sky 0.5, equator 0.2 and ground 0.1, the light from above adds 0.3 and the one from below
    // adds -0.1, so negative colours are normal here.
    if (m_UseRadianceAmbientProbe)
    {
        probe.AddAmbientLight(equator);
        probe.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), Minus(sky, equator));
        probe.AddDirectionalLight(Vector3f(0.0f, -1.0f, 0.0f), Minus(ground, equator));
        return;
    }
    // In face order +X, -X, +Y, -Y, +Z, -Z, so the sky must be at index 2 and the ground at index
    // 3.
    const ColorRGBAf faces[6] = {equator, equator, sky, ground, equator, equator};
    for (int face = 0; face < 6; ++face)
        AccumulateUniformFace(probe, face, faces[face]);
}

void RenderSettings::ApplyFog()
{
    using namespace RenderSettingsCpp;
    if (!IsCurrent())
        return;
    const bool on = m_Fog && m_FogMode != static_cast<int32_t>(FogMode::kNone);
    const bool linear = m_FogMode == static_cast<int32_t>(FogMode::kLinear);
    Vector4f params(0.0f);
    // With fog off, the device still receives these neutral values, so nothing of an earlier
    // scene's fog remains.
    float start = kFogOffStart, end = kFogOffEnd, density = 0.0f;
    if (on)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        const float range = end - start;
        const float g = linear && std::fabs(range) > kFogLinearEpsilon ? 1.0f / range : 0.0f;
        // The last two parameters make linear fog one multiply and add: distance * z + w equals
        // (end - distance) / (end - start). For start 0 and end 300, z is -1/300 and w is 1,
        // giving 1 at distance 0, 0.5 at 150 and 0 at 300. Other modes leave both at 0.
        params = Vector4f(density * 1.2011224f, density * 1.442695f, linear ? -g : 0.0f, linear ? end * g : 0.0f);
    }
    // Scenes become active before graphics start (and in runs without a device): the device's
    // values then come with the next activation.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetBuiltinParamVector(kShaderVecFogStart, Vector4f(start));
        device.SetBuiltinParamVector(kShaderVecFogEnd, Vector4f(end));
        device.SetBuiltinParamVector(kShaderVecFogDensity, Vector4f(density));
        device.SetBuiltinParamVector(kShaderVecFogParams, params);
        device.SetBuiltinParamVector(kShaderVecFogColor, ToVector(LinearisedInLinearSpace(m_FogColor)));
    }
    if (ShaderPassContext* context = GetShaderPassContext())
    {
        // All three are turned off first, so changing the mode never leaves two fog keywords on
        // together.
        for (int32_t keyword : kFogKeywords)
            context->keywords.Disable(keyword);
        // The mode is a plain stored integer; this range test keeps the table index within 0 to 2,
        // and a mode outside it enables no keyword.
        if (on && m_FogMode >= static_cast<int32_t>(FogMode::kLinear) &&
            m_FogMode <= static_cast<int32_t>(FogMode::kExponentialSquared))
            context->keywords.Enable(kFogKeywords[m_FogMode - 1]);
    }
}

void RenderSettings::SetupAmbientShaderGlobals()
{
    using namespace RenderSettingsCpp;
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetBuiltinParamVector(kShaderVecLightModelAmbient, ToVector(GetLegacyAmbient()));
    device.SetBuiltinParamVector(kShaderVecAmbientSky, ToVector(LinearisedInLinearSpace(m_AmbientSkyColor)));
    device.SetBuiltinParamVector(kShaderVecAmbientEquator, ToVector(LinearisedInLinearSpace(m_AmbientEquatorColor)));
    device.SetBuiltinParamVector(kShaderVecAmbientGround, ToVector(LinearisedInLinearSpace(m_AmbientGroundColor)));
    // Passed without conversion, because UpdateIndirectSpecularColor has already fitted it to the
    // active colour space.
    device.SetBuiltinParamVector(kShaderVecIndirectSpecColor, ToVector(m_IndirectSpecularColor));
    device.SetBuiltinParamVector(kShaderVecShadowColor, ToVector(LinearisedInLinearSpace(m_SubtractiveShadowColor)));
}

void RenderSettings::ApplyHaloTexture()
{
    ShaderPassContext* context = GetShaderPassContext();
    if (context == nullptr)
        return;
    Texture2D* halo = GetHaloTexture();
    // The member function hides the free function of the same name, so the leading :: is needed to
    // reach the fallback texture.
    RenderSettingsCpp::SetGlobalTexture(*context, "_HaloFalloff", halo != nullptr ? halo : ::GetHaloTexture());
}

void RenderSettings::ApplyDefaultReflection()
{
    // Mode 0 takes the generated skybox cubemap, and every other value the custom one. The applied
    // copies are updated even while no reflection probe manager exists.
    m_AppliedDefaultReflection = m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection : m_CustomReflection;
    m_AppliedReflectionIntensity = m_ReflectionIntensity;
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->SetDefaultReflection(m_AppliedDefaultReflection.GetInstanceID(), m_AppliedReflectionIntensity);
}

void RenderSettings::UpdateIndirectSpecularColor()
{
    using namespace RenderSettingsCpp;
    if (GetSkyboxMaterial() == nullptr)
    {
        m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    const float intensity = m_ReflectionIntensity;
    // Takes the constant term of each channel from the stored probe, not the runtime one, so
    // ambient mode and ambient intensity have no influence. A term of 0.4 with intensity 0.5 gives
    // 0.2, and alpha carries the intensity itself, unconverted.
    ColorRGBAf color(m_AmbientProbe.Get(0, 0) * intensity, m_AmbientProbe.Get(1, 0) * intensity,
                     m_AmbientProbe.Get(2, 0) * intensity, intensity);
    if (GetActiveColorSpace() == kGammaColorSpace)
        color = ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b),
                           color.a);
    m_IndirectSpecularColor = color;
}

void RenderSettings::SetFogEnabled(bool enabled)
{
    m_Fog = enabled;
    ApplyFog();
}

void RenderSettings::SetLinearFogDistances(float start, float end)
{
    // Only stored: shaders see the new distances after the next ApplyFog.
    m_LinearFogStart = start;
    m_LinearFogEnd = end;
}

void RenderSettings::SetAmbientColors(const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground)
{
    // Only stored as well; the runtime probe keeps the old colours until UpdateAmbientProbe runs.
    m_AmbientSkyColor = sky;
    m_AmbientEquatorColor = equator;
    m_AmbientGroundColor = ground;
}

ColorRGBAf RenderSettings::GetLegacyAmbient() const
{
    // Halving follows the conversion, since half of a linear value is not the linear form of half
    // the stored one. Alpha is halved too.
    const ColorRGBAf color = RenderSettingsCpp::LinearisedInLinearSpace(m_AmbientSkyColor);
    return ColorRGBAf(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f);
}

void RenderSettings::SetAmbientIntensity(float intensity)
{
    m_AmbientIntensity = intensity;
    // The intensity shows in the probe only in skybox mode with a material; the other cases
    // rebuild the same result.
    UpdateAmbientProbe();
}

Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial;
}

void RenderSettings::SetSkyboxMaterial(Material* material)
{
    // Whether a material is present decides the ambient case and the indirect specular colour, and
    // both follow only when they are next updated.
    m_SkyboxMaterial = material;
}

Texture2D* RenderSettings::GetHaloTexture() const
{
    return m_HaloTexture;
}

void RenderSettings::SetHaloTexture(Texture2D* texture)
{
    m_HaloTexture = texture;
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    return m_SpotCookie;
}

void RenderSettings::SetSpotCookie(Texture2D* texture)
{
    // Setting null does not last: the next ApplySettings puts the looked-up soft cookie in its
    // place.
    m_SpotCookie = texture;
}

RenderSettings* GetRenderSettingsPtr()
{
    // The cast is unchecked and relies on this slot holding nothing but a RenderSettings. An empty
    // slot gives null, which callers have to handle.
    return static_cast<RenderSettings*>(GetManagerPtrFromContext(kRenderSettingsSlot));
}
