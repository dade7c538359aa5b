// Tags, layers and sorting layers: the built-in names, lookups both ways and their answers for
// unknown input, duplicate registrations, and the stored form (both layer layouts, the rules for
// built-in layers, the default sorting layer).
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace TagManagerTestsLocal
{
// Ties one TagManager to the scope of a test: the member initializer produces it and the
// destructor destroys it, also when a failed ASSERT leaves the test early. Calls go through
// operator->, while the raw pointer serves the stream helpers, which take the object by reference.
struct Manager
{
    TagManager* tags = Object::Produce<TagManager>();
    ~Manager() { DestroySingleObject(tags); }
    TagManager* operator->() const { return tags; }
};

SortingLayerEntry Layer(const char* name, uint32_t uniqueID)
{
    SortingLayerEntry entry;
    entry.name = name;
    entry.uniqueID = uniqueID;
    return entry;
}

// The current stored layout, written by hand.
struct StoredTags
{
    dynamic_array<core::string> tags{kMemTest};
    dynamic_array<core::string> layers{kMemTest};
    dynamic_array<SortingLayerEntry> sortingLayers{kMemTest};

    // Same type name as in StoredTagsVersion1, so only the version number and the fields tell the
    // two layouts apart in a type tree.
    static const char* GetTypeString() { return "TagManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Version 2 goes with the three lists below. ReadStored hands their bytes over without a
        // type tree, so order and element types here have to match what TagManager itself
        // transfers.
        transfer.SetVersion(2);
        transfer.Transfer(tags, "tags");
        transfer.Transfer(layers, "layers");
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

// The version-1 layout: one field per layer.
struct StoredTagsVersion1
{
    dynamic_array<core::string> tags{kMemTest};
    // Slots a test leaves alone are written as empty strings, so all 32 fields are present in the
    // stream.
    core::string layers[32];

    static const char* GetTypeString() { return "TagManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(tags, "tags");
        for (int i = 0; i < 32; ++i)
        {
            char name[64];
            // The index runs on across both prefixes: "Builtin Layer 7" is followed by "User Layer
            // 8", and the last is "User Layer 31". The converting reader finds fields by name, so
            // the spelling is part of the stored format.
            std::snprintf(name, sizeof(name), i < 8 ? "Builtin Layer %d" : "User Layer %d", i);
            transfer.Transfer(layers[i], name);
        }
    }
};

// Loads hand-written state through the plain reader. The manager already holds its built-in names
// at this point, so the tests see both what a read replaces and what it leaves in place.
void ReadStored(StoredTags& stored, TagManager& manager)
{
    ByteBuffer bytes(kMemTest);
    WriteValue(stored, bytes);
    ReadObject(manager, bytes);
}
} // namespace TagManagerTestsLocal
using namespace TagManagerTestsLocal;

TEST(TagManager, FreshManagerHasTheBuiltInTagsAndLayers)
{
    Manager manager;
    // Number 4 is missing from the table on purpose: the built-in tags go from 3 to 5, and the gap
    // is checked below.
    const std::pair<const char*, int32_t> tags[] = {{"Untagged", 0}, {"Respawn", 1},    {"Finish", 2},
                                                    {"EditorOnly", 3}, {"MainCamera", 5}, {"Player", 6},
                                                    {"GameController", 7}};
    for (const auto& [name, number] : tags)
    {
        EXPECT_EQ(manager->StringToTag(core::string(name)), number) << name;
        EXPECT_STREQ(manager->TagToString(static_cast<uint32_t>(number)).c_str(), name);
    }
    EXPECT_EQ(manager->StringToTag(core::string("untagged")), -1) << "names are case-sensitive";
    // Number 4 has an empty name, yet looking up the empty name gives -1 and not 4.
    EXPECT_EQ(manager->StringToTag(core::string("")), -1);
    // An unused number gives the empty name, both in the gap at 4 and at 20000, where user tags
    // would begin.
    EXPECT_STREQ(manager->TagToString(4).c_str(), "");
    EXPECT_STREQ(manager->TagToString(20000).c_str(), "");

    // Slots 3, 6 and 7 belong to the built-in range but have no name.
    const char* layers[] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_STREQ(manager->LayerToString(i).c_str(), layers[i]) << i;
    EXPECT_EQ(manager->StringToLayer(core::string("Water")), 4);
    EXPECT_EQ(manager->StringToLayer(core::string("Nothing")), -1);
    EXPECT_STREQ(manager->GetSortingLayerName(0).c_str(), "Default");
}

TEST(TagManager, LayerIndexOutsideTheLayersLogsAndGivesTheEmptyName)
{
    Manager manager;
    // The valid layers are 0 to 31, so -1 and 32 are the nearest misses on either side.
    for (int32_t index : {-1, 32, 1000})
    {
        // A new capture for each index, so the message logged for one cannot satisfy the check for
        // the next.
        LogCapture log;
        EXPECT_STREQ(manager->LayerToString(index).c_str(), "") << index;
        EXPECT_TRUE(log.HasEntryContaining("Layer index out of bounds")) << index;
    }
}

TEST(TagManager, RepeatedRegistrationsAreLoggedAndTheFirstOneWins)
{
    Manager manager;
    {
        LogCapture log;
        // Index 9 is free but the name is taken by layer 4. The two directions then differ: index
        // 9 reads back as "Water", while "Water" still leads to 4.
        manager->RegisterLayer(9, core::string("Water"));
        EXPECT_TRUE(log.HasEntryContaining("Default GameObject BitMask: Water already registered"));
        EXPECT_STREQ(manager->LayerToString(9).c_str(), "Water");
        EXPECT_EQ(manager->StringToLayer(core::string("Water")), 4) << "the name keeps its first index";
    }
    {
        LogCapture log;
        // Relies on the block above having filled index 9. Now the index is the duplicate, and its
        // first name stays.
        manager->RegisterLayer(9, core::string("Ground"));
        EXPECT_TRUE(log.HasEntryContaining("Default GameObject BitMask for name: Ground already registered"));
        EXPECT_STREQ(manager->LayerToString(9).c_str(), "Water");
    }
    {
        LogCapture log;
        manager->RegisterTag(0, core::string("Other"));
        EXPECT_TRUE(log.HasEntryContaining("Default GameObject Tag for name: Other already registered"));
        EXPECT_STREQ(manager->TagToString(0).c_str(), "Untagged");
        // The opposite clash: the number is free and the name is taken. Both tag cases share one
        // capture, which works because their messages are worded differently.
        manager->RegisterTag(20000, core::string("Player"));
        EXPECT_TRUE(log.HasEntryContaining("Default GameObject Tag: Player already registered"));
        EXPECT_EQ(manager->StringToTag(core::string("Player")), 6);
    }
}

// A user tag's number is 20000 plus its position in the list, so Enemy at position 0 gets 20000
// and Pickup at position 1 gets 20001. Reordering the stored list would therefore renumber the
// tags.
TEST(TagManager, StoredUserTagsAreNumberedFrom20000InStoredOrder)
{
    Manager manager;
    StoredTags stored;
    stored.tags.push_back(core::string("Enemy"));
    stored.tags.push_back(core::string("Pickup"));
    ReadStored(stored, *manager.tags);
    EXPECT_EQ(manager->StringToTag(core::string("Enemy")), 20000);
    EXPECT_EQ(manager->StringToTag(core::string("Pickup")), 20001);
    EXPECT_EQ(manager->StringToTag(core::string("Untagged")), 0) << "built-ins stay";
}

TEST(TagManager, StoredLayersNameOnlyTheUserLayers)
{
    Manager manager;
    StoredTags stored;
    // Forty names overrun the 32 layers by eight. Each name carries its own position, so a lookup
    // shows which stored entry reached which layer: 8 to 31 are taken, 0 to 7 and 32 to 39 are
    // not.
    for (int i = 0; i < 40; ++i)
        stored.layers.push_back(core::string(("L" + std::to_string(i)).c_str()));
    stored.layers[4] = "Lava"; // a built-in layer: ignored
    ReadStored(stored, *manager.tags);
    EXPECT_STREQ(manager->LayerToString(3).c_str(), "") << "built-in layers keep their default names";
    EXPECT_STREQ(manager->LayerToString(4).c_str(), "Water");
    EXPECT_STREQ(manager->LayerToString(8).c_str(), "L8");
    EXPECT_STREQ(manager->LayerToString(31).c_str(), "L31");
    EXPECT_EQ(manager->StringToLayer(core::string("L32")), -1) << "names past index 31 are dropped";
    EXPECT_EQ(manager->StringToLayer(core::string("Lava")), -1);
}

TEST(TagManager, StoredSortingLayersAreValuedAroundTheDefaultLayer)
{
    Manager manager;
    StoredTags stored;
    // A sorting layer's value is its list position minus the position of Default. With Default at
    // position 1, Back gets 0 - 1 = -1 and Front gets 2 - 1 = 1. The unique IDs 7 and 9 identify
    // the layers and have no part in the order.
    stored.sortingLayers.push_back(Layer("Back", 7));
    stored.sortingLayers.push_back(Layer("Default", 0));
    stored.sortingLayers.push_back(Layer("Front", 9));
    ReadStored(stored, *manager.tags);

    EXPECT_EQ(manager->GetSortingLayerValueFromName(core::string("Back")), -1);
    EXPECT_EQ(manager->GetSortingLayerValueFromName(core::string("Default")), 0);
    EXPECT_EQ(manager->GetSortingLayerValueFromUniqueID(9), 1);
    EXPECT_STREQ(manager->GetSortingLayerName(-1).c_str(), "Back");
    // The list covers values -1 to 1, so 2 and -2 are the first ones outside it on each side.
    EXPECT_STREQ(manager->GetSortingLayerName(2).c_str(), "<unknown layer>");
    EXPECT_STREQ(manager->GetSortingLayerName(-2).c_str(), "<unknown layer>");
    EXPECT_EQ(manager->GetSortingLayerUniqueIDFromValue(1), 9u);
    // An unknown value falls back to ID 0, which is the ID of the default layer.
    EXPECT_EQ(manager->GetSortingLayerUniqueIDFromValue(5), 0u);
    EXPECT_EQ(manager->GetSortingLayerUniqueIDFromName(core::string("Front")), 9u);
    // Unknown input never fails: 0.
    EXPECT_EQ(manager->GetSortingLayerUniqueIDFromName(core::string("Nope")), 0u);
    EXPECT_EQ(manager->GetSortingLayerUniqueIDFromName(core::string("")), 0u);
    EXPECT_EQ(manager->GetSortingLayerValueFromName(core::string("Nope")), 0);
    EXPECT_EQ(manager->GetSortingLayerValueFromUniqueID(12345), 0);
    // Since 0 is both the default layer's answer and the answer for unknown input, this query is
    // what tells an unknown ID from the default one.
    EXPECT_TRUE(manager->IsSortingLayerUniqueIDValid(0));
    EXPECT_TRUE(manager->IsSortingLayerUniqueIDValid(7));
    EXPECT_FALSE(manager->IsSortingLayerUniqueIDValid(8));
}

TEST(TagManager, StoredSortingLayersWithoutTheDefaultGainItFirst)
{
    Manager manager;
    StoredTags stored;
    stored.sortingLayers.push_back(Layer("Back", 7));
    stored.sortingLayers.push_back(Layer("Front", 9));
    ReadStored(stored, *manager.tags);
    // Stops the test here if the count is off, before entries are read by index.
    ASSERT_EQ(manager->GetSortingLayerCount(), 3u);
    EXPECT_STREQ(manager->GetSortingLayer(0).name.c_str(), "Default");
    EXPECT_EQ(manager->GetSortingLayer(0).uniqueID, 0u);
    // Default was put in at position 0, so Back moves to position 1 and its value is 1 - 0 = 1.
    // Without a stored default, every stored layer lands above it.
    EXPECT_EQ(manager->GetSortingLayerValueFromUniqueID(7), 1);
}

TEST(TagManager, WrittenStateReadsBackIntoAFreshManager)
{
    Manager source;
    source->RegisterTag(20000, core::string("Enemy"));
    // Makes a hole in the middle of the user tags, so that the two ways of writing give different
    // numbers for the tag after it.
    source->RegisterTag(20001, core::string(""));
    source->RegisterTag(20002, core::string("Pickup"));
    source->RegisterLayer(8, core::string("Ground"));
    ByteBuffer bytes(kMemTest);
    // The plain write stores the list as Enemy, empty, Pickup. Position 2 brings Pickup back as
    // 20002.
    WriteObject(*source.tags, bytes);

    Manager target;
    ReadObject(*target.tags, bytes);
    EXPECT_EQ(target->StringToTag(core::string("Pickup")), 20002) << "an empty tag keeps its number's place";
    EXPECT_EQ(target->StringToLayer(core::string("Ground")), 8);

    // Written with file-relative references (a build), empty tag names are left out.
    ByteBuffer built(kMemTest);
    // The same source now stores just Enemy and Pickup, so Pickup sits at position 1 and comes
    // back as 20001. Tag numbers can thus differ between the two forms when there are holes.
    WriteObject(*source.tags, built, kTransferFileRelativeReferences);
    Manager fromBuild;
    ReadObject(*fromBuild.tags, built, kTransferFileRelativeReferences);
    EXPECT_EQ(fromBuild->StringToTag(core::string("Pickup")), 20001);
}

TEST(TagManager, TypeTreeNamesTheThreeListsAtVersion2)
{
    Manager manager;
    TypeTree tree;
    GenerateObjectTree(*manager.tags, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "TagManager");
    EXPECT_EQ(root.GetNode().m_Version, 2);
    const TypeTreeIterator tags = root.Children();
    EXPECT_STREQ(tags.Name(), "tags");
    EXPECT_STREQ(tags.Type(), "vector");
    EXPECT_STREQ(tags.Next().Name(), "layers");
    // Siblings in the tree follow the order of the Transfer calls: tags, layers, m_SortingLayers.
    const TypeTreeIterator sorting = tags.Next().Next();
    EXPECT_STREQ(sorting.Name(), "m_SortingLayers");
    // The element description sits two levels below the list, as the second child of the list's
    // first child.
    const TypeTreeIterator entry = sorting.Children().Children().Next();
    EXPECT_STREQ(entry.Type(), "SortingLayerEntry");
    EXPECT_STREQ(entry.Children().Name(), "name");
    EXPECT_STREQ(entry.Children().Next().Name(), "uniqueID");
    EXPECT_STREQ(entry.Children().Next().Type(), "unsigned int");
}

TEST(TagManager, ConvertingReaderTakesTheVersion1LayerFields)
{
    StoredTagsVersion1 stored;
    stored.tags.push_back(core::string("Enemy"));
    // Layer 0 is built in. The version 2 list ignores names for such layers, but the version 1
    // fields are taken for them too.
    stored.layers[0] = "Renamed Default";
    stored.layers[9] = "Ground";
    TypeTree tree;
    // The tree describes the version 1 layout of the bytes. The converting reader needs it to
    // match stored fields to the current ones, so it has to come from the same struct as the
    // bytes.
    GenerateValueTree(stored, tree);
    ByteBuffer bytes(kMemTest);
    WriteValue(stored, bytes);

    Manager manager;
    SafeReadObject(*manager.tags, tree, bytes);
    EXPECT_EQ(manager->StringToTag(core::string("Enemy")), 20000);
    EXPECT_STREQ(manager->LayerToString(9).c_str(), "Ground");
    EXPECT_EQ(manager->StringToLayer(core::string("Ground")), 9);
    EXPECT_STREQ(manager->LayerToString(0).c_str(), "Renamed Default") << "version 1 stored every layer's name";
    EXPECT_EQ(manager->GetSortingLayerCount(), 1u) << "no sorting layers stored: the default alone";
}

TEST(TagManager, DestroyedTagManagerLeavesItsSlot)
{
    // Held by a plain pointer and not by the Manager wrapper, because the test destroys the object
    // itself and the wrapper would do so again.
    TagManager* manager = Object::Produce<TagManager>();
    SetManagerInContext(kTagManagerSlot, manager);
    EXPECT_EQ(GetTagManagerIfExists(), manager);
    DestroySingleObject(manager);
    // Destruction alone has to empty the slot; nothing here resets it by hand. Otherwise later
    // lookups would get a pointer to a destroyed object.
    EXPECT_EQ(GetTagManagerIfExists(), nullptr);
}
