// A timeline in the player's own frames, end to end in child processes: one child writes a data folder
// whose boot object carries a director playing a timeline asset (built here with the timeline package,
// written into the boot scene's file with its track, clip asset and animation clips) whose animation
// track is bound to the animator of a child object "Animated"; that animator has a controller of its
// own whose default state holds the grandchild "Cube" at rest. The track's one clip slides the cube
// along x from 1 s to 2 s, easing in over its first 0.5 s, on a timeline of 3 s. A second child (run twice) starts the player
// on the data and steps frames of 0.02 s: before and after the clip the cube holds the controller's
// pose, inside the eased part it is the two mixed by the clip's fade weight, past it exactly the
// clip's curve. The timeline's marker track carries two notification markers, which the director's
// object hears each exactly once, in the frame whose time first reaches the marker's; both runs record
// the same values frame by frame.
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Classes/Tests/PlayerTestModules.h"
#include "Classes/Tests/PlayerTestScripts.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Director/PlayableDirector.h"
#include "Packages/Timeline/AnimationTrack.h"
#include "Packages/Timeline/MarkerOnlyTrack.h"
#include "Packages/Timeline/SequenceAsset.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/RuntimeAnimatorController.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Director/PlayableDirector.h"
#include "Tests/TestFolders.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace PlayerTimelineSceneTests
{
using namespace PlayerStartupTests;
using ScriptRuntime::Ref;
namespace Timeline = QuarnEngine::Timeline;

constexpr int kFrames = 130;
constexpr double kFrameSeconds = 0.02;
constexpr double kClipStart = 1.0;
constexpr double kClipLength = 1.0;
constexpr double kEaseIn = 0.5;
constexpr double kTimelineLength = 3.0;
constexpr float kSlide = 2.0f;      // the clip's x at its end (0 at its start)
constexpr float kRestHeight = 5.0f; // the controller's pose: the cube at (0, 5, 0)
constexpr float kTolerance = 1e-4f;
// Between frame times, so that which frame reaches a marker is not a matter of rounding.
constexpr double kMarkerTimes[] = {0.51, 1.73};

std::string ApplicationFolder()
{
    return TestFolders::ScratchFolder() + "/timeline-scene";
}

std::string ValuesFile(int run)
{
    return ApplicationFolder() + "/values-" + std::to_string(run) + ".txt";
}

// A straight line from `from` at 0 to `to` at `length` (the slopes of a line).
AnimationCurveTpl<Vector3f> Line(const Vector3f& from, const Vector3f& to, float length)
{
    AnimationCurveTpl<Vector3f> curve(kMemAnimation);
    KeyframeTpl<Vector3f> start(0.0f, from);
    KeyframeTpl<Vector3f> end(length, to);
    const Vector3f slope = (to - from) / length;
    start.inSlope = start.outSlope = end.inSlope = end.outSlope = slope;
    curve.m_Curve.push_back(start);
    curve.m_Curve.push_back(end);
    return curve;
}

::AnimationClip& MakeCubeClip(const char* name, const Vector3f& from, const Vector3f& to)
{
    ::AnimationClip& clip = *::Object::Produce<::AnimationClip>();
    clip.AwakeFromLoad(AwakeFromLoadMode::Default);
    clip.SetName(name);
    clip.AddPositionCurve(Line(from, to, static_cast<float>(kClipLength)), "Cube");
    EnsureClipBuilt(clip);
    return clip;
}

// Two states, each holding the cube still: "Rest" (the default, at rest height) and "Away".
AnimatorController& MakeController(::AnimationClip& rest, ::AnimationClip& away)
{
    AnimatorController& controller = *::Object::Produce<AnimatorController>();
    controller.AwakeFromLoad(AwakeFromLoadMode::Default);
    controller.SetName("Cube Controller");
    AnimationDataWriter::ControllerAssetDescription description;
    AnimationDataWriter::LayerDescription layer;
    layer.name = "Base Layer";
    layer.states.resize(2);
    layer.states[0].name = "Rest";
    layer.states[0].clip = 0;
    layer.states[0].loop = true;
    layer.states[1].name = "Away";
    layer.states[1].clip = 1;
    layer.states[1].loop = true;
    layer.selectors = {{"", true, {"Rest"}, {}}};
    description.layers = {layer};
    dynamic_array<PPtr<::AnimationClip>> clips(kMemAnimation);
    clips.push_back(PPtr<::AnimationClip>(&rest));
    clips.push_back(PPtr<::AnimationClip>(&away));
    AnimationDataWriter::FillAnimatorController(controller, description, clips);
    return controller;
}

template <class T> Ref<T> Wrapper(::Object& object)
{
    return ScriptRuntime::Cast<T>(GetOrCreateScriptingWrapper(&object));
}

::Object& Native(const Ref<QuarnEngine::Object>& object)
{
    return *static_cast<::Object*>(object->GetCachedPtr());
}

std::vector<Object*> s_BootAssets;

// Writer child: the animated object, the timeline and the director on the boot object.
void AddTheTimeline(QuarnEngine::GameObject& boot)
{
    Ref<QuarnEngine::GameObject> animated = ScriptRuntime::New<QuarnEngine::GameObject>(SCRIPT_STR("Animated"));
    animated->get_transform()->SetParent(boot.get_transform());
    Ref<QuarnEngine::GameObject> cube = ScriptRuntime::New<QuarnEngine::GameObject>(SCRIPT_STR("Cube"));
    cube->get_transform()->SetParent(animated->get_transform());

    const Vector3f restPose(0, kRestHeight, 0);
    ::AnimationClip& rest = MakeCubeClip("Rest", restPose, restPose);
    ::AnimationClip& away = MakeCubeClip("Away", -restPose, -restPose);
    ::AnimationClip& slide = MakeCubeClip("Slide", Vector3f(0, 0, 0), Vector3f(kSlide, 0, 0));
    AnimatorController& controller = MakeController(rest, away);
    Ref<QuarnEngine::Animator> animator = animated->AddComponent<QuarnEngine::Animator>();
    animator->set_runtimeAnimatorController(Wrapper<QuarnEngine::RuntimeAnimatorController>(controller));

    Ref<Timeline::SequenceAsset> timeline = ScriptRuntime::Cast<Timeline::SequenceAsset>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Timeline::SequenceAsset>()).Get());
    // Longer than the clip, so the frames after it still play the timeline.
    timeline->set_lengthMode(Timeline::SequenceLengthMode::Fixed);
    timeline->set_fixedLength(kTimelineLength);
    Ref<Timeline::AnimationTrack> track = ScriptRuntime::Cast<Timeline::AnimationTrack>(
        timeline->CreateTrack(ScriptRuntime::TypeOf<Timeline::AnimationTrack>(), nullptr, SCRIPT_STR("Slide")).Get());
    Ref<Timeline::TrackClip> clip = track->CreateClipFor(Wrapper<QuarnEngine::AnimationClip>(slide));
    clip->set_startTime(kClipStart);
    clip->set_easeInLength(kEaseIn);
    // Off both ways: outside its span the controller shows through.
    clip->set_beforeMode(Timeline::ExtrapolationMode::Off);
    clip->set_afterMode(Timeline::ExtrapolationMode::Off);

    timeline->CreateMarkerTrack();
    Ref<Timeline::MarkerOnlyTrack> markers = timeline->get_markerTrack();
    for (double time : kMarkerTimes)
        markers->CreateMarker(ScriptRuntime::TypeOf<PlayerTestScripts::TimelineNotificationMarker>(), time);

    Ref<QuarnEngine::Playables::PlayableDirector> director =
        boot.AddComponent<QuarnEngine::Playables::PlayableDirector>();
    boot.AddComponent<PlayerTestScripts::NotificationCounter>();
    static_cast<PlayableDirector&>(Native(director)).SetPlayableAsset(&Native(timeline));
    director->SetGenericBinding(track, animator);
    s_BootAssets = {&Native(timeline), &Native(track), &Native(clip->get_asset()), &Native(markers),
                    &slide,           &rest,          &away,                     &controller};
    for (const Ref<QuarnEngine::ScriptableObject>& marker : *markers->GetMarkerObjects())
        s_BootAssets.push_back(&Native(marker));
}

// Player child: steps the frames, checks each against the clip and the controller, records them.
void StepTheSceneAndExit(int run)
{
    LogCapture log;
    LoadFirstScene();
    SteppedFrames frames(kFrameSeconds);
    GameObject* boot = FindGameObjectNamed("Boot");
    GameObject* cube = FindGameObjectNamed("Cube");
    PlayableDirector* director = boot != nullptr ? boot->QueryComponent<PlayableDirector>() : nullptr;
    if (director == nullptr || cube == nullptr)
        FinishRun(7, "the boot scene lacks the director or the cube");
    Ref<Timeline::SequenceAsset> timeline = ScriptRuntime::As<Timeline::SequenceAsset>(
        Wrapper<QuarnEngine::Playables::PlayableDirector>(*director)->get_playableAsset());
    // The marker track comes first among the root tracks.
    Ref<Timeline::AnimationTrack> track;
    if (timeline && timeline->get_rootTrackCount() == 2)
        track = ScriptRuntime::As<Timeline::AnimationTrack>(timeline->GetRootTrack(1));
    if (!track || track->get_clips()->Length() != 1 || timeline->get_markerTrack()->GetMarkerCount() != 2)
        FinishRun(8, "the director's timeline did not load with its tracks, clip and markers");
    Ref<Timeline::TrackClip> clip = (*track->get_clips())[0];
    Ref<PlayerTestScripts::NotificationCounter> counter = ScriptOn<PlayerTestScripts::NotificationCounter>("Boot");
    if (!counter)
        FinishRun(12, "the director's object lacks the notification counter");
    std::ofstream values(ValuesFile(run));
    int eased = 0;
    int inside = 0;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        frames.Step();
        const double time = director->GetTime();
        const Vector3f position = cube->QueryComponent<::Transform>()->GetLocalPosition();
        // Flushed now: the run ends through _Exit.
        values << time << " " << position.x << " " << position.y << " " << position.z << " " << counter->m_Notified
               << std::endl;
        int32_t reached = 0;
        for (double markerTime : kMarkerTimes)
            reached += time >= markerTime;
        if (counter->m_Notified != reached)
        {
            fprintf(stderr, "frame %d at %.4f s: %d notifications, %d markers reached\n", frame, time,
                    counter->m_Notified, reached);
            FinishRun(13, "the markers did not notify once each in the frame that reached them");
        }
        const bool during = time >= kClipStart && time < kClipStart + kClipLength;
        const float weight = during ? clip->FadeInWeight(time) * clip->FadeOutWeight(time) : 0.0f;
        const float slid = static_cast<float>(kSlide * (time - kClipStart) / kClipLength);
        const Vector3f expected = Vector3f(slid, 0, 0) * weight + Vector3f(0, kRestHeight, 0) * (1.0f - weight);
        if (std::fabs(position.x - expected.x) > kTolerance || std::fabs(position.y - expected.y) > kTolerance ||
            std::fabs(position.z) > kTolerance)
        {
            fprintf(stderr, "frame %d at %.4f s (weight %.4f): cube at (%.5f, %.5f, %.5f), expected (%.5f, %.5f, 0)\n",
                    frame, time, weight, position.x, position.y, position.z, expected.x, expected.y);
            FinishRun(9, "the cube does not follow the clip mixed with the controller's pose by the fade weight");
        }
        eased += during && weight > 0.0f && weight < 1.0f;
        inside += during && weight == 1.0f;
    }
    if (eased < 5 || inside < 5 || director->GetTime() < kClipStart + kClipLength + 0.1)
        FinishRun(10, "the run did not pass through the ease, the clip's full part and past its end");
    FinishRunOnLoggedErrors(log, 11);
    FinishRun(0);
}

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(PlayerTimelineScene, ADirectorsTimelineMovesTheBoundAnimatorsObjectOverItsControllerByTheClipsWeight)
{
    EXPECT_EXIT(
        {
            NameRun("timeline scene");
            PlayerTestModules::WriteBootSceneDataAndExit(ApplicationFolder(), &AddTheTimeline, &s_BootAssets);
        },
        testing::ExitedWithCode(0), "");
    for (int run : {1, 2})
        EXPECT_EXIT(
            {
                NameRun("timeline scene");
                static int s_Run = 0;
                s_Run = run;
                RunPlayerUntilTheTestEnds({.loadFirstScene = [] { StepTheSceneAndExit(s_Run); },
                                           .initNoGraphics = &PlayerTestModules::InitPlayerNoGraphics,
                                           .folder = ApplicationFolder()});
            },
            testing::ExitedWithCode(0), "");
    const std::string first = ReadAll(ValuesFile(1));
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, ReadAll(ValuesFile(2))) << "two runs give the same values frame by frame";
    RunCommand("rm -rf '" + ApplicationFolder() + "'");
}
} // namespace PlayerTimelineSceneTests
