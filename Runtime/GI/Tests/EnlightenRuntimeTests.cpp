// The GI runtime manager over scenes the GI data writer builds: the worker threads it builds the kit
// with, the frame step's early returns, the worker properties, the kit's systems and probe sets kept in
// line with the mapping and the light probes (with their error texts), the shared atlases the kit
// writes, their upload and release, and the same output bytes on one and four workers. Every wait is
// on the kit's flush; no test depends on timing.
#include "Runtime/GI/Tests/GIRuntimeTestSupport.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GI/Enlighten/VOZAManager.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Threads/Thread.h"
#include "StandIns/LightingKit/Solver.h"

#include <cstring>


// Pins the rule from processors and CPU usage to threads: the usage is held to 0 to 100 percent,
// the product is rounded down, and the result is at least 1.
TEST(GIWorkerThreads, CountFollowsTheCPUUsageAndTheProcessors)
{
    struct Case
    {
        int32_t processors, usage, expected;
    };
    // 8 processors at 99 percent give 7.92, so 7 workers, and 4 at 30 percent give 1.2, so 1. That
    // shows truncation instead of rounding. A usage of 250 counts as 100, while 0 and -20 both end
    // at the minimum of one thread.
    const Case cases[] = {{1, 100, 1}, {6, 0, 1}, {6, 50, 3}, {6, 100, 6}, {6, 250, 6}, {6, -20, 1}, {4, 30, 1}, {8, 99, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(ComputeWorkerThreadCount(c.processors, c.usage), c.expected) << c.processors << " at " << c.usage;
}

// The worker count is fixed when the kit's manager is built, so a changed usage means a new thread
// group and a new manager. The test walks through one such rebuild and checks that the system
// already loaded survives it.
TEST_F(GIRuntimeTest, WorkerThreadsAreNamedAndRebuiltWhenTheUsageChanges)
{
    AddSystem(H(1), H(101), 0, 0, 0);
    AddAtlas(kAtlas, 8, 0);
    // The processor count is set by hand so that the expected numbers hold on any machine: 6 at 50
    // percent is 3 threads, and 6 at 100 percent is 6. Both settings must be in place before the
    // load, which builds the group.
    m_Manager->SetProcessorCount(6);
    SetUsage(50);
    LoadAndUpdate();
    ASSERT_NE(m_Manager->GetThreadGroup(), nullptr);
    EXPECT_EQ(m_Manager->GetWorkerThreadCount(), 3);
    ASSERT_EQ(m_Manager->GetThreadGroup()->GetNumThreads(), 3);
    // Exactly one frame step runs before the task counts are read. The load itself must not start
    // a solver pass, or the count of one task per thread would be off.
    m_Manager->Update();
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_NE(m_Manager->GetThreadGroup()->GetThread(i), nullptr);
        EXPECT_STREQ(m_Manager->GetThreadGroup()->GetThread(i)->GetName(), "EnlightenWorker");
        EXPECT_EQ(m_Manager->GetThreadGroup()->GetThread(i)->GetPriority(), ThreadPriority::BelowNormal);
        EXPECT_EQ(m_Manager->GetThreadGroup()->GetTasksRun(i), 1) << "one task a pass, then asleep";
    }
    SetUsage(100);
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetWorkerThreadCount(), 6);
    EXPECT_EQ(m_Manager->GetThreadGroup()->GetNumThreads(), 6);
    EXPECT_EQ(m_Manager->GetSystems().size(), 1u) << "the rebuilt manager holds the system again";
}

TEST_F(GIRuntimeTest, FrameStepWithoutDataOrSuspendedMakesNoKitCall)
{
    // With no scene data loaded, the frame step must return before it creates the kit's manager or
    // its threads, so a scene without GI pays for neither.
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetExistingUpdateManager(), nullptr);
    EXPECT_EQ(m_Manager->GetThreadGroup(), nullptr);

    AddSystem(H(1), H(101), 0, 0, 0);
    AddAtlas(kAtlas, 8, 0);
    LoadAndUpdate();
    m_Manager->SuspendUpdates();
    // The command count is taken after the suspend, so only what the two suspended frame steps
    // send could change it.
    const uint64_t commands = KitCommands();
    m_Manager->Update();
    m_Manager->Update();
    EXPECT_EQ(KitCommands(), commands);
    EXPECT_EQ(m_Manager->GetSolverPassCount(), 0u);
    // Loading scene data also lifts the suspension. There is no separate resume call here, and the
    // next frame step runs the first solver pass.
    EXPECT_TRUE(m_Manager->LoadSceneData(kScene, kFolder, Mapping()));
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetSolverPassCount(), 1u);
}

// Worker properties are compared with the last pushed ones at each frame step, and a push happens
// only on a difference. The counter proves it: one push at creation, none over two idle steps,
// then one for the new bounce scale however many steps follow.
TEST_F(GIRuntimeTest, BounceScaleChangePushesWorkerPropertiesOnce)
{
    AddSystem(H(1), H(101), 0, 0, 0);
    AddAtlas(kAtlas, 8, 0);
    LoadAndUpdate();
    EXPECT_EQ(m_Manager->GetWorkerPropertyPushCount(), 1u) << "the forced push at creation";
    EXPECT_EQ(m_Manager->GetWorkerProperties().m_Revision, 2);
    EXPECT_FLOAT_EQ(m_Manager->GetWorkerProperties().m_Reserved16, 0.2f);
    EXPECT_EQ(m_Manager->GetWorkerProperties().m_Flags, 0x3c);
    m_Manager->Update();
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetWorkerPropertyPushCount(), 1u);
    m_Settings->GetGISettings().m_BounceScale = 0.5f;
    m_Manager->Update();
    m_Manager->Update();
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetWorkerPropertyPushCount(), 2u);
    EXPECT_FLOAT_EQ(m_Manager->GetWorkerProperties().m_BounceScale, 0.5f);
}

// Applying a mapping is a comparison against what is already loaded. When it names the same two
// systems again, none of them may be removed and added anew, because that would throw away solved
// lighting.
TEST_F(GIRuntimeTest, AllLoadedMappingMakesNoKitCallBesidesTheFlush)
{
    AddSystem(H(1), H(101), 0, 0, 0);
    AddSystem(H(2), H(102), 0, 4, 0);
    AddAtlas(kAtlas, 8, 0);
    LoadAndUpdate();
    ASSERT_EQ(m_Manager->GetSystems().size(), 2u);
    const uint64_t commands = KitCommands();
    m_Manager->UpdateFromSceneMapping(kScene, Mapping());
    EXPECT_EQ(KitCommands(), commands);
    EXPECT_EQ(m_Manager->GetSystems().size(), 2u);
}

// The blocks build on each other: the manager, the mapping and the solved probe values carry over
// from one to the next, so their order matters. A probe set joins the kit only if both the mapping
// and the light probes list it, and the output array has room for the joined sets alone.
TEST_F(GIRuntimeTest, ProbeSetsFollowTheLightProbes)
{
    AddProbeSet(H(50), 2);
    AddProbeSet(H(51), 3);
    {
        SCOPED_TRACE("no light probes: an empty output and no probe sets, silently");
        LogCapture log;
        LoadAndUpdate();
        EXPECT_TRUE(m_Manager->GetProbeOutput().empty());
        EXPECT_EQ(m_Manager->GetKitProbeSets().size(), 0u);
        EXPECT_TRUE(Messages(log).empty());
    }
    {
        SCOPED_TRACE("a set the light probes do not list is skipped without message");
        SetLightProbes({{H(50), 2}});
        LogCapture log;
        LoadAndUpdate();
        EXPECT_EQ(m_Manager->GetProbeOutput().size(), 2u);
        EXPECT_EQ(m_Manager->GetKitProbeSets().size(), 1u);
        EXPECT_TRUE(Messages(log).empty());
    }
    {
        SCOPED_TRACE("both listed: both join, the output is the light probes' realtime source");
        LightProbes& probes = SetLightProbes({{H(50), 2}, {H(51), 3}});
        LoadAndUpdate();
        // The output is one array shared by the sets: 2 probes of the first and 3 of the second
        // make 5 records.
        EXPECT_EQ(m_Manager->GetProbeOutput().size(), 5u);
        EXPECT_EQ(m_Manager->GetKitProbeSets().size(), 2u);
        // The light probes hold a pointer into the manager's array instead of a copy. Whenever the
        // array is rebuilt the pointer has to be set again, which is why the last block repeats
        // this check.
        EXPECT_EQ(probes.GetRealtimeCoefficients(), m_Manager->GetProbeOutput().data());
        AddSunLight();
        m_Manager->Update();
        for (int32_t probe = 0; probe < 5; ++probe)
            EXPECT_NEAR(m_Manager->GetProbeOutput()[probe].Get(0, 0), 1.0f, 1e-5f) << probe;
    }
    {
        SCOPED_TRACE("a set dropped: every set leaves, the rest joins a zeroed output");
        // Only the mapping entry of the second set goes, and the light probes are replaced to
        // match before the mapping is applied. No frame step follows, so the 1.0 solved in the
        // block above must have been cleared by the rebuild itself.
        Mapping().m_Probesets.pop_back();
        LightProbes& probes = SetLightProbes({{H(50), 2}});
        m_Manager->UpdateFromSceneMapping(kScene, Mapping());
        EXPECT_EQ(m_Manager->GetKitProbeSets().size(), 1u);
        ASSERT_EQ(m_Manager->GetProbeOutput().size(), 2u);
        for (const SphericalHarmonicsL2& record : m_Manager->GetProbeOutput())
            EXPECT_EQ(record.Get(0, 0), 0.0f);
        EXPECT_EQ(probes.GetRealtimeCoefficients(), m_Manager->GetProbeOutput().data());
        EXPECT_EQ(m_Manager->GetDataManager().FindProbeSetData(H(51)), nullptr) << "its data dropped";
    }
}

// A system that fails to join leads to two messages, one with the reason and one saying that its
// output is absent from the atlas. The failure stays local: the other system of the same atlas
// still joins, unless the atlas has no texture for either.
TEST_F(GIRuntimeTest, SystemsThatCannotJoinReportWhy)
{
    struct Case
    {
        const char* name;
        int32_t atlasSize;
        bool writeFiles;
        bool duplicateGuid;
        const char* error;
    };
    const Case cases[] = {
        {"no atlas texture", 0, true, false, "Failed to get the system texture pointer."},
        {"no files", 8, false, false, "RadiosityData is missing."},
        {"a GUID the kit knows", 8, true, true, "Failed to add system to manager."},
    };
    uint64_t next = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The old manager is destroyed first. Assigning the new one directly would construct it
        // while the old one was still alive, and two managers would exist at once.
        m_Manager.reset();
        m_Manager = std::make_unique<EnlightenRuntimeManager>();
        Mapping() = EnlightenSceneMapping();
        // System A joins whenever it can; system B, the atlas's first, cannot.
        const Hash128 a = H(next), b = H(next + 1), guidA = H(100 + next), guidB = c.duplicateGuid ? guidA : H(101 + next);
        // Each case uses fresh hashes, so no data from an earlier case can be picked up. The first
        // has systems 1 and 2 with GUIDs 101 and 102, the second 3 and 4 with 103 and 104, and the
        // third 5 and 6, both with GUID 105.
        next += 2;
        // A is added before B on purpose: in the duplicate case the kit must already know the GUID
        // when B arrives, so that B is the one refused.
        AddSystem(a, guidA, 0, 0, 0);
        AddSystem(b, guidB, 0, 4, 0, 4, 4, c.writeFiles);
        AddAtlas(kAtlas, c.atlasSize, 1);
        LogCapture log;
        LoadAndUpdate();
        const std::vector<std::string> messages = Messages(log);
        const std::string hash = Hash128ToString(b).c_str();
        // The wording depends on the stage that failed. Absent files are reported as an error in
        // the system data, with a full stop after the hash, while a failure to join names the
        // system and puts a colon there.
        EXPECT_TRUE(Contains(messages, c.writeFiles ? "Error adding Enlighten system " + hash + ": " + c.error
                                                    : "Error adding Enlighten system data: " + hash + ". " + c.error))
            << testing::PrintToString(messages);
        EXPECT_TRUE(Contains(messages, "GI output for inputsystem: " + std::string(Hash128ToString(guidB).c_str()) +
                                           " (" + hash + ") is missing."))
            << testing::PrintToString(messages);
        EXPECT_EQ(m_Manager->GetKitSystems().Find(b), m_Manager->GetKitSystems().end());
        // An atlas size of 0 leaves both systems without a texture to write to, so none is
        // recorded. In the other two cases A alone remains.
        EXPECT_EQ(m_Manager->GetSystems().size(), c.atlasSize == 0 ? 0u : 1u);
        EXPECT_EQ(m_Manager->GetExistingUpdateManager()->HasSystem(Geo::GeoGuid{guidA.halves[0], 0}), c.atlasSize != 0)
            << "the kit holds exactly the recorded systems";
    }
}

// Follows an atlas from creation through solve and upload. Systems write straight into shared
// textures, so the test checks every texel: 16 belong to A, 8 to B, and the other 40 of the 64
// must still be zero.
TEST_F(GIRuntimeTest, SystemsSharingAnAtlasWriteTheirOwnRectangles)
{
    // A at (0, 0) 4 x 4, B at (4, 0) 4 x 2 in an 8 x 8 atlas.
    AddSystem(H(1), H(101), 0, 0, 0);
    AddSystem(H(2), H(102), 0, 4, 0, 4, 2);
    AddAtlas(kAtlas, 8, 0);
    LoadAndUpdate();
    ASSERT_EQ(m_Manager->GetAtlases().size(), 1u);
    Texture2D* irradiance = m_Manager->GetSystemAtlasTexture(H(1), 0);
    ASSERT_NE(irradiance, nullptr);
    EXPECT_EQ(irradiance, m_Manager->GetSystemAtlasTexture(H(2), 0)) << "one texture per atlas";
    EXPECT_EQ(m_Settings->GetSharedData().m_RealtimeLightmaps.size(), 1u);
    EXPECT_EQ(m_Settings->GetSharedData().m_RealtimeLightmaps[0].color, irradiance->GetTextureID());
    // The textures exist and are published in the shared data as soon as the mapping is applied,
    // but they count as ready only after a solve has filled them.
    EXPECT_FALSE(m_Manager->AreOutputTexturesReady());

    AddSunLight();
    m_Manager->Update();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            const bool written = x < 4 ? y < 4 : y < 2;
            EXPECT_NEAR(RedAt(*irradiance, x, y), written ? 1.0f : 0.0f, 1.0f / 256) << x << ", " << y;
        }
    const AtlasRecord& record = *m_Manager->GetAtlases().begin()->second;
    // Each system holds two references on the atlas, so two systems make 4. The release test below
    // sees the count fall to 2 when one of them leaves.
    EXPECT_EQ(record.refCount.load(), 4);
    for (int32_t i = 0; i < kAtlasTextureCount; ++i)
        EXPECT_FALSE(record.dirty[i].load()) << i;
    EXPECT_TRUE(m_Manager->AreOutputTexturesReady());
    const uint32_t version = m_Manager->GetOutputVersion();

    // Nothing solved: nothing uploaded.
    m_Manager->GetExistingUpdateManager()->SetUpdateCount(0);
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetOutputVersion(), version);
    // Letting the kit solve again raises the version by exactly one, although two systems wrote to
    // the atlas: the version counts upload frames, not systems.
    m_Manager->GetExistingUpdateManager()->SetUpdateCount(-1);
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetOutputVersion(), version + 1);
}

// The reference count decides when atlas textures may go. The test tries a release while both
// systems hold the atlas, then takes one away, then destroys the manager with the other still
// joined.
TEST_F(GIRuntimeTest, AtlasesAreReleasedOnlyWhenNoSystemUsesThem)
{
    AddSystem(H(1), H(101), 0, 0, 0);
    AddSystem(H(2), H(102), 0, 4, 0);
    AddAtlas(kAtlas, 8, 0);
    LoadAndUpdate();
    // This reference stays valid while at least one system uses the atlas, because the record is
    // kept then. It is read again after the first system has left.
    AtlasRecord& record = *m_Manager->GetAtlases().begin()->second;
    const int32_t irradiance = record.textures[0];
    {
        LogCapture log;
        m_Manager->ReleaseAtlasTextures(record);
        EXPECT_TRUE(Contains(Messages(log), "Attempting to release atlas texture that is in use. Cannot release texture."));
        EXPECT_NE(InstanceIDToObject(irradiance), nullptr);
    }
    // One system leaves: the textures stay; both leave: released at the next frame step.
    Mapping().m_Systems.pop_back();
    m_Manager->UpdateFromSceneMapping(kScene, Mapping());
    m_Manager->Update();
    ASSERT_EQ(m_Manager->GetAtlases().size(), 1u);
    EXPECT_EQ(m_Manager->GetAtlases().begin()->second->refCount.load(), 2);
    EXPECT_NE(InstanceIDToObject(irradiance), nullptr);

    // Shutdown with a system still in the kit releases every texture without the in-use error.
    const int32_t textures[3] = {record.textures[0], record.textures[1], record.textures[2]};
    // A new capture starts here, since the refused release above logged the very message that must
    // not appear during shutdown.
    LogCapture log;
    m_Manager.reset();
    EXPECT_FALSE(Contains(Messages(log), "Attempting to release atlas texture"));
    for (int32_t id : textures)
        EXPECT_EQ(InstanceIDToObject(id), nullptr);
}

// Workers may finish systems in any order, so the output must not depend on which one ran first.
// Six systems give four workers real work to share, and the whole texture is compared byte for
// byte, not within a tolerance.
TEST_F(GIRuntimeTest, OutputBytesDoNotDependOnTheWorkerCount)
{
    std::vector<uint8_t> bytes[2];
    for (int32_t run = 0; run < 2; ++run)
    {
        m_Manager.reset();
        m_Manager = std::make_unique<EnlightenRuntimeManager>();
        m_Manager->SetProcessorCount(run == 0 ? 1 : 4);
        Mapping() = EnlightenSceneMapping();
        for (int32_t i = 0; i < 6; ++i)
            AddSystem(H(1 + i), H(101 + i), 0, (i % 3) * 4, (i / 3) * 4);
        AddAtlas(kAtlas, 12, 0);
        LoadAndUpdate();
        ASSERT_EQ(m_Manager->GetWorkerThreadCount(), run == 0 ? 1 : 4);
        AddSunLight();
        // The buffer holds 8 * 8 * 6 * 4 = 1536 floats of 0.25 and stays alive through the frame
        // step below. The flat environment adds 0.25 to the sun's 1.0, which gives the 1.25
        // expected at the end of the run.
        std::vector<float> flat(8 * 8 * 6 * 4, 0.25f);
        m_Manager->GetUpdateManager()->SetEnvironmentLightValues(EnlightenRuntimeManager::GetEnvironmentGuid(), 8,
                                                                  flat.data());
        m_Manager->Update();
        const SharedTextureData* data = m_Manager->GetSystemAtlasTexture(H(1), 0)->GetTextureData();
        bytes[run].assign(data->GetData(), data->GetData() + data->GetDataSize());
        // Texel (11, 7) is the last corner of the sixth system, whose rectangle starts at (8, 4).
        // Checking its value keeps the comparison from passing on two textures that are equal only
        // because they are both black.
        EXPECT_NEAR(RedAt(*m_Manager->GetSystemAtlasTexture(H(1), 0), 11, 7), 1.25f, 1.25f / 256);
    }
    EXPECT_EQ(bytes[0], bytes[1]);
}

// A runtime texture is looked up by a key that changes when its source does, so a holder of an old
// key can tell that its texture is stale. Creation returns null when the kind has no data or the
// system is not in the kit.
TEST_F(GIRuntimeTest, RuntimeTexturesFollowTheSolvedOutput)
{
    // The system sits at (4, 4) in the 8 x 8 atlas, away from the origin. Texel (0, 0) of the
    // created texture must therefore come from atlas texel (4, 4); a copy from the atlas corner
    // would read zero there.
    AddSystem(H(1), H(101), 0, 4, 4);
    AddAtlas(kAtlas, 8, 0);
    LoadAndUpdate();
    const Hash128 charting = m_Manager->GetRuntimeTextureKey(H(1), 0);
    const Hash128 irradianceKey = m_Manager->GetRuntimeTextureKey(H(1), 3);
    AddSunLight();
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetRuntimeTextureKey(H(1), 0), charting) << "kind 0 follows nothing";
    EXPECT_NE(m_Manager->GetRuntimeTextureKey(H(1), 3), irradianceKey) << "an upload frame gives kind 3 a new key";

    Texture2D* irradiance = m_Manager->CreateRuntimeTexture(H(1), 3);
    ASSERT_NE(irradiance, nullptr);
    Keep(irradiance);
    EXPECT_STREQ(irradiance->GetName(), "Quarn GI (4x4) Irradiance RGB9e5");
    EXPECT_NEAR(RedAt(*irradiance, 0, 0), 1.0f, 1.0f / 256) << "the system's rectangle, not the atlas corner";
    EXPECT_NEAR(RedAt(*irradiance, 3, 3), 1.0f, 1.0f / 256);
    EXPECT_EQ(m_Manager->CreateRuntimeTexture(H(1), 0), nullptr) << "charting has no data source";
    EXPECT_EQ(m_Manager->CreateRuntimeTexture(H(1), 1), nullptr) << "no albedo rendered yet";
    EXPECT_EQ(m_Manager->CreateRuntimeTexture(H(9), 3), nullptr) << "not in the kit";
}

// The extension is dropped and a GI folder is put between the directory and the scene name. A path
// without a directory gets no leading slash.
TEST(GISceneDataFolder, DirectoryGIAndSceneName)
{
    EXPECT_STREQ(MakeSceneGIDataFolder("Levels/Bridge.unity").c_str(), "Levels/GI/Bridge");
    EXPECT_STREQ(MakeSceneGIDataFolder("Assets/Scenes/Menu.scene").c_str(), "Assets/Scenes/GI/Menu");
    EXPECT_STREQ(MakeSceneGIDataFolder("Bridge").c_str(), "GI/Bridge");
}

// Removing systems and releasing their atlas are two steps. Applying an empty mapping takes the
// systems out at once, but the textures live on until the next frame step, which also removes the
// published lightmap entry, all without a message.
TEST_F(GIRuntimeTest, AtlasOfRemovedSystemsIsReleasedAtTheNextFrameStep)
{
    AddSystem(H(1), H(101), 0, 0, 0);
    AddSystem(H(2), H(102), 0, 4, 0);
    AddAtlas(kAtlas, 8, 0);
    LoadAndUpdate();
    // Kept as an id and not as a pointer, so that the look-up after the release can report that
    // the object is gone.
    const int32_t irradiance = m_Manager->GetAtlases().begin()->second->textures[0];
    Mapping() = EnlightenSceneMapping();
    LogCapture log;
    m_Manager->UpdateFromSceneMapping(kScene, Mapping());
    EXPECT_EQ(m_Manager->GetSystems().size(), 0u);
    EXPECT_NE(InstanceIDToObject(irradiance), nullptr) << "kept until the frame step";
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->GetAtlases().empty());
    EXPECT_EQ(InstanceIDToObject(irradiance), nullptr);
    EXPECT_TRUE(m_Settings->GetSharedData().m_RealtimeLightmaps.empty());
    EXPECT_TRUE(Messages(log).empty()) << testing::PrintToString(Messages(log));
}

TEST_F(GIRuntimeTest, WithoutTheSharedExponentFormatTheKitWritesEightBitOutput)
{
    GetGraphicsCaps().m_FormatUsages[73] = 0;
    // The output format is derived from the caps, so it has to be derived again after the usage
    // entry is cleared, and before the load creates the kit's manager and the atlas textures with
    // it.
    UpdateGITextureFormatFromCaps();
    m_Settings->SetLightmapsMode(1);
    AddSystem(H(1), H(101), 0, 0, 0);
    AddAtlas(kAtlas, 4, 0);
    LoadAndUpdate();
    EXPECT_FALSE(IsHDROutput());
    ASSERT_NE(m_Manager->GetExistingUpdateManager(), nullptr);
    EXPECT_EQ(m_Manager->GetExistingUpdateManager()->GetProperties().m_IrradianceOutputFormat, 6);
    EXPECT_EQ(m_Manager->GetExistingUpdateManager()->GetProperties().m_SolveType, 1);
    Texture2D* irradiance = m_Manager->GetSystemAtlasTexture(H(1), 0);
    ASSERT_NE(irradiance, nullptr);
    EXPECT_EQ(irradiance->GetTextureFormat(), 4);
    EXPECT_EQ(irradiance->GetLightmapFormat(), 9);
    AddSunLight();
    m_Manager->Update();
    float rgb[3];
    Enlighten::DecodeRGBM(TexelAt(*irradiance, 2, 1), rgb);
    // The tolerance is wider than the 1/256 used for the shared exponent output, because here the
    // colour and its multiplier are both stored in eight bits and their rounding errors multiply.
    EXPECT_NEAR(rgb[1], 1.0f, 0.03f);
    EXPECT_TRUE(m_Manager->AreOutputTexturesReady()) << "directional mode: the directionality counts and is solved";
}

// The queue holds a system at most once. The join has already queued it, so two requests for all
// materials add nothing, and the unknown renderer is refused without leaving an entry.
TEST_F(GIRuntimeTest, MaterialUpdatesQueueSystemsOnce)
{
    AddSystem(H(1), H(101), 0, 0, 0);
    AddAtlas(kAtlas, 8, 0);
    LoadAndUpdate();
    EXPECT_EQ(m_Manager->GetPendingMaterialUpdateCount(), 1u) << "a joining system's albedo must be rendered";
    EXPECT_FALSE(m_Manager->UpdateMaterialsForRenderer(12345)) << "a renderer without system";
    m_Manager->UpdateAllMaterials();
    m_Manager->UpdateAllMaterials();
    EXPECT_EQ(m_Manager->GetPendingMaterialUpdateCount(), 1u);
    // Entries are the system's GUID, H(101), not the hash H(1) by which the mapping knows it.
    EXPECT_EQ(m_Manager->GetPendingMaterialSystems()[0], H(101));
}

// The texture lists the input samples row by row, so its size follows the sample count and not the
// output rectangle. Ten samples give a width of 3 and a height of 10 / 3 + 1 = 4, which is 12
// texels with 2 left over. Sixteen give 4 x 5, so a perfect square still gets a whole spare row.
TEST_F(GIRuntimeTest, InputWorkspaceTexturesShowEachSamplesLightingAsTheKitCopiesIt)
{
    // Ten samples of a plane facing +z: fewer than the 4 x 4 output texels.
    std::vector<Enlighten::InputTexel> ten;
    for (int32_t i = 0; i < 10; ++i)
        ten.push_back({{(i % 4 + 0.5f), (i / 4 + 0.5f), 0.0f}, {0.0f, 0.0f, 1.0f}, 0, 0});
    AddSystem(H(1), H(101), 0, 0, 0);
    AddSystem(H(2), H(102), 0, 4, 0, 4, 4, true, ten);
    AddAtlas(kAtlas, 8, 0);
    LoadAndUpdate();
    struct Case
    {
        bool lit;
        uint64_t system;
        int32_t samples;
        int32_t width;  // floor(sqrt(samples)), at least 1
        int32_t height; // samples / width + 1
        const char* name;
    };
    // Before any light every sample is black (alpha 1); the sun lights the plane head on.
    const Case cases[] = {{false, 1, 16, 4, 5, "Quarn GI (4x5) Input Workspace"},
                          {false, 2, 10, 3, 4, "Quarn GI (3x4) Input Workspace"},
                          {true, 1, 16, 4, 5, "Quarn GI (4x5) Input Workspace"},
                          {true, 2, 10, 3, 4, "Quarn GI (3x4) Input Workspace"}};
    // The sun is added once and stays, so the unlit cases have to come first in the table. The
    // flag stops the second lit case from adding another light.
    bool lit = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "system " << c.system << (c.lit ? " lit" : " unlit"));
        if (c.lit && !lit)
        {
            AddSunLight();
            m_Manager->Update();
            lit = true;
        }
        Texture2D* texture = m_Manager->CreateRuntimeTexture(H(c.system), 7);
        ASSERT_NE(texture, nullptr);
        Keep(texture);
        EXPECT_STREQ(texture->GetName(), c.name);
        ASSERT_EQ(texture->GetDataWidth(), c.width);
        ASSERT_EQ(texture->GetDataHeight(), c.height);
        const uint8_t level = c.lit ? 255 : 0;
        for (int32_t i = 0; i < c.width * c.height; ++i)
        {
            SCOPED_TRACE(testing::Message() << "texel " << i);
            // Alpha tells an unlit sample from padding: a black sample still has alpha 255, while
            // texels past the last sample are zero in all four channels. For ten samples that
            // means texels 10 and 11, at (1, 3) and (2, 3).
            const uint32_t expected = i < c.samples ? ColorRGBA32(level, level, level, 255).GetUInt32() : 0u;
            EXPECT_EQ(TexelAt(*texture, i % c.width, i / c.width), expected);
        }
    }
    EXPECT_EQ(m_Manager->CreateRuntimeTexture(H(9), 7), nullptr) << "not in the kit";
}
