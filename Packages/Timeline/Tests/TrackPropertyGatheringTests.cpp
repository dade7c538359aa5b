// A timeline naming what its tracks animate to a property collector: each output track under the game
// object its director binds it to (a bound component stands for its object), its own parameter curves,
// each clip's curves with their asset and what the clip's asset adds, then its child tracks.
#include "Packages/Timeline/Tests/AnimationTrackFixture.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Director/PlayableDirector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace TimelineTests
{
using QuarnEngine::Playables::PlayableDirector;

class TrackPropertyGatheringTest : public AnimationTrackTest
{
protected:
    Ref<PlayableDirector> Director() { return m_Owner->AddComponent<PlayableDirector>(); }
    Ref<QuarnEngine::GameObject> MakeObject(const char* name)
    {
        Ref<QuarnEngine::GameObject> made = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
        Keep(made);
        return made;
    }
    Ref<QuarnEngine::AnimationClip> Named(const char* name)
    {
        Ref<QuarnEngine::AnimationClip> clip = MakeClip(1.0f, 30.0f);
        clip->set_name(System::String::FromUtf8(name));
        return clip;
    }
};

namespace TrackPropertyGatheringTestsCpp
{
std::string NameOf(const Ref<QuarnEngine::GameObject>& gameObject)
{
    return gameObject ? Utf8(gameObject->get_name()) : std::string("(none)");
}
} // namespace TrackPropertyGatheringTestsCpp

TEST_F(TrackPropertyGatheringTest, ATracksBoundGameObjectIsItsBindingOrTheBoundComponentsObject)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<PlayableDirector> director = Director();
    Ref<QuarnEngine::GameObject> rig = MakeObject("Rig");
    Ref<QuarnEngine::Animator> animator = rig->AddComponent<QuarnEngine::Animator>();
    struct Case
    {
        const char* name;
        Ref<QuarnEngine::Object> binding;
        bool withDirector;
        std::string expected;
    };
    const Case cases[] = {
        {"a game object", MakeObject("Hero"), true, "Hero"},
        {"a component", animator, true, "Rig"},
        {"an asset", MakeAsset(Named("Walk")), true, "(none)"},
        {"no binding", nullptr, true, "(none)"},
        {"no director", MakeObject("Ghost"), false, "(none)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<AnimationTrack> track = AddTrack<AnimationTrack>(timeline);
        director->SetGenericBinding(track, c.binding);
        EXPECT_EQ(TrackPropertyGatheringTestsCpp::NameOf(track->GetBoundGameObject(c.withDirector ? director : nullptr)), c.expected);
    }
}

TEST_F(TrackPropertyGatheringTest, TheTimelineWalksItsOutputTracksUnderTheirBoundObjectsThenTheirChildren)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<PlayableDirector> director = Director();

    Ref<AnimationTrack> body = AddTrack<AnimationTrack>(timeline, nullptr, "Body");
    body->set_curves(Named("BodyCurves"));
    Ref<TrackClip> walk = body->CreateClipFor(Named("Walk"));
    walk->set_parameterCurves(Named("WalkCurves"));
    Keep(walk->get_asset());
    Keep(body->CreateClipFor(Named("Run"))->get_asset());
    Ref<AnimationTrack> arms = AddTrack<AnimationTrack>(timeline, body, "Arms");
    Keep(arms->CreateClipFor(Named("Wave"))->get_asset());
    director->SetGenericBinding(body, MakeObject("Hero"));

    Ref<AnimationTrack> camera = AddTrack<AnimationTrack>(timeline, nullptr, "Camera");
    Keep(camera->CreateClipFor(Named("Pan"))->get_asset());
    director->SetGenericBinding(camera, MakeObject("Rig")->AddComponent<QuarnEngine::Animator>());

    // An unbound track of assets that add nothing of their own: only a clip with both curves and an
    // asset is named.
    Ref<TestTrack> loose = AddTrack<TestTrack>(timeline, nullptr, "Loose");
    Ref<TrackClip> withAsset = AddClip(loose, 0, 1);
    withAsset->get_asset()->set_name(SCRIPT_STR("Prop"));
    withAsset->set_parameterCurves(Named("PropCurves"));
    Ref<TrackClip> withoutAsset = AddClip(loose, 1, 1);
    withoutAsset->set_asset(nullptr);
    withoutAsset->set_parameterCurves(Named("Orphan"));

    Ref<RecordingCollector> collector = ScriptRuntime::New<RecordingCollector>();
    timeline->GatherProperties(director, collector);
    EXPECT_THAT(collector->calls,
                testing::ElementsAre("push Hero", "object Body BodyCurves",
                                     "object Walk WalkCurves", "clip Walk", "clip Run",
                                     "clip Wave", "pop", "push Rig", "clip Pan", "pop", "object Prop PropCurves"));
}
} // namespace TimelineTests
