#pragma once
// PostProcessingBehaviour ("Effects/Post-Processing Behaviour"): on a camera's game object, runs the
// image-effect chain its profile describes. Pre-cull binds the sixteen components to the profile's
// models, notices profile switches and models turned on or off, and adds the active effects' depth
// texture bits to the camera (never clearing one); pre-render clears and refills the command-buffer
// effects' buffers (one per effect, attached at its camera event and replaced when the event changes) or
// detaches and releases those of inactive effects; the image pass ends the chain in the uber material's pass 0 (then FXAA, when on,
// which also takes grain and dithering), or in one plain copy when no effect wrote into it. Without a profile or a camera the image pass is a copy and nothing else
// runs. Main thread.
#include "Packages/PostProcessing/BloomComponent.h"
#include "Packages/PostProcessing/ColorGradingComponent.h"
#include "Packages/PostProcessing/DepthOfFieldComponent.h"
#include "Packages/PostProcessing/EyeAdaptationComponent.h"
#include "Packages/PostProcessing/TaaComponent.h"
#include "Packages/PostProcessing/PostProcessingComponents.h"
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/BindingAttributes.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "StandIns/ScriptRuntime/List.h"

#include <vector>

namespace PostProcessing
{
class SCRIPT_ATTR(ComponentMenu("Effects/Post-Processing Behaviour")) PostProcessingBehaviour final
    : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PostProcessingBehaviour, QuarnEngine::MonoBehaviour)

public:
    void OnEnable();
    void OnPreCull();
    void OnPreRender();
    void OnPostRender();
    void OnRenderImage(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::RenderTexture> destination);
    void OnDisable();
    // Repaints draw the active debug view's overlay (the log lookup table).
    void OnGUI();
    void ResetTemporalEffects();

    // The number of command buffers attached to the camera.
    // The buffer the effect at that list index has attached (null when none) and its camera event.
    Ref<QuarnEngine::Rendering::CommandBuffer> GetAttachedBuffer(int32_t index);
    int32_t GetAttachedEvent(int32_t index);
    // The debug views component, made at enable (null before).
    Ref<DebugViewsComponent> get_debugViewsComponent() { return m_DebugViews; }
    Ref<MotionBlurComponent> get_motionBlurComponent() { return m_MotionBlur; }
    Ref<AmbientOcclusionComponent> get_ambientOcclusionComponent() { return m_AmbientOcclusion; }
    int32_t get_commandBufferCount() { return m_CommandBufferCount; }
    // Image passes that ended in a plain copy (no effect wrote into the uber material).
    int32_t get_plainCopyCount() { return m_PlainCopyCount; }
    // The colour grading component, made at enable (null before).
    Ref<ColorGradingComponent> get_colorGradingComponent() { return m_ColorGrading; }
    // The temporal anti-aliasing component, made at enable (null before).
    Ref<TaaComponent> get_taaComponent() { return m_Taa; }
    // The dithering component, made at enable (null before).
    Ref<DitheringComponent> get_ditheringComponent() { return m_Dithering; }

    Ref<PostProcessingProfile> profile;
    // Other code's jittered projection for an offset in pixels; when set, temporal anti-aliasing asks it
    // instead of building the matrix itself. A delegate, so never serialized.
    Ref<JitteredMatrixFunc> jitteredMatrixFunc;

private:
    using ComponentList = System::Collections::Generic::List<PostProcessingComponentBase>;

    void DisableComponents();
    void CheckObservers();
    // The command-buffer table, one entry per command-buffer component (by its list index).
    Ref<QuarnEngine::Rendering::CommandBuffer> GetCommandBuffer(int32_t index, int32_t cameraEvent,
                                                                Ref<System::String> name);
    void RemoveCommandBuffer(int32_t index);
    void TryExecuteCommandBuffer(int32_t index, const Ref<PostProcessingComponentCommandBuffer>& component);
    bool TryPrepareUberImageEffect(const Ref<PostProcessingComponentRenderTexture>& component,
                                   const Ref<QuarnEngine::Material>& material);

    Ref<ComponentList> m_Components;
    SCRIPT_HIDDEN static constexpr int32_t kCommandBufferEffects = 5;
    // The attached buffers by component list index (null: none) and the camera event of each.
    Ref<System::Array<QuarnEngine::Rendering::CommandBuffer>> m_CommandBuffers;
    Ref<System::Array<int32_t>> m_CommandBufferEvents;
    // The model-enabled state last seen, by component list index.
    SCRIPT_HIDDEN std::vector<bool> m_ComponentStates;
    Ref<MaterialFactory> m_MaterialFactory;
    Ref<RenderTextureFactory> m_RenderTextureFactory;
    Ref<PostProcessingContext> m_Context;
    Ref<QuarnEngine::Camera> m_Camera;
    Ref<PostProcessingProfile> m_PreviousProfile;

    Ref<DebugViewsComponent> m_DebugViews;
    Ref<AmbientOcclusionComponent> m_AmbientOcclusion;
    Ref<ScreenSpaceReflectionComponent> m_ScreenSpaceReflection;
    Ref<FogComponent> m_FogComponent;
    Ref<MotionBlurComponent> m_MotionBlur;
    Ref<TaaComponent> m_Taa;
    Ref<EyeAdaptationComponent> m_EyeAdaptation;
    Ref<DepthOfFieldComponent> m_DepthOfField;
    Ref<BloomComponent> m_Bloom;
    Ref<ChromaticAberrationComponent> m_ChromaticAberration;
    Ref<ColorGradingComponent> m_ColorGrading;
    Ref<UserLutComponent> m_UserLut;
    Ref<GrainComponent> m_Grain;
    Ref<VignetteComponent> m_Vignette;
    Ref<DitheringComponent> m_Dithering;
    Ref<FxaaComponent> m_Fxaa;

    bool m_Initialised = false;
    SCRIPT_HIDDEN std::vector<int32_t> m_ComponentsToEnable;
    SCRIPT_HIDDEN std::vector<int32_t> m_ComponentsToDisable;
    int32_t m_CommandBufferCount = 0;
    int32_t m_PlainCopyCount = 0;
};
} // namespace PostProcessing
