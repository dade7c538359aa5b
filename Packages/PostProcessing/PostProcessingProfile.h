#pragma once
// The post-processing stack's profile: the settings asset its effects read, one model per effect stored
// inside it, each made disabled with its default settings when the profile is made. Main thread.
#include "Packages/PostProcessing/PostProcessingModels.h"
#include "ScriptAPI/Core/ScriptableObject.h"

namespace PostProcessing
{
class PostProcessingProfile final : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(PostProcessingProfile, QuarnEngine::ScriptableObject)

public:
    void Ctor();

    Ref<DebugViewsModel> debugViews;
    Ref<FogModel> fog;
    Ref<AntialiasingModel> antialiasing;
    Ref<AmbientOcclusionModel> ambientOcclusion;
    Ref<ScreenSpaceReflectionModel> screenSpaceReflection;
    Ref<DepthOfFieldModel> depthOfField;
    Ref<MotionBlurModel> motionBlur;
    Ref<EyeAdaptationModel> eyeAdaptation;
    Ref<BloomModel> bloom;
    Ref<ColorGradingModel> colorGrading;
    Ref<UserLutModel> userLut;
    Ref<ChromaticAberrationModel> chromaticAberration;
    Ref<GrainModel> grain;
    Ref<VignetteModel> vignette;
    Ref<DitheringModel> dithering;
};
} // namespace PostProcessing
