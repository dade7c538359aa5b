#pragma once
// The camera side of the glow highlighting. Before its camera renders, GlowCameraEffect rebuilds a
// command buffer that the camera runs before its opaque image effects: every active GlowHighlight draws
// its renderers with flat colours into a full-screen highlight buffer, a down-sampled copy is blurred
// over `iterations` passes and cut back into the highlight buffer (only outside the drawn shapes), and
// the image-effect step composites the highlight buffer over the camera's image. PresetGlowCameraEffect
// adds named blur settings; GlowEffectChain composites several effects in one image-effect step.
// Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Rendering/CommandBuffer.h"
#include "ScriptAPI/Core/Shader.h"
#include "StandIns/ScriptRuntime/HashSet.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace OstrevanPlugins
{
class GlowEffectChain;

// The shader property IDs of the glow's properties, made once and kept for the process.
class GlowShaderIds final : public System::Object
{
    SCRIPT_CLASS(GlowShaderIds, System::Object)

public:
    void Ctor();
    static ScriptRuntime::Ref<GlowShaderIds> get_Instance();
    // A fixed name as a script string.
    SCRIPT_HIDDEN static ScriptRuntime::Ref<System::String> Text(const char* text)
    {
        return System::String::FromUtf8(text);
    }

    int32_t mainTexture = 0;
    int32_t color = 0;
    int32_t cutoff = 0;
    int32_t intensity = 0;
    int32_t cull = 0;
    int32_t blurBuffer1 = 0;
    int32_t blurBuffer2 = 0;
    int32_t highlightTexture = 0;
    int32_t offset = 0;

private:
    SCRIPT_HIDDEN static inline ScriptRuntime::Ref<GlowShaderIds> s_Instance;
};

// Named blur settings; equal when every field is (the name by ordinal comparison).
struct GlowPreset
{
    SCRIPT_STRUCT(GlowPreset)
    ScriptRuntime::Ref<System::String> name;
    int32_t downsampleFactor;
    int32_t iterations;
    float blurMinSpread;
    float blurSpread;
    float blurIntensity;
    int32_t blurDirections;

    ScriptRuntime::Ref<System::String> get_name() const { return name; }
    void set_name(ScriptRuntime::Ref<System::String> value) { name = value; }
    int32_t get_downsampleFactor() const { return downsampleFactor; }
    void set_downsampleFactor(int32_t value) { downsampleFactor = value; }
    int32_t get_iterations() const { return iterations; }
    void set_iterations(int32_t value) { iterations = value; }
    float get_blurMinSpread() const { return blurMinSpread; }
    void set_blurMinSpread(float value) { blurMinSpread = value; }
    float get_blurSpread() const { return blurSpread; }
    void set_blurSpread(float value) { blurSpread = value; }
    float get_blurIntensity() const { return blurIntensity; }
    void set_blurIntensity(float value) { blurIntensity = value; }
    int32_t get_blurDirections() const { return blurDirections; }
    void set_blurDirections(int32_t value) { blurDirections = value; }
    bool Equals(GlowPreset other) const;
    // The six numbers equal (the name not compared).
    SCRIPT_HIDDEN bool SameSettings(const GlowPreset& other) const;
    SCRIPT_HIDDEN static GlowPreset Make(const char* name, int32_t downsampleFactor, int32_t iterations,
                                         float blurMinSpread, float blurSpread, float blurIntensity,
                                         int32_t blurDirections);
};

class GlowCameraEffect : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GlowCameraEffect, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kCommandBufferName = "Glow highlight";
    SCRIPT_HIDDEN static constexpr int32_t kEffectShaderCount = 3;
    SCRIPT_HIDDEN static constexpr int32_t kBlur = 0;
    SCRIPT_HIDDEN static constexpr int32_t kCut = 1;
    SCRIPT_HIDDEN static constexpr int32_t kComposite = 2;

    virtual int32_t GetAntiAliasing();
    virtual bool CheckSupported(bool verbose);
    virtual void RebuildCommandBuffer();
    virtual void Composite(ScriptRuntime::Ref<QuarnEngine::RenderTexture> source,
                           ScriptRuntime::Ref<QuarnEngine::RenderTexture> destination);

    int32_t get_downsampleFactor() { return downsampleFactor; }
    // Refuses (with a warning) 0 and any value that is no power of two.
    void set_downsampleFactor(int32_t value);
    int32_t get_iterations() { return iterations; }
    void set_iterations(int32_t value);
    float get_blurMinSpread() { return blurMinSpread; }
    void set_blurMinSpread(float value);
    float get_blurSpread() { return blurSpread; }
    void set_blurSpread(float value);
    float get_blurIntensity() { return blurIntensity; }
    void set_blurIntensity(float value);
    int32_t get_blurDirections() { return blurDirections; }
    void set_blurDirections(int32_t value);
    ScriptRuntime::Ref<GlowEffectChain> get_chain() { return chain; }
    void set_chain(ScriptRuntime::Ref<GlowEffectChain> value);
    int32_t get_antiAliasing() { return antiAliasing; }
    void set_antiAliasing(int32_t value);
    bool get_isSupported() { return CheckSupported(false); }

    static bool IsGlowCamera(ScriptRuntime::Ref<QuarnEngine::Camera> camera);
    static void SetKeyword(ScriptRuntime::Ref<QuarnEngine::Material> material, ScriptRuntime::Ref<System::String> keyword,
                           bool on);

    void OnEnable();
    // The enabled effect's set-up once the system is known to run it: its materials, its command
    // buffer on the camera, its place among the glow cameras and in its chain.
    SCRIPT_HIDDEN void Attach();
    void OnDisable();
    void OnPreRender();
    void OnRenderImage(ScriptRuntime::Ref<QuarnEngine::RenderTexture> source,
                       ScriptRuntime::Ref<QuarnEngine::RenderTexture> destination);

    ScriptRuntime::Ref<QuarnEngine::Rendering::CommandBuffer> commandBuffer;
    int32_t cachedWidth = -1;
    int32_t cachedHeight = -1;
    int32_t cachedAntiAliasing = -1;
    int32_t downsampleFactor = 4;
    int32_t iterations = 2;
    float blurMinSpread = 0.65f;
    float blurSpread = 0.25f;
    float blurIntensity = 0.3f;
    int32_t blurDirections = 0;
    ScriptRuntime::Ref<GlowEffectChain> chain;
    int32_t antiAliasing = 0;
    QuarnEngine::Rendering::RenderTargetIdentifier highlightBufferTarget{};
    QuarnEngine::Rendering::RenderTargetIdentifier blurTarget1{};
    QuarnEngine::Rendering::RenderTargetIdentifier blurTarget2{};
    ScriptRuntime::Ref<QuarnEngine::RenderTexture> highlightBuffer;
    ScriptRuntime::Ref<QuarnEngine::Camera> targetCamera;
    ScriptRuntime::Ref<QuarnEngine::Material> blurMaterial;
    ScriptRuntime::Ref<QuarnEngine::Material> cutMaterial;
    ScriptRuntime::Ref<QuarnEngine::Material> compositeMaterial;

    // The three effect shaders (blur, cut, composite) and one shared material each, made at the first
    // enable of any effect; a missing shader leaves its slots empty and fails the support check.
    SCRIPT_HIDDEN static inline ScriptRuntime::Ref<System::Array<QuarnEngine::Shader>> s_Shaders;
    SCRIPT_HIDDEN static inline ScriptRuntime::Ref<System::Array<QuarnEngine::Material>> s_Materials;
    SCRIPT_HIDDEN static inline bool s_SharedMade = false;
    SCRIPT_HIDDEN static inline ScriptRuntime::Ref<System::Collections::Generic::HashSet<QuarnEngine::Camera>> s_GlowCameras;
    SCRIPT_HIDDEN static const char* EffectShaderName(int32_t index);

private:
    SCRIPT_HIDDEN static void MakeSharedMaterials();
    SCRIPT_HIDDEN static ScriptRuntime::Ref<System::Collections::Generic::HashSet<QuarnEngine::Camera>> GlowCameras();
    SCRIPT_HIDDEN void ApplyBlurKeywords();
    SCRIPT_HIDDEN void RemakeHighlightBuffer(int32_t width, int32_t height, int32_t samples);
};

// A read-only view of a preset list.
class GlowPresetView final : public System::Object
{
    SCRIPT_CLASS(GlowPresetView, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<System::Collections::Generic::List<GlowPreset>> list);
    int32_t get_Count();
    GlowPreset get_Item(int32_t index);

private:
    ScriptRuntime::Ref<System::Collections::Generic::List<GlowPreset>> m_List;
};

class PresetGlowCameraEffect final : public GlowCameraEffect
{
    SCRIPT_CLASS(PresetGlowCameraEffect, GlowCameraEffect)

public:
    void Ctor();
    ScriptRuntime::Ref<GlowPresetView> get_presets();
    bool GetPreset(ScriptRuntime::Ref<System::String> name, ScriptRuntime::Out<GlowPreset> preset);
    bool AddPreset(GlowPreset preset, bool overwrite);
    bool RemovePreset(ScriptRuntime::Ref<System::String> name);
    bool LoadPreset(ScriptRuntime::Ref<System::String> name);
    void ApplyPreset(GlowPreset preset);
    void ClearPresets();

    // The seven presets every new effect starts with.
    SCRIPT_HIDDEN static ScriptRuntime::Ref<System::Collections::Generic::List<GlowPreset>> DefaultPresets();

    ScriptRuntime::Ref<System::Collections::Generic::List<GlowPreset>> presetList;
    ScriptRuntime::Ref<GlowPresetView> presetView;

private:
    SCRIPT_HIDDEN int32_t IndexOf(const ScriptRuntime::Ref<System::String>& name);
    SCRIPT_HIDDEN static inline ScriptRuntime::Ref<System::Collections::Generic::List<GlowPreset>> s_Defaults;
};

class GlowEffectChain final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GlowEffectChain, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    virtual void Register(ScriptRuntime::Ref<GlowCameraEffect> effect);
    virtual void Unregister(ScriptRuntime::Ref<GlowCameraEffect> effect);
    void OnRenderImage(ScriptRuntime::Ref<QuarnEngine::RenderTexture> source,
                       ScriptRuntime::Ref<QuarnEngine::RenderTexture> destination);

    ScriptRuntime::Ref<System::Collections::Generic::List<GlowCameraEffect>> effects;
};
} // namespace OstrevanPlugins
