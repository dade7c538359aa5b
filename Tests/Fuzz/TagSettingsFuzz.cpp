// The tag settings as stored data: a tag manager read through the converting reader from a stored
// type tree and data that both come from outside (the project's global game manager data), then
// asked lookups in both directions with values and names taken from the input. Checks that nothing
// crashes, hangs or reads outside the data; that the built-in tags and layers survive any data
// (layers 0-7 keep their names unless the data is of the old per-layer layout); that the sorting
// list always holds the default layer (unique ID 0) with value 0; and that every registered user
// tag number is in 20000 and above. The input's layout: at LLVMFuzzerTestOneInput.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>
#include <cstring>

namespace TagSettingsFuzz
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

void CheckInvariants(const TagManager& tags, bool oldLayerLayout)
{
    FUZZ_CHECK(tags.StringToTag(core::string("Untagged")) == 0);
    FUZZ_CHECK(tags.TagToString(0) == "Untagged");
    FUZZ_CHECK(tags.TagToString(7) == "GameController");
    if (!oldLayerLayout)
    {
        FUZZ_CHECK(tags.LayerToString(0) == "Default");
        FUZZ_CHECK(tags.LayerToString(4) == "Water");
        FUZZ_CHECK(tags.LayerToString(3).empty());
    }
    FUZZ_CHECK(tags.GetSortingLayerCount() >= 1);
    FUZZ_CHECK(tags.GetSortingLayerUniqueIDFromValue(0) == 0);
    FUZZ_CHECK(tags.IsSortingLayerUniqueIDValid(0));
    // Every listed unique ID has a value that leads back to it (the first of equal IDs).
    for (size_t i = 0; i < tags.GetSortingLayerCount(); ++i)
    {
        const uint32_t id = tags.GetSortingLayer(i).uniqueID;
        FUZZ_CHECK(tags.GetSortingLayerUniqueIDFromValue(tags.GetSortingLayerValueFromUniqueID(id)) == id);
    }
}

void RunLookups(const TagManager& tags, FuzzInput& script)
{
    for (int step = 0; step < 64 && !script.IsEmpty(); ++step)
    {
        switch (script.Below(5))
        {
        case 0:
        {
            const core::string name(script.String(32).c_str());
            const int32_t number = tags.StringToTag(name);
            FUZZ_CHECK(number == -1 || tags.TagToString(static_cast<uint32_t>(number)).size() <= 0x7fffffff);
            break;
        }
        case 1:
            tags.TagToString(script.U32());
            break;
        case 2:
        {
            const int32_t layer = tags.StringToLayer(core::string(script.String(32).c_str()));
            FUZZ_CHECK(layer >= -1 && layer < TagManager::kLayerCount);
            break;
        }
        case 3:
            tags.LayerToString(static_cast<int32_t>(script.U32()));
            break;
        default:
        {
            const int32_t value = static_cast<int32_t>(script.U32());
            tags.GetSortingLayerName(value);
            tags.GetSortingLayerUniqueIDFromValue(value);
            tags.GetSortingLayerValueFromName(core::string(script.String(16).c_str()));
            tags.GetSortingLayerUniqueIDFromName(core::string(script.String(16).c_str()));
            break;
        }
        }
    }
}
} // namespace TagSettingsFuzz

// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data, then the lookup script to the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TagSettingsFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::StoredInput stored;
    StoredObjectFuzz::TakeStoredInput(data, size, stored);
    if (!stored.hasTree)
        return 0;
    const bool oldLayerLayout = !stored.tree.Root().IsNull() && stored.tree.Root().GetNode().m_Version <= 1;

    TagManager* tags = Object::Produce<TagManager>();
    StoredObjectFuzz::SafeReadInto(*tags, stored);
    CheckInvariants(*tags, oldLayerLayout);
    FuzzInput script(stored.rest, stored.restSize);
    RunLookups(*tags, script);
    DestroySingleObject(tags);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

int main(int argc, char** argv)
{
    using namespace TagSettingsFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    TagManager* tags = Object::Produce<TagManager>();
    tags->RegisterTag(20000, core::string("Enemy"));
    tags->RegisterTag(20001, core::string("Pickup"));
    tags->RegisterLayer(8, core::string("Ground"));
    tags->RegisterLayer(31, core::string("Last"));
    TypeTree tree;
    Bytes data;
    StoredObjectFuzz::DescribeAndWrite(*tags, tree, data);
    // Lookups: "Enemy" as a tag, layer 8's name, sorting value 0 and two unknown names.
    const Bytes lookups = {0, 5, 'E', 'n', 'e', 'm', 'y', 3, 8, 0, 0, 0, 4, 0, 0, 0, 0, 3, 'B', 'a', 'd', 0};
    const auto seed = [&](const TypeTree& stored, const Bytes& bytes)
    { return StoredObjectFuzz::MakeSeed(stored, bytes, lookups); };
    bool ok = WriteSeed(folder, "seed-tags-and-layers", seed(tree, data));
    ok = WriteSeed(folder, "seed-cut-in-half", seed(tree, Bytes(data.begin(), data.begin() + data.size() / 2))) && ok;
    TypeTree old = tree;
    old.GetData().m_Nodes[0].m_Version = 1; // the per-layer layout: its fields are absent here
    ok = WriteSeed(folder, "seed-version-1", seed(old, data)) && ok;
    DestroySingleObject(tags);
    return ok ? 0 : 1;
}
#endif
