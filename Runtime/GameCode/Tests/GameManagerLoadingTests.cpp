// Loading the game managers from generated "globalgamemanagers" and "globalgamemanagers.assets"
// files: the start-up slots and their class checks, the remaining global slots, the preload data
// and its assets, and the failures reported as text.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameManagerLoading.h"
#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/PreloadData.h"
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Tests/TestFolders.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdlib.h>

namespace GameManagerLoadingTestsLocal
{
// A fresh folder for the test's files, removed with them.
class Folder
{
public:
    // mkdtemp fills in the six X characters in the buffer it is given, so the pattern has to be a
    // writable string. The pointer it returns leads into that buffer, and the path is copied
    // before the buffer goes; on failure the path stays empty.
    Folder()
    {
        std::string pattern = TestFolders::TemporaryFolder() + "/quarn-managers-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        m_Path = made != nullptr ? made : "";
    }
    ~Folder()
    {
        // The error_code form of remove_all reports a failure instead of throwing, which a
        // destructor must not do. An empty path means no folder was made.
        std::error_code error;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, error);
    }
    std::string Path(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// A file's objects, by path ID: each one's class and data.
class FileBuilder
{
public:
    // Takes the live object's data (references through the table) and destroys the object.
    FileBuilder& Add(int64_t pathID, Object* object, const ReferenceTable& references = {})
    {
        const int32_t classID = object->GetClassID();
        // The index offered is the size of the type list before the push below, so it is the place
        // the new record gets; emplace leaves an existing entry alone. A PreloadData followed by
        // two ReferrerAssets gets type indices 0, 1 and 1.
        auto [it, added] = m_TypeIndex.emplace(classID, static_cast<uint32_t>(m_Description.types.size()));
        if (added)
        {
            WriterTypeRecord type;
            type.classID = classID;
            m_Description.types.push_back(type);
        }
        WriterObject stored;
        stored.pathID = pathID;
        stored.typeID = it->second;
        // Must come before the destroy below, which ends the object the data is read from. Callers
        // give up the object and must take what they still need, such as its instance ID, before
        // calling Add.
        stored.data = WriteObjectData(*object, references);
        m_Description.objects.push_back(std::move(stored));
        DestroySingleObject(object);
        return *this;
    }
    std::string Write(const std::string& path)
    {
        m_Description.typeTreeEnabled = false;
        // A file lists its objects by ascending path ID.
        std::sort(m_Description.objects.begin(), m_Description.objects.end(),
                  [](const WriterObject& a, const WriterObject& b) { return a.pathID < b.pathID; });
        EXPECT_TRUE(WriteBytesToFile(path, WriteSerializedFile(m_Description)));
        return path;
    }

private:
    SerializedFileDescription m_Description;
    std::map<int32_t, uint32_t> m_TypeIndex;
};

Object* ProduceOf(const char* className)
{
    const TypeRecord* type = GetTypeManager().FindTypeByName(className);
    EXPECT_NE(type, nullptr) << className;
    Object* object = Object::Produce(type, type, 0, kMemBaseObject, ObjectCreationMode::Default);
    // Build settings name the engine that wrote them; a fresh record's version is older than any
    // this engine reads, as no build ever stores it.
    if (BuildSettings* build = DynamicObjectCast<BuildSettings>(object))
        build->m_Version = BuildSettings::kOldestCompatibleVersion;
    return object;
}

// Managers stored at local file ID slot + 1, as a build writes them; the classes given per slot.
FileBuilder ManagersFile(const std::map<int32_t, const char*>& classBySlot)
{
    // The builder is returned unwritten, so a test can add further objects before Write. Slot 1,
    // the input manager's, becomes path ID 2, and slot 11, the quality settings', path ID 12.
    FileBuilder builder;
    for (const auto& [slot, className] : classBySlot)
        builder.Add(slot + 1, ProduceOf(className));
    return builder;
}

// Enough for LoadStartupGameManagers to succeed with an empty result. Tests copy the map and add,
// replace or erase entries to build their variants.
const std::map<int32_t, const char*> kStartupManagers = {
    {kPlayerSettingsSlot, "PlayerSettings"},     {kInputManagerSlot, "InputManager"},
    {kBuildSettingsSlot, "BuildSettings"},       {kGraphicsSettingsSlot, "GraphicsSettings"},
    {kQualitySettingsSlot, "QualitySettings"},   {kRuntimeInitializeOnLoadManagerSlot, "RuntimeInitializeOnLoadManager"},
};

class GameManagerLoadingTest : public GameCodeTest
{
protected:
    void SetUp() override { InitPathNamePersistentManager(); }
    void TearDown() override
    {
        // The slots are emptied before the objects go, so none points at a manager while it is
        // destroyed below.
        for (int32_t slot = 0; slot < kManagerCount; ++slot)
            SetManagerInContext(slot, nullptr);
        // Objects read from files have positive IDs, which the next test's manager hands out again.
        dynamic_array<Object*> objects(kMemTempAlloc);
        FindObjectsOfType(Object::GetTypeStatic(), objects);
        for (Object* object : objects)
        {
            if (object->GetInstanceID() > 0)
                DestroySingleObject(object);
        }
        // Comes after the loop, so that the objects read from files are gone before the manager
        // they were read through.
        CleanupPersistentManager();
        GameCodeTest::TearDown();
    }
    // Destroyed with the fixture, after TearDown, so the files stay on disk until the persistent
    // manager has been cleaned up.
    Folder m_Folder;
};
} // namespace GameManagerLoadingTestsLocal
using namespace GameManagerLoadingTestsLocal;

// The time manager is stored in the file as well, to show that the start-up load passes over an
// object outside its own slots instead of loading all that the file holds.
TEST_F(GameManagerLoadingTest, StartupManagersLoadIntoTheirSlots)
{
    std::map<int32_t, const char*> managers = kStartupManagers;
    managers[kTimeManagerSlot] = "TimeManager";
    const std::string path = ManagersFile(managers).Write(m_Folder.Path("globalgamemanagers"));

    EXPECT_EQ(LoadStartupGameManagers(path.c_str()), "");
    for (const auto& [slot, className] : kStartupManagers)
    {
        const Object* manager = GetManagerPtrFromContext(slot);
        ASSERT_NE(manager, nullptr) << className;
        EXPECT_STREQ(manager->GetClassName(), className);
        EXPECT_GT(manager->GetInstanceID(), 0) << "a file's object";
    }
    EXPECT_EQ(GetManagerPtrFromContext(kTimeManagerSlot), nullptr) << "not a start-up manager";
    EXPECT_EQ(GetManagerPtrFromContext(kVFXManagerSlot), nullptr);
    EXPECT_EQ(GetManagerContext().m_ManagerTypes[kVFXManagerSlot], nullptr) << "not a class of this build";
}

// Slot 1 finds a TimeManager at path ID 2. The player settings in slot 0 are loaded before it and
// stay; the load then ends, so the later slots remain empty although the file holds proper objects
// for them.
TEST_F(GameManagerLoadingTest, ObjectOfTheWrongClassStopsTheLoadAtItsSlot)
{
    std::map<int32_t, const char*> managers = kStartupManagers;
    managers[kInputManagerSlot] = "TimeManager";
    const std::string path = ManagersFile(managers).Write(m_Folder.Path("globalgamemanagers"));

    EXPECT_EQ(LoadStartupGameManagers(path.c_str()),
              "Failed to load InputManager (internal index #1).\r\nMost likely data file is corrupted, or built with "
              "mismatching\r\neditor and platform support versions.");
    EXPECT_NE(GetManagerPtrFromContext(kPlayerSettingsSlot), nullptr);
    for (int32_t slot : {kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot, kQualitySettingsSlot,
                         kRuntimeInitializeOnLoadManagerSlot})
        EXPECT_EQ(GetManagerPtrFromContext(slot), nullptr) << slot;
}

// A find result of 0 means that the text begins with the given words; the advice after them is not
// compared. An absent file gets no message of its own: it shows as slot 0 having no object.
TEST_F(GameManagerLoadingTest, MissingFileOrMissingManagerFailsAtTheFirstEmptySlot)
{
    EXPECT_EQ(LoadStartupGameManagers(m_Folder.Path("absent").c_str()).find("Failed to load PlayerSettings (internal "
                                                                             "index #0)."),
              0u);
    std::map<int32_t, const char*> managers = kStartupManagers;
    managers.erase(kQualitySettingsSlot);
    const std::string path = ManagersFile(managers).Write(m_Folder.Path("globalgamemanagers"));
    EXPECT_EQ(LoadStartupGameManagers(path.c_str()).find("Failed to load QualitySettings (internal index #11)."), 0u);
}

// No start-up load runs first, so the input manager found at the end shows that a full mask covers
// that start-up slot too.
TEST_F(GameManagerLoadingTest, GameManagerAssetsLoadTheGlobalSlotsAndThePreloadedAssets)
{
    std::map<int32_t, const char*> managers = kStartupManagers;
    managers[kTimeManagerSlot] = "TimeManager";
    managers[kDelayedCallManagerSlot] = "DelayedCallManager";
    FileBuilder builder = ManagersFile(managers);
    // Made by hand instead of through ProduceOf because it needs contents: finding the tag again
    // after the load proves that the data was read, not just that an object of the class was made.
    TagManager* tags = Object::Produce<TagManager>();
    tags->RegisterTag(20000, core::string("Vehicle"));
    builder.Add(kTagManagerSlot + 1, tags);
    const std::string path = builder.Write(m_Folder.Path("globalgamemanagers"));

    // The assets file: the preload data first, naming the asset stored at path ID 2.
    ReferrerAsset* asset = Object::Produce<ReferrerAsset>();
    asset->SetName("Preloaded");
    asset->m_Value = 31;
    PreloadData* preload = Object::Produce<PreloadData>();
    preload->GetAssets().push_back(PPtr<Object>(asset));
    // The preload list refers to the live asset by instance ID; the table turns that into path ID
    // 2, where the asset is added below. The ID must be read here, before Add destroys the asset.
    const ReferenceTable references = {{asset->GetInstanceID(), {0, 2}}};
    FileBuilder assets;
    assets.Add(1, preload, references).Add(2, asset);
    const std::string assetsPath = assets.Write(m_Folder.Path("globalgamemanagers.assets"));

    EXPECT_EQ(LoadGameManagerAssets(path.c_str(), assetsPath.c_str(), 0xFFFFFFFFu), "");
    ASSERT_NE(GetTagManagerIfExists(), nullptr);
    EXPECT_EQ(GetTagManager().StringToTag(core::string("Vehicle")), 20000);
    EXPECT_NE(GetTimeManagerIfExists(), nullptr);
    EXPECT_NE(GetDelayedCallManagerIfExists(), nullptr);
    EXPECT_NE(GetManagerPtrFromContext(kInputManagerSlot), nullptr);
    EXPECT_EQ(GetManagerPtrFromContext(kAudioManagerSlot), nullptr) << "no class, no object";

    // Add destroyed both originals, so an asset alive under this file ID is a loaded copy. The
    // test never asks for it by itself: the preload list brought it in.
    const int32_t assetID = GetPersistentManager().GetInstanceIDFromPathAndFileID(assetsPath.c_str(), 2);
    const ReferrerAsset* loaded = DynamicObjectCast<ReferrerAsset>(FindLiveObject(assetID));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "Preloaded");
    EXPECT_EQ(loaded->m_Value, 31);
}

// The mask has one bit per slot, and only the time manager's is set. The delayed-call manager is
// in the file but stays unloaded, and that is no failure: the result is still empty.
TEST_F(GameManagerLoadingTest, SlotMaskChoosesWhichGlobalSlotsLoad)
{
    std::map<int32_t, const char*> managers = {{kTimeManagerSlot, "TimeManager"},
                                               {kDelayedCallManagerSlot, "DelayedCallManager"}};
    const std::string path = ManagersFile(managers).Write(m_Folder.Path("globalgamemanagers"));
    FileBuilder assets;
    assets.Add(1, Object::Produce<PreloadData>());
    const std::string assetsPath = assets.Write(m_Folder.Path("globalgamemanagers.assets"));

    EXPECT_EQ(LoadGameManagerAssets(path.c_str(), assetsPath.c_str(), 1u << kTimeManagerSlot), "");
    EXPECT_NE(GetTimeManagerIfExists(), nullptr);
    EXPECT_EQ(GetDelayedCallManagerIfExists(), nullptr);
}

// Two ways to lack the preload data give the same text: an object of another class at path ID 1,
// and an assets file that does not exist.
TEST_F(GameManagerLoadingTest, AssetsFileWithoutPreloadDataFirstIsRefused)
{
    const std::string path = ManagersFile({{kTimeManagerSlot, "TimeManager"}}).Write(m_Folder.Path("globalgamemanagers"));
    FileBuilder assets;
    assets.Add(1, Object::Produce<ReferrerAsset>());
    const std::string assetsPath = assets.Write(m_Folder.Path("globalgamemanagers.assets"));
    EXPECT_EQ(LoadGameManagerAssets(path.c_str(), assetsPath.c_str(), 0xFFFFFFFFu),
              "PreloadData is missing. It should always be there.");
    EXPECT_EQ(LoadGameManagerAssets(path.c_str(), m_Folder.Path("absent.assets").c_str(), 0xFFFFFFFFu),
              "PreloadData is missing. It should always be there.");
}

// Destroying the manager is enough to empty its slot; the caller does not clear it. ScopedManager
// relies on this at scope end.
TEST_F(GameManagerLoadingTest, DestroyedManagerLeavesItsSlot)
{
    const std::string path = ManagersFile(kStartupManagers).Write(m_Folder.Path("globalgamemanagers"));
    ASSERT_EQ(LoadStartupGameManagers(path.c_str()), "");
    DestroySingleObject(GetManagerPtrFromContext(kInputManagerSlot));
    EXPECT_EQ(GetManagerPtrFromContext(kInputManagerSlot), nullptr);
}

TEST_F(GameManagerLoadingTest, ShutdownDestroysTheManagersAboveSlot0AndRunsPendingDestroys)
{
    std::map<int32_t, const char*> managers = kStartupManagers;
    managers[kDelayedCallManagerSlot] = "DelayedCallManager";
    managers[kTimeManagerSlot] = "TimeManager";
    const std::string path = ManagersFile(managers).Write(m_Folder.Path("globalgamemanagers"));
    FileBuilder assets;
    assets.Add(1, Object::Produce<PreloadData>());
    const std::string assetsPath = assets.Write(m_Folder.Path("globalgamemanagers.assets"));
    ASSERT_EQ(LoadStartupGameManagers(path.c_str()), "");
    ASSERT_EQ(LoadGameManagerAssets(path.c_str(), assetsPath.c_str(), 0xFFFFFFFFu), "");

    ReferrerAsset* doomed = Object::Produce<ReferrerAsset>();
    const int32_t doomedID = doomed->GetInstanceID();
    // With this long delay the destroy does not fall due by itself during the test, so it must be
    // the shutdown that ran it. The ID is kept because the pointer is dead afterwards.
    DestroyObjectAfterDelay(doomed, 1000.0f);
    DestroyGameManagers();
    EXPECT_EQ(FindLiveObject(doomedID), nullptr) << "the pending destroy ran when its manager was cleared";
    // Starts at 1 because slot 0, the player settings, outlives the shutdown; TearDown destroys
    // that object later.
    for (int32_t slot = 1; slot < kManagerCount; ++slot)
        EXPECT_EQ(GetManagerPtrFromContext(slot), nullptr) << slot;
    EXPECT_NE(GetManagerPtrFromContext(kPlayerSettingsSlot), nullptr);
}
