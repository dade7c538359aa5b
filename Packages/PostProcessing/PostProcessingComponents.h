#pragma once
// The effect components the camera behaviour drives, one per effect, each bound to its model of the
// profile at every pre-cull (Init). A component is active only while its model says so and the frame
// is not interrupted by a debug view; an active component adds its depth-texture bits (GetCameraFlags)
// and writes its inputs into the uber material (Prepare) or fills a command buffer. Effects whose passes
// this stack does not draw report themselves inactive, so they add no bit, buffer or uber input. Bloom
// colour grading, eye adaptation, depth of field and temporal anti-aliasing have files of their own.
// Main thread.
#include "Packages/PostProcessing/PostProcessingContext.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Vector4.h"

namespace PostProcessing
{
// A keyword or property name as the material takes it.
inline Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

class PostProcessingComponentBase : public System::Object
{
    SCRIPT_CLASS(PostProcessingComponentBase, System::Object)

public:
    virtual QuarnEngine::DepthTextureMode GetCameraFlags() { return QuarnEngine::DepthTextureMode::None; }
    virtual bool get_active() = 0;
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual Ref<PostProcessingModel> GetModel() { return model; }
    void Init(Ref<PostProcessingContext> pcontext, Ref<PostProcessingModel> pmodel)
    {
        context = std::move(pcontext);
        model = std::move(pmodel);
    }

    Ref<PostProcessingContext> context;
    Ref<PostProcessingModel> model;

protected:
    // The model is on and no debug view replaced the frame.
    bool ModelActive() { return model && model->get_enabled() && !context->get_interrupted(); }
    // A debug view's picture at the given size, 8 pixels in from the top left of the camera's viewport.
    void DrawAtViewportCorner(const Ref<QuarnEngine::Texture>& texture, int32_t width, int32_t height);
};

// Effects that work inside the camera's rendering through a command buffer at one camera event.
class PostProcessingComponentCommandBuffer : public PostProcessingComponentBase
{
    SCRIPT_CLASS(PostProcessingComponentCommandBuffer, PostProcessingComponentBase)

public:
    virtual int32_t GetCameraEvent() = 0;
    virtual Ref<System::String> GetName() = 0;
};

// Effects of the image pass: they write their parameters and keywords into a material.
class PostProcessingComponentRenderTexture : public PostProcessingComponentBase
{
    SCRIPT_CLASS(PostProcessingComponentRenderTexture, PostProcessingComponentBase)

public:
    virtual void Prepare(Ref<QuarnEngine::Material> material) {}
};

// The camera events the command-buffer effects name (the engine's CameraEvent numbers).
struct CameraEvents
{
    static constexpr int32_t kBeforeReflections = 8;
    static constexpr int32_t kBeforeImageEffectsOpaque = 12;
    static constexpr int32_t kAfterImageEffectsOpaque = 13;
    static constexpr int32_t kBeforeImageEffects = 18;
};

class DebugViewsComponent final : public PostProcessingComponentCommandBuffer
{
    SCRIPT_CLASS(DebugViewsComponent, PostProcessingComponentCommandBuffer)

public:
    // The views draw nothing here; the model's willInterrupt still steers the frame order.
    bool get_active() override { return false; }
    int32_t GetCameraEvent() override { return CameraEvents::kBeforeImageEffectsOpaque; }
    Ref<System::String> GetName() override { return System::String::FromUtf8("Debug Views"); }
};

class AmbientOcclusionComponent final : public PostProcessingComponentCommandBuffer
{
    SCRIPT_CLASS(AmbientOcclusionComponent, PostProcessingComponentCommandBuffer)

public:
    bool get_active() override { return false; }
    int32_t GetCameraEvent() override { return CameraEvents::kBeforeImageEffectsOpaque; }
    Ref<System::String> GetName() override { return System::String::FromUtf8("Ambient Occlusion"); }
};

class ScreenSpaceReflectionComponent final : public PostProcessingComponentCommandBuffer
{
    SCRIPT_CLASS(ScreenSpaceReflectionComponent, PostProcessingComponentCommandBuffer)

public:
    bool get_active() override { return false; }
    int32_t GetCameraEvent() override { return CameraEvents::kAfterImageEffectsOpaque; }
    Ref<System::String> GetName() override { return System::String::FromUtf8("Screen-space Reflections"); }
};

class FogComponent final : public PostProcessingComponentCommandBuffer
{
    SCRIPT_CLASS(FogComponent, PostProcessingComponentCommandBuffer)

public:
    bool get_active() override { return false; }
    int32_t GetCameraEvent() override { return CameraEvents::kAfterImageEffectsOpaque; }
    Ref<System::String> GetName() override { return System::String::FromUtf8("Fog"); }
};

class MotionBlurComponent final : public PostProcessingComponentCommandBuffer
{
    SCRIPT_CLASS(MotionBlurComponent, PostProcessingComponentCommandBuffer)

public:
    bool get_active() override { return false; }
    int32_t GetCameraEvent() override { return CameraEvents::kBeforeImageEffects; }
    Ref<System::String> GetName() override { return System::String::FromUtf8("Motion Blur"); }
    // Drops the frame-blending history.
    void ResetHistory() {}
};

// Shifts the colour channels towards the screen's edges through a spectral lookup: the profile's, or a
// built-in three-texel red, green, blue one made on first use and destroyed on disable.
class ChromaticAberrationComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(ChromaticAberrationComponent, PostProcessingComponentRenderTexture)

public:
    bool get_active() override;
    void Prepare(Ref<QuarnEngine::Material> uberMaterial) override;
    void OnDisable() override;
    // The built-in lookup (null until first used without a spectral texture of the profile's).
    Ref<QuarnEngine::Texture2D> get_spectrumLut() { return m_SpectrumLut; }

private:
    Ref<ChromaticAberrationModel> Model() { return ScriptRuntime::Cast<ChromaticAberrationModel>(model.Get()); }

    Ref<QuarnEngine::Texture2D> m_SpectrumLut;
};

// A designer's colour table: a strip of h x h cells h * h wide and h high (256 x 16); a table of any
// other shape leaves the effect inactive.
class UserLutComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(UserLutComponent, PostProcessingComponentRenderTexture)

public:
    bool get_active() override;
    void Prepare(Ref<QuarnEngine::Material> uberMaterial) override;
    // The user lookup-table view: the table at its own size, 8 pixels in from the viewport's top left.
    void OnGUI();
    // The table's shape test: its height is the integer square root of its width.
    static bool IsValidShape(int32_t width, int32_t height);

private:
    Ref<UserLutModel> Model() { return ScriptRuntime::Cast<UserLutModel>(model.Get()); }
};

// Film grain from a 192 x 192 half-float noise texture regenerated every frame at a phase of the
// frame's time, placed at a random offset; inactive where half-float targets cannot be drawn into.
class GrainComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(GrainComponent, PostProcessingComponentRenderTexture)

public:
    SCRIPT_HIDDEN static constexpr int32_t kTextureSize = 192;

    bool get_active() override;
    void Prepare(Ref<QuarnEngine::Material> material) override;
    void OnDisable() override;

private:
    Ref<GrainModel> Model() { return ScriptRuntime::Cast<GrainModel>(model.Get()); }

    Ref<QuarnEngine::RenderTexture> m_GrainLookupRT;
};

// Darkens the borders: parametrically (classic: centre, intensity, smoothness, roundness) or through a
// mask texture (masked). A masked vignette without mask or opacity sets only its colour.
class VignetteComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(VignetteComponent, PostProcessingComponentRenderTexture)

public:
    bool get_active() override { return ModelActive(); }
    void Prepare(Ref<QuarnEngine::Material> uberMaterial) override;
    // The classic settings vector: (intensity * 3, smoothness * 5, the roundness exponent, rounded).
    static QuarnEngine::Vector4 ClassicSettings(const VignetteModel::Settings& settings);

private:
    Ref<VignetteModel> Model() { return ScriptRuntime::Cast<VignetteModel>(model.Get()); }
};

// Noise against banding: one of 64 noise textures a frame (loaded from the resources on first use), at
// a random offset.
class DitheringComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(DitheringComponent, PostProcessingComponentRenderTexture)

public:
    SCRIPT_HIDDEN static constexpr int32_t kTextureCount = 64;
    // The resource path of noise texture i is this followed by i.
    SCRIPT_HIDDEN static constexpr const char* kTexturePathPrefix = "PostProcessing/Dithering/Noise";

    bool get_active() override { return ModelActive(); }
    void Prepare(Ref<QuarnEngine::Material> material) override;
    void OnDisable() override { m_NoiseTextures = nullptr; }
    // The noise texture the last Prepare used.
    int32_t get_textureIndex() { return m_TextureIndex; }

private:
    void LoadNoiseTextures();

    int32_t m_TextureIndex = 0;
    Ref<System::Array<QuarnEngine::Texture2D>> m_NoiseTextures;
};

// The spatial anti-aliasing filter, drawn as the chain's last pass with one of five presets; grain and
// dithering may have been prepared into its material first.
class FxaaComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(FxaaComponent, PostProcessingComponentRenderTexture)

public:
    bool get_active() override;
    void Render(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::RenderTexture> destination);
    // The preset's quality vector (sub-pixel removal, edge threshold, minimum luminance, 0) and console
    // vector (spread, sharpness, edge threshold, minimum luminance).
    static QuarnEngine::Vector4 QualitySettings(AntialiasingModel::FxaaPreset preset);
    static QuarnEngine::Vector4 ConsoleSettings(AntialiasingModel::FxaaPreset preset);

private:
    Ref<AntialiasingModel> Model() { return ScriptRuntime::Cast<AntialiasingModel>(model.Get()); }
};
} // namespace PostProcessing
