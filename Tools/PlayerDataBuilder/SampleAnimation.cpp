/*
 * Builds an animation clip and the controller that plays it, and lists both with the resource
 * manager. MakeAssets runs the whole chain: the clip is filled first, because the controller's
 * clip list and the dependency record both point at it. The names and the clip length come from
 * the header's constants, so curves, states and transitions refer to each other by the same
 * strings.
 */
#include "Tools/PlayerDataBuilder/SampleAnimation.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Runtime/Math/CurveWrap.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"

namespace SampleAnimation
{
namespace SampleAnimationCpp
{
// A condition that holds while its bool or trigger parameter is set.
constexpr uint32_t kIfCondition = 1;
// The marker swells by a quarter half-way through the pulse.
constexpr float kPulseScale = 1.25f;

void MakeClip(AnimationClip& clip)
{
    clip.SetName(kClipPath);
    clip.AddScaleCurve(MarkerScaleCurve(), kMarkerName);
    AnimationCurveTpl<float> weight(kMemAnimation);
    // Rises from 0 to 1 at 0.5 s and falls back to 0 at 1 s, on the same key times as the scale
    // curve, so the weight peaks when the marker is largest.
    weight.m_Curve.push_back(KeyframeTpl<float>(0.0f, 0.0f));
    weight.m_Curve.push_back(KeyframeTpl<float>(kClipLength / 2, 1.0f));
    weight.m_Curve.push_back(KeyframeTpl<float>(kClipLength, 0.0f));
    clip.AddFloatCurve(weight, "", Animator::GetTypeStatic(), kPulseWeightCurve);
    clip.SetWrapMode(static_cast<int32_t>(WrapMode::Loop));
    // Stored with its built constant, which holds the loop setting, so the player plays it as built.
    KinetraClipSettings settings = DefaultClipSettings(clip);
    settings.loopTime = true;
    clip.SetBuildSettings(settings);
    // Comes last, once the curves and the loop setting are on the clip, since the constant is
    // built from them.
    EnsureClipBuilt(clip);
}

// Describes the state machine as plain data and hands it to the writer together with the clip
// list. States are linked by name, so a destination name has to match a state's name exactly.
void MakeController(AnimatorController& controller, AnimationClip& clip)
{
    controller.SetName(kControllerPath);
    AnimationDataWriter::ControllerAssetDescription description;
    description.parameters = {{kArrivedTrigger, kinetra::ValueType::kTrigger, 0}};
    AnimationDataWriter::LayerDescription layer;
    layer.name = kLayerName;
    // Index 0 is the idle state, which is given no clip, and index 1 is the pulse state.
    layer.states.resize(2);
    AnimationDataWriter::TransitionDescription arrived;
    arrived.destinationName = kPulseState;
    arrived.conditions = {{kIfCondition, kArrivedTrigger, 0, 0}};
    layer.states[0].name = kIdleState;
    layer.states[0].transitions = {arrived};
    AnimationDataWriter::TransitionDescription back;
    back.destinationName = kIdleState;
    // This transition carries no conditions, so elapsed time alone ends the pulse: one pass of the
    // 1 s clip.
    back.hasExitTime = true;
    back.exitTime = 1.0f;
    layer.states[1].name = kPulseState;
    // An index into the clips array filled below, not an identifier; adding another clip ahead of
    // this one would shift it.
    layer.states[1].clip = 0;
    layer.states[1].clipDuration = kClipLength;
    layer.states[1].loop = true;
    layer.states[1].transitions = {back};
    layer.selectors = {{"", true, {kIdleState}, {}}};
    description.layers = {layer};
    dynamic_array<PPtr<AnimationClip>> clips(kMemAnimation);
    clips.push_back(PPtr<AnimationClip>(&clip));
    AnimationDataWriter::FillAnimatorController(controller, description, clips);
}
} // namespace SampleAnimationCpp

AnimationCurveTpl<Vector3f> MarkerScaleCurve()
{
    using SampleAnimationCpp::kPulseScale;
    // The first and last keys are equal, so the loop restarts without a jump: 1 at 0 s, 1.25 at
    // 0.5 s, 1 at 1 s.
    AnimationCurveTpl<Vector3f> scale(kMemAnimation);
    scale.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 1, 1)));
    scale.m_Curve.push_back(KeyframeTpl<Vector3f>(kClipLength / 2, Vector3f(kPulseScale, kPulseScale, kPulseScale)));
    scale.m_Curve.push_back(KeyframeTpl<Vector3f>(kClipLength, Vector3f(1, 1, 1)));
    return scale;
}

void MakeArrivalClip(AnimationClip& clip)
{
    SampleAnimationCpp::MakeClip(clip);
}

Assets MakeAssets(MadeObjects& objects, ResourceManager& resources)
{
    using namespace SampleAnimationCpp;
    Assets assets;
    assets.clip = &objects.Make<AnimationClip>();
    MakeClip(*assets.clip);
    assets.controller = &objects.Make<AnimatorController>();
    MakeController(*assets.controller, *assets.clip);
    assets.paths = {{kClipPath, assets.clip}, {kControllerPath, assets.controller}};
    resources.AddContainerEntry(kClipPath, PPtr<Object>(assets.clip));
    resources.AddContainerEntry(kControllerPath, PPtr<Object>(assets.controller));
    // Records that the controller needs the clip; the dependency points from controller to clip.
    ResourceManager_Dependency record;
    record.m_Object = PPtr<Object>(assets.controller);
    record.m_Dependencies.push_back(PPtr<Object>(assets.clip));
    resources.AddDependentAsset(record);
    return assets;
}
} // namespace SampleAnimation
