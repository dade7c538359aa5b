/*
 * Gives a new profile its own freshly made model object for each effect, so code that reads the
 * profile's model references after Ctor finds them set.
 */
#include "Packages/PostProcessing/PostProcessingProfile.h"

namespace PostProcessing
{
void PostProcessingProfile::Ctor()
{
    debugViews = ScriptRuntime::New<DebugViewsModel>();
    fog = ScriptRuntime::New<FogModel>();
    antialiasing = ScriptRuntime::New<AntialiasingModel>();
    ambientOcclusion = ScriptRuntime::New<AmbientOcclusionModel>();
    screenSpaceReflection = ScriptRuntime::New<ScreenSpaceReflectionModel>();
    depthOfField = ScriptRuntime::New<DepthOfFieldModel>();
    motionBlur = ScriptRuntime::New<MotionBlurModel>();
    eyeAdaptation = ScriptRuntime::New<EyeAdaptationModel>();
    bloom = ScriptRuntime::New<BloomModel>();
    colorGrading = ScriptRuntime::New<ColorGradingModel>();
    userLut = ScriptRuntime::New<UserLutModel>();
    chromaticAberration = ScriptRuntime::New<ChromaticAberrationModel>();
    grain = ScriptRuntime::New<GrainModel>();
    vignette = ScriptRuntime::New<VignetteModel>();
    dithering = ScriptRuntime::New<DitheringModel>();
    // The base's Ctor runs after the fields are filled, so anything it does with this object meets
    // the models already in place.
    QuarnEngine::ScriptableObject::Ctor();
}
} // namespace PostProcessing
