/*
 * Builds animation clips, clip assets and bound animators from code for the animation track tests.
 * MakeClip fills a native clip and hands out its script wrapper, MakeAsset puts such a wrapper
 * into a clip asset, and BindAnimator ties a track to a new object through the owner's director.
 * They use the base fixture's owner and Keep, so they are for use after SetUp, while TypeName only
 * reads the handle it is given.
 */
#include "Packages/Timeline/Tests/AnimationTrackFixture.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"
#include "Modules/Animation/Director/AnimationPlayableScriptTypes.h"
#include "ScriptAPI/Director/PlayableDirector.h"

namespace TimelineTests
{
void AnimationTrackTest::SetUp()
{
    SequencePlayableTest::SetUp();
    // What the animation module does when it starts, which this binary's start-up stops short of.
    RegisterAnimationPlayableScriptTypes();
}

void AnimationTrackTest::TearDown()
{
    // The base is torn down first, so the script types are still registered while it runs.
    SequencePlayableTest::TearDown();
    UnregisterAnimationPlayableScriptTypes();
}

Ref<QuarnEngine::AnimationClip> AnimationTrackTest::MakeClip(float length, float frameRate, ClipShape shape)
{
    ::AnimationClip* native = ::Object::Produce<::AnimationClip>();
    native->AwakeFromLoad(AwakeFromLoadMode::Default);
    native->SetName("Move");
    native->SetSampleRate(frameRate);
    if (shape != ClipShape::Empty)
    {
        AnimationCurveTpl<Vector3f> curve(kMemTest);
        curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
        // The last key sets the length: a key at 2 s makes a timeline clip 2.0 long.
        curve.m_Curve.push_back(KeyframeTpl<Vector3f>(length, Vector3f(2, 0, 0)));
        native->AddPositionCurve(curve, shape == ClipShape::RootMotion ? "" : "Cube");
    }
    native->SetLegacy(shape == ClipShape::Legacy);
    // Built last, once the curves and the legacy flag are in place.
    EnsureClipBuilt(*native);
    Ref<QuarnEngine::AnimationClip> clip = WrapperOf<QuarnEngine::AnimationClip>(native);
    Keep(clip);
    return clip;
}

Ref<AnimationClipAsset> AnimationTrackTest::MakeAsset(const Ref<QuarnEngine::AnimationClip>& clip)
{
    Ref<AnimationClipAsset> asset = Make<AnimationClipAsset>();
    asset->set_clip(clip);
    return asset;
}

Ref<QuarnEngine::Animator> AnimationTrackTest::BindAnimator(const Ref<AnimationTrack>& track)
{
    using QuarnEngine::Playables::PlayableDirector;
    // Reused when present, so several tracks can be bound by one director.
    Ref<PlayableDirector> director = m_Owner->GetComponent<PlayableDirector>();
    if (!director)
        director = m_Owner->AddComponent<PlayableDirector>();
    Ref<QuarnEngine::GameObject> animated = ScriptRuntime::New<QuarnEngine::GameObject>(SCRIPT_STR("Animated"));
    Keep(animated);
    Ref<QuarnEngine::Animator> animator = animated->AddComponent<QuarnEngine::Animator>();
    director->SetGenericBinding(track, animated);
    return animator;
}

std::string TypeName(const Playables::PlayableHandle& handle)
{
    if (!handle.IsValid())
        return "(invalid)";
    Ref<System::Type> type = handle.GetPlayableType();
    return type ? Utf8(type->get_Name()) : std::string("(untyped)");
}
} // namespace TimelineTests
