#pragma once
// A scene of particle systems on active game objects for the play-state and frame tests: the object
// model started, a time manager (delta 0.02) and a delayed-call manager in their slots, and an
// update recorder that the update jobs report to. Main thread, except the recorder.
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Misc/EngineStartup.h"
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
};

class UpdateRecorder
{
public:
    static UpdateRecorder& Get()
    {
        static UpdateRecorder recorder;
        return recorder;
    }

    // A job's report; its writes to the system's state are what main-thread readers see after a sync.
    static void Observe(const ParticleSystemUpdateData& data)
    {
        data.state->accumulatedTime += data.step;
        UpdateRecord record{data.system, data.step, &data, {}};
        for (uint64_t i = 0; i < data.subEmitterCount; ++i)
            record.subEmitterData.emplace_back(data.subEmitterEntries[i].system, data.subEmitterEntries[i].updateData);
        UpdateRecorder& recorder = Get();
        std::lock_guard<std::mutex> lock(recorder.m_Mutex);
        recorder.m_Records.push_back(std::move(record));
    }

    std::vector<UpdateRecord> Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<UpdateRecord> records;
        records.swap(m_Records);
        return records;
    }

private:
    std::mutex m_Mutex;
    std::vector<UpdateRecord> m_Records;
};

class ParticleScene : public testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions())); }

    void SetUp() override
    {
        m_Managers.Create(0.02);
        ParticleSystem::SetUpdateObserver(&UpdateRecorder::Observe);
        UpdateRecorder::Get().Take();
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
