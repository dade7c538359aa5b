// The bundle record: its streamed form read from bytes written by hand and written back byte for byte,
// a version 1 record through the converting reader, and the lookups the record rebuilds (whole keys,
// short names, file names, case, the asset index and preload ranges) as a table of bundles made in code.
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MultimapTransfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AssetBundleRecordTests
{
// Little-endian streamed bytes, built field by field.
class Bytes
{
public:
    // Low byte first: 9001 is 0x2329 and goes out as 29 23 00 00. The cast to unsigned comes
    // before the shift so that negative values shift in a defined way.
    Bytes& Int(int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
        return *this;
    }
    Bytes& Byte(uint8_t value)
    {
        m_Bytes.push_back(value);
        return *this;
    }
    // Alignment is counted from the start of the whole record, not of the field, so it holds only
    // while one Bytes object builds the record from its first byte. Adds nothing when already
    // aligned.
    Bytes& Pad()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    // The length counts the characters without the padding: "props" becomes the number 5, five
    // bytes and three zeros, 12 bytes in all.
    Bytes& Text(const std::string& text)
    {
        Int(static_cast<int32_t>(text.size()));
        for (char c : text)
            m_Bytes.push_back(static_cast<uint8_t>(c));
        return Pad();
    }
    // Without file-relative references a stored reference is the instance ID and path ID 0.
    Bytes& Ref(int32_t instanceID)
    {
        Int(instanceID);
        // The path ID takes eight bytes, written as two zero words, so a reference is 12 bytes
        // long.
        return Int(0).Int(0);
    }
    // One asset entry is 20 bytes: where its range starts in the preload table, how many
    // references it takes, then the asset itself.
    Bytes& Info(int32_t index, int32_t size, int32_t instanceID) { return Int(index).Int(size).Ref(instanceID); }
    ByteBuffer Buffer() const
    {
        ByteBuffer buffer(kMemTempAlloc);
        buffer.assign(m_Bytes.begin(), m_Bytes.end());
        return buffer;
    }

private:
    std::vector<uint8_t> m_Bytes;
};

// The order of the calls is the order of the stream, so a field moved here shifts all that follow
// it. The entries' ranges index the preload table: {0, 2} covers 9001 and 9002, {2, 1} covers
// 9003, and the note's {0, 0} covers nothing.
ByteBuffer AssetBundleRecord()
{
    Bytes bytes;
    bytes.Text("props");
    bytes.Int(3).Ref(9001).Ref(9002).Ref(9003); // preload table
    bytes.Int(3);                               // container, in key order, equal keys kept in order
    bytes.Text("assets/crate.prefab").Info(0, 2, 9100);
    bytes.Text("assets/crate.prefab").Info(2, 1, 9101);
    bytes.Text("assets/note.txt").Info(0, 0, 9102);
    bytes.Info(0, 2, 9100); // main asset
    bytes.Int(1);           // compatible
    bytes.Text("props");
    bytes.Int(2).Text("shared").Text("textures");
    // The scene flag is a single byte; without the padding the next number would start off its
    // four-byte boundary.
    bytes.Byte(0).Pad();
    // Explicit layout off, then path flags 7, which is bits 0, 1 and 2 together.
    bytes.Int(0).Int(7);
    bytes.Int(0); // no scenes
    return bytes.Buffer();
}

// Here the container keys are the scene paths, and their infos stay zero. Only the harbour scene
// gets a hash, which leaves the quay scene as the lookup that must fail.
ByteBuffer SceneBundleRecord()
{
    Bytes bytes;
    bytes.Text("levels");
    bytes.Int(0);
    bytes.Int(2);
    bytes.Text("assets/scenes/harbour.quarn").Info(0, 0, 0);
    bytes.Text("assets/scenes/quay.quarn").Info(0, 0, 0);
    bytes.Info(0, 0, 0);
    bytes.Int(1);
    bytes.Text("levels");
    bytes.Int(0);
    bytes.Byte(1).Pad();
    bytes.Int(1).Int(7); // explicit layout, every name form
    bytes.Int(1).Text("assets/scenes/harbour.quarn").Text("a1b2c3");
    return bytes.Buffer();
}

class AssetBundleRecordTest : public testing::Test
{
protected:
    void SetUp() override { InitPathNamePersistentManager(); }
    // The bundles go first, while the persistent manager they were made under still exists.
    void TearDown() override
    {
        for (AssetBundle* bundle : m_Bundles)
            DestroySingleObject(bundle);
        CleanupPersistentManager();
    }
    // The fixture owns the bundle and destroys it in TearDown. The list holds pointers, so a
    // reference handed out earlier stays good when later calls make the list grow.
    AssetBundle& MakeBundle()
    {
        m_Bundles.push_back(Object::Produce<AssetBundle>());
        return *m_Bundles.back();
    }

    std::vector<AssetBundle*> m_Bundles;
};

// Keeps the order and the duplicates of the half-open range, so callers can check order as well as
// content; an empty range gives an empty list.
std::vector<int32_t> AssetsOf(AssetBundle::AssetRange range)
{
    std::vector<int32_t> assets;
    for (auto entry = range.first; entry != range.second; ++entry)
        assets.push_back(entry->second.asset.GetInstanceID());
    return assets;
}

std::vector<int32_t> ToVector(const dynamic_array<int32_t>& list)
{
    return std::vector<int32_t>(list.begin(), list.end());
}

TEST_F(AssetBundleRecordTest, TheStreamedFormIsReadAndWrittenBackByteForByte)
{
    struct Case
    {
        const char* what;
        ByteBuffer bytes;
        bool scenes;
    };
    const Case cases[] = {{"an asset bundle", AssetBundleRecord(), false}, {"a scene bundle", SceneBundleRecord(), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AssetBundle& bundle = MakeBundle();
        // The byte count must match as well: a reader that stopped early would leave the tail of
        // the record unread.
        EXPECT_EQ(ReadObject(bundle, c.bytes), c.bytes.size()) << "read to its end";
        ByteBuffer written(kMemTempAlloc);
        WriteObject(bundle, written);
        // Equal bytes need the container written in the order it was read, which is why the
        // records above list their keys already sorted.
        EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
        EXPECT_EQ(bundle.IsStreamedSceneAssetBundle(), c.scenes);
        EXPECT_EQ(bundle.GetRuntimeCompatibility(), 1u);
        EXPECT_EQ(bundle.GetHideFlags(), AssetBundle::kHideFlags);
    }

    AssetBundle& assets = MakeBundle();
    ReadObject(assets, AssetBundleRecord());
    EXPECT_STREQ(assets.GetAssetBundleName().c_str(), "props");
    ASSERT_EQ(assets.GetDependencies().size(), 2u);
    EXPECT_STREQ(assets.GetDependencies()[1].c_str(), "textures");
    // Path flags 7 include bit 2, so the capitals in the name do not matter, and both entries
    // under the key come back in stored order.
    EXPECT_EQ(AssetsOf(assets.FindAssets("Assets/Crate.prefab")), (std::vector<int32_t>{9100, 9101}));
    dynamic_array<int32_t> preload(kMemTempAlloc);
    // Asset 9101 has the range {2, 1}: one reference from index 2 of 9001, 9002, 9003, which is
    // 9003.
    EXPECT_TRUE(assets.AppendPreloadForAsset(9101, preload));
    EXPECT_EQ(ToVector(preload), (std::vector<int32_t>{9003}));

    AssetBundle& scenes = MakeBundle();
    ReadObject(scenes, SceneBundleRecord());
    EXPECT_TRUE(scenes.GetExplicitDataLayout());
    dynamic_array<core::string> paths(kMemTempAlloc);
    scenes.CollectScenePaths(paths);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_STREQ(paths[0].c_str(), "assets/scenes/harbour.quarn");
    core::string hash(kMemTempAlloc);
    EXPECT_TRUE(scenes.GetSceneHash("assets/scenes/harbour.quarn", hash));
    EXPECT_STREQ(hash.c_str(), "a1b2c3");
    // The quay scene is in the container but has no hash entry, so being a listed scene is not
    // enough.
    EXPECT_FALSE(scenes.GetSceneHash("assets/scenes/quay.quarn", hash));
    // Emptied first, so that anything in the list afterwards can only have come from the asset
    // bundle.
    paths.clear();
    assets.CollectScenePaths(paths);
    EXPECT_TRUE(paths.empty()) << "an asset bundle lists no scenes";
}

// The layout of the first version: names with bare references, no preload table or later fields.
struct Version1Record
{
    core::string m_Name{kMemTempAlloc};
    std::multimap<core::string, PPtr<Object>> m_Container;
    PPtr<Object> m_MainAsset;

    // The same method feeds both the type tree generator and the binary writer, so the tree always
    // describes the bytes that are read with it.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
    }
};

TEST_F(AssetBundleRecordTest, AVersion1RecordGivesAssetsWithEmptyRangesAndNoCompatibility)
{
    Version1Record old;
    old.m_Name = "legacy";
    old.m_Container.emplace("assets/crate.prefab", PPtr<Object>(9200));
    old.m_Container.emplace("assets/lid.prefab", PPtr<Object>(9201));
    old.m_MainAsset = PPtr<Object>(9200);
    TypeTree tree;
    GenerateTypeTree generate(tree, 0, &old, sizeof(old));
    // The root carries the type name of the object that will be read, not that of this helper
    // struct.
    generate.BeginTransfer(CommonTypeName("Base"), "AssetBundle", &old, kNoMetaFlags);
    old.Transfer(generate);
    generate.EndTransfer();
    ByteBuffer bytes(kMemTempAlloc);
    {
        // The writer is cached: the bytes are complete only after CompleteWriting, and the scope
        // ends the writer and its sink before the buffer is read.
        StreamedBinaryWrite write(0);
        MemoryCacheWriter sink(bytes);
        write.GetCachedWriter().InitWrite(sink);
        old.Transfer(write);
        write.GetCachedWriter().CompleteWriting();
    }

    AssetBundle& bundle = MakeBundle();
    bundle.SetExplicitDataLayout(true); // kept: the old record does not store it
    SafeReadObject(bundle, tree, bytes);
    EXPECT_STREQ(bundle.GetName(), "legacy");
    EXPECT_EQ(bundle.GetRuntimeCompatibility(), 0u);
    // The old record stores no path flags either. With bit 0 among them, the bare name "lid" finds
    // "assets/lid.prefab" below.
    EXPECT_EQ(bundle.GetPathFlags(), 7);
    EXPECT_TRUE(bundle.GetExplicitDataLayout());
    EXPECT_TRUE(bundle.GetPreloadTable().empty());
    ASSERT_EQ(bundle.GetContainer().size(), 2u);
    for (const auto& [key, info] : bundle.GetContainer())
    {
        EXPECT_EQ(info.preloadIndex, 0) << key.c_str();
        EXPECT_EQ(info.preloadSize, 0) << key.c_str();
    }
    EXPECT_EQ(bundle.GetMainAsset().asset.GetInstanceID(), 9200);
    EXPECT_EQ(AssetsOf(bundle.FindAssets("lid")), (std::vector<int32_t>{9201}));
    dynamic_array<int32_t> preload(kMemTempAlloc);
    // The result says whether the asset is known, not whether something was appended: an empty
    // range still gives true.
    EXPECT_TRUE(bundle.AppendPreloadForAsset(9201, preload));
    EXPECT_TRUE(preload.empty());
}

// Bit 0 finds the bare name, bit 1 the file name with its extension, and bit 2 the whole key with
// case and backslashes evened out. No flag makes a partial path match.
TEST_F(AssetBundleRecordTest, NamesAreFoundAsTheFlagsAndLayoutSay)
{
    struct Entry
    {
        const char* key;
        AssetInfo info;
    };
    struct Case
    {
        const char* what;
        int32_t pathFlags;
        bool explicitLayout;
        std::vector<Entry> entries;
        const char* name;
        std::vector<int32_t> found;
        // Can differ from the flags set: bit 2 is added unless the flags are 0 and the layout is
        // explicit. So 1 becomes 5, 2 becomes 6, and 0 becomes 4 or stays 0 by the layout.
        int32_t flagsAfter;
    };
    const std::vector<Entry> crate = {{"assets/props/crate.prefab", {0, 0, PPtr<Object>(1)}}};
    // The last two cases tell the orders apart. The twins are added as 3 then 2 and must come back
    // that way, not sorted by ID; the rocks are added b before a and must come back a first, as 4
    // then 5.
    const Case cases[] = {
        {"bit 2, a full path in capitals", 7, true, crate, "Assets/Props/Crate.prefab", {1}, 7},
        {"bit 2, backslashes", 7, true, crate, "Assets\\Props\\CRATE.prefab", {1}, 7},
        {"bit 0, the bare name", 1, true, crate, "Crate", {1}, 5},
        {"bit 0 alone, the file name", 1, true, crate, "crate.prefab", {}, 5},
        {"bit 1, the file name", 2, true, crate, "Crate.Prefab", {1}, 6},
        {"bit 1 alone, the bare name", 2, true, crate, "crate", {}, 6},
        {"a partial path", 7, true, crate, "props/crate.prefab", {}, 7},
        {"flags 0, explicit layout: exact key", 0, true, {{"Assets/Crate.prefab", {0, 0, PPtr<Object>(1)}}},
         "Assets/Crate.prefab", {1}, 0},
        {"flags 0, explicit layout: case kept", 0, true, {{"Assets/Crate.prefab", {0, 0, PPtr<Object>(1)}}},
         "assets/crate.prefab", {}, 0},
        {"flags 0, explicit layout: no short names", 0, true, crate, "crate", {}, 0},
        {"flags 0, no explicit layout: bit 2 added", 0, false, crate, "ASSETS/PROPS/CRATE.PREFAB", {1}, 4},
        {"two entries under one key, in insertion order", 7, false,
         {{"twin", {0, 0, PPtr<Object>(3)}}, {"twin", {0, 0, PPtr<Object>(2)}}}, "twin", {3, 2}, 7},
        {"short names of several keys, in key order", 7, false,
         {{"b/rock.mat", {0, 0, PPtr<Object>(5)}}, {"a/rock.prefab", {0, 0, PPtr<Object>(4)}}}, "rock", {4, 5}, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new bundle for each case, so no entries or flags carry over from the one before.
        AssetBundle& bundle = MakeBundle();
        bundle.SetPathFlags(c.pathFlags);
        bundle.SetExplicitDataLayout(c.explicitLayout);
        for (const Entry& entry : c.entries)
            bundle.AddAsset(entry.key, entry.info);
        EXPECT_EQ(bundle.GetPathFlags(), c.flagsAfter);
        EXPECT_EQ(AssetsOf(bundle.FindAssets(c.name)), c.found);
    }
}

// Asset 7 stands under two keys. "b-later" is added first and its range {2, 2} would give 103 and
// 104; "a-first" sorts before it, so its range {0, 1} decides and gives 101.
TEST_F(AssetBundleRecordTest, PreloadRangesComeFromTheFirstEntryOfAnAssetInKeyOrder)
{
    AssetBundle& bundle = MakeBundle();
    dynamic_array<PPtr<Object>> table(kMemTempAlloc);
    for (int32_t id : {101, 102, 103, 104})
        table.push_back(PPtr<Object>(id));
    bundle.SetPreloadTable(table);
    bundle.AddAsset("b-later", AssetInfo{2, 2, PPtr<Object>(7)});
    bundle.AddAsset("a-first", AssetInfo{0, 1, PPtr<Object>(7)}); // same asset, earlier key
    bundle.AddAsset("empty", AssetInfo{3, 0, PPtr<Object>(8)});
    // Index 3 plus size 9 would reach index 12 in a table of four; only index 3 exists, so 104
    // alone is appended.
    bundle.AddAsset("damaged", AssetInfo{3, 9, PPtr<Object>(9)});

    struct Case
    {
        const char* what;
        int32_t asset;
        bool known;
        std::vector<int32_t> appended;
    };
    const Case cases[] = {
        {"the asset index keeps the first key", 7, true, {101}},
        {"preloadSize 0 adds nothing, the asset is still known", 8, true, {}},
        {"a range past the table stops at its end", 9, true, {104}},
        {"an asset of no entry", 10, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dynamic_array<int32_t> preload(kMemTempAlloc);
        // A value already in the list shows that the call appends and does not clear, also when
        // the asset is unknown.
        preload.push_back(-1);
        EXPECT_EQ(bundle.AppendPreloadForAsset(c.asset, preload), c.known);
        std::vector<int32_t> expected = {-1};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(ToVector(preload), expected) << "appended after what was there";
    }
    dynamic_array<int32_t> range(kMemTempAlloc);
    // Indices 1 and 2 hold 102 and 103. The two calls after it add nothing: a size of zero or
    // below is an empty range, so -3 must not turn into a huge unsigned count.
    bundle.AppendPreloadRange(1, 2, range);
    bundle.AppendPreloadRange(0, 0, range);
    bundle.AppendPreloadRange(0, -3, range);
    EXPECT_EQ(ToVector(range), (std::vector<int32_t>{102, 103}));
}
} // namespace AssetBundleRecordTests
