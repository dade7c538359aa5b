// An animation graph a script builds, in the player's own frames, end to end in child processes: one child
// writes a data folder with an empty boot scene; a second starts the player on it, puts an animator on an
// object whose child two clips move, gives the clips to the script component that builds the graph in its
// Start (both clips into a mixer at weights 0.25 and 0.75, behind an animation output targeting the
// animator), and steps frames of 0.02 s. Each frame the child's position must be the two clips' values at
// the playable's time, blended by those weights.
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Classes/Tests/PlayerTestModules.h"
#include "Classes/Tests/PlayerTestScripts.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/GameObject.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace PlayerScriptGraphTests
{
using namespace PlayerStartupTests;
using PlayerTestScripts::BlendedPoseGraphOwner;

constexpr double kFrameSeconds = 0.02;
constexpr int kFrames = 60; // past the clips' first loop
constexpr float kTolerance = 1e-4f;
// Not a whole number of frames, so no frame lands on the loop's end, where the wrap is a matter of rounding.
constexpr float kClipLength = 1.01f;

std::string ApplicationFolder()
{
    return TestFolders::ScratchFolder() + "/script-graph";
}

// A loop of kClipLength seconds of the child "Arm" from the origin to `to`.
AnimationClip& MakeClip(const char* name, Vector3f to)
{
    AnimationClip& clip = *Object::Produce<AnimationClip>();
    clip.SetName(name);
    AnimationCurveTpl<Vector3f> curve(kMemAnimation);
    curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0)));
    curve.AddKey(KeyframeTpl<Vector3f>(kClipLength, to));
    curve.SetAllSegmentsLinear();
    clip.AddPositionCurve(curve, "Arm");
    clip.SetLooping(true);
    EnsureClipBuilt(clip);
    return clip;
}

template <class T> ScriptRuntime::Ref<T> Wrapper(Object& object)
{
    return ScriptRuntime::As<T>(GetOrCreateScriptingWrapper(&object));
}

void StepTheGraphAndExit()
{
    LogCapture log;
    LoadFirstScene();
    const char* const components[] = {"Transform", "Animator", nullptr};
    GameObject& mover = CreateActiveGameObjectWithComponents("Mover", components);
    const char* const plain[] = {"Transform", nullptr};
    GameObject& arm = CreateActiveGameObjectWithComponents("Arm", plain);
    arm.QueryTransform()->SetParent(mover.QueryTransform(), Transform::SetParentMode::WorldPositionStays);
    AnimationClip& first = MakeClip("Along", Vector3f(1, 0, 0));
    AnimationClip& second = MakeClip("Up", Vector3f(0, 2, 0));

    ScriptRuntime::Ref<BlendedPoseGraphOwner> owner =
        Wrapper<QuarnEngine::GameObject>(mover)->AddComponent<BlendedPoseGraphOwner>();
    if (!owner)
        FinishRun(7, "the graph owner could not be added");
    owner->m_First = Wrapper<QuarnEngine::AnimationClip>(first);
    owner->m_Second = Wrapper<QuarnEngine::AnimationClip>(second);

    SteppedFrames frames(kFrameSeconds);
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        frames.Step();
        if (!owner->m_Built)
            FinishRun(8, "the component's Start built no graph");
        const double time = owner->m_FirstPlayable.GetTime();
        const float u = static_cast<float>(std::fmod(time, double(kClipLength)) / kClipLength);
        const Vector3f expected(BlendedPoseGraphOwner::kFirstWeight * u, BlendedPoseGraphOwner::kSecondWeight * 2 * u, 0);
        const Vector3f position = arm.QueryTransform()->GetLocalPosition();
        if (std::fabs(position.x - expected.x) > kTolerance || std::fabs(position.y - expected.y) > kTolerance ||
            std::fabs(position.z) > kTolerance)
        {
            fprintf(stderr, "frame %d, playable time %.6f: arm at (%f, %f, %f), blended pose (%f, %f, 0)\n", frame,
                    time, position.x, position.y, position.z, expected.x, expected.y);
            FinishRun(9, "the arm is not at the blended pose");
        }
        if (frame == kFrames && time < kClipLength)
            FinishRun(10, "the playable's time did not pass the clips' loop");
    }
    FinishRunOnLoggedErrors(log, 11);
    FinishRun(0);
}

TEST(PlayerScriptGraph, AScriptBuiltMixerOfTwoClipsGivesTheAnimatorTheBlendedPoseEachFrame)
{
    // Nothing runs here before the children: each re-runs the test up to its own statement.
    EXPECT_EXIT(
        {
            NameRun("script graph");
            PlayerTestModules::WriteBootSceneDataAndExit(ApplicationFolder(), nullptr);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            NameRun("script graph");
            RunPlayerUntilTheTestEnds({.loadFirstScene = &StepTheGraphAndExit,
                                       .initNoGraphics = &PlayerTestModules::InitPlayerNoGraphics,
                                       .folder = ApplicationFolder()});
        },
        testing::ExitedWithCode(0), "");
    RunCommand("rm -rf '" + ApplicationFolder() + "'");
}
} // namespace PlayerScriptGraphTests
