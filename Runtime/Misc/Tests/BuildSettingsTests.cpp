// The build settings record: level file names, scene lookups by name and path, its stored form with
// the hash tables (sorted on reading), and the refusal of data older than the oldest compatible engine.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace BuildSettingsTestsLocal
{
// The tests fill a BuildSettings through its public fields, then either query it directly or write
// it with WriteObject into a ByteBuffer and read that into a second, fresh instance. MakeHash
// gives hashes that are easy to tell apart by counting up from a seed: MakeHash(4) holds the bytes
// 4 to 19. The two tests of refused data differ in one thing: with no handler installed the
// process exits, with one the read just ends early. That handler is state shared by the whole
// process, so the test that sets it also clears it.
Hash128 MakeHash(uint8_t seed)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = static_cast<uint8_t>(seed + i);
    return hash;
}

// Replaces the scene list, so a second call does not append. Waking comes last because the level
// file names are expected only after AwakeFromLoad has seen the new scenes.
void SetScenes(BuildSettings& settings, std::initializer_list<const char*> scenes)
{
    settings.m_Scenes.clear();
    for (const char* scene : scenes)
        settings.m_Scenes.push_back(core::string(scene));
    settings.AwakeFromLoad(AwakeFromLoadMode::Default);
}
} // namespace BuildSettingsTestsLocal

using namespace BuildSettingsTestsLocal;

TEST(BuildSettings, NamesOneLevelFilePerSceneWhenWoken)
{
    ScopedSettings<BuildSettings> settings;
    SetScenes(*settings, {"Assets/A.quarn", "Assets/B.quarn", "Assets/C.quarn"});
    // With three scenes the valid indices are 0 to 2. The cases -1 and 3 lie just outside on
    // either side and must give an empty name, not a failure.
    const struct
    {
        int32_t index;
        const char* fileName;
    } cases[] = {{-1, ""}, {0, "level0"}, {1, "level1"}, {2, "level2"}, {3, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_STREQ(settings->GetLevelFileName(c.index).c_str(), c.fileName);
    }
}

TEST(BuildSettings, FindsScenesByBareNameFullPathOrShortPathIgnoringCase)
{
    ScopedSettings<BuildSettings> settings;
    SetScenes(*settings, {"Assets/Menu.quarn", "Assets/Levels/Bridge1.quarn", "Assets/Other/Bridge10.quarn"});
    // "Bridge1" is a prefix of "Bridge10", and "Bridge" of both, so these rows fail if a lookup
    // compares only as many characters as it was given. A name that matches no scene, the empty
    // one included, gives -1.
    const struct
    {
        const char* name;
        int32_t index;
    } cases[] = {
        {"bridge1", 1},                     // the bare name, case ignored
        {"Bridge10", 2},                    // same prefix, different length
        {"Bridge", -1},
        {"Levels/Bridge1", 1},              // the short path
        {"assets/levels/bridge1.quarn", 1}, // the full path
        {"Assets/Levels/Bridge1", -1},      // neither the full nor the short path
        {"menu", 0},
        {"", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings->FindSceneBuildIndex(c.name), c.index);
    }
}

TEST(BuildSettings, ToScenePathAddsFolderAndExtensionOnlyWhenMissing)
{
    // The folder and the extension are recognised whatever their case and are then kept as
    // spelled: "assets/Levels/Bridge1.QUARN" comes back unchanged.
    const struct
    {
        const char* name;
        const char* path;
    } cases[] = {
        {"Levels/Bridge1", "Assets/Levels/Bridge1.quarn"},
        {"Assets/Levels/Bridge1.quarn", "Assets/Levels/Bridge1.quarn"},
        {"assets/Levels/Bridge1.QUARN", "assets/Levels/Bridge1.QUARN"},
        {"AssetsLevel", "Assets/AssetsLevel.quarn"}, // "Assets" only counts as a folder
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(BuildSettings::ToScenePath(c.name).c_str(), c.path);
    }
    // The way back drops the "Assets/" folder and the extension. A path outside that folder loses
    // only its extension.
    EXPECT_STREQ(BuildSettings::GetSceneNameFromPath("Assets/Levels/Bridge1.quarn").c_str(), "Levels/Bridge1");
    EXPECT_STREQ(BuildSettings::GetSceneNameFromPath("Other/Bridge1.quarn").c_str(), "Other/Bridge1");
}

TEST(BuildSettings, ReadsBackEveryFieldAndSortsTheHashTablesWhenWrittenUnsorted)
{
    const TypeRecord* timeType = TimeManager::GetTypeStatic();
    const TypeRecord* buildType = BuildSettings::GetTypeStatic();
    ScopedSettings<BuildSettings> written;
    SetScenes(*written, {"Assets/Menu.quarn", "Assets/Levels/Bridge1.quarn"});
    written->m_BuildTags.push_back(core::string("demo"));
    written->m_BuildGUID.data[2] = 0xDEADBEEFu;
    written->hasSoftShadows = false;
    written->hasClusterRendering = true;
    written->m_Version = "2026.1.3f1";
    written->m_AuthToken = "token";
    // Type records are compared by address, which differs from run to run. Taking the max and the
    // min, then pushing the larger one first, makes the table unsorted wherever the two records
    // happen to lie.
    const BuildSettings::RuntimeClassHash later = {std::max(timeType, buildType), MakeHash(1)};
    const BuildSettings::RuntimeClassHash earlier = {std::min(timeType, buildType), MakeHash(2)};
    written->m_RuntimeClassHashes.push_back(later);
    written->m_RuntimeClassHashes.push_back(earlier);
    // The null type is pushed last although it sorts lowest, so it has to move to the front on
    // reading.
    written->m_RuntimeClassHashes.push_back(BuildSettings::RuntimeClassHash{nullptr, MakeHash(3)});
    // The keys start with bytes 9 and 4 and are pushed in that order, the reverse of the sorted
    // one.
    Hash128 highKey = MakeHash(9);
    Hash128 lowKey = MakeHash(4);
    written->m_ScriptHashes.push_back(BuildSettings::ScriptHash{highKey, MakeHash(50)});
    written->m_ScriptHashes.push_back(BuildSettings::ScriptHash{lowKey, MakeHash(60)});
    // Pushed in descending order on purpose: this list is a preference order, not a lookup table,
    // and must come back with 11 still first.
    written->m_GraphicsAPIs.push_back(11);
    written->m_GraphicsAPIs.push_back(8);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*written, bytes);

    ScopedSettings<BuildSettings> read;
    // The count of bytes read must equal the whole buffer. A field that is written but not read,
    // or read at another size, shows up here even if the values checked below happen to agree.
    EXPECT_EQ(ReadObject(*read, bytes), bytes.size());
    read->AwakeFromLoad(AwakeFromLoadMode::Default);

    EXPECT_EQ(read->GetSceneCount(), 2);
    EXPECT_STREQ(read->GetLevelFileName(1).c_str(), "level1");
    EXPECT_STREQ(read->GetScenePathAt(1).c_str(), "Assets/Levels/Bridge1.quarn");
    ASSERT_EQ(read->m_BuildTags.size(), 1u);
    EXPECT_TRUE(read->GetBuildGUID() == written->GetBuildGUID());
    EXPECT_FALSE(read->hasSoftShadows);
    EXPECT_TRUE(read->hasClusterRendering);
    EXPECT_STREQ(read->GetVersion().c_str(), "2026.1.3f1");
    EXPECT_STREQ(read->m_AuthToken.c_str(), "token");
    ASSERT_EQ(read->m_RuntimeClassHashes.size(), 3u);
    EXPECT_EQ(read->m_RuntimeClassHashes[0].type, nullptr); // a missing type sorts first
    EXPECT_LT(read->m_RuntimeClassHashes[1].type, read->m_RuntimeClassHashes[2].type);
    // After the sort, each hash must still belong to its own type. Checking both types catches a
    // sort that moves the keys without their hashes.
    EXPECT_TRUE(read->GetRuntimeClassHash(later.type).found);
    EXPECT_TRUE(read->GetRuntimeClassHash(later.type).hash == later.hash);
    EXPECT_TRUE(read->GetRuntimeClassHash(earlier.type).hash == earlier.hash);
    EXPECT_FALSE(read->GetRuntimeClassHash(GameManager::GetTypeStatic()).found);
    // A lookup that fails still hands back a hash, the default one, so a caller has to look at
    // found to tell it from a stored value.
    EXPECT_TRUE(read->GetRuntimeClassHash(GameManager::GetTypeStatic()).hash == Hash128());
    EXPECT_TRUE(read->m_ScriptHashes[0].script == lowKey);
    EXPECT_TRUE(read->GetScriptHash(highKey).hash == MakeHash(50));
    EXPECT_TRUE(read->GetScriptHash(lowKey).hash == MakeHash(60));
    EXPECT_FALSE(read->GetScriptHash(MakeHash(5)).found);
    ASSERT_EQ(read->GetGraphicsAPIs().size(), 2u);
    EXPECT_EQ(read->GetGraphicsAPIs()[0], 11);
}

TEST(BuildSettings, ResolvesAClassIDNoClassHasToAPlaceholderWhenRead)
{
    // Class ID 987654 belongs to no class: the stored hash stays findable under its placeholder.
    const TypeRecord* placeholder = GetTypeManager().GetOrCreatePlaceholderType(987654);
    ScopedSettings<BuildSettings> written;
    // The version has to be one the reader accepts, because reading ends right after the version
    // when the data is too old and the hash table would never be reached.
    written->m_Version = "5.0.0a1";
    written->m_RuntimeClassHashes.push_back(BuildSettings::RuntimeClassHash{placeholder, MakeHash(7)});
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*written, bytes);

    ScopedSettings<BuildSettings> read;
    ReadObject(*read, bytes);
    ASSERT_EQ(read->m_RuntimeClassHashes.size(), 1u);
    // Compares the pointers: reading the ID must give the very record created above, not a second
    // placeholder for the same ID, or the lookup by type below would miss.
    EXPECT_EQ(read->m_RuntimeClassHashes[0].type, placeholder);
    EXPECT_TRUE(read->GetRuntimeClassHash(placeholder).hash == MakeHash(7));
}

TEST(BuildSettings, DescribesItsStoredLayoutAsVersionTwo)
{
    ScopedSettings<BuildSettings> settings;
    TypeTree tree;
    GenerateObjectTree(*settings, tree);
    const TypeTreeIterator root = tree.Root();
    // The version of the root node describes the layout of the stored data. It is unrelated to the
    // m_Version string, which is one of the fields.
    EXPECT_EQ(root.GetNode().m_Version, 2);
    EXPECT_STREQ(FindChildNamed(root, "m_Version").Type(), "string");
    const TypeTreeIterator hashes = FindChildNamed(root, "runtimeClassHashes");
    ASSERT_FALSE(hashes.IsNull());
    EXPECT_STREQ(FindChildNamed(root, "buildGUID").Type(), "GUID");
}

TEST(BuildSettings, AcceptsDataOfTheOldestCompatibleVersion)
{
    ScopedSettings<BuildSettings> written;
    // This is the boundary itself: the oldest version accepted, not the newest one refused.
    written->m_Version = "5.0.0a1";
    written->m_GraphicsAPIs.push_back(16);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*written, bytes);
    ScopedSettings<BuildSettings> read;
    EXPECT_EQ(ReadObject(*read, bytes), bytes.size());
    EXPECT_STREQ(read->GetVersion().c_str(), "5.0.0a1");
    // The graphics APIs are stored after the version, so finding the one entry shows that reading
    // went on past the version check.
    ASSERT_EQ(read->GetGraphicsAPIs().size(), 1u);
}

TEST(BuildSettingsDeathTest, StopsTheProcessWithStatusOneWhenTheDataIsOlderThanTheOldestCompatibleVersion)
{
    ScopedSettings<BuildSettings> written;
    written->m_Version = "4.7.2f1";
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*written, bytes);
    // The statement runs in a child process, so neither the exit nor the redirected output touches
    // the test run itself. The buffer is filled beforehand, which leaves the read as the only step
    // that can end the child.
    EXPECT_EXIT(
        {
            dup2(2, 1); // the log prints to standard output; the death test reads the errors
            ScopedSettings<BuildSettings> read;
            ReadObject(*read, bytes);
        },
        testing::ExitedWithCode(1), "Incompatible build settings.");
}

TEST(BuildSettings, StopsReadingAfterTheVersionWhenAHandlerTakesDataOlderThanTheOldestCompatibleVersion)
{
    // Static so that the handler can count without capturing anything. It is set to 0 again on
    // each run because a static keeps its value when the test is repeated in one process.
    static int s_Calls = 0;
    s_Calls = 0;
    ScopedSettings<BuildSettings> written;
    written->m_Version = "4.7.2f1";
    written->m_GraphicsAPIs.push_back(16);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*written, bytes);
    BuildSettings::SetIncompatibleDataHandler([] { ++s_Calls; });
    LogCapture log;
    ScopedSettings<BuildSettings> read;
    ReadObject(*read, bytes);
    // Cleared before the checks, so that no later test inherits the handler. The death test above
    // relies on none being installed.
    BuildSettings::SetIncompatibleDataHandler(nullptr);
    EXPECT_EQ(s_Calls, 1);
    EXPECT_TRUE(log.HasEntryContaining("Incompatible build settings."));
    // The refused version itself is kept in the object; only what follows it is left at its
    // defaults.
    EXPECT_STREQ(read->GetVersion().c_str(), "4.7.2f1");
    EXPECT_TRUE(read->GetGraphicsAPIs().empty()); // nothing past the version is read
}
