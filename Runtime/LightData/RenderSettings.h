#pragma once
// RenderSettings (class ID 104): a scene's fog, ambient lighting, skybox material, halo and flare
// strengths, default reflection, sun and subtractive shadow colour. There is one per loaded scene;
// the active scene's sits in slot 21 of the manager table, and only that one ever writes shader
// globals (fog parameters and keywords, ambient colours, the light defaults of the shared pass
// context). A scene loaded additively takes effect when it becomes the active scene.
//
// Threads: main thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

class GfxDevice;
class Light;
class Material;
class Texture2D;

enum class FogMode : int32_t
{
    kNone = 0,
    kLinear = 1,
    kExponential = 2,
    kExponentialSquared = 3,
};

// Any stored value other than these behaves as trilight.
enum class AmbientMode : int32_t
{
    kSkybox = 0,
    kTrilight = 1,
    kFlat = 3,
    kCustom = 4,
};

class RenderSettings final : public LevelGameManager
{
    QUARN_DECLARE_OBJECT(RenderSettings, LevelGameManager)
    // Version 9: "m_Fog" (bool, aligned), "m_FogColor", "m_FogMode", "m_FogDensity", "m_LinearFogStart",
    // "m_LinearFogEnd", "m_AmbientSkyColor", "m_AmbientEquatorColor", "m_AmbientGroundColor",
    // "m_AmbientIntensity", "m_AmbientMode" (aligned), "m_SubtractiveShadowColor", "m_SkyboxMaterial",
    // "m_HaloStrength", "m_FlareStrength", "m_FlareFadeSpeed", "m_HaloTexture", "m_SpotCookie",
    // "m_DefaultReflectionMode", "m_DefaultReflectionResolution", "m_ReflectionBounces",
    // "m_ReflectionIntensity", "m_CustomReflection", "m_AmbientProbe" ("SphericalHarmonicsL2", 27
    // floats "sh[0]" ...), "m_GeneratedSkyboxReflection", "m_Sun", "m_IndirectSpecularColor",
    // "m_UseRadianceAmbientProbe" (bool, last). The converting reader takes versions 1 to 8.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int16_t kStoredVersion = 9;
    static constexpr float kFogOffStart = 10000.0f;
    static constexpr float kFogOffEnd = 20000.0f;
    // The resolution limits of generated reflections.
    static constexpr int32_t kMinReflectionResolution = 16;
    static constexpr int32_t kMaxReflectionResolution = 2048;
    static constexpr int32_t kMaxReflectionBounces = 5;

    RenderSettings(MemLabelId label, ObjectCreationMode mode);

    // The defaults of every field but the skybox material, the custom and generated reflections,
    // the baked ambient probe and the sun.
    void Reset() override;
    // Fog density and halo strength into 0..1, the reflection resolution to the nearest power of
    // two (a tie goes up) in 16..2048, the linear fog end at least start + 0.01, bounces 1..5.
    void CheckConsistency() override;
    // Mode 0 applies the settings when this is the current instance.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    static void InitializeClass();
    static void CleanupClass();

    // Everything into shader globals, when this is the current instance: the light defaults, the
    // spot cookie's fallback, the ambient probe, fog, the halo texture, the default
    // reflection and the indirect specular colour. Lights' halos and flares are not refreshed: this
    // build has no light manager.
    void ApplySettings();
    // The runtime ambient probe from the ambient mode and colours (or the baked probe).
    void UpdateAmbientProbe();
    // Fog parameters and the fog keyword, when this is the current instance; fog on with mode 0
    // counts as off.
    void ApplyFog();
    // "glstate_lightmodel_ambient", the three ambient colours, the indirect specular colour and the
    // shadow colour as built-in vectors.
    void SetupAmbientShaderGlobals();
    void ApplyHaloTexture();
    // Every listed light refreshes its halo and flare entries from the strengths and fade speed.
    void RefreshLightHalosAndFlares();
    void ApplyDefaultReflection();
    void UpdateIndirectSpecularColor();

    bool GetFogEnabled() const { return m_Fog; }
    void SetFogEnabled(bool enabled);
    ColorRGBAf GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color) { m_FogColor = color; }
    FogMode GetFogMode() const { return static_cast<FogMode>(m_FogMode); }
    void SetFogMode(FogMode mode) { m_FogMode = static_cast<int32_t>(mode); }
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density) { m_FogDensity = density; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetLinearFogDistances(float start, float end);

    ColorRGBAf GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    ColorRGBAf GetAmbientEquatorColor() const { return m_AmbientEquatorColor; }
    ColorRGBAf GetAmbientGroundColor() const { return m_AmbientGroundColor; }
    void SetAmbientColors(const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground);
    // The ambient sky colour, linearised in linear colour space, all four channels halved.
    ColorRGBAf GetLegacyAmbient() const;
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    // Sets the intensity, then updates the ambient probe.
    void SetAmbientIntensity(float intensity);
    // The stored value, which may be none of the named modes.
    int32_t GetAmbientModeValue() const { return m_AmbientMode; }
    void SetAmbientMode(AmbientMode mode) { m_AmbientMode = static_cast<int32_t>(mode); }
    bool GetUseRadianceAmbientProbe() const { return m_UseRadianceAmbientProbe; }
    void SetUseRadianceAmbientProbe(bool use) { m_UseRadianceAmbientProbe = use; }
    ColorRGBAf GetSubtractiveShadowColor() const { return m_SubtractiveShadowColor; }
    void SetSubtractiveShadowColor(const ColorRGBAf& color) { m_SubtractiveShadowColor = color; }

    Material* GetSkyboxMaterial() const;
    void SetSkyboxMaterial(Material* material);
    float GetHaloStrength() const { return m_HaloStrength; }
    // The listed lights' halos follow.
    void SetHaloStrength(float strength);
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    Texture2D* GetHaloTexture() const;
    void SetHaloTexture(Texture2D* texture);
    // The spot cookie resolved; null when unset.
    Texture2D* GetSpotCookie() const;
    void SetSpotCookie(Texture2D* texture);
    int32_t GetDefaultReflectionMode() const { return m_DefaultReflectionMode; }
    int32_t GetDefaultReflectionResolution() const { return m_DefaultReflectionResolution; }
    void SetDefaultReflectionResolution(int32_t resolution) { m_DefaultReflectionResolution = resolution; }
    int32_t GetReflectionBounces() const { return m_ReflectionBounces; }
    void SetReflectionBounces(int32_t bounces) { m_ReflectionBounces = bounces; }
    float GetReflectionIntensity() const { return m_ReflectionIntensity; }
    void SetReflectionIntensity(float intensity) { m_ReflectionIntensity = intensity; }
    // The default reflection cubemap ApplyDefaultReflection chose (the generated or the custom one),
    // with its intensity, kept for the reflection probes.
    PPtr<Object> GetDefaultReflection() const { return m_AppliedDefaultReflection; }
    float GetDefaultReflectionIntensity() const { return m_AppliedReflectionIntensity; }

    const SphericalHarmonicsL2& GetAmbientProbe() const { return m_AmbientProbe; }
    void SetAmbientProbe(const SphericalHarmonicsL2& probe) { m_AmbientProbe = probe; }
    // The probe UpdateAmbientProbe computed (not stored).
    const SphericalHarmonicsL2& GetRuntimeAmbientProbe() const { return m_RuntimeAmbientProbe; }
    ColorRGBAf GetIndirectSpecularColor() const { return m_IndirectSpecularColor; }
    // The stored sun when it resolves, else the brightest directional light of the light manager
    // (enabled or not) in the scenes of the mask; null when there is none.
    Light* GetSun(uint64_t sceneMask) const;
    PPtr<Light> GetStoredSun() const { return m_Sun; }
    void SetStoredSun(Light* sun);

    // How the spot cookie's fallback "Soft.psd" is found among the built-in resources, which live
    // in a library above this one; null (the start state) finds nothing.
    using TextureResourceLookup = Texture2D* (*)(const char* name);
    static void SetTextureResourceLookup(TextureResourceLookup lookup);
    // Told the default reflection (the cubemap's instance ID, 0 for none, and its intensity) as the
    // current settings apply it: the camera class installs the reflection probes' from its start to
    // its clean-up (Runtime/Camera/RenderSettingsHooks.h); with none installed nothing hears of it.
    using DefaultReflectionSink = void (*)(int32_t textureID, float intensity);
    static void SetDefaultReflectionSink(DefaultReflectionSink sink);

protected:
    ~RenderSettings() override = default;

private:
    template <class TransferFunction> void TransferOlderForms(TransferFunction& transfer);

    bool IsCurrent() const;
    // The table's defaults without the spot cookie's resource lookup (construction may run off the
    // main thread, where built-in resources are not looked up).
    void SetDefaults();

    bool m_Fog = false;
    ColorRGBAf m_FogColor;
    int32_t m_FogMode = static_cast<int32_t>(FogMode::kExponentialSquared);
    float m_FogDensity = 0.01f;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    float m_AmbientIntensity = 1.0f;
    int32_t m_AmbientMode = static_cast<int32_t>(AmbientMode::kSkybox);
    ColorRGBAf m_SubtractiveShadowColor;
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
    int32_t m_DefaultReflectionMode = 0;
    int32_t m_DefaultReflectionResolution = 128;
    int32_t m_ReflectionBounces = 1;
    float m_ReflectionIntensity = 1.0f;
    PPtr<Object> m_CustomReflection; // a cubemap
    SphericalHarmonicsL2 m_AmbientProbe;
    PPtr<Object> m_GeneratedSkyboxReflection; // a cubemap
    PPtr<Light> m_Sun;
    ColorRGBAf m_IndirectSpecularColor;
    bool m_UseRadianceAmbientProbe = false;

    SphericalHarmonicsL2 m_RuntimeAmbientProbe;
    PPtr<Object> m_AppliedDefaultReflection;
    float m_AppliedReflectionIntensity = 1.0f;
};

// The active scene's settings in slot 21, or null when no scene brought any.
RenderSettings* GetRenderSettingsPtr();
