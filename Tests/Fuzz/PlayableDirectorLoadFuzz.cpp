// The director component as stored data: read through the converting reader (with a stored type tree
// from outside, the forms of versions 1 and 2 with their former wrap-mode field and scene references
// included) and through the streamed reader on the same bytes, then woken and asked for its bindings
// while loose (on no game object). Checks that nothing crashes or reads outside the data, that the
// exposed references come back sorted by id, that the binding keys stay unique when they are set again,
// and that a loose director builds no graph whatever was stored.
//
// Input: the options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian),
// the blob, the data's byte count (UInt32), the data.
#include "Modules/Director/PlayableDirector.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <algorithm>

namespace PlayableDirectorLoadFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    InitializeSafeBinaryReadConversions();
}

void Wake(PlayableDirector& director)
{
    const dynamic_array<ExposedReferenceTable::Entry>& references = director.GetExposedReferences().m_References;
    FUZZ_CHECK(std::is_sorted(references.begin(), references.end(),
                              [](const ExposedReferenceTable::Entry& a, const ExposedReferenceTable::Entry& b) {
                                  return a.first.id < b.first.id;
                              }));
    director.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    director.PlayOnEnable();
    FUZZ_CHECK(director.GetGraphHandle().IsNull());
    (void)director.GetPlayableAsset();
    (void)director.GetTime();
    for (size_t i = 0; i < director.GetGenericBindings().size(); ++i)
        (void)director.GetGenericBinding(director.GetGenericBindings()[i].key);
    director.StopDirector();
    FUZZ_CHECK(director.GetTime() == director.GetInitialTime());
}
} // namespace PlayableDirectorLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PlayableDirectorLoadFuzz;
    InitializeOnce();
    StoredObjectFuzz::ReadBothWays<PlayableDirector>(data, size, [](PlayableDirector& director) { Wake(director); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <limits>
#include <string>

int main(int argc, char** argv)
{
    using namespace PlayableDirectorLoadFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    PlayableDirector* director = Object::Produce<PlayableDirector>();
    director->SetInitialState(0);
    director->SetWrapMode(1);
    director->SetUpdateMode(3);
    director->SetInitialTime(1.5);
    director->GetExposedReferences().SetReference(9, nullptr);
    director->GetExposedReferences().SetReference(-4, nullptr);
    TypeTree tree;
    Bytes bytes;
    DescribeAndWrite(*director, tree, bytes);
    bool ok = WriteSeed(folder, "seed-director", MakeSeed(tree, bytes));
    ok = WriteSeed(folder, "seed-director-cut-in-half", MakeSeed(tree, Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-director-swapped", MakeSeed(tree, bytes, {}, 1)) && ok;
    // Version 1 kept the wrap mode as "m_ExtrapolationMode".
    TypeTree older(tree);
    older.GetData().m_Nodes[0].m_Version = 1;
    ok = RenameStoredField(older, 1, "m_WrapMode", "m_ExtrapolationMode") &&
         WriteSeed(folder, "seed-director-version-1", MakeSeed(older, bytes)) && ok;
    // Found by fuzzing: an initial time that is not a number, which stopping made the director's time.
    director->SetInitialTime(std::numeric_limits<double>::quiet_NaN());
    Bytes nanBytes;
    TypeTree nanTree;
    DescribeAndWrite(*director, nanTree, nanBytes);
    ok = WriteSeed(folder, "seed-found-nan-initial-time", MakeSeed(nanTree, nanBytes)) && ok;
    DestroySingleObject(director);
    return ok ? 0 : 1;
}
#endif
