// Legacy animation in the player's own frames, end to end in child processes: one child writes a data
// folder with an empty boot scene; a second starts the player on it, puts a legacy Animation on a
// cube whose child three clips move, plays the first, cross-fades into the second over 0.3 s and
// queues the third behind it, and steps frames of 0.02 s. Each frame the child's position must be
// the clips' curves weighted as the test computes them from the frame times alone.
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Classes/Tests/PlayerTestModules.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Legacy/Animation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace PlayerLegacyAnimationTests
{
using namespace PlayerStartupTests;

constexpr double kFrameSeconds = 0.02;
constexpr int kFramesBeforeFade = 10;
constexpr int kFramesAfterFade = 90;
constexpr float kFadeLength = 0.3f;
// Not a whole number of frames, so the frame that ends the clip is not a matter of rounding.
constexpr float kSecondLength = 1.01f;
constexpr float kThirdLength = 0.5f;
constexpr float kTolerance = 2e-3f;
// The weight an ended state is sampled with once more in the frame it ends.
constexpr float kFinalPoseWeight = 0.0001001f;

std::string ApplicationFolder()
{
    return TestFolders::ScratchFolder() + "/legacy-animation";
}

AnimationClip& MakeClip(const char* name, Vector3f to, float length, int32_t wrapMode)
{
    AnimationClip& clip = *Object::Produce<AnimationClip>();
    clip.SetName(name);
    clip.SetLegacy(true);
    clip.SetWrapMode(wrapMode);
    AnimationCurveTpl<Vector3f> curve(kMemAnimation);
    curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0)));
    curve.AddKey(KeyframeTpl<Vector3f>(length, to));
    curve.SetAllSegmentsLinear();
    clip.AddPositionCurve(curve, "Arm");
    clip.ClipWasModified(false);
    return clip;
}

// The clips' values as the test computes them: a loop over 1 s along x, then one 1.01 s pass up to
// y = 2, then half a second up to z = 1.
Vector3f First(double time)
{
    return Vector3f(static_cast<float>(time - std::floor(time)), 0, 0);
}
Vector3f Second(double time)
{
    return Vector3f(0, 2 * static_cast<float>(std::min(time, double(kSecondLength)) / kSecondLength), 0);
}
Vector3f Third(double time)
{
    return Vector3f(0, 0, static_cast<float>(std::min(time, double(kThirdLength)) / kThirdLength));
}

struct Expected
{
    double start = 0;     // the first clip's start
    double fade = std::numeric_limits<double>::infinity(); // the cross-fade's start, once made
    double thirdStart = -1;
};

Vector3f ExpectedPosition(Expected& e, double now)
{
    if (now <= e.fade)
        return First(now - e.start);
    const double intoFade = now - e.fade;
    if (intoFade < kFadeLength)
    {
        const float in = static_cast<float>(intoFade / kFadeLength);
        return First(now - e.start) * (1 - in) + Second(intoFade) * in;
    }
    if (e.thirdStart < 0 && intoFade > kSecondLength)
    {
        // The second clip ended this frame: its last pose barely weighs beside the third's start.
        e.thirdStart = now;
        const float total = 1 + kFinalPoseWeight;
        return (Second(kSecondLength) * kFinalPoseWeight + Third(0)) / total;
    }
    if (e.thirdStart < 0)
        return Second(intoFade);
    return Third(now - e.thirdStart);
}

void StepTheCubeAndExit()
{
    LogCapture log;
    LoadFirstScene();
    const char* const transformOnly[] = {"Transform", nullptr};
    GameObject& cube = CreateActiveGameObjectWithComponents("Cube", transformOnly);
    GameObject& arm = CreateActiveGameObjectWithComponents("Arm", transformOnly);
    arm.QueryTransform()->SetParent(cube.QueryTransform());
    Animation& animation = *static_cast<Animation*>(AddComponent(cube, Animation::GetTypeStatic()));
    dynamic_array<PPtr<AnimationClip>> clips(kMemAnimation);
    clips.push_back(&MakeClip("Swing", Vector3f(1, 0, 0), 1, LegacyWrapMode::kLoop));
    clips.push_back(&MakeClip("Lift", Vector3f(0, 2, 0), kSecondLength, LegacyWrapMode::kOnce));
    clips.push_back(&MakeClip("Push", Vector3f(0, 0, 1), kThirdLength, LegacyWrapMode::kOnce));
    animation.SetClips(clips);

    SteppedFrames frames(kFrameSeconds);
    Expected expected;
    expected.start = GetTimeManager().GetCurTime();
    animation.PlayState(*animation.FindState("Swing"), LegacyPlayMode::kStopSameLayer);
    int failures = 0;
    for (int frame = 1; frame <= kFramesBeforeFade + kFramesAfterFade; ++frame)
    {
        frames.Step(1);
        const double now = GetTimeManager().GetCurTime();
        const Vector3f actual = arm.QueryTransform()->GetLocalPosition();
        const Vector3f wanted = ExpectedPosition(expected, now);
        const float error = std::max({std::fabs(actual.x - wanted.x), std::fabs(actual.y - wanted.y),
                                      std::fabs(actual.z - wanted.z)});
        if (error > kTolerance && failures++ < 5)
            fprintf(stderr, "frame %d at %.4f: (%.5f %.5f %.5f), the curves give (%.5f %.5f %.5f)\n", frame, now,
                    actual.x, actual.y, actual.z, wanted.x, wanted.y, wanted.z);
        if (frame == kFramesBeforeFade)
        {
            expected.fade = now;
            animation.CrossFadeState(*animation.FindState("Lift"), kFadeLength, LegacyPlayMode::kStopSameLayer, true);
            animation.QueueState(*animation.FindState("Push"), 0, LegacyQueueMode::kCompleteOthers,
                                 LegacyPlayMode::kStopSameLayer);
        }
    }
    if (failures != 0)
        FinishRun(7, "the child's position left the weighted curves");
    if (expected.thirdStart < 0)
        FinishRun(8, "the queued clip never started");
    // Played to its end, the queued clone went at the next update.
    if (animation.FindState("Push - Queued Clone") != nullptr || animation.GetStateCount() != 3)
        FinishRun(9, "the queued clone outlived its play");
    FinishRunOnLoggedErrors(log, 10);
    FinishRun(0);
}

void LeaveTheBootObjectEmpty(QuarnEngine::GameObject&) {}

TEST(PlayerLegacyAnimation, PlaysCrossFadesAndQueuesClipsOnACubesChildFrameByFrame)
{
    EXPECT_EXIT(
        {
            NameRun("legacy animation");
            PlayerTestModules::WriteBootSceneDataAndExit(ApplicationFolder(), &LeaveTheBootObjectEmpty);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            NameRun("legacy animation");
            RunPlayerUntilTheTestEnds({.loadFirstScene = &StepTheCubeAndExit,
                                       .initNoGraphics = &PlayerTestModules::InitPlayerNoGraphics,
                                       .folder = ApplicationFolder()});
        },
        testing::ExitedWithCode(0), "");
    RunCommand("rm -rf '" + ApplicationFolder() + "'");
}
} // namespace PlayerLegacyAnimationTests
