// 200 particle systems, some with sub-emitters, updated for several frames on 1 and 7 job workers:
// what the jobs write to a system's state is what the main thread reads after the system's sync.
#include "Runtime/Jobs/JobSystem.h"
#include "ScriptAPI/ParticleSystem/Tests/ParticleSystemTestScene.h"

#include <vector>

namespace ParticleSystemFrameThreadTests
{
using ParticleTestScene::ParticleScene;
using ParticleTestScene::UpdateRecorder;

class ParticleFrameOnWorkers : public ParticleScene
{
};

TEST_F(ParticleFrameOnWorkers, ManySystemsUpdateOnceAFrameAndTheirStateIsReadAfterTheSync)
{
    constexpr int kSystems = 200;
    constexpr int kFrames = 4;
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(workers);
        CreateJobQueue("Job", "Worker", workers);
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < kSystems; ++i)
            systems.push_back(&MakeSystem());
        // Every tenth system drives the next two as sub-emitters; particles keep those alive.
        for (int i = 0; i + 2 < kSystems; i += 10)
        {
            AddSubEmitter(*systems[i], *systems[i + 1]);
            AddSubEmitter(*systems[i + 1], *systems[i + 2]);
            AddLongLivedParticles(*systems[i + 1], 1);
            AddLongLivedParticles(*systems[i + 2], 1);
        }
        for (int frame = 1; frame <= kFrames; ++frame)
        {
            ParticleSystem::BeginUpdateAll();
            for (ParticleSystem* system : systems)
            {
                system->SyncJobs(false);
                EXPECT_FLOAT_EQ(UpdateRecorder::Get().StepTotal(*system), 0.02f * static_cast<float>(frame));
                // The update body's own write: the timeline.
                EXPECT_FLOAT_EQ(system->GetState().time, 0.02f * static_cast<float>(frame));
            }
            ParticleSystem::EndUpdateAll();
            EXPECT_EQ(UpdateRecorder::Get().Take().size(), static_cast<size_t>(kSystems));
        }
        DestroyMade();
        DestroyJobQueue();
        UpdateRecorder::Get().Reset();
    }
}
} // namespace ParticleSystemFrameThreadTests
