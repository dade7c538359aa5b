#pragma once
// The effect components the camera behaviour drives, one per effect, each bound to its model of the
// profile at every pre-cull (Init). A component is active only while its model says so and the frame
// is not interrupted by a debug view; an active component adds its depth-texture bits (GetCameraFlags)
// and writes its inputs into the uber material (Prepare) or fills a command buffer. Effects whose passes
// this stack does not draw report themselves inactive, so they add no bit, buffer or uber input.
// Main thread.
#include "Packages/PostProcessing/PostProcessingContext.h"
#include "ScriptAPI/Core/Material.h"

namespace PostProcessing
{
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

class TaaComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(TaaComponent, PostProcessingComponentRenderTexture)

public:
    bool get_active() override { return false; }
    void ResetHistory() {}
};

class EyeAdaptationComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(EyeAdaptationComponent, PostProcessingComponentRenderTexture)

public:
    bool get_active() override { return false; }
    void ResetHistory() {}
};

class DepthOfFieldComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(DepthOfFieldComponent, PostProcessingComponentRenderTexture)

public:
    bool get_active() override { return false; }
};

class BloomComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(BloomComponent, PostProcessingComponentRenderTexture)

public:
    bool get_active() override { return false; }
};

class ChromaticAberrationComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(ChromaticAberrationComponent, PostProcessingComponentRenderTexture)

public:
    bool get_active() override { return false; }
};

class UserLutComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(UserLutComponent, PostProcessingComponentRenderTexture)

public:
    bool get_active() override { return false; }
};

class GrainComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(GrainComponent, PostProcessingComponentRenderTexture)

public:
    bool get_active() override { return false; }
};

class VignetteComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(VignetteComponent, PostProcessingComponentRenderTexture)

public:
    bool get_active() override { return false; }
};

class DitheringComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(DitheringComponent, PostProcessingComponentRenderTexture)

public:
    bool get_active() override { return false; }
};

class FxaaComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(FxaaComponent, PostProcessingComponentRenderTexture)

public:
    bool get_active() override { return false; }
};
} // namespace PostProcessing
