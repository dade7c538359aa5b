// The animator batch update gives the same bits whatever the number of job workers: 200 animators
// (half walking with root motion, all swinging their lamps at their own speeds) over 300 frames, and
// 100 animators playing a controller through the director's animation stages over 240 frames.
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Tests/AnimatorBatchTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace AnimatorBatchTests
{
class AnimatorBatchDeterminism : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AnimatorBatchDeterminism() : ScriptAPIFixture({"QuarnEngine.AnimationModule.dll"}) {}

    // Every root's and lamp's local position and rotation after each frame, as bits.
    std::vector<uint32_t> Run(int workers)
    {
        constexpr int kAnimators = 200;
        constexpr int kFrames = 300;
        CreateJobQueue("AnimatorBatch", "Worker", workers);
        AnimationClip* lamp = MakeLampClip();
        AnimationClip* walk = MakeWalkClip(1.5f, 4.0f);
        Keep(lamp);
        Keep(walk);
        const PlayableGraphHandle handle = CreatePlayableGraph("Crowd");
        PlayableGraph& graph = *ResolvePlayableGraph(handle);
        std::vector<Transform*> transforms;
        for (int i = 0; i < kAnimators; ++i)
        {
            GameObject& hero = MakeGameObject("Hero");
            hero.QueryTransform()->SetPosition(Vector3f(float(i % 20), 0, float(i / 20)));
            Transform& child = *MakeGameObject("Lamp", hero.QueryTransform()).QueryTransform();
            Animator& animator = *static_cast<Animator*>(AddComponent(hero, Animator::GetTypeStatic()));
            const bool walking = i % 2 == 0;
            animator.SetApplyRootMotion(walking);
            const PlayedClip played = PlayOn(graph, animator, walking ? *walk : *lamp);
            played.playable->SetSpeed(0.5 + 0.01 * i);
            if (walking)
                PlayOn(graph, animator, *lamp, 0.5f).playable->SetSpeed(1.0 + 0.005 * i);
            transforms.push_back(hero.QueryTransform());
            transforms.push_back(&child);
        }
        std::vector<uint32_t> bits;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            graph.Evaluate(1.0 / 60.0);
            if (frame % 30 != 29)
                continue;
            for (Transform* transform : transforms)
            {
                const Vector3f p = transform->GetLocalPosition();
                const Quaternionf q = transform->GetLocalRotation();
                const float values[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
                for (float value : values)
                {
                    uint32_t word = 0;
                    std::memcpy(&word, &value, sizeof(word));
                    bits.push_back(word);
                }
            }
        }
        DestroyPlayableGraph(handle);
        GetDirectorManager().ProcessCommands();
        DestroyJobQueue();
        return bits;
    }

    // Animators playing one controller (two states over the lamp clip at two speeds, each leaving for
    // the other at its exit time) through the director's animation stages, so their state machines and
    // both passes run in the batch on the workers; each animator at its own speed.
    std::vector<uint32_t> RunControllers(int workers)
    {
        constexpr int kAnimators = 100;
        constexpr int kFrames = 240;
        constexpr float kDelta = 1.0f / 60.0f;
        CreateJobQueue("AnimatorBatch", "Worker", workers);
        AnimationClip* lamp = MakeLampClip();
        Keep(lamp);
        AnimatorController* controller = Object::Produce<AnimatorController>();
        Keep(controller);
        const int32_t layer = controller->AddLayer("Base");
        AnimatorStateSettings swing;
        swing.clip = lamp;
        AnimatorStateSettings sway = swing;
        sway.speed = 0.5f;
        const int32_t first = controller->AddState(layer, "Swing", swing);
        const int32_t second = controller->AddState(layer, "Sway", sway);
        controller->AddTransition(layer, first, second, {true, 0.9f, 0.25f});
        controller->AddTransition(layer, second, first, {true, 0.9f, 0.25f});
        std::vector<GameObject*> heroes;
        std::vector<Transform*> lamps;
        for (int i = 0; i < kAnimators; ++i)
        {
            GameObject& hero = MakeGameObject("Hero");
            lamps.push_back(MakeGameObject("Lamp", hero.QueryTransform()).QueryTransform());
            Animator& animator = *static_cast<Animator*>(AddComponent(hero, Animator::GetTypeStatic()));
            animator.SetRuntimeAnimatorController(controller);
            animator.SetSpeed(0.75f + 0.01f * static_cast<float>(i));
            heroes.push_back(&hero);
        }
        DirectorManager& director = GetDirectorManager();
        // Each run starts as a level's first frame does, after a time reset, whose delta the director
        // skips: a reset an earlier test left pending then falls on every run alike, not on the first.
        GetGlobalCallbacks().afterTimeReset.Invoke();
        DirectorFrameTimes times;
        times.m_ScaledDelta = kDelta;
        times.m_UnscaledDelta = kDelta;
        times.m_FixedDelta = kDelta;
        std::vector<uint32_t> bits;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            director.SampleTime(times);
            director.RunPhase(DirectorPhase::kUpdateAnimationBegin);
            director.RunPhase(DirectorPhase::kUpdateAnimationEnd);
            if (frame % 20 != 19)
                continue;
            for (Transform* transform : lamps)
            {
                const Vector3f p = transform->GetLocalPosition();
                const Quaternionf q = transform->GetLocalRotation();
                for (float value : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
                {
                    uint32_t word = 0;
                    std::memcpy(&word, &value, sizeof(word));
                    bits.push_back(word);
                }
            }
        }
        // The next run's frames leave these animators alone.
        for (GameObject* hero : heroes)
            hero->SetActive(false);
        director.ProcessCommands();
        DestroyJobQueue();
        return bits;
    }
};

TEST_F(AnimatorBatchDeterminism, ControllersThroughTheDirectorsStagesGiveBitEqualTransformsOnOneAndSevenWorkers)
{
    const bool wasPlaying = IsPlaying();
    const bool wasPlayingAtFrameStart = WasPlayingAtFrameStart();
    SetIsPlaying(true);
    SetWasPlayingAtFrameStart(true);
    // A time reset whose delta the director is still to skip, as a time manager made by an earlier
    // test leaves it.
    GetDirectorManager();
    GetGlobalCallbacks().afterTimeReset.Invoke();
    const std::vector<uint32_t> one = RunControllers(1);
    const std::vector<uint32_t> seven = RunControllers(7);
    SetWasPlayingAtFrameStart(wasPlayingAtFrameStart);
    SetIsPlaying(wasPlaying);
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(one == seven) << "1 and 7 workers";
    // The lamps moved, and apart: the last animator's lamp is not where the first one's is.
    const size_t perLamp = 7;
    const size_t lastLamp = one.size() / 12 - perLamp;
    EXPECT_NE(one[1], 0u) << "the first lamp rose";
    EXPECT_NE(std::vector<uint32_t>(one.begin(), one.begin() + perLamp),
              std::vector<uint32_t>(one.begin() + lastLamp, one.begin() + lastLamp + perLamp));
}

TEST_F(AnimatorBatchDeterminism, OneAndSevenWorkersAndTwoRunsGiveBitEqualTransforms)
{
    const std::vector<uint32_t> one = Run(1);
    const std::vector<uint32_t> seven = Run(7);
    const std::vector<uint32_t> again = Run(7);
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(one == seven) << "1 and 7 workers";
    EXPECT_TRUE(seven == again) << "two runs";
    // The crowd moved: the first walker is not where it started.
    EXPECT_NE(one[0], 0u);
}
} // namespace AnimatorBatchTests
