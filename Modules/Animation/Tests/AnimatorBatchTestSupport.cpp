/*
 * Builds the two clips the batch tests play and wires a clip to an animator inside a given graph.
 * The lamp curves are functions of their own, so a test can work out expected values from the very
 * curves the clip was made from.
 */
#include "Modules/Animation/Tests/AnimatorBatchTestSupport.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Director/Core/PlayableGraph.h"

#include <cmath>

namespace AnimatorBatchTests
{
namespace
{
// Gives the key one slope on both sides. Between two keys that lie on a line of that slope the
// curve is then straight.
template <class T> KeyframeTpl<T> Key(float time, const T& value, const T& slope)
{
    KeyframeTpl<T> key(time, value);
    key.inSlope = slope;
    key.outSlope = slope;
    return key;
}
} // namespace

AnimationCurveTpl<Vector3f> LampPositionCurve()
{
    AnimationCurveTpl<Vector3f> curve(kMemTest);
    // The slope 2 equals the rise of 2 over 1 s, so y is linear: 0.5 at 0.25 s.
    curve.m_Curve.push_back(Key(0.0f, Vector3f(0, 0, 0), Vector3f(0, 2, 0)));
    curve.m_Curve.push_back(Key(1.0f, Vector3f(0, 2, 0), Vector3f(0, 2, 0)));
    return curve;
}

AnimationCurveTpl<Quaternionf> LampRotationCurve()
{
    // Sine and cosine of 45 degrees, the half angle of a 90 degree turn.
    const float half = std::sqrt(0.5f);
    AnimationCurveTpl<Quaternionf> curve(kMemTest);
    curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)));
    curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0, 0, half, half)));
    return curve;
}

AnimationClip* MakeLampClip()
{
    AnimationClip* clip = Object::Produce<AnimationClip>();
    clip->SetName("LampSwing");
    clip->AddPositionCurve(LampPositionCurve(), "Lamp");
    clip->AddRotationCurve(LampRotationCurve(), "Lamp");
    clip->SetLooping(true);
    // Built last, after the curves and the looping switch are set.
    EnsureClipBuilt(*clip);
    return clip;
}

AnimationClip* MakeWalkClip(float speed, float length)
{
    AnimationClip* clip = Object::Produce<AnimationClip>();
    clip->SetName("Walk");
    AnimationCurveTpl<Vector3f> curve(kMemTest);
    curve.m_Curve.push_back(Key(0.0f, Vector3f(0, 0, 0), Vector3f(speed, 0, 0)));
    // Speed 1.5 and length 4 end at x = 6.
    curve.m_Curve.push_back(Key(length, Vector3f(speed * length, 0, 0), Vector3f(speed, 0, 0)));
    clip->AddPositionCurve(curve, "");
    EnsureClipBuilt(*clip);
    return clip;
}

PlayedClip PlayOn(PlayableGraph& graph, Animator& animator, AnimationClip& clip, float weight)
{
    PlayedClip played;
    played.playable = AnimationClipPlayable::Create(graph, &clip);
    played.output = AnimationPlayableOutput::Create(graph);
    played.output->SetWeight(weight);
    played.output->SetSourcePlayable(played.playable);
    played.output->SetTarget(&animator);
    return played;
}
} // namespace AnimatorBatchTests
