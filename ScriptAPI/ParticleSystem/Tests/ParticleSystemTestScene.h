#pragma once
// A scene of particle systems on active game objects for the play-state and frame tests: the object
// model started, a time manager (delta 0.02) and a delayed-call manager in their slots, and an
// update recorder that the update jobs report to. Main thread, except the recorder.
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace ParticleTestScene
{
// What each update job reported, in the order the jobs ran.
struct UpdateRecord
{
    const ParticleSystem* system;
    float step;
    const ParticleSystemUpdateData* data; // compared only: freed when the job ends
    // The update data each sub-emitter entry names.
    std::vector<std::pair<const ParticleSystem*, const ParticleSystemUpdateData*>> subEmitterData;
    // Whether the shape module of the system or of a sub-emitter it named still held its sources.
    bool sourcesHeld;
};

class UpdateRecorder
{
public:
    static UpdateRecorder& Get()
    {
        static UpdateRecorder recorder;
        return recorder;
    }

    // A job's report, after the update body ran.
    static void Observe(const ParticleSystemUpdateData& data)
    {
        UpdateRecord record{data.system, data.step, &data, {}, data.system->GetModules().shapeModule.HoldsSources()};
        for (uint64_t i = 0; i < data.subEmitterCount; ++i)
        {
            ParticleSystem* child = data.subEmitterEntries[i].system;
            record.subEmitterData.emplace_back(child, data.subEmitterEntries[i].updateData);
            record.sourcesHeld = record.sourcesHeld || child->GetModules().shapeModule.HoldsSources();
        }
        UpdateRecorder& recorder = Get();
        std::lock_guard<std::mutex> lock(recorder.m_Mutex);
        recorder.m_StepTotals[data.system] += data.step;
        recorder.m_Records.push_back(std::move(record));
    }

    std::vector<UpdateRecord> Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<UpdateRecord> records;
        records.swap(m_Records);
        return records;
    }

    // The steps the system's jobs were given since the last Reset.
    float StepTotal(const ParticleSystem& system)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const auto found = m_StepTotals.find(&system);
        return found != m_StepTotals.end() ? found->second : 0.0f;
    }

    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Records.clear();
        m_StepTotals.clear();
    }

private:
    std::mutex m_Mutex;
    std::vector<UpdateRecord> m_Records;
    std::map<const ParticleSystem*, float> m_StepTotals;
};

class ParticleScene : public testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions())); }

    void SetUp() override
    {
        m_Managers.Create(0.02);
        ParticleSystem::SetUpdateObserver(&UpdateRecorder::Observe);
        UpdateRecorder::Get().Reset();
    }

    void TearDown() override
    {
        ParticleSystem::SyncAllJobs();
        DestroyMade();
        ParticleSystem::SetUpdateObserver(nullptr);
        m_Managers.Destroy();
    }

    // A system on an active game object of its own; the awake played it (playOnAwake).
    ParticleSystem& MakeSystem()
    {
        static const char* const kComponents[] = {"ParticleSystem", nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents("Particles", kComponents);
        m_Made.push_back(&gameObject);
        m_MadeIDs[&gameObject] = gameObject.GetInstanceID();
        return *gameObject.QueryComponent<ParticleSystem>();
    }

    // Children go with their parents: each game object only while it still lives.
    void DestroyMade()
    {
        for (GameObject* gameObject : m_Made)
            if (Object* live = FindLiveObject(m_MadeIDs[gameObject]))
                DestroyObjectHighLevel(live);
        m_Made.clear();
        m_MadeIDs.clear();
    }

    static void AddSubEmitter(ParticleSystem& parent, ParticleSystem& child)
    {
        SubModule& module = parent.GetModules().subModule;
        module.SetEnabled(true);
        SubEmitterData entry;
        entry.emitter = &child;
        module.subEmitters.push_back(entry);
    }

    // count particles that stay where they are for 1000 seconds: they keep a system alive.
    static void AddLongLivedParticles(ParticleSystem& system, size_t count)
    {
        ParticleSystemParticles& particles = system.GetParticles();
        const size_t first = particles.Count();
        particles.Reserve(RoundUpParticles(first + count, ParticleSystemParticles::kCapacityGranule));
        particles.Resize(first + count);
        for (size_t i = first; i < first + count; ++i)
        {
            for (int c = 0; c < 3; ++c)
            {
                particles.position[c][i] = 0.0f;
                particles.velocity[c][i] = 0.0f;
                particles.animatedVelocity[c][i] = 0.0f;
            }
            particles.rotation[0][i] = 0.0f;
            particles.startSize[0][i] = 1.0f;
            particles.color[i] = ColorRGBA32(255, 255, 255, 255);
            particles.randomSeed[i] = static_cast<uint32_t>(i);
            particles.age[i] = 0.0f;
            particles.invStartLifetime[i] = 0.001f;
        }
    }

    static void RunFrame()
    {
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }

    static const dynamic_array<ParticleSystem*>& LiveSystems() { return GetParticleSystemManager()->GetLiveSystems(); }

    LoopTestManagers m_Managers;
    std::vector<GameObject*> m_Made;
    std::map<const GameObject*, int32_t> m_MadeIDs;
};
} // namespace ParticleTestScene
