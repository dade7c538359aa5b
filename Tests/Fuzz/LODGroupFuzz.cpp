// LOD groups as stored data (a scene's objects): read through the converting reader (with a stored
// type tree from outside, of any version) and through the streamed reader on the same bytes, then
// checked for consistency, registered with the LOD group manager and selected for one camera.
// Checks that nothing crashes, hangs or reads outside the data; that at most eight levels remain;
// that the record holds as many levels; and that leaving the manager gives its record back.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/LOD/LODGroup.h"
#include "Runtime/Camera/LOD/LODGroupManager.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>

namespace LODGroupFuzz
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

void Check(LODGroup& group)
{
    group.CheckConsistency();
    FUZZ_CHECK(group.GetLODCount() <= kMaximumLODLevels);
    LODGroupManager& manager = GetLODGroupManager();
    const uint32_t records = manager.GetRecordCount();
    group.RegisterWithManager();
    const uint32_t index = group.GetLODGroupIndex();
    FUZZ_CHECK(index == 0 || manager.GetRecord(index).lodCount == static_cast<uint32_t>(group.GetLODCount()));
    LODViewParameters view;
    const LODDataRecord data = manager.CalculateLODs(1, view, 0.1f, 1.0);
    FUZZ_CHECK(data.count == manager.GetRecordCount());
    uint32_t askedIndex = 0;
    uint8_t mask = 0;
    group.GetLODGroupIndexAndMask(0, askedIndex, mask);
    FUZZ_CHECK(askedIndex == index);
    group.UnregisterFromManager();
    FUZZ_CHECK(group.GetLODGroupIndex() == 0 && manager.GetRecordCount() == records);
    manager.RemoveCamera(1);
}
} // namespace LODGroupFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LODGroupFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::ReadBothWays<LODGroup>(data, size, [](LODGroup& group) { Check(group); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/Camera/LOD/Tests/LODGroupTestSupport.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using namespace LODGroupFuzz;
    using namespace LODGroupTestSupport;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    LODGroup* group = Object::Produce<LODGroup>();
    group->Reset();
    group->ResetToDefaults();
    group->SetFadeMode(LODFadeMode::CrossFade);
    group->SetSize(2.0f);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*group, tree, stored);
    bool ok = WriteSeed(folder, "seed-group", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    DestroySingleObject(group);

    // Version 1, its levels with a fade mode of their own.
    StoredLODGroup<LODStruct50> older;
    older.version = 1;
    older.lods.push_back(OlderLevel(0.6f, 1, 0.25f, 12));
    older.lods.push_back(OlderLevel(0.2f, 2, 0.5f));
    TypeTree olderTree;
    DescribeStored(older, olderTree);
    dynamic_array<uint8_t> olderBytes(kMemTempAlloc);
    WriteStored(older, olderBytes);
    ok = WriteSeed(folder, "seed-version-1", MakeSeed(olderTree, Bytes(olderBytes.begin(), olderBytes.end()))) && ok;
    return ok ? 0 : 1;
}
#endif
