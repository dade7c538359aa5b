// The particle frame: update jobs in chains of parents and sub-emitters on the job workers, the
// error for a sub-emitter another chain already scheduled, the zero-delta frame, the stop actions of
// systems that died, and the module object's load, unload and job sync.
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/ParticleSystem/Tests/ParticleSystemTestScene.h"

#include <algorithm>
#include <map>

namespace ParticleSystemFrameTests
{
using ParticleTestScene::ParticleScene;
using ParticleTestScene::UpdateRecord;
using ParticleTestScene::UpdateRecorder;

class ParticleFrame : public ParticleScene
{
protected:
    void SetUp() override
    {
        ParticleScene::SetUp();
        CreateJobQueue("Job", "Worker", 3);
    }
    void TearDown() override
    {
        ParticleScene::TearDown();
        DestroyJobQueue();
    }

    // Where each system's update came in the frame, how often it ran, and what it was given.
    struct Updates
    {
        std::map<const ParticleSystem*, size_t> position;
        std::map<const ParticleSystem*, int> count;
        std::map<const ParticleSystem*, UpdateRecord> record;
    };
    static Updates Collect()
    {
        Updates updates;
        const std::vector<UpdateRecord> records = UpdateRecorder::Get().Take();
        for (size_t i = 0; i < records.size(); ++i)
        {
            updates.position[records[i].system] = i;
            ++updates.count[records[i].system];
            updates.record[records[i].system] = records[i];
        }
        return updates;
    }
};

TEST_F(ParticleFrame, EverySystemUpdatesOncePerFrameAndSubEmittersAfterTheirDeepestParent)
{
    // root names first and shared; first names shared too, so shared runs after first.
    ParticleSystem& root = MakeSystem();
    ParticleSystem& first = MakeSystem();
    ParticleSystem& shared = MakeSystem();
    ParticleSystem& other = MakeSystem();
    ParticleSystem& paused = MakeSystem();
    AddSubEmitter(root, first);
    AddSubEmitter(root, shared);
    AddSubEmitter(first, shared);
    paused.Pause();
    // Particles keep the sub-emitters alive; an empty one would die at each frame's end.
    AddLongLivedParticles(first, 1);
    AddLongLivedParticles(shared, 1);
    first.RemoveFromLiveList();
    shared.Pause(); // a sub-emitter not playing when the chain is built gets a zero step

    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        ParticleSystem::BeginUpdateAll();
        for (ParticleSystem* system : {&root, &first, &shared, &other})
            EXPECT_TRUE(system->IsJobPending());
        ParticleSystem::EndUpdateAll();
        const Updates updates = Collect();
        for (ParticleSystem* system : {&root, &first, &shared, &other})
            EXPECT_EQ(updates.count.count(system) ? updates.count.at(system) : 0, 1);
        EXPECT_EQ(updates.count.count(&paused), 0u);
        EXPECT_LT(updates.position.at(&root), updates.position.at(&first));
        EXPECT_LT(updates.position.at(&first), updates.position.at(&shared));
        // Both parents' entries name the data the sub-emitter's one update got.
        for (ParticleSystem* parent : {&root, &first})
            for (const auto& [child, data] : updates.record.at(parent).subEmitterData)
                EXPECT_EQ(data, updates.record.at(child).data);
        // Every update ended the shape passes it had: its own and its sub-emitters'.
        for (ParticleSystem* system : {&root, &first, &shared, &other})
        {
            EXPECT_FALSE(updates.record.at(system).sourcesHeld);
            EXPECT_FALSE(system->GetModules().shapeModule.HoldsSources());
        }
        // Sub-emitters play under their parent and never emit on their own.
        EXPECT_TRUE(first.GetState().isSubEmitter);
        EXPECT_TRUE(shared.GetState().isSubEmitter);
        EXPECT_TRUE(shared.IsPlaying());
        EXPECT_FALSE(shared.IsEmitting());
        EXPECT_FALSE(root.GetState().isSubEmitter);
        EXPECT_GE(first.GetLiveIndex(), 0);
    }
    // Each job got the frame's step; the paused sub-emitter's first one was zero.
    EXPECT_FLOAT_EQ(UpdateRecorder::Get().StepTotal(root), 0.06f);
    EXPECT_FLOAT_EQ(UpdateRecorder::Get().StepTotal(shared), 0.04f);
    EXPECT_EQ(UpdateRecorder::Get().StepTotal(paused), 0.0f);
    // The update bodies advanced the timelines by their steps.
    EXPECT_FLOAT_EQ(root.GetState().time, 0.06f);
    EXPECT_FLOAT_EQ(shared.GetState().time, 0.04f);
}

TEST_F(ParticleFrame, ASystemCulledByItsUpdateLeavesTheListAndTheOneTakingItsPlaceIsStillFinished)
{
    const bool wasPlaying = IsPlaying();
    SetIsPlaying(true);
    ParticleSystem& unseen = MakeSystem();
    ParticleSystem& second = MakeSystem();
    ParticleSystem& last = MakeSystem();
    unseen.EditSettings().cullingMode = static_cast<int32_t>(ParticleSystemCullingMode::Pause);
    ParticleSystemRenderer* renderer = unseen.GetGameObject().QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->IsInScene());
    renderer->RendererBecameVisible();
    renderer->RendererBecameInvisible();
    ASSERT_EQ(unseen.GetLiveIndex(), 0);
    RunFrame();
    EXPECT_TRUE(unseen.GetState().culled);
    EXPECT_EQ(unseen.GetLiveIndex(), -1);
    for (ParticleSystem* system : {&second, &last})
    {
        EXPECT_FALSE(system->IsJobPending()) << "the system moved into the culled one's place is finished too";
        EXPECT_GE(system->GetLiveIndex(), 0);
    }
    renderer->RendererBecameVisible();
    EXPECT_FALSE(unseen.GetState().culled);
    EXPECT_GE(unseen.GetLiveIndex(), 0) << "seen again, it is back in the list";
    SetIsPlaying(wasPlaying);
}

TEST_F(ParticleFrame, AParentsUpdateEndsTheShapePassesItAndItsSubEmittersHeld)
{
    ParticleSystem& parent = MakeSystem();
    ParticleSystem& child = MakeSystem();
    AddSubEmitter(parent, child);
    AddLongLivedParticles(child, 1);
    child.RemoveFromLiveList(); // updated only through its parent's chain
    // Passes left open (as a preparation leaves them) end with the update that emits into them.
    for (ParticleSystem* system : {&parent, &child})
    {
        system->GetModules().shapeModule.PrepareSources(*system, system->GetState().worldToLocal);
        ASSERT_TRUE(system->GetModules().shapeModule.HoldsSources());
    }
    RunFrame();
    const Updates updates = Collect();
    ASSERT_EQ(updates.count.at(&parent), 1);
    EXPECT_FALSE(updates.record.at(&parent).sourcesHeld); // as the parent's own update ended
    EXPECT_FALSE(parent.GetModules().shapeModule.HoldsSources());
    EXPECT_FALSE(child.GetModules().shapeModule.HoldsSources());
}

TEST_F(ParticleFrame, ALoopOfSubEmittersBelowARootUpdatesEachSystemOnce)
{
    // root -> a -> b -> a, and other -> self -> self.
    ParticleSystem& root = MakeSystem();
    ParticleSystem& a = MakeSystem();
    ParticleSystem& b = MakeSystem();
    ParticleSystem& other = MakeSystem();
    ParticleSystem& self = MakeSystem();
    AddSubEmitter(root, a);
    AddSubEmitter(a, b);
    AddSubEmitter(b, a);
    AddSubEmitter(other, self);
    AddSubEmitter(self, self);
    for (ParticleSystem* system : {&a, &b, &self})
    {
        AddLongLivedParticles(*system, 1);
        system->RemoveFromLiveList();
    }
    RunFrame();
    const Updates updates = Collect();
    for (ParticleSystem* system : {&root, &a, &b, &other, &self})
        EXPECT_EQ(updates.count.count(system) ? updates.count.at(system) : 0, 1);
    EXPECT_LT(updates.position.at(&a), updates.position.at(&b));
    EXPECT_LT(updates.position.at(&other), updates.position.at(&self));
}

TEST_F(ParticleFrame, ASubEmitterOfSeveralParentsInOneChainUpdatesOnceAfterEveryOneOfThem)
{
    struct Case
    {
        const char* name;
        bool deeperParent; // root -> two -> three -> child, else root -> two -> child
    };
    const Case cases[] = {{"siblings", false}, {"a deeper parent takes the child over", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // root -> one -> child beside the other branch: both branches' jobs emit into the child.
        ParticleSystem& root = MakeSystem();
        ParticleSystem& one = MakeSystem();
        ParticleSystem& two = MakeSystem();
        ParticleSystem& three = MakeSystem();
        ParticleSystem& child = MakeSystem();
        AddSubEmitter(root, one);
        AddSubEmitter(root, two);
        AddSubEmitter(one, child);
        if (c.deeperParent)
        {
            AddSubEmitter(two, three);
            AddSubEmitter(three, child);
        }
        else
        {
            AddSubEmitter(two, child);
        }
        std::vector<ParticleSystem*> parents{&one, &two};
        if (c.deeperParent)
            parents.push_back(&three);
        for (ParticleSystem* system : {&one, &two, &three, &child})
        {
            AddLongLivedParticles(*system, 1);
            system->RemoveFromLiveList();
        }
        LogCapture log;
        for (int frame = 0; frame < 3; ++frame)
        {
            SCOPED_TRACE(frame);
            RunFrame();
            const Updates updates = Collect();
            ASSERT_EQ(updates.count.count(&child), 1u);
            EXPECT_EQ(updates.count.at(&child), 1);
            for (ParticleSystem* parent : parents)
            {
                ASSERT_EQ(updates.count.count(parent), 1u);
                EXPECT_LT(updates.position.at(parent), updates.position.at(&child));
                // Every parent's entry names the data the child's one update got.
                for (const auto& [named, data] : updates.record.at(parent).subEmitterData)
                    EXPECT_EQ(data, updates.record.at(named).data);
            }
        }
        for (const CapturedLogEntry& entry : log.GetEntries())
            EXPECT_EQ(entry.message.find("Sub-emitters must be children"), core::string::npos) << entry.message;
        DestroyMade();
        UpdateRecorder::Get().Reset();
    }
}

TEST_F(ParticleFrame, ASubEmitterAnotherChainScheduledIsReportedAndWaitedFor)
{
    ParticleSystem& one = MakeSystem();
    ParticleSystem& two = MakeSystem();
    ParticleSystem& child = MakeSystem();
    AddSubEmitter(one, child);
    AddSubEmitter(two, child);
    LogCapture log;
    RunFrame();
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    int reports = 0;
    for (const CapturedLogEntry& entry : entries)
    {
        if (entry.message.find("Sub-emitters must be children of the system that spawns them") == core::string::npos)
            continue;
        ++reports;
        EXPECT_EQ(entry.type, LogType::Error);
        EXPECT_EQ(entry.instanceID, two.GetInstanceID());
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(Collect().count.at(&child), 2); // once in each chain, the second after the first
    EXPECT_FALSE(child.IsJobPending());
}

TEST_F(ParticleFrame, AFrameOfDeltaZeroSyncsTheJobButSkipsTheUpdatesEnd)
{
    for (bool zero : {false, true})
    {
        SCOPED_TRACE(zero);
        ParticleSystem& system = MakeSystem();
        // Past its first update, the emitter's last position is FinishUpdate's to move on.
        m_Managers.Time().ResetTime(true);
        RunFrame();
        Collect();
        system.GetGameObject().QueryTransform()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        m_Managers.Time().ResetTime(!zero);
        ParticleSystem::BeginUpdateAll();
        ASSERT_TRUE(system.IsJobPending());
        system.SyncJobs(false);
        EXPECT_FALSE(system.IsJobPending());
        EXPECT_EQ(Collect().count.at(&system), 1);
        const Vector3f previous = system.GetState().previousEmitterPosition;
        EXPECT_EQ(previous.x, zero ? 0.0f : 1.0f);
        EXPECT_EQ(previous.z, zero ? 0.0f : 3.0f);
        ParticleSystem::EndUpdateAll();
    }
}

TEST_F(ParticleFrame, ASystemThatDiedRunsItsStopActionInTheFirstEmptyFrame)
{
    enum class After
    {
        Nothing,
        Inactive,
        DestroyedAtNextPass,
        Error,
    };
    struct StopCase
    {
        int32_t stopAction;
        After after;
    };
    const StopCase cases[] = {
        {0, After::Nothing}, {1, After::Inactive}, {2, After::DestroyedAtNextPass}, {7, After::Error}};
    for (const StopCase& row : cases)
    {
        SCOPED_TRACE(row.stopAction);
        ParticleSystem& system = MakeSystem();
        GameObject& gameObject = system.GetGameObject();
        const int32_t gameObjectID = gameObject.GetInstanceID();
        system.EditSettings().stopAction = row.stopAction;
        AddLongLivedParticles(system, 4);
        system.Stop(ParticleSystemStopBehavior::StopEmitting);
        LogCapture log;
        RunFrame();
        EXPECT_TRUE(system.IsPlaying()); // still holding particles
        EXPECT_GE(system.GetLiveIndex(), 0);

        system.GetParticles().Resize(0);
        RunFrame();
        EXPECT_TRUE(system.IsStopped());
        EXPECT_EQ(system.GetLiveIndex(), -1);
        EXPECT_EQ(gameObject.IsActive(), row.after != After::Inactive);
        EXPECT_EQ(log.HasEntryContaining("Unexpected ParticleSystemStopAction"), row.after == After::Error);
        ASSERT_NE(FindLiveObject(gameObjectID), nullptr); // a destroy waits for the delayed pass
        m_Managers.Delayed().Update(DelayedCallManager::kDelayedFrame);
        EXPECT_EQ(FindLiveObject(gameObjectID) == nullptr, row.after == After::DestroyedAtNextPass);
    }
}

TEST_F(ParticleFrame, ASubEmitterThatDiesRunsNoStopAction)
{
    ParticleSystem& parent = MakeSystem();
    ParticleSystem& child = MakeSystem();
    AddSubEmitter(parent, child);
    child.EditSettings().stopAction = static_cast<int32_t>(ParticleSystemStopAction::Disable);
    RunFrame(); // the child is a sub-emitter, stopped emitting and empty: it dies at once
    EXPECT_TRUE(child.IsStopped());
    EXPECT_TRUE(child.GetGameObject().IsActive());
}

TEST_F(ParticleFrame, TheModuleObjectIsMadeOnceAndItsSyncFinishesEveryJob)
{
    if (FindModule("ParticleSystem") == nullptr)
        RegisterModule_ParticleSystem();
    const ModuleDescription& module = *FindModule("ParticleSystem");
    const bool wasLoaded = IsModuleLoaded_ParticleSystem();
    module.cleanup();
    module.cleanup(); // not loaded: nothing
    EXPECT_EQ(GetParticlesModule(), nullptr);
    EXPECT_FALSE(IsModuleLoaded_ParticleSystem());
    module.initialize();
    ParticlesModule* loaded = GetParticlesModule();
    ASSERT_NE(loaded, nullptr);
    module.initialize(); // loaded: nothing
    EXPECT_EQ(GetParticlesModule(), loaded);

    ParticleSystem& a = MakeSystem();
    ParticleSystem& b = MakeSystem();
    ParticleSystem::BeginUpdateAll();
    loaded->SyncAllJobs();
    EXPECT_FALSE(a.IsJobPending());
    EXPECT_FALSE(b.IsJobPending());
    ParticleSystem::EndUpdateAll();

    module.cleanup();
    EXPECT_EQ(GetParticlesModule(), nullptr);
    if (wasLoaded)
        module.initialize();
}
} // namespace ParticleSystemFrameTests
