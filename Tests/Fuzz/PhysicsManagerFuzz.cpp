// The 3D physics settings as stored data: read through the converting reader (with a stored type
// tree from outside, older versions and former field names included) and through the streamed reader
// on the same bytes, with the kit running, then woken and asked about layer pairs from the rest of
// the input. Checks that nothing crashes, hangs or reads outside the data; that every read leaves
// exactly 32 matrix words, solver iteration counts within 1..255 and a contact offset above zero.
// The input's layout: at LLVMFuzzerTestOneInput.
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>

namespace PhysicsManagerFuzz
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

void CheckRanges(const PhysicsManager& manager)
{
    FUZZ_CHECK(manager.GetLayerCollisionMatrix().size() == 32);
    FUZZ_CHECK(manager.GetDefaultSolverIterations() >= 1 && manager.GetDefaultSolverIterations() <= 255);
    FUZZ_CHECK(manager.GetDefaultSolverVelocityIterations() >= 1 &&
               manager.GetDefaultSolverVelocityIterations() <= 255);
    FUZZ_CHECK(manager.GetDefaultContactOffset() > 0.0f);
}

void RunOperations(const PhysicsManager& manager, FuzzInput& script)
{
    for (int step = 0; step < 64 && !script.IsEmpty(); ++step)
    {
        const int32_t a = static_cast<int32_t>(script.U32());
        const int32_t b = static_cast<int32_t>(script.U32());
        const bool ignored = manager.GetIgnoreLayerCollision(a, b);
        FUZZ_CHECK(!ignored || (a >= 0 && a < 32 && b >= 0 && b < 32));
    }
}
} // namespace PhysicsManagerFuzz

// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data, then (layer a, layer b as UInt32) per query to the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PhysicsManagerFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::StoredInput stored;
    StoredObjectFuzz::TakeStoredInput(data, size, stored);

    PhysicsManager* streamed = Object::Produce<PhysicsManager>();
    StoredObjectFuzz::StreamedReadInto(*streamed, stored);
    CheckRanges(*streamed);
    DestroySingleObject(streamed);

    PhysicsManager* manager = Object::Produce<PhysicsManager>();
    manager->Reset();
    StoredObjectFuzz::SafeReadInto(*manager, stored);
    manager->AwakeFromLoad(AwakeFromLoadMode::Default);
    CheckRanges(*manager);
    FuzzInput script(stored.rest, stored.restSize);
    RunOperations(*manager, script);
    DestroySingleObject(manager);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <cstring>

int main(int argc, char** argv)
{
    using namespace PhysicsManagerFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    PhysicsManager* manager = Object::Produce<PhysicsManager>();
    manager->Reset();
    manager->SetGravity(Vector3f(0.5f, -20.0f, 1.0f));
    manager->SetStoredSolverIterations(300, 0);
    manager->SetStoredContactOffset(0.0f);
    manager->GetLayerCollisionMatrixForEditing()[4] = 0x0000FFFFu;
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*manager, tree, stored);
    // Queries: layers (0, 31), (32, 0), (-1, 3).
    Bytes operations;
    for (uint32_t value : {0u, 31u, 32u, 0u, 0xFFFFFFFFu, 3u})
        Put(operations, value, false);
    bool ok = WriteSeed(folder, "seed-settings", MakeSeed(tree, stored, operations));
    ok = WriteSeed(folder, "seed-cut-in-half",
                   MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2), operations)) &&
         ok;
    TypeTree older = tree;
    older.GetData().m_Nodes[0].m_Version = 3; // the PCM flag's time
    ok = WriteSeed(folder, "seed-version-3", MakeSeed(older, stored, operations)) && ok;
    TypeTree eleven = tree;
    eleven.GetData().m_Nodes[0].m_Version = 11; // the angular speed's old spelling
    ok = WriteSeed(folder, "seed-version-11", MakeSeed(eleven, stored, operations)) && ok;
    DestroySingleObject(manager);
    return ok ? 0 : 1;
}
#endif
