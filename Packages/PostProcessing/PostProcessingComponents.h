#pragma once
// The effect components the camera behaviour drives, one per effect, each bound to its model of the
// profile at every pre-cull (Init). A component is active only while its model says so and the frame
// is not interrupted by a debug view; an active component adds its depth-texture bits (GetCameraFlags)
// and writes its inputs into the uber material (Prepare) or fills a command buffer (the debug views,
// ambient occlusion, screen-space reflection, fog and motion blur, each recording its passes for the
// camera to run at its event). Bloom, colour grading, eye adaptation, depth of field and temporal
// anti-aliasing have files of their own. Main thread.
#include "Packages/PostProcessing/PostProcessingContext.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Rendering/CommandBuffer.h"
#include "ScriptAPI/Core/Vector4.h"

namespace PostProcessing
{
// A keyword or property name as the material takes it.
inline Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

// The property ID of a name a command buffer's globals and temporaries take.
int32_t PropertyId(const char* name);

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

// Effects that work inside the camera's rendering through a command buffer at one camera event: the
// camera behaviour clears and refills it every frame the effect is active and removes it when not.
class PostProcessingComponentCommandBuffer : public PostProcessingComponentBase
{
    SCRIPT_CLASS(PostProcessingComponentCommandBuffer, PostProcessingComponentBase)

public:
    virtual int32_t GetCameraEvent() = 0;
    virtual Ref<System::String> GetName() = 0;
    virtual void PopulateCommandBuffer(Ref<QuarnEngine::Rendering::CommandBuffer> cb) = 0;

protected:
    // The temporary target of the buffer named by the property ID, and the camera's own target.
    static QuarnEngine::Rendering::RenderTargetIdentifier Target(int32_t nameID);
    static QuarnEngine::Rendering::RenderTargetIdentifier CameraTarget();
    // The camera's default colour format: HDR when the camera allows it.
    QuarnEngine::Experimental::Rendering::GraphicsFormat CameraColorFormat();
    SCRIPT_HIDDEN Ref<QuarnEngine::Material> MaterialOf(const char* shaderName, bool clearKeywords);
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
    static constexpr int32_t kAfterFinalPass = 9;
    static constexpr int32_t kBeforeImageEffectsOpaque = 12;
    static constexpr int32_t kAfterImageEffectsOpaque = 13;
    static constexpr int32_t kBeforeImageEffects = 18;
    static constexpr int32_t kBeforeReflections = 21;
};

// The depth, normals and motion-vector views (the other views are drawn by the effects they show);
// drawing one interrupts the context, so every later effect of the frame stays idle.
class DebugViewsComponent final : public PostProcessingComponentCommandBuffer
{
    SCRIPT_CLASS(DebugViewsComponent, PostProcessingComponentCommandBuffer)

public:
    // The arrows of the motion-vector view: one of three line segments per cell of a grid.
    class ArrowArray final : public System::Object
    {
        SCRIPT_CLASS(ArrowArray, System::Object)

    public:
        void BuildMesh(int32_t columns, int32_t rows);
        void Release();

        Ref<QuarnEngine::Mesh> mesh;
        int32_t columnCount = 0;
        int32_t rowCount = 0;
    };

    // Mode Depth, Normals or MotionVectors, whatever the model's enabled flag and the interrupt say.
    bool get_active() override;
    QuarnEngine::DepthTextureMode GetCameraFlags() override;
    int32_t GetCameraEvent() override;
    Ref<System::String> GetName() override;
    void PopulateCommandBuffer(Ref<QuarnEngine::Rendering::CommandBuffer> cb) override;
    void OnDisable() override;
    // The grid's columns for its rows on a screen of that size (integer arithmetic).
    static int32_t ArrowColumns(int32_t rows, int32_t screenWidth, int32_t screenHeight);
    // The grid the last motion-vector view drew (null before).
    Ref<ArrowArray> get_arrows() { return m_Arrows; }

private:
    Ref<DebugViewsModel> Model() { return ScriptRuntime::Cast<DebugViewsModel>(model.Get()); }
    void DepthPass(const Ref<QuarnEngine::Rendering::CommandBuffer>& cb, const Ref<QuarnEngine::Material>& material);
    void MotionVectorsPass(const Ref<QuarnEngine::Rendering::CommandBuffer>& cb,
                           const Ref<QuarnEngine::Material>& material);
    void PrepareArrows();

    Ref<ArrowArray> m_Arrows;
};

class AmbientOcclusionComponent final : public PostProcessingComponentCommandBuffer
{
    SCRIPT_CLASS(AmbientOcclusionComponent, PostProcessingComponentCommandBuffer)

public:
    // Where occlusion is estimated from; the value is the estimating pass.
    enum class OcclusionSource : int32_t
    {
        DepthTexture = 0,
        DepthNormalsTexture = 1,
        GBuffer = 2,
    };

    OcclusionSource get_occlusionSource();
    bool get_ambientOnlySupported();
    bool get_active() override;
    QuarnEngine::DepthTextureMode GetCameraFlags() override;
    int32_t GetCameraEvent() override;
    Ref<System::String> GetName() override;
    void PopulateCommandBuffer(Ref<QuarnEngine::Rendering::CommandBuffer> cb) override;

private:
    Ref<AmbientOcclusionModel> Model() { return ScriptRuntime::Cast<AmbientOcclusionModel>(model.Get()); }
    void SetFogInputs(const Ref<QuarnEngine::Material>& material);
    void Compose(const Ref<QuarnEngine::Rendering::CommandBuffer>& cb, const Ref<QuarnEngine::Material>& material,
                 int32_t occlusion);

    // G-buffer 0 and the camera target, the ambient-only pass's two colour targets.
    Ref<System::Array<QuarnEngine::Rendering::RenderTargetIdentifier>> m_MRT;
};

// Reflections traced against the depth buffer on the deferred path, after the final deferred pass.
class ScreenSpaceReflectionComponent final : public PostProcessingComponentCommandBuffer
{
    SCRIPT_CLASS(ScreenSpaceReflectionComponent, PostProcessingComponentCommandBuffer)

public:
    SCRIPT_HIDDEN static constexpr int32_t kMipLevels = 5;

    QuarnEngine::DepthTextureMode GetCameraFlags() override { return QuarnEngine::DepthTextureMode::Depth; }
    bool get_active() override;
    void OnEnable() override;
    int32_t GetCameraEvent() override { return CameraEvents::kAfterFinalPass; }
    Ref<System::String> GetName() override;
    void PopulateCommandBuffer(Ref<QuarnEngine::Rendering::CommandBuffer> cb) override;
    // The tracing targets' divisor: 1 for quality High (0), else 2.
    static int32_t Downsample(ScreenSpaceReflectionModel::ReflectionQuality quality);
    // (near, -1, 1) for an infinite far plane, else (near * far, near - far, far).
    static QuarnEngine::Vector4 ClipInfo(float nearPlane, float farPlane);

private:
    Ref<ScreenSpaceReflectionModel> Model()
    {
        return ScriptRuntime::Cast<ScreenSpaceReflectionModel>(model.Get());
    }
    void SetMaterialInputs(const Ref<QuarnEngine::Material>& material, int32_t rtW, int32_t rtH);
    void BlurMipChain(const Ref<QuarnEngine::Rendering::CommandBuffer>& cb, const Ref<QuarnEngine::Material>& material,
                      int32_t rtW, int32_t rtH, QuarnEngine::Experimental::Rendering::GraphicsFormat format);

    // Fixed settings of the effect; they only reach the shader.
    bool m_HighlightSuppression = false;
    bool m_TraceBehindObjects = true;
    bool m_TreatBackfaceHitAsMiss = false;
    bool m_BilateralUpsample = true;
    Ref<System::Array<int32_t>> m_ReflectionTextures;
};

// Scene fog as a full-screen pass on the deferred path, where scene shaders do not fog themselves.
class FogComponent final : public PostProcessingComponentCommandBuffer
{
    SCRIPT_CLASS(FogComponent, PostProcessingComponentCommandBuffer)

public:
    bool get_active() override;
    QuarnEngine::DepthTextureMode GetCameraFlags() override { return QuarnEngine::DepthTextureMode::Depth; }
    int32_t GetCameraEvent() override { return CameraEvents::kAfterImageEffectsOpaque; }
    Ref<System::String> GetName() override;
    void PopulateCommandBuffer(Ref<QuarnEngine::Rendering::CommandBuffer> cb) override;
    // The fog colour as the shader takes it: converted to linear in linear colour space.
    static QuarnEngine::Color ShaderFogColor();

private:
    Ref<FogModel> Model() { return ScriptRuntime::Cast<FogModel>(model.Get()); }
};

class MotionBlurComponent;

// Motion blur's reconstruction filter over tiled maximum velocities.
class ReconstructionFilter final : public System::Object
{
    SCRIPT_CLASS(ReconstructionFilter, System::Object)

public:
    void Ctor();
    // The device renders motion vectors.
    bool IsSupported();
    void ProcessImage(Ref<PostProcessingContext> context, Ref<QuarnEngine::Rendering::CommandBuffer> cb,
                      MotionBlurModel::Settings settings, QuarnEngine::Rendering::RenderTargetIdentifier source,
                      QuarnEngine::Rendering::RenderTargetIdentifier destination, Ref<QuarnEngine::Material> material);
    // The largest blur radius at a pixel height (5 % of it) and the tile size (the radius rounded up
    // to a multiple of 8).
    static int32_t MaxBlurPixels(int32_t height) { return static_cast<int32_t>(height * 5.0f / 100.0f); }
    static int32_t TileSize(int32_t maxBlurPixels) { return ((maxBlurPixels - 1) / 8 + 1) * 8; }
    static int32_t LoopCount(int32_t sampleCount);

    QuarnEngine::Experimental::Rendering::GraphicsFormat vectorFormat =
        QuarnEngine::Experimental::Rendering::GraphicsFormat::R16G16_SFloat;
    QuarnEngine::Experimental::Rendering::GraphicsFormat packedFormat =
        QuarnEngine::Experimental::Rendering::GraphicsFormat::A2B10G10R10_UNormPack32;
};

// Motion blur's frame blending: a ring of four recorded frames indexed by the engine's frame count.
class FrameBlendingFilter final : public System::Object
{
    SCRIPT_CLASS(FrameBlendingFilter, System::Object)

public:
    // One recorded frame; the luma texture holds the raw colour copy when compression is off.
    struct Frame
    {
        Ref<QuarnEngine::RenderTexture> lumaTexture;
        Ref<QuarnEngine::RenderTexture> chromaTexture;
        float time;
        Ref<System::Array<QuarnEngine::Rendering::RenderTargetIdentifier>> mrt;

        // 0 for a frame never recorded, else exp((time - now) * lerp(80, 16, strength)).
        float CalculateWeight(float strength, float currentTime);
        void Release();
    };

    void Ctor();
    void Dispose();
    void PushFrame(Ref<QuarnEngine::Rendering::CommandBuffer> cb, QuarnEngine::Rendering::RenderTargetIdentifier source,
                   int32_t width, int32_t height, Ref<QuarnEngine::Material> material);
    void BlendFrames(Ref<QuarnEngine::Rendering::CommandBuffer> cb, float strength,
                     QuarnEngine::Rendering::RenderTargetIdentifier source,
                     QuarnEngine::Rendering::RenderTargetIdentifier destination, Ref<QuarnEngine::Material> material);
    // The frame k frames back (k from -1 to -4).
    SCRIPT_HIDDEN Frame GetFrameRelative(int32_t offset);
    bool get_useCompression() { return m_UseCompression; }
    QuarnEngine::Experimental::Rendering::GraphicsFormat get_rawFormat() { return m_RawFormat; }
    // The first of the raw formats the device renders to, else the default colour format.
    static QuarnEngine::Experimental::Rendering::GraphicsFormat PreferredRawFormat();

private:
    bool m_UseCompression = false;
    QuarnEngine::Experimental::Rendering::GraphicsFormat m_RawFormat{};
    SCRIPT_HIDDEN Frame m_Frames[4] = {};
    int32_t m_LastFrameCount = 0;
};

class MotionBlurComponent final : public PostProcessingComponentCommandBuffer
{
    SCRIPT_CLASS(MotionBlurComponent, PostProcessingComponentCommandBuffer)

public:
    bool get_active() override;
    QuarnEngine::DepthTextureMode GetCameraFlags() override;
    int32_t GetCameraEvent() override { return CameraEvents::kBeforeImageEffects; }
    Ref<System::String> GetName() override;
    void OnEnable() override { m_FirstFrame = true; }
    void OnDisable() override;
    void PopulateCommandBuffer(Ref<QuarnEngine::Rendering::CommandBuffer> cb) override;
    // Drops the frame-blending history.
    void ResetHistory();
    Ref<ReconstructionFilter> get_reconstructionFilter();
    Ref<FrameBlendingFilter> get_frameBlendingFilter();

private:
    Ref<MotionBlurModel> Model() { return ScriptRuntime::Cast<MotionBlurModel>(model.Get()); }

    Ref<ReconstructionFilter> m_ReconstructionFilter;
    Ref<FrameBlendingFilter> m_FrameBlendingFilter;
    bool m_FirstFrame = true;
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

SCRIPT_ENUM(PostProcessing::AmbientOcclusionComponent::OcclusionSource)
