// The file and memory load operations over bundles the bundle writer wrote, waited on until done: a
// file read in place (from its start or an offset, with or without its CRC) gives the registered
// bundle; a wrong CRC, a second load of the same files and a bundle stamped incompatible end with their
// result codes and messages logged as errors; a missing file ends without a bundle, the reader's error
// alone. From memory: nothing for no bytes, a bundle converted into the memory file system (gone with
// its unload), and the codes of a wrong CRC, bytes that are no archive and an archive of no bundle.
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"
#include "Tools/AssetBundleWriter/CrateBundle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace AssetBundleLoadFromFileOperationTests
{
// Writes the bundle files into a folder, loads them back through the asynchronous operations and
// keeps what came of each load for the test to check. SetUp leaves three files: "crates", the
// incompatible "older" and "shifted", which is "crates" moved 64 bytes on. Load is the one way in
// for the file tests: it starts an operation, waits for it and puts a loaded bundle into m_Loaded.
// Whatever is still in m_Loaded at the end is unloaded by TearDown, so a test that unloads a
// bundle itself must also take it out of that list.
class AssetBundleLoadFromFileOperationTest : public AssetBundleTestFixture
{
protected:
    void SetUp() override
    {
        AssetBundleTestFixture::SetUp();
        // One CrateBundle serves both descriptions, and it has to outlive both writes because a
        // description refers to its objects.
        const CrateBundle crates;
        std::string error;
        m_Path = m_Folder / "crates";
        ASSERT_TRUE(WriteAssetBundle(m_Path, crates.Describe("crates"), &error)) << error;
        AssetBundleDescription older = crates.Describe("older");
        // A stamp of 0 is enough to make the load end with kIncompatible; the rest of this bundle
        // equals the crates one apart from its name.
        older.runtimeCompatibility = 0;
        ASSERT_TRUE(WriteAssetBundle(m_Folder / "older", older, &error)) << error;
        // The crates bundle after 64 other bytes.
        std::ifstream in(m_Path, std::ios::binary);
        // The filler puts the archive's first byte at 64, so a load of "shifted" must pass 64 as
        // its offset.
        std::string bytes(64, 'x');
        // The stream iterators take raw characters, whitespace included, and the empty braces
        // stand for the end-of-stream iterator.
        bytes.append(std::istreambuf_iterator<char>(in), {});
        // The output stream is a temporary: it is flushed and closed at the end of this statement,
        // before a test can read the file.
        std::ofstream(m_Folder / "shifted", std::ios::binary) << bytes;
        ArchiveStorageReader* reader = nullptr;
        AssetBundleLoadResult result = AssetBundleLoadResult::kNone;
        core::string message(kMemTempAlloc);
        // A CRC of 0 asks for no check, so the archive opens although its checksum is not known
        // yet.
        ASSERT_EQ(OpenAssetBundleArchive(m_Path.c_str(), 0, 0, "crates", reader, result, message),
                  AssetBundleArchiveOpen::kOpened);
        // Taken from the written archive and not from a constant, so the tests hold whatever bytes
        // the writer produces. It must be computed before the reader is released.
        m_CRC = ComputeArchiveCRC(*reader);
        reader->Release();
    }
    void TearDown() override
    {
        // Bundles go first, with their loaded objects, while the preload manager and the base
        // fixture's state still exist.
        for (AssetBundle* bundle : m_Loaded)
            UnloadAssetBundle(*bundle, true);
        ReleasePreloadManager();
        AssetBundleTestFixture::TearDown();
    }

    // The finished load's bundle (kept to unload), its result and whether its message was logged.
    struct Outcome
    {
        // Only tells whether there was a bundle; the pointer itself is the last entry of m_Loaded.
        bool bundle = false;
        AssetBundleLoadResult result = AssetBundleLoadResult::kNone;
        std::string message;
        float progress = 0.0f;
    };
    // Runs one load to its end. The result, message and progress belong to the operation, so they
    // are copied out before its reference is released. A failed load adds nothing to m_Loaded,
    // which is why callers check outcome.bundle before they use m_Loaded.back().
    Outcome Load(const std::string& path, uint32_t crc, uint64_t offset)
    {
        AssetBundleLoadFromFileAsyncOperation* operation =
            AssetBundleLoadFromFileAsyncOperation::LoadFromFileAsync(path.c_str(), crc, offset);
        Outcome outcome;
        AssetBundle* bundle = operation->WaitForBundle();
        outcome.bundle = bundle != nullptr;
        if (bundle != nullptr)
            m_Loaded.push_back(bundle);
        outcome.result = operation->GetResult();
        outcome.message = operation->GetErrorMessage().c_str();
        outcome.progress = operation->GetProgress();
        // Lets the preload manager finish what it has queued before the reference is dropped, so
        // that one load does not run into the next.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        operation->Release();
        return outcome;
    }

    std::string m_Path;
    uint32_t m_CRC = 0;
    std::vector<AssetBundle*> m_Loaded;
};

// The third case passes the same m_CRC for "shifted" as for "crates": the checksum is that of the
// archive's data, and the 64 bytes in front do not count.
TEST_F(AssetBundleLoadFromFileOperationTest, AFileReadInPlaceGivesItsBundleFromItsOffsetWithOrWithoutItsCRC)
{
    struct Case
    {
        const char* what;
        const char* file;
        uint32_t crc;
        uint64_t offset;
    };
    const Case cases[] = {
        {"no CRC", "crates", 0, 0},
        {"its CRC", "crates", m_CRC, 0},
        {"from an offset, its CRC the data's", "shifted", m_CRC, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Load(m_Folder / c.file, c.crc, c.offset);
        // Has to be fatal, since m_Loaded.back() below needs an entry.
        ASSERT_TRUE(outcome.bundle) << m_Log.GetConsoleText().c_str();
        EXPECT_EQ(outcome.result, AssetBundleLoadResult::kNone);
        EXPECT_EQ(outcome.progress, 1.0f);
        // The bundle is registered under the name stored inside it, so "crates" is found even when
        // the file was called "shifted".
        EXPECT_EQ(GetAssetBundleManager().FindBundleByName("crates"), m_Loaded.back());
        // Without this unload the next case would be refused as the same files loaded twice; the
        // pop keeps TearDown from unloading the bundle again.
        UnloadAssetBundle(*m_Loaded.back(), true);
        m_Loaded.pop_back();
    }
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 0) << m_Log.GetConsoleText().c_str();
}

TEST_F(AssetBundleLoadFromFileOperationTest, TheOpenRunsOnTheBackgroundQueueWhenThereIsOne)
{
    // A queue that exists already is used as it is and left alone; only one made here is destroyed
    // at the end.
    const bool made = GetBackgroundJobQueue() == nullptr;
    if (made)
        CreateBackgroundJobQueue();
    // Good and bad loads alternate: rounds 0, 2, 4 and 6 give a bundle, rounds 1, 3, 5 and 7 a CRC
    // error. A failed load that kept the archive open or mounted could thus spoil the round after
    // it.
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        // Flipping the lowest bit gives a value that differs from m_CRC whatever m_CRC is.
        const Outcome outcome = Load(m_Folder / "shifted", i % 2 == 0 ? m_CRC : m_CRC ^ 1, 64);
        EXPECT_EQ(outcome.bundle, i % 2 == 0);
        EXPECT_EQ(outcome.result, i % 2 == 0 ? AssetBundleLoadResult::kNone : AssetBundleLoadResult::kInvalidCRC);
        // Holds one bundle after an even round and none after an odd one.
        for (AssetBundle* bundle : m_Loaded)
            UnloadAssetBundle(*bundle, true);
        m_Loaded.clear();
    }
    if (made)
        DestroyBackgroundJobQueue();
}

TEST_F(AssetBundleLoadFromFileOperationTest, FailuresEndWithTheirCodesAndMessagesLogged)
{
    // Stays loaded for the whole test, which is what the "same files" case runs against. The wrong
    // CRC is still reported as such meanwhile, so the checksum is judged before the clash of
    // files.
    ASSERT_TRUE(Load(m_Path, 0, 0).bundle);
    char crcText[160];
    // The message names the file, 'shifted', and not the bundle's own name, and prints both values
    // in hexadecimal without leading zeros.
    snprintf(crcText, sizeof(crcText),
             "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle 'shifted'", m_CRC ^ 1, m_CRC);
    struct Case
    {
        const char* what;
        const char* file;
        uint32_t crc;
        uint64_t offset;
        AssetBundleLoadResult result;
        std::string message;
    };
    const Case cases[] = {
        {"a wrong CRC", "shifted", m_CRC ^ 1, 64, AssetBundleLoadResult::kInvalidCRC, crcText},
        {"the same files loaded already", "shifted", 0, 64, AssetBundleLoadResult::kAlreadyLoaded,
         "The AssetBundle 'shifted' can't be loaded because another AssetBundle with the same files is already loaded."},
        {"stamped incompatible", "older", 0, 0, AssetBundleLoadResult::kIncompatible,
         "The AssetBundle 'older' could not be loaded because it is not compatible with this newer version of the Quarn "
         "runtime. Rebuild the AssetBundle to fix this error."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared for each case so that the count of one error below covers this load alone.
        m_Log.Clear();
        const Outcome outcome = Load(m_Folder / c.file, c.crc, c.offset);
        EXPECT_FALSE(outcome.bundle);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_TRUE(m_Log.HasEntryContaining(c.message.c_str())) << m_Log.GetConsoleText().c_str();
        EXPECT_EQ(CountEntries(m_Log, LogType::Error), 1) << m_Log.GetConsoleText().c_str();
    }
    m_Log.Clear();
    const Outcome missing = Load(m_Folder / "nowhere", 0, 0);
    EXPECT_FALSE(missing.bundle);
    // The operation adds no result when the archive cannot be opened at all; the only trace is the
    // error the reader logs.
    EXPECT_EQ(missing.result, AssetBundleLoadResult::kNone) << "no code of its own";
    EXPECT_TRUE(m_Log.HasEntryContaining("Unable to open archive file")) << m_Log.GetConsoleText().c_str();
    // The bundle stamped incompatible was read far enough to be judged, yet must not stay
    // registered.
    EXPECT_EQ(GetAssetBundleManager().FindBundleByName("older"), nullptr);
}

TEST_F(AssetBundleLoadFromFileOperationTest, FromMemoryTheBundleIsConvertedIntoTheMemoryFileSystem)
{
    std::ifstream in(m_Path, std::ios::binary);
    // The braces still pick the iterator-range constructor, as stream iterators do not convert to
    // uint8_t; the second pair is the end iterator.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // The pointer is valid and only the size is 0, so it is the length that ends the load, without
    // a log entry.
    EXPECT_EQ(AssetBundleLoadFromMemoryAsyncOperation::LoadFromMemory(bytes.data(), 0, 0), nullptr);
    EXPECT_TRUE(m_Log.GetEntries().empty());

    AssetBundle* bundle = AssetBundleLoadFromMemoryAsyncOperation::LoadFromMemory(bytes.data(), bytes.size(), m_CRC);
    ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
    // Copied into a std::string because the path is needed after the bundle has been destroyed.
    const std::string backing = bundle->GetBackingFile().c_str();
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(backing.rfind("mem:/CAB-crates", 0), 0u) << backing;
    EXPECT_FALSE(bundle->IsBackingFileCached());
    EXPECT_TRUE(IsFileCreated((backing + "/__data").c_str()));
    EXPECT_NE(bundle->FindAsset("Crate", GameObject::GetTypeStatic()), nullptr);
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(IsDirectoryCreated(backing.c_str())) << "the conversion's output goes with the bundle";

    // An archive whose one node is no serialized file.
    const std::string odd = m_Folder / "odd";
    {
        // The inner scope ends the creator's life before the file is read back below.
        ArchiveStorageCreator creator;
        const std::vector<uint8_t> node(40, 1);
        uint32_t checksum = 0;
        // The steps depend on one another in this order, and && stops at the first that fails. The
        // node's flags are 0, so nothing marks it as a serialized file.
        ASSERT_TRUE(creator.Open(odd.c_str(), true) && creator.BeginBlock(false, 0, 0, 4096) &&
                    creator.AddData(node.data(), node.size()) && creator.AddNode("CAB-odd", 0, 0, node.size()) &&
                    creator.Finalize(checksum));
    }
    std::ifstream oddIn(odd, std::ios::binary);
    const std::vector<uint8_t> oddBytes{std::istreambuf_iterator<char>(oddIn), {}};
    const std::vector<uint8_t> text(200, 'q');
    char crcText[160];
    // Data from memory has no file name, so the messages call the bundle 'Memory'.
    snprintf(crcText, sizeof(crcText), "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle 'Memory'",
             m_CRC ^ 1, m_CRC);
    struct Case
    {
        const char* what;
        // Points at the vectors above, which live until the test ends, and so copies no bundle
        // data.
        const std::vector<uint8_t>* bytes;
        uint32_t crc;
        const char* message;
    };
    const Case cases[] = {
        {"a wrong CRC", &bytes, m_CRC ^ 1, crcText},
        {"bytes that are no archive", &text, 0, "Failed to decompress data for the AssetBundle 'Memory'."},
        {"an archive of no bundle", &oddBytes, 0, "The 'Memory' file is not a valid AssetBundle."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Log.Clear();
        EXPECT_EQ(AssetBundleLoadFromMemoryAsyncOperation::LoadFromMemory(c.bytes->data(), c.bytes->size(), c.crc), nullptr);
        EXPECT_TRUE(m_Log.HasEntryContaining(c.message)) << m_Log.GetConsoleText().c_str();
    }
    // Neither the unloaded bundle nor the refused loads left the name behind.
    EXPECT_EQ(GetAssetBundleManager().FindBundleByName("crates"), nullptr);
}
} // namespace AssetBundleLoadFromFileOperationTests
