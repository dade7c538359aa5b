// The 2D physics settings as stored data: read through the converting reader (with a stored type
// tree from outside, older forms and former field names included) and through the streamed reader
// on the same bytes, then checked for consistency, woken, and asked about layer pairs and gravity
// changes from the rest of the input. Checks that nothing crashes, hangs or reads outside the data;
// that every read leaves exactly 32 matrix words; and that after the consistency check every value
// lies in its range and the gravity is finite. The input's layout: at LLVMFuzzerTestOneInput.
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cmath>
#include <cstdint>

namespace Physics2DSettingsFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
}

bool InRange(float value, float lo, float hi)
{
    return value >= lo && value <= hi;
}

void CheckRanges(const Physics2DSettings& settings)
{
    FUZZ_CHECK(settings.GetLayerCollisionMatrix().size() == 32);
    FUZZ_CHECK(std::isfinite(settings.GetGravity().x) && std::isfinite(settings.GetGravity().y));
    FUZZ_CHECK(settings.GetVelocityIterations() >= 1 && settings.GetPositionIterations() >= 1);
    for (float value : {settings.GetVelocityThreshold(), settings.GetMaxLinearCorrection(),
                        settings.GetMaxAngularCorrection(), settings.GetMaxTranslationSpeed(),
                        settings.GetMaxRotationSpeed(), settings.GetBaumgarteScale(),
                        settings.GetBaumgarteTimeOfImpactScale(), settings.GetTimeToSleep(),
                        settings.GetLinearSleepTolerance(), settings.GetAngularSleepTolerance()})
        FUZZ_CHECK(InRange(value, 0.0001f, 1000000.0f));
    FUZZ_CHECK(InRange(settings.GetDefaultContactOffset(), 0.0001f, 1.0f));
    const PhysicsJobOptions2D& jobs = settings.GetJobOptions();
    for (int32_t count : {jobs.m_InterpolationPosesPerJob, jobs.m_NewContactsPerJob, jobs.m_CollideContactsPerJob,
                          jobs.m_ClearFlagsPerJob, jobs.m_ClearBodyForcesPerJob, jobs.m_SyncDiscreteFixturesPerJob,
                          jobs.m_SyncContinuousFixturesPerJob, jobs.m_FindNearestContactsPerJob,
                          jobs.m_UpdateTriggerContactsPerJob, jobs.m_IslandSolverCostThreshold,
                          jobs.m_IslandSolverBodyCostScale, jobs.m_IslandSolverContactCostScale,
                          jobs.m_IslandSolverJointCostScale, jobs.m_IslandSolverBodiesPerJob,
                          jobs.m_IslandSolverContactsPerJob})
        FUZZ_CHECK(count >= 1 && count <= 1000000);
}

void RunOperations(Physics2DSettings& settings, FuzzInput& script)
{
    for (int step = 0; step < 64 && !script.IsEmpty(); ++step)
    {
        const int32_t layer1 = static_cast<int32_t>(script.U32());
        const int32_t layer2 = static_cast<int32_t>(script.U32());
        const bool ignored = settings.GetIgnoreLayerCollision(layer1, layer2);
        FUZZ_CHECK(!ignored || (layer1 >= 0 && layer1 < 32 && layer2 >= 0 && layer2 < 32));
        const float x = script.Float();
        const float y = script.Float();
        settings.SetGravity(Vector2f(x, y));
        FUZZ_CHECK(std::isfinite(settings.GetGravity().x) && std::isfinite(settings.GetGravity().y));
    }
}
} // namespace Physics2DSettingsFuzz

// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data, then (layer1, layer2 as UInt32, gravity x and y as
// floats) per operation to the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Physics2DSettingsFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::StoredInput stored;
    StoredObjectFuzz::TakeStoredInput(data, size, stored);

    Physics2DSettings* streamed = Object::Produce<Physics2DSettings>();
    StoredObjectFuzz::StreamedReadInto(*streamed, stored);
    FUZZ_CHECK(streamed->GetLayerCollisionMatrix().size() == 32);
    streamed->CheckConsistency();
    CheckRanges(*streamed);
    DestroySingleObject(streamed);

    Physics2DSettings* settings = Object::Produce<Physics2DSettings>();
    settings->Reset();
    StoredObjectFuzz::SafeReadInto(*settings, stored);
    FUZZ_CHECK(settings->GetLayerCollisionMatrix().size() == 32);
    settings->AwakeFromLoad(AwakeFromLoadMode::Default);
    CheckRanges(*settings);
    FuzzInput script(stored.rest, stored.restSize);
    RunOperations(*settings, script);
    DestroySingleObject(settings);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <cstring>

int main(int argc, char** argv)
{
    using namespace Physics2DSettingsFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    Physics2DSettings* settings = Object::Produce<Physics2DSettings>();
    settings->Reset();
    settings->SetGravity(Vector2f(0.5f, -20.0f));
    settings->SetVelocityIterations(12);
    settings->GetLayerCollisionMatrixForEditing()[4] = 0x0000FFFFu;
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*settings, tree, stored);
    // Operations: layers (0, 31) with gravity (1, -1); layers (32, 0) with gravity (NaN, 0).
    Bytes operations;
    for (uint32_t value : {0u, 31u, 0x3F800000u, 0xBF800000u, 32u, 0u, 0x7FC00000u, 0u})
        Put(operations, value, false);
    bool ok = WriteSeed(folder, "seed-settings", MakeSeed(tree, stored, operations));
    ok = WriteSeed(folder, "seed-cut-in-half",
                   MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2), operations)) &&
         ok;
    Bytes huge = stored;
    const uint32_t count = 0x7ffffff0u;
    std::memcpy(huge.data() + huge.size() - 32 * 4 - 4, &count, sizeof(count)); // the matrix's word count
    ok = WriteSeed(folder, "seed-huge-matrix", MakeSeed(tree, huge, operations)) && ok;
    TypeTree older = tree;
    older.GetData().m_Nodes[0].m_Version = 3; // before the synchronisation flag
    ok = WriteSeed(folder, "seed-version-3", MakeSeed(older, stored, operations)) && ok;
    DestroySingleObject(settings);
    return ok ? 0 : 1;
}
#endif
