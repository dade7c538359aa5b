// Bundle files written by the bundle writer and opened by the module: the container's names find their
// assets (a component type finds a prefab's component), what was loaded comes from the bundle's file in
// the asset-bundle file system, unloading destroys it (or leaves it without a file) and the same file
// opens again; a missing file, bytes that are no archive, an archive cut short, one without a
// serialized file, one whose serialized file is damaged, one without a bundle object, one stamped
// incompatible and a second open of the same bundle each give null with one error, leaving nothing
// mounted, loaded or registered.
#include "Modules/AssetBundle/AssetBundleInterfaceImpl.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/PreloadData.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"
#include "Tools/AssetBundleWriter/CrateBundle.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace AssetBundleLoadingTests
{
using Bytes = std::vector<uint8_t>;

// Brings up the object model, the file reads and the awake order once for the whole test program,
// since opening a bundle needs all three. Google Test runs SetUp before the first test; the fatal
// assertion returns early, so the later steps are not tried when the object model did not start.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        // What the player's start-up does before it loads files: reads and the awake order.
        InitializeAsyncReadManager();
        SetupAwakeOrderTable();
    }
};
// The call runs while the program's statics are initialised, ahead of the tests. Google Test owns
// the environment from then on, and the pointer exists only so that the call has a place at
// namespace scope.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// Gives an empty vector for a file that cannot be opened; the caller checks the size where it
// matters.
Bytes ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Truncates what was there, so the file ends up exactly as long as the given bytes. The stream
// closes on return, before a caller opens the path.
bool WriteAll(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Gives each test a freshly written "crates" file. Tests open it with OpenAssetBundleFile and must
// unload each bundle they open, because this fixture keeps no list of them.
class AssetBundleLoadingTest : public AssetBundleTestFixture
{
protected:
    void SetUp() override
    {
        AssetBundleTestFixture::SetUp();
        // The crate bundle, written and its objects destroyed, so that whatever a test finds was loaded
        // from the file.
        m_Bundle = m_Folder / "crates";
        std::string error;
        // The temporary CrateBundle lives until the end of the full expression: long enough for
        // the write to read its objects, and gone before the test body runs.
        ASSERT_TRUE(WriteAssetBundle(m_Bundle, CrateBundle().Describe("crates"), &error)) << error;
    }
    // Asks about the asset-bundle file system as a whole, so a bundle left open by accident would
    // show here under whatever name it has.
    static bool IsMounted() { return GetAssetBundleFileSystem()->IsMounted(); }

    std::string m_Bundle;
};

TEST_F(AssetBundleLoadingTest, TheContainerFindsItsAssetsLoadedFromTheBundlesFileByNameAndType)
{
    AssetBundle* bundle = OpenAssetBundleFile(m_Bundle.c_str());
    ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
    EXPECT_STREQ(bundle->GetName(), "crates");
    // The path is made of the archive prefix, "CAB-" and the name given to the writer.
    EXPECT_STREQ(bundle->GetSerializedFilePath().c_str(), "archive:/CAB-crates");
    EXPECT_TRUE(IsMounted());

    // The cast gives null for an object of another type, and the next line stops the test in that
    // case.
    GameObject* crate = DynamicObjectCast<GameObject>(bundle->FindAsset("Crate", GameObject::GetTypeStatic()));
    ASSERT_NE(crate, nullptr);
    EXPECT_STREQ(crate->GetName(), "Crate");
    EXPECT_TRUE(crate->IsPersistent()) << "an asset of the bundle's file, not a scene object";
    // One child shows that the hierarchy came along with the asset, not just the object that was
    // asked for.
    ASSERT_EQ(crate->QueryTransform()->GetChildrenCount(), 1u);
    EXPECT_STREQ(crate->QueryTransform()->GetChild(0).GetGameObject().GetName(), "Lid");
    // The entry holds the GameObject. Asked for a Transform, the lookup answers with the component
    // of that object, the same one the crate itself reports.
    EXPECT_EQ(bundle->FindAsset("Crate", Transform::GetTypeStatic()), crate->QueryTransform()) << "its component";
    // Two entries share the key "Crate". The GameObject does not fit the type PreloadData, so the
    // lookup goes on to the other, an object whose own name is "Note".
    EXPECT_STREQ(bundle->FindAsset("Crate", PreloadData::GetTypeStatic())->GetName(), "Note")
        << "the first entry of the name whose asset is of the type";
    EXPECT_EQ(bundle->FindAsset("crate", GameObject::GetTypeStatic()), nullptr) << "names compare exactly";
    // Object is the base of the types used here, so this miss can only come from the name.
    EXPECT_EQ(bundle->FindAsset("Barrel", Object::GetTypeStatic()), nullptr);
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 0) << m_Log.GetConsoleText().c_str();
    // Has to come last, as it destroys the objects the pointers above refer to.
    UnloadAssetBundle(*bundle, true);
}

TEST_F(AssetBundleLoadingTest, UnloadingDestroysWhatItLoadedOrLeavesItWithoutAFileAndTheFileOpensAgain)
{
    // The second pass opens the same file again, so it also depends on the first having cleaned
    // up.
    for (const bool unloadAll : {true, false})
    {
        SCOPED_TRACE(unloadAll ? "unload all" : "keep the loaded objects");
        AssetBundle* bundle = OpenAssetBundleFile(m_Bundle.c_str());
        ASSERT_NE(bundle, nullptr);
        // Identities are noted before the unload, since the pointers may dangle after it;
        // FindLiveObject then answers null for an ID whose object is gone.
        const int32_t bundleID = bundle->GetInstanceID();
        GameObject* crate = DynamicObjectCast<GameObject>(bundle->FindAsset("Crate", GameObject::GetTypeStatic()));
        ASSERT_NE(crate, nullptr);
        const int32_t crateID = crate->GetInstanceID();
        // The lid was not asked for by name and came in as the crate's child. It must go with the
        // others when everything is unloaded.
        const int32_t lidID = crate->QueryTransform()->GetChild(0).GetGameObject().GetInstanceID();
        Object* note = bundle->FindAsset("Note", PreloadData::GetTypeStatic());
        ASSERT_NE(note, nullptr);
        const int32_t noteID = note->GetInstanceID();
        UnloadAssetBundle(*bundle, unloadAll);
        EXPECT_EQ(FindLiveObject(bundleID), nullptr);
        EXPECT_FALSE(IsMounted()) << "its archive left the file system";
        // The archive and the serialized stream are separate pieces of state, and a stream still
        // loaded would block the next open.
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("archive:/CAB-crates"));
        if (unloadAll)
        {
            EXPECT_EQ(FindLiveObject(crateID), nullptr);
            EXPECT_EQ(FindLiveObject(lidID), nullptr);
            EXPECT_EQ(FindLiveObject(noteID), nullptr);
        }
        else
        {
            // Kept objects are the caller's to destroy: every one of them, or it outlives the test.
            for (const int32_t kept : {crateID, noteID})
            {
                ASSERT_NE(FindLiveObject(kept), nullptr);
                // The object lives on, but its file is gone, so it no longer counts as belonging
                // to one.
                EXPECT_FALSE(FindLiveObject(kept)->IsPersistent());
            }
            // The crate goes with its hierarchy, so the lid needs no call of its own; the note is
            // a lone object.
            DestroyObjectHighLevel(FindLiveObject(crateID));
            DestroySingleObject(FindLiveObject(noteID));
        }
        // Would be refused with "already loaded" if the unload had left the stream or the archive
        // behind.
        AssetBundle* again = OpenAssetBundleFile(m_Bundle.c_str());
        ASSERT_NE(again, nullptr) << m_Log.GetConsoleText().c_str();
        Object* reloaded = again->FindAsset("Crate", GameObject::GetTypeStatic());
        ASSERT_NE(reloaded, nullptr);
        EXPECT_STREQ(reloaded->GetName(), "Crate");
        UnloadAssetBundle(*again, true);
    }
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 0) << m_Log.GetConsoleText().c_str();
}

// An archive holding these bytes as its one node.
bool WriteArchive(const std::string& path, const Bytes& node, uint32_t flags)
{
    // Makes the smallest archive the creator can finish here: one block and one node, "CAB-odd",
    // that covers the whole data from offset 0. The flags alone decide whether the node claims to
    // be a serialized file. False means that one of the steps failed.
    ArchiveStorageCreator creator;
    uint32_t checksum = 0;
    return creator.Open(path.c_str(), false) && creator.BeginBlock(false, 0, 0, 4096) &&
           creator.AddData(node.data(), node.size()) && creator.AddNode("CAB-odd", flags, 0, node.size()) &&
           creator.Finalize(checksum);
}

// Each case writes its own file through a callback and names the error it expects. Afterwards the
// mount, the two possible streams and the registry are checked, since a refusal may come at any
// stage of the open.
TEST_F(AssetBundleLoadingTest, EveryFileThatIsNoBundleGivesNullWithOneErrorAndLeavesNothingMountedOrLoaded)
{
    const Bytes whole = ReadAll(m_Bundle);
    // The cuts below take the first 20 bytes and all but the last 40, and both ranges need a file
    // longer than that.
    ASSERT_GT(whole.size(), 100u);
    // A well-formed serialized file whose one object is a PreloadData, so that reading it succeeds
    // and only the bundle object is lacking.
    ObjectFileBuilder withoutBundle;
    PreloadData* stray = Object::Produce<PreloadData>();
    withoutBundle.Add(*stray);
    const Bytes strayFile = withoutBundle.Build(true);
    // The built bytes no longer need the object, and it must not linger as a live one during the
    // cases.
    DestroySingleObject(stray);

    struct Case
    {
        const char* what;
        // A std::function, as some writers capture the byte vectors above and others capture
        // nothing.
        std::function<bool(const std::string&)> write;
        const char* error;
    };
    // The order matters: the messages contain the file names odd-3 to odd-7, which come from the
    // position in this table. A case put in front of them shifts the numbers.
    const Case cases[] = {
        {"a missing file", [](const std::string&) { return true; }, "Unable to open archive file"},
        {"no archive", [](const std::string& p) {
             // Padded to 64 bytes, so the file is refused for its content rather than for its
             // length.
             Bytes text(64, 0);
             // Copies the nine letters without the terminator; the rest stays zero.
             std::copy_n("QuarnText", 9, text.begin());
             return WriteAll(p, text);
         },
         "Unable to read header from archive file"},
        {"cut inside the header", [&](const std::string& p) { return WriteAll(p, Bytes(whole.begin(), whole.begin() + 20)); },
         "is cut short"},
        {"cut inside the data", [&](const std::string& p) { return WriteAll(p, Bytes(whole.begin(), whole.end() - 40)); },
         "The AssetBundle 'odd-3' can't be loaded because it was not built with the right version or build target."},
        {"no serialized file", [](const std::string& p) { return WriteArchive(p, Bytes(40, 1), 0); },
         "The AssetBundle 'odd-4' can't be loaded because it doesn't have serialized data."},
        {"a damaged serialized file", [](const std::string& p) { return WriteArchive(p, Bytes(40, 1), kArchiveNodeSerializedFile); },
         "The AssetBundle 'odd-5' can't be loaded because it was not built with the right version or build target."},
        {"no bundle object: data of an older runtime",
         [&](const std::string& p) { return WriteArchive(p, strayFile, kArchiveNodeSerializedFile); },
         "The AssetBundle 'odd-6' could not be loaded because it is not compatible with this newer version"},
        {"a bundle stamped incompatible", [](const std::string& p) {
             const CrateBundle crates; // its objects live while the bundle is written
             AssetBundleDescription older = crates.Describe("crates");
             older.runtimeCompatibility = 0;
             // The text is not needed, because a failed write already shows in the returned bool.
             std::string ignored;
             return WriteAssetBundle(p, older, &ignored);
         },
         "The AssetBundle 'odd-7' could not be loaded because it is not compatible with this newer version of the "
         "Quarn runtime. Rebuild the AssetBundle to fix this error."},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The index counts from 0, so the eight cases use odd-0 to odd-7, each a path no other
        // case has touched.
        const std::string path = m_Folder / ("odd-" + std::to_string(index++)).c_str();
        // The missing file's writer does nothing and returns true, so its path stays empty on
        // purpose.
        ASSERT_TRUE(c.write(path));
        // The files written for the case may have logged something; only the open is to be judged.
        m_Log.Clear();
        EXPECT_EQ(OpenAssetBundleFile(path.c_str()), nullptr);
        EXPECT_TRUE(m_Log.HasEntryContaining(c.error)) << m_Log.GetConsoleText().c_str();
        EXPECT_FALSE(IsMounted());
        // Archives made by WriteArchive hold "CAB-odd", those cut from or written as the crate
        // bundle hold "CAB-crates", so both names are asked for.
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("archive:/CAB-odd"));
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("archive:/CAB-crates"));
        EXPECT_EQ(GetAssetBundleManager().FindBundleByName("crates"), nullptr);
    }

    // The same bundle a second time: its file is loaded already.
    AssetBundle* first = OpenAssetBundleFile(m_Bundle.c_str());
    ASSERT_NE(first, nullptr);
    m_Log.Clear();
    // The refusal must not touch the first bundle, whose archive has the same inner name; the
    // lookup below shows that it still serves its assets.
    EXPECT_EQ(OpenAssetBundleFile(m_Bundle.c_str()), nullptr);
    EXPECT_TRUE(m_Log.HasEntryContaining("The AssetBundle 'crates' can't be loaded because another AssetBundle with the "
                                         "same files is already loaded."))
        << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 1);
    EXPECT_NE(first->FindAsset("Crate", GameObject::GetTypeStatic()), nullptr) << "the first stays";
    UnloadAssetBundle(*first, true);
}
} // namespace AssetBundleLoadingTests

namespace AssetBundleLoadingTests
{
// The archive open with a CRC: the checksum covers the uncompressed data, so stored and LZ4 archives of
// one bundle share it, and a bundle placed after other bytes is read from its offset; a wrong CRC
// refuses the archive with both values in the message; a CRC of 0 checks nothing.
TEST_F(AssetBundleLoadingTest, TheArchiveOpenChecksTheUncompressedDataAgainstTheCRC)
{
    // Kept as a named object because the description is changed before it is written, and its
    // objects must live until then.
    const CrateBundle crates;
    AssetBundleDescription stored = crates.Describe("crates");
    // Only the way the blocks are stored changes, so the uncompressed data stays that of m_Bundle.
    stored.compression = BundleCompression::Stored;
    std::string error;
    const std::string storedPath = m_Folder / "crates-stored";
    ASSERT_TRUE(WriteAssetBundle(storedPath, stored, &error)) << error;
    // The archive then starts at byte 100 of the shifted file, and padding.size() is passed as the
    // offset.
    const Bytes padding(100, 0x5A);
    Bytes shifted = padding;
    const Bytes whole = ReadAll(m_Bundle);
    shifted.insert(shifted.end(), whole.begin(), whole.end());
    const std::string shiftedPath = m_Folder / "crates-shifted";
    ASSERT_TRUE(WriteAll(shiftedPath, shifted));

    // Opens once and gives the outcome with the CRC computed from the reader, or 0 when there is
    // none. The reader is released here, so no open file is carried from one check to the next.
    // Result and message go to the caller's variables, where they can be checked after several
    // opens.
    auto open = [](const std::string& path, uint64_t offset, uint32_t crc, AssetBundleLoadResult& result,
                   core::string& message) {
        ArchiveStorageReader* reader = nullptr;
        const AssetBundleArchiveOpen opened =
            OpenAssetBundleArchive(path.c_str(), offset, crc, "crates", reader, result, message);
        uint32_t computed = 0;
        if (reader != nullptr)
        {
            computed = ComputeArchiveCRC(*reader);
            reader->Release();
        }
        return std::make_pair(opened, computed);
    };
    AssetBundleLoadResult result = AssetBundleLoadResult::kNone;
    core::string message(kMemTempAlloc);
    // Opened with a CRC of 0, which checks nothing, to learn the true value for the checks that
    // follow.
    const uint32_t crc = open(m_Bundle, 0, 0, result, message).second;
    // A value of 0 would switch the check off and leave the comparisons below proving nothing.
    ASSERT_NE(crc, 0u);
    // The pair compares two things at once: the open accepted the CRC, and computing it anew gives
    // the same number.
    EXPECT_EQ(open(storedPath, 0, crc, result, message), std::make_pair(AssetBundleArchiveOpen::kOpened, crc))
        << "stored blocks, the same data";
    EXPECT_EQ(open(shiftedPath, padding.size(), crc, result, message),
              std::make_pair(AssetBundleArchiveOpen::kOpened, crc))
        << "read from its offset";
    // Three successful opens have passed through these variables and none wrote to them.
    EXPECT_EQ(result, AssetBundleLoadResult::kNone);
    EXPECT_TRUE(message.empty());

    // The other half of the pair is of no interest here, as a refused archive gives no reader to
    // compute from.
    EXPECT_EQ(open(m_Bundle, 0, crc + 1, result, message).first, AssetBundleArchiveOpen::kFailed);
    EXPECT_EQ(result, AssetBundleLoadResult::kInvalidCRC);
    char expected[160];
    snprintf(expected, sizeof(expected),
             "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle 'crates'", crc + 1, crc);
    EXPECT_STREQ(message.c_str(), expected);
    // The open's message carries both values, while the general text for the code knows only the
    // name.
    EXPECT_STREQ(AssetBundleLoadResultMessage(result, "crates").c_str(), "AssetBundle 'crates' has invalid crc!");
    // Opening an archive this way reads it and mounts nothing.
    EXPECT_FALSE(IsMounted());
}
} // namespace AssetBundleLoadingTests
