// The animator batch update gives the same bits whatever the number of job workers: 200 animators
// (half walking with root motion, all swinging their lamps at their own speeds) over 300 frames.
#include "Modules/Animation/Public/AnimationClip.h"
#include "Modules/Animation/Public/Animator.h"
#include "Modules/Animation/Tests/AnimatorBatchTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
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
};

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
