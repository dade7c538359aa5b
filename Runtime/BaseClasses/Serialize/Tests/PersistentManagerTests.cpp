// The persistent manager over files the test-side writer made: objects loaded on demand through
// PPtr, references within and between files, class-ordered wake-up, destroyed objects staying
// gone, closing unused files, whole-file and scene loads, reloads, path handling.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/SerializedFile.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/BaseClasses/Transform/Tests/TransformTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace PersistentManagerTestsLocal
{
// Gives each test a fresh manager, so IDs start over and tests can predict them, for example 2 for
// the first file object asked about.
class PersistentManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitPathNamePersistentManager();
        // The log is shared between tests. Clearing it lets a test compare the whole log with the
        // objects it loaded itself.
        AwakeLog().clear();
    }
    void TearDown() override
    {
        // Loaded objects go while their manager still exists; only then is the manager itself
        // taken down.
        DestroyLoadedObjects();
        CleanupPersistentManager();
    }

    // Objects loaded from files get positive IDs, which the next test's manager hands out again.
    static void DestroyLoadedObjects()
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        FindObjectsOfType(Object::GetTypeStatic(), objects);
        for (Object* object : objects)
        {
            if (object->GetInstanceID() > 0)
                if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
                    DestroyGameObjectAndComponents(gameObject);
        }
        objects.clear();
        FindObjectsOfType(Object::GetTypeStatic(), objects);
        for (Object* object : objects)
        {
            // This second pass takes what is left once game objects and their components are gone,
            // such as plain assets. Objects with IDs of zero or below are not touched here.
            if (object->GetInstanceID() > 0)
                DestroySingleObject(object);
        }
    }

    // Writes a file of test assets and returns its path, which is also the name the manager knows
    // it by. Tests count on asset n holding the value 100 + n and referencing the next listed one:
    // with {1, 2, 5}, asset 2 holds 102 and references 5.
    std::string WriteAssets(const std::string& name, const std::vector<int64_t>& pathIDs, uint32_t version = 20)
    {
        return m_Folder.Write(name, WriteSerializedFile(AssetFile(version, false, pathIDs)));
    }

    PersistentManager& Manager() { return GetPersistentManager(); }
    // Gives the ID for an object in a file without loading the object. The first question about an
    // object hands out a new ID, so the order of these calls decides the numbers. A path ID the
    // file does not contain gets an ID too; it just leads to no object.
    int32_t IDOf(const std::string& path, int64_t pathID)
    {
        return Manager().GetInstanceIDFromPathAndFileID(path.c_str(), pathID);
    }

    // As a fixture member it is destroyed after TearDown, so the files are still there while the
    // manager is being cleaned up.
    TemporaryFolder m_Folder;
};
} // namespace PersistentManagerTestsLocal

using namespace PersistentManagerTestsLocal;

TEST_F(PersistentManagerTest, LoadsObjectAndWhatItReferencesWhenPPtrIsDereferenced)
{
    const std::string path = WriteAssets("chain", {1, 2, 5});
    const int32_t first = IDOf(path, 1);
    EXPECT_EQ(first, 2); // file objects count up from 2 in steps of 2
    EXPECT_EQ(FindLiveObject(first), nullptr);

    PPtr<FileTestAsset> asset(first);
    // The arrow operator is what triggers the load; building the PPtr from an ID and reading that
    // ID back do not.
    ASSERT_NE(asset.operator->(), nullptr);
    EXPECT_EQ(asset->m_Value, 101);
    EXPECT_STREQ(asset->m_Text.c_str(), "asset1");
    EXPECT_TRUE(asset->IsPersistent());
    EXPECT_EQ(asset->m_PrepareCount, 1);

    // Reading asset 1 already gave its reference an ID, and asking by path returns the same one,
    // so both ways lead to one object.
    const int32_t second = asset->m_Reference.GetInstanceID();
    EXPECT_EQ(second, IDOf(path, 2));
    FileTestAsset* next = dynamic_cast<FileTestAsset*>(asset->m_Reference.operator->());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_Value, 102);
    EXPECT_EQ(next->m_Reference.GetInstanceID(), IDOf(path, 5));
    // Reading asset 2 gave asset 5 an ID as well, but nothing dereferenced it, so it is missing
    // from the log.
    EXPECT_EQ(AwakeLog(), (std::vector<int32_t>{first, second}));
    EXPECT_STREQ(Manager().GetPathName(second).c_str(), path.c_str());
}

TEST_F(PersistentManagerTest, ResolvesReferencesIntoOtherFilesAndNullsUnlistedOnes)
{
    const std::string target = WriteAssets("target", {7});
    SerializedFileDescription referencing = AssetFile(17, false, {1, 2});
    WriterExternal external;
    external.pathName = target;
    referencing.externals.push_back(external);
    // The last two arguments are a file index and a path ID. Index 0 is the file itself and 1 the
    // first external, here the target file. With a single external listed, the index 2 used below
    // names nothing.
    referencing.objects[0].data = AssetData(1, "to other file", 1, 7);
    referencing.objects[1].data = AssetData(2, "to unlisted file", 2, 7);
    const std::string path = m_Folder.Write("referencing", WriteSerializedFile(referencing));

    PPtr<FileTestAsset> first(IDOf(path, 1));
    ASSERT_NE(first.operator->(), nullptr);
    // The external's path name leads to the same file entry as asking by path, so both sides agree
    // on the ID.
    EXPECT_EQ(first->m_Reference.GetInstanceID(), IDOf(target, 7));
    FileTestAsset* other = dynamic_cast<FileTestAsset*>(first->m_Reference.operator->());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->m_Value, 107);

    PPtr<FileTestAsset> second(IDOf(path, 2));
    ASSERT_NE(second.operator->(), nullptr);
    // An index past the externals list becomes a null reference, and the asset that holds it still
    // loads.
    EXPECT_EQ(second->m_Reference.GetInstanceID(), 0);
}

TEST_F(PersistentManagerTest, AwakesGameObjectsComponentsAndAssetsInClassOrder)
{
    // A live scene written through its own transfers, then destroyed and loaded back.
    GameObject* gameObject = CreateTestObject<GameObject>();
    gameObject->SetName("Loaded");
    FileTestComponent* component = CreateTestObject<FileTestComponent>();
    gameObject->AddComponentNoAwake(component);
    // Maps live instance IDs to the {file index, path ID} pairs to be written. The game object
    // becomes object 3 and the component object 1 of the same file, so their references to each
    // other resolve after loading.
    const ReferenceTable references = {{gameObject->GetInstanceID(), {0, 3}}, {component->GetInstanceID(), {0, 1}}};
    TypeTree gameObjectTree, componentTree;
    GenerateTypeTreeForObject(gameObject, 0, gameObjectTree);
    GenerateTypeTreeForObject(component, 0, componentTree);
    // Supplies type 0 and the asset with path ID 2. The two types appended below get the indices 1
    // and 2, which the component's and the game object's typeID refer to.
    SerializedFileDescription file = AssetFile(20, false, {2});
    file.types.push_back(WriterTypeRecord{});
    file.types.back().classID = component->GetClassID();
    // Only the address is stored, so the tree has to stay alive until WriteSerializedFile has run.
    file.types.back().tree = &componentTree;
    file.types.push_back(WriterTypeRecord{});
    file.types.back().classID = gameObject->GetClassID();
    file.types.back().tree = &gameObjectTree;
    WriterObject componentObject;
    componentObject.pathID = 1;
    componentObject.typeID = 1;
    componentObject.data = WriteObjectData(*component, references);
    WriterObject gameObjectObject;
    gameObjectObject.pathID = 3;
    gameObjectObject.typeID = 2;
    gameObjectObject.data = WriteObjectData(*gameObject, references);
    // The objects lie in the file by path ID: component, asset, game object. The component
    // therefore comes before the asset in the file, and a wake-up in file order would fail the
    // check below.
    file.objects = {componentObject, file.objects[0], gameObjectObject};
    // The bytes are already taken, so the live originals can go. What is found under the file's
    // IDs later must then come from the load.
    DestroyGameObjectAndComponents(gameObject);
    const std::string path = m_Folder.Write("scene", WriteSerializedFile(file));

    LogCapture log;
    Manager().LoadFileCompletely(path.c_str());
    const int32_t componentID = IDOf(path, 1), assetID = IDOf(path, 2), gameObjectID = IDOf(path, 3);
    // Assets (bucket 7) wake before components (bucket 16).
    EXPECT_EQ(AwakeLog(), (std::vector<int32_t>{assetID, componentID}));
    GameObject* loaded = DynamicObjectCast<GameObject>(FindLiveObject(gameObjectID));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "Loaded");
    // The repair after loading also gives the game object the transform every game object has.
    Component* loadedComponent = static_cast<Component*>(FindLiveObject(componentID));
    // Asks whether the component is listed at all and not for a fixed index, because the added
    // transform makes position and count unsuitable to test.
    EXPECT_GE(loaded->GetComponentIndex(loadedComponent), 0);
    EXPECT_EQ(loadedComponent->GetGameObjectPtr(), loaded);
    EXPECT_EQ(Manager().GetActivationQueueCount(), 0u);
    EXPECT_FALSE(log.HasEntryContaining("Mismatched"));
}

TEST_F(PersistentManagerTest, KeepsDestroyedObjectsGoneWhileTheirFileStaysOpen)
{
    const std::string path = WriteAssets("destroy", {1, 2});
    const int32_t id = IDOf(path, 1);
    PPtr<FileTestAsset> asset(id);
    ASSERT_NE(asset.operator->(), nullptr);
    DestroySingleObject(asset.operator->());
    EXPECT_EQ(asset.operator->(), nullptr);
    EXPECT_FALSE(Manager().IsObjectAvailable(id));
    // Asset 1 received ID 2, and reading it gave ID 4 to the asset it references. The next free
    // one is 6, which is 2 + 4.
    EXPECT_EQ(IDOf(path, 1), id + 4) << "a destroyed object's identifier gets a new ID when asked again";
    // The new ID does not bring the object back: the open file remembers that path ID 1 was
    // destroyed, whatever ID is used to ask for it.
    EXPECT_EQ(PPtr<FileTestAsset>(IDOf(path, 1)).operator->(), nullptr);
    dynamic_array<int64_t> pathIDs(kMemTempAlloc);
    Manager().GetAllFileIDs(path.c_str(), pathIDs);
    // Asset 2 remains listed although it was never loaded.
    EXPECT_EQ(pathIDs.size(), 1u);
}

TEST_F(PersistentManagerTest, UnloadsUnusedFilesButKeepsExternalOnesAndLoadedObjects)
{
    const std::string plain = WriteAssets("plain", {1});
    const std::string external = WriteAssets("external", {1});
    const std::string withDestroyed = WriteAssets("destroyed", {1, 2});
    PPtr<FileTestAsset> asset(IDOf(plain, 1));
    ASSERT_NE(asset.operator->(), nullptr);
    // Opens the file under a name of its own. Being loaded explicitly is what keeps it open when
    // unused files are closed below.
    ASSERT_TRUE(Manager().LoadExternalStream("named stream", external.c_str(), 0));
    DestroySingleObject(PPtr<FileTestAsset>(IDOf(withDestroyed, 1)).operator->());

    LogCapture log;
    Manager().UnloadStreams();
    // Three files are open and one closes. The named stream stays because it was loaded
    // externally, and the file with the destroyed asset stays too, which leaves two.
    EXPECT_NE(log.GetConsoleText().find("Unloading 1 Unused Serialized files (Serialized files now loaded: 2)"),
              core::string::npos);
    EXPECT_FALSE(Manager().IsStreamLoaded(plain.c_str()));
    EXPECT_TRUE(Manager().IsStreamLoaded("named stream"));
    EXPECT_TRUE(Manager().IsStreamLoadedExternally("named stream"));
    // Closing a file does not touch the objects loaded from it.
    EXPECT_NE(asset.operator->(), nullptr);
    EXPECT_EQ(asset->m_Value, 101);
    // A closed file opens again on demand.
    PPtr<FileTestAsset> again(IDOf(plain, 1));
    // The object is still alive under its ID, so asking again returns that very object and no
    // second copy.
    EXPECT_EQ(again.operator->(), asset.operator->());
    EXPECT_TRUE(Manager().GetSerializedFile(plain.c_str()) != nullptr);

    // The name is still taken, since UnloadStreams left this stream open, so the second attempt is
    // refused and logged.
    EXPECT_FALSE(Manager().LoadExternalStream("named stream", external.c_str(), 0));
    EXPECT_TRUE(log.HasEntryContaining("Trying to load a stream which is already loaded."));
    // Closing by name also works for an external stream, unlike the sweep over unused files above.
    Manager().UnloadStream("named stream");
    EXPECT_FALSE(Manager().IsStreamLoadedExternally("named stream"));
}

TEST_F(PersistentManagerTest, GivesSceneObjectsOneBlockOfIDsAndForgetsThemAfterTheLoad)
{
    const std::string path = WriteAssets("scene", {1, 3});
    // Uses up ID 2 on another file, so the scene's block has to start at 4 and the formula is
    // tested with a base that is not the first free ID.
    IDOf(WriteAssets("before", {1}), 1); // 2 is taken
    int32_t ids[2] = {};
    const int64_t pathIDs[2] = {1, 3};
    // The IDs come back in the order of pathIDs. The return value is 0 on success and 1 for the
    // missing file at the end of this test.
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded(path.c_str(), pathIDs, ids, 2, kLoadFileSceneLoad), 0);
    Manager().IntegrateAllThreadedObjects();
    // In the block an ID is the base plus twice the path ID: 4 + 2 * 1 = 6 for object 1 and 4 + 2
    // * 3 = 10 for object 3. The 8 that path ID 2 would have had is skipped.
    EXPECT_EQ(ids[0], 4 + 2 * 1);
    EXPECT_EQ(ids[1], 4 + 2 * 3);
    FileTestAsset* first = DynamicObjectCast<FileTestAsset>(FindLiveObject(ids[0]));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsPersistent());
    // References inside the scene use the block as well, so they name the objects just loaded.
    EXPECT_EQ(first->m_Reference.GetInstanceID(), ids[1]);
    SerializedObjectIdentifier identifier;
    // Once the load is over, the scene objects live on under their IDs, but the remapper can no
    // longer trace such an ID back to its file.
    EXPECT_FALSE(Manager().GetRemapper().GetIdentifier(ids[0], identifier));
    EXPECT_EQ(Manager().LoadFileCompletelyThreaded(m_Folder.Path("missing").c_str(), nullptr, nullptr, -1, 0), 1);
}

TEST_F(PersistentManagerTest, ReloadsChangedObjectFromDiskAndRefusesObjectsOfNoFile)
{
    const std::string path = WriteAssets("reload", {1});
    PPtr<FileTestAsset> asset(IDOf(path, 1));
    ASSERT_NE(asset.operator->(), nullptr);
    asset->m_Value = -5;
    // The stored data is read into the existing object: the same PPtr shows 101 again in place of
    // the -5 set above.
    EXPECT_TRUE(Manager().ReloadFromDisk(*asset));
    EXPECT_EQ(asset->m_Value, 101);

    LogCapture log;
    FileTestAsset* runtime = CreateTestObject<FileTestAsset>();
    // An object created at run time has no place in a file, so there is nothing to read, and the
    // call fails with a log entry.
    EXPECT_FALSE(Manager().ReloadFromDisk(*runtime));
    EXPECT_TRUE(log.HasEntryContaining("Trying to reload asset from disk that is not stored on disk"));
    DestroySingleObject(runtime);
}

TEST_F(PersistentManagerTest, TreatsPathsAlikeWhenOnlyAsciiCaseDiffersAndKeepsFirstRemap)
{
    PathNamePersistentManager& manager = static_cast<PathNamePersistentManager&>(Manager());
    // The second argument says whether an unknown path may be added. With false the call is a
    // plain lookup that answers -1 for a path not in the table.
    const int32_t index = manager.InsertPathName("Assets/Level.Data", true);
    EXPECT_EQ(manager.InsertPathName("assets/level.data", true), index);
    EXPECT_EQ(manager.InsertPathName("ASSETS/LEVEL.DATA", false), index);
    EXPECT_EQ(manager.InsertPathName("unknown", false), -1);
    // The spelling of the first insertion is kept, even though later lookups used other letter
    // cases.
    EXPECT_STREQ(manager.PathIDToPathName(index).c_str(), "Assets/Level.Data");

    const std::string first = WriteAssets("first", {1});
    const std::string second = WriteAssets("second", {1, 2});
    manager.SetPathRemap("virtual", first.c_str());
    manager.SetPathRemap("virtual", second.c_str());
    // The first file holds only asset 1 and the second holds 1 and 2, so asking for path ID 2
    // tells which of them "virtual" leads to.
    EXPECT_EQ(PPtr<FileTestAsset>(IDOf("virtual", 2)).operator->(), nullptr) << "the first replacement stays";
    manager.UnloadStream("virtual");
    manager.SetPathRemap("virtual", "");
    manager.SetPathRemap("virtual", second.c_str());
    EXPECT_NE(PPtr<FileTestAsset>(IDOf("virtual", 2)).operator->(), nullptr);
}

// The built-in resources are remapped as "library/..." and looked up as "Library/...": a remap holds
// for the path in any ASCII letter case, as the path table does.
TEST_F(PersistentManagerTest, RemapsAPathWhateverTheLetterCaseItIsRegisteredOrLookedUpIn)
{
    struct Case
    {
        const char* registered;
        const char* lookedUp;
    };
    const Case cases[] = {
        {"library/remapped resources", "Library/remapped resources"},
        {"LIBRARY/Remapped Two", "library/remapped two"},
        {"same case", "same case"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lookedUp);
        // The distance from the start of the array is the case's index, which gives each case a
        // file of its own while they share one manager.
        const std::string file = WriteAssets(std::string("target-") + std::to_string(&c - cases), {3});
        Manager().SetPathRemap(c.registered, file.c_str());
        PPtr<FileTestAsset> asset(IDOf(c.lookedUp, 3));
        // The file exists only under its target name, so the object is found only if the lookup
        // applies the remap.
        ASSERT_NE(asset.operator->(), nullptr);
        EXPECT_EQ(asset->m_Value, 103);
    }
}

TEST_F(PersistentManagerTest, LoadsBatchOnceAndQueuesUntilIntegration)
{
    const std::string path = WriteAssets("batch", {1, 2, 3});
    // Asset 3 is listed twice and the batch ends with a null ID. The first two entries are the
    // distinct objects that the rest of the test refers to as ids[0] and ids[1].
    const int32_t ids[] = {IDOf(path, 3), IDOf(path, 1), IDOf(path, 3), 0};
    Manager().LoadObjects(ids, 4, true);
    EXPECT_EQ(FindLiveObject(ids[0]), nullptr) << "loaded objects wait for the main thread's integration";
    EXPECT_NE(Manager().GetLoadedObjectFromActivationQueue(ids[0]), nullptr);
    dynamic_array<int32_t> queued(kMemTempAlloc);
    Manager().CollectActivationQueueInstanceIDs(queued);
    // Sorted because the test makes no assumption about the order in which the queue reports its
    // objects.
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(std::vector<int32_t>(queued.begin(), queued.end()),
              (std::vector<int32_t>{std::min(ids[0], ids[1]), std::max(ids[0], ids[1])}))
        << "each object once, the batch's repeat and its null left out";
    // Integrating a single object requires the integration lock to be held already, and the call
    // releases it before returning.
    ASSERT_TRUE(Manager().TryLockIntegrationMutex());
    Manager().IntegrateObjectAndUnlockIntegrationMutex(ids[0]);
    EXPECT_NE(FindLiveObject(ids[0]), nullptr);
    AwakeFromLoadQueue extracted(kMemTempAlloc);
    // Moves the second object into a queue owned by the test. With the first one integrated, the
    // manager's queue is then empty, and waking the extracted object is up to the test.
    Manager().ExtractActivationQueueObjects(&ids[1], 1, extracted);
    EXPECT_EQ(extracted.GetCount(), 1u);
    EXPECT_EQ(Manager().GetActivationQueueCount(), 0u);
    // Registration comes first, since it makes the object findable by its ID; waking follows once
    // references to it can be resolved.
    extracted.RegisterObjects();
    extracted.AwakeFromLoadAll();
    EXPECT_NE(FindLiveObject(ids[1]), nullptr);
    EXPECT_EQ(AwakeLog().size(), 2u);
    // An object counts as available when its file contains it, loaded or not. Asset 2 was never
    // loaded, and path ID 4 has an ID but no object behind it.
    EXPECT_TRUE(Manager().IsObjectAvailable(IDOf(path, 2)));
    EXPECT_FALSE(Manager().IsObjectAvailable(IDOf(path, 4)));
    dynamic_array<int32_t> loaded(kMemTempAlloc);
    Manager().GetLoadedInstanceIDsAtPath(path.c_str(), loaded);
    // Assets 1 and 3 were loaded; asset 2 was named by a reference but stays out of this list.
    EXPECT_EQ(loaded.size(), 2u);
}

TEST_F(PersistentManagerTest, FindsQueuedObjectsWhileMostOfTheQueueIsTakenOutOneByOne)
{
    // Taking objects out one at a time leaves gaps the queue drops once they outnumber the queued
    // objects; every object still queued must be found as itself after that, and only those.
    std::vector<int64_t> pathIDs;
    for (int64_t pathID = 1; pathID <= 200; ++pathID)
        pathIDs.push_back(pathID);
    const std::string path = WriteAssets("many", pathIDs);
    std::vector<int32_t> ids;
    for (int64_t pathID : pathIDs)
        ids.push_back(IDOf(path, pathID));
    Manager().LoadObjects(ids.data(), ids.size(), true);
    // Remembers each object's address before the queue changes, so that later lookups are checked
    // for the right object and not just for some object.
    std::vector<Object*> queuedObjects;
    for (int32_t id : ids)
        queuedObjects.push_back(Manager().GetLoadedObjectFromActivationQueue(id));
    AwakeFromLoadQueue taken(kMemTempAlloc);
    std::vector<int32_t> kept;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // Every fourth of the 200 objects stays, so 50 remain and 150 are taken out. The gaps then
        // outnumber the queued objects three to one, far enough for the queue to close them on the
        // way.
        if (i % 4 == 0)
            kept.push_back(ids[i]);
        else
            Manager().ExtractActivationQueueObjects(&ids[i], 1, taken);
    }
    EXPECT_EQ(taken.GetCount(), 150u);
    EXPECT_EQ(Manager().GetActivationQueueCount(), 50u);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        ASSERT_NE(queuedObjects[i], nullptr);
        EXPECT_EQ(Manager().GetLoadedObjectFromActivationQueue(ids[i]), i % 4 == 0 ? queuedObjects[i] : nullptr)
            << "path ID " << pathIDs[i];
    }
    dynamic_array<int32_t> collected(kMemTempAlloc);
    Manager().CollectActivationQueueInstanceIDs(collected);
    std::sort(collected.begin(), collected.end());
    // kept needs no sorting: the IDs were handed out in rising path ID order and collected in that
    // same order.
    EXPECT_EQ(std::vector<int32_t>(collected.begin(), collected.end()), kept);
    // The extracted objects and those still queued are integrated separately, and together they
    // must account for all 200 addresses noted above.
    taken.RegisterObjects();
    taken.AwakeFromLoadAll();
    Manager().IntegrateAllThreadedObjects();
    EXPECT_EQ(Manager().GetActivationQueueCount(), 0u);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(FindLiveObject(ids[i]), queuedObjects[i]) << "path ID " << pathIDs[i];
}

TEST_F(PersistentManagerTest, ALoadedObjectWhoseIDAnotherObjectTookIsDestroyedUnwoken)
{
    // Runs the same conflict through both ways of integrating, one object under the lock and the
    // whole queue. The lambdas capture nothing, which is what allows them to convert to a plain
    // function pointer.
    struct Case
    {
        const char* name;
        void (*integrate)(PersistentManager& manager, int32_t id);
    };
    const Case cases[] = {
        {"one object",
         [](PersistentManager& manager, int32_t id) {
             // Inside the lambda a failed ASSERT leaves only the lambda, so the checks after the
             // call still run.
             ASSERT_TRUE(manager.TryLockIntegrationMutex());
             manager.IntegrateObjectAndUnlockIntegrationMutex(id);
         }},
        {"the whole queue", [](PersistentManager& manager, int32_t) { manager.IntegrateAllThreadedObjects(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = WriteAssets(std::string("taken-") + std::to_string(&c - cases), {1});
        const int32_t id = IDOf(path, 1);
        Manager().LoadObjects(&id, 1, true);
        ASSERT_NE(Manager().GetLoadedObjectFromActivationQueue(id), nullptr);
        AwakeLog().clear();
        // The loaded object is waiting in the queue and not yet registered, so its ID is still
        // free and another object can be produced under it.
        FileTestAsset* holder = static_cast<FileTestAsset*>(
            Object::Produce(nullptr, FileTestAsset::GetTypeStatic(), id, kMemBaseObject, ObjectCreationMode::Default));
        ASSERT_NE(holder, nullptr);
        LogCapture capture;
        c.integrate(Manager(), id);
        EXPECT_TRUE(capture.HasEntryContaining(("instance ID " + std::to_string(id) + " is already in use").c_str()));
        EXPECT_EQ(FindLiveObject(id), holder) << "the holder keeps its ID";
        EXPECT_EQ(Manager().GetActivationQueueCount(), 0u);
        EXPECT_TRUE(AwakeLog().empty()) << "the refused object never wakes (leak detection sees it freed)";
        // Frees the holder before the next case, which uses a new file and therefore a new ID.
        DestroySingleObject(holder);
    }
}

TEST_F(PersistentManagerTest, OffersEveryObjectOfAFileLoadForIntegrationWhenTheLoadReturns)
{
    const std::vector<int64_t> pathIDs = {1, 2, 3};
    const std::string path = WriteAssets("offered", pathIDs);
    // Null arrays with a count of -1 ask for the whole file. The call does no integration itself,
    // so its objects are expected in the queue right after it returns.
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded(path.c_str(), nullptr, nullptr, -1, 0), 0);
    for (int64_t pathID : pathIDs)
    {
        SCOPED_TRACE(pathID);
        EXPECT_NE(Manager().GetLoadedObjectFromActivationQueue(IDOf(path, pathID)), nullptr);
    }
    // Turns the queued objects into live ones, which is where TearDown looks for them.
    Manager().IntegrateAllThreadedObjects();
}

TEST_F(PersistentManagerTest, LoadsWholeFileOfObjectsLargerThanItsReadBlocks)
{
    // Texts from a few bytes to several of the whole-file load's read blocks, so that objects begin
    // and end inside blocks and some span whole blocks (read straight into the object).
    const std::vector<size_t> lengths = {5, 200000, 70000, 600000, 131072, 3};
    std::vector<int64_t> pathIDs;
    for (size_t i = 0; i < lengths.size(); ++i)
        pathIDs.push_back(int64_t(i + 1));
    // Used for its types and object entries only; the data of each object is replaced in the loop
    // below.
    SerializedFileDescription file = AssetFile(20, false, pathIDs);
    std::vector<std::string> texts;
    for (size_t i = 0; i < lengths.size(); ++i)
    {
        std::string text(lengths[i], ' ');
        // Each letter is 7 further on than the last, and the object's index shifts the start: text
        // 0 begins "aho" and text 1 "bip". Data from the wrong place or the wrong object therefore
        // shows up in the comparison.
        for (size_t c = 0; c < text.size(); ++c)
            text[c] = char('a' + (c * 7 + i) % 26);
        file.objects[i].data = AssetData(int32_t(i), text, 0, 0);
        texts.push_back(text);
    }
    const std::string path = m_Folder.Write("large", WriteSerializedFile(file));

    Manager().LoadFileCompletely(path.c_str());
    for (size_t i = 0; i < lengths.size(); ++i)
    {
        SCOPED_TRACE(lengths[i]);
        FileTestAsset* asset = dynamic_cast<FileTestAsset*>(FindLiveObject(IDOf(path, pathIDs[i])));
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->m_Value, int32_t(i));
        // Compares with == inside EXPECT_TRUE, so that a failure does not print texts of up to
        // 600000 characters.
        EXPECT_TRUE(std::string(asset->m_Text.c_str(), asset->m_Text.size()) == texts[i]);
    }
}

TEST_F(PersistentManagerTest, ReturnsNullWhenFileIsMissingOrDamaged)
{
    // A missing file still yields an ID; the failure shows up as null when the reference is
    // followed.
    EXPECT_EQ(PPtr<FileTestAsset>(IDOf(m_Folder.Path("nothing"), 1)).operator->(), nullptr);
    LogCapture log;
    const std::string damaged = m_Folder.Write("damaged", std::vector<uint8_t>(40, 0xFF));
    EXPECT_EQ(PPtr<FileTestAsset>(IDOf(damaged, 1)).operator->(), nullptr);
    EXPECT_TRUE(log.HasEntryContaining(("Unknown error occurred while loading '" + damaged + "'.").c_str()));
    // Neither the missing nor the damaged file may stay behind as a loaded stream after the failed
    // attempts.
    EXPECT_EQ(Manager().GetLoadedStreamCount(), 0);
}

TEST_F(PersistentManagerTest, IntegratesObjectsOneByOneWhileALoadingThreadStillReads)
{
    constexpr int kCount = 1500;
    std::vector<int64_t> pathIDs;
    for (int i = 1; i <= kCount; ++i)
        pathIDs.push_back(i);
    const std::string path = WriteAssets("threaded", pathIDs);
    // The IDs are handed out before the loading thread starts, so the main thread knows from the
    // beginning what to look for.
    std::vector<int32_t> ids;
    for (int64_t pathID : pathIDs)
        ids.push_back(IDOf(path, pathID));

    Thread loader;
    // Carries the path to the thread through its untyped argument. It is a local of the test, so
    // the thread has to be joined before the test returns normally.
    struct Job
    {
        std::string path;
        static void* Run(void* data)
        {
            Job& job = *static_cast<Job*>(data);
            GetPersistentManager().LoadFileCompletelyThreaded(job.path.c_str(), nullptr, nullptr, -1, 0);
            return nullptr;
        }
    } job{path};
    loader.Run(&Job::Run, &job);
    // The main thread takes completed objects as they come, never waiting for the loading thread.
    size_t integrated = 0;
    // The limit on rounds ends the loop even if some object does not turn up. Whatever is left is
    // then integrated after the join, so the limit affects timing and not the result.
    for (int round = 0; round < 200000 && integrated < ids.size(); ++round)
    {
        for (int32_t id : ids)
        {
            // The order of the two tests matters: a live object is skipped before the lock is
            // tried, so continue is never reached with the lock held.
            if (FindLiveObject(id) != nullptr || !Manager().TryLockIntegrationMutex())
                continue;
            if (Manager().GetLoadedObjectFromActivationQueue(id) != nullptr)
            {
                // This call gives the lock back itself, which is why only the other branch
                // unlocks.
                Manager().IntegrateObjectAndUnlockIntegrationMutex(id);
                ++integrated;
            }
            else
                Manager().Unlock(kLockFlagIntegration);
        }
    }
    // Joining first means that no more objects can arrive, so the final integration picks up all
    // that the loop did not see.
    loader.WaitForExit();
    Manager().IntegrateAllThreadedObjects();
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const FileTestAsset* asset = DynamicObjectCast<FileTestAsset>(FindLiveObject(ids[i]));
        ASSERT_NE(asset, nullptr) << i;
        // The path IDs start at 1, so entry i is asset i + 1 with the value 100 + (i + 1).
        EXPECT_EQ(asset->m_Value, static_cast<int32_t>(101 + i));
    }
    EXPECT_EQ(AwakeLog().size(), ids.size()) << "each object wakes once";
}

TEST_F(PersistentManagerTest, RefusesToLoadWhileAnObjectIsBeingRead)
{
    SerializedFileDescription file = AssetFile(20, false, {1, 2});
    // The file is written like one of ordinary test assets, but under the class ID of the eager
    // asset, so its objects are produced as that class, which follows its reference while still
    // being read.
    file.types[0].classID = kFileTestEagerAssetClassID;
    const std::string path = m_Folder.Write("eager", WriteSerializedFile(file));
    LogCapture log;
    PPtr<FileTestEagerAsset> eager(IDOf(path, 1));
    ASSERT_NE(eager.operator->(), nullptr);
    EXPECT_TRUE(eager->m_Dereferencing);
    // The reference followed during the read gave null although its target is in the same file.
    // The asset itself still loads, and the refusal is logged.
    EXPECT_EQ(eager->m_Dereferenced, nullptr);
    EXPECT_TRUE(log.HasEntryContaining("Recursive Serialization is not supported. You can't dereference a PPtr while "
                                       "loading."));
    // Once the read is over the same reference loads.
    EXPECT_NE(eager->m_Reference.operator->(), nullptr);
}

TEST_F(PersistentManagerTest, ReportsProgressAndEveryLoadedObjectOfABatch)
{
    const std::string path = WriteAssets("progress", {1, 2, 3, 4});
    // Listeners receive a plain function pointer and a user data pointer, so the static method
    // gets back to its collector through the latter. A null object is recorded as 0 so that it
    // would show in the comparison.
    struct Seen
    {
        std::vector<int32_t> ids;
        static void Record(Object* object, void* userData)
        {
            static_cast<Seen*>(userData)->ids.push_back(object != nullptr ? object->GetInstanceID() : 0);
        }
    } seen;
    // Starts outside the expected range, so a load that reported no progress at all would be
    // noticed.
    float value = -1.0f;
    LoadProgress progress;
    progress.progress = &value;
    progress.scale = 0.5f;
    progress.listeners.push_back({&Seen::Record, &seen});
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded(path.c_str(), nullptr, nullptr, -1, 0, 0, &progress), 0);
    EXPECT_EQ(progress.total, 4.0f);
    // Four of four objects are done, a fraction of 1, and the scale of 0.5 turns that into 0.5.
    EXPECT_FLOAT_EQ(value, 0.5f);
    // The listener hears of the objects in file order and while they are still queued, before the
    // integration below.
    EXPECT_EQ(seen.ids, (std::vector<int32_t>{IDOf(path, 1), IDOf(path, 2), IDOf(path, 3), IDOf(path, 4)}));
    Manager().IntegrateAllThreadedObjects();

    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.push_back(IDOf(path, 2));
    // The three entries are an object the file has, a path ID it lacks, and an ID that belongs to
    // no file. The results keep one slot for each, with a null type for the last two.
    ids.push_back(IDOf(path, 9));
    ids.push_back(-6);
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    dynamic_array<SerializedObjectIdentifier> identifiers(kMemTempAlloc);
    Manager().GetSerializedTypesAndIdentifiers(ids, types, identifiers);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0], FileTestAsset::GetTypeStatic());
    EXPECT_EQ(types[1], nullptr);
    EXPECT_EQ(types[2], nullptr);
    EXPECT_EQ(identifiers[0].pathID, 2);
    // A file index of -1 marks an ID without a file.
    EXPECT_EQ(identifiers[2].fileIndex, -1);
    dynamic_array<int64_t> pathIDs(kMemTempAlloc);
    types.clear();
    Manager().GetAllFileIDsAndTypes(path.c_str(), pathIDs, types);
    EXPECT_EQ(pathIDs.size(), 4u);
    EXPECT_EQ(types.size(), 4u);
}

TEST_F(PersistentManagerTest, FinishesBatchWhenAProducedObjectsFileIsGoneBeforeItsRead)
{
    const std::string vanishing = WriteAssets("vanishing", {1});
    const std::string other = WriteAssets("other", {1});
    const int32_t produced = IDOf(vanishing, 1);
    // Creates the object without reading its data, which leaves it waiting for a read that the
    // next two steps make impossible.
    ASSERT_NE(Manager().PreallocateObjectThreaded(produced), nullptr);
    Manager().UnloadStream(vanishing.c_str());
    // Closing the stream alone would not be enough, since a closed file opens again on demand; the
    // file itself has to go as well.
    std::remove(vanishing.c_str());

    const int32_t loaded = IDOf(other, 1);
    // The batch asks only for the other file's asset, yet the object produced earlier has to come
    // through with it.
    Manager().LoadObjects(&loaded, 1, false);
    Manager().IntegrateAllThreadedObjects();
    const FileTestAsset* empty = DynamicObjectCast<FileTestAsset>(FindLiveObject(produced));
    ASSERT_NE(empty, nullptr) << "produced objects are integrated even when their data never came";
    // The asset would hold 101 had its data been read; 0 shows that it was integrated empty.
    EXPECT_EQ(empty->m_Value, 0);
    EXPECT_NE(FindLiveObject(loaded), nullptr);
}

TEST_F(PersistentManagerTest, RepairsComponentThatItsGameObjectDoesNotList)
{
    // The file's game object lists nothing, while its component names it as its game object.
    GameObject* listed = CreateTestObject<GameObject>();
    GameObject* owner = CreateTestObject<GameObject>();
    FileTestComponent* component = CreateTestObject<FileTestComponent>();
    owner->AddComponentNoAwake(component);
    // Both game objects map to path ID 3, though only the one without components is written there.
    // The component's back reference to its owner thus turns, in the file, into a reference to a
    // game object that does not list it.
    const ReferenceTable references = {{listed->GetInstanceID(), {0, 3}}, {owner->GetInstanceID(), {0, 3}},
                                       {component->GetInstanceID(), {0, 1}}};
    TypeTree gameObjectTree, componentTree;
    GenerateTypeTreeForObject(listed, 0, gameObjectTree);
    GenerateTypeTreeForObject(component, 0, componentTree);
    SerializedFileDescription file;
    file.types.resize(2);
    file.types[0].classID = component->GetClassID();
    file.types[0].tree = &componentTree;
    file.types[1].classID = listed->GetClassID();
    file.types[1].tree = &gameObjectTree;
    // Object 0 keeps its default typeID and is read as type 0, the component; object 1 is set to
    // type 1 explicitly.
    file.objects.resize(2);
    file.objects[0].pathID = 1;
    file.objects[0].data = WriteObjectData(*component, references);
    file.objects[1].pathID = 3;
    file.objects[1].typeID = 1;
    file.objects[1].data = WriteObjectData(*listed, references);
    DestroyGameObjectAndComponents(owner);
    // This game object never listed the component, so it is destroyed on its own.
    DestroySingleObject(listed);
    const std::string path = m_Folder.Write("inconsistent", WriteSerializedFile(file));

    LogCapture log;
    Manager().LoadFileCompletely(path.c_str());
    GameObject* loaded = DynamicObjectCast<GameObject>(FindLiveObject(IDOf(path, 3)));
    ASSERT_NE(loaded, nullptr);
    // The repair trusts the component's back reference and adds it to the game object's list, so
    // both directions agree after the load.
    EXPECT_GE(loaded->GetComponentIndex(static_cast<Component*>(FindLiveObject(IDOf(path, 1)))), 0);
    EXPECT_TRUE(log.HasEntryContaining("GameObject does not reference component FileTestComponent. Fixing."));
}

TEST_F(PersistentManagerTest, LoadsTransformHierarchyWithParentsChildrenAndLocalValues)
{
    GameObject* parentObject = CreateTestObject<GameObject>();
    Transform* parent = CreateTestObject<Transform>();
    parentObject->AddComponentNoAwake(parent);
    GameObject* childObject = CreateTestObject<GameObject>();
    Transform* child = CreateTestObject<Transform>();
    childObject->AddComponentNoAwake(child);
    ASSERT_TRUE(child->SetParent(parent));
    child->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // Path IDs alternate between game objects and transforms: 1 and 2 for the parent, 3 and 4 for
    // the child. The loop below depends on this order.
    const ReferenceTable references = {{parentObject->GetInstanceID(), {0, 1}}, {parent->GetInstanceID(), {0, 2}},
                                       {childObject->GetInstanceID(), {0, 3}}, {child->GetInstanceID(), {0, 4}}};
    TypeTree gameObjectTree, transformTree;
    GenerateTypeTreeForObject(parentObject, 0, gameObjectTree);
    GenerateTypeTreeForObject(parent, 0, transformTree);
    SerializedFileDescription file;
    file.types.resize(2);
    file.types[0].classID = parentObject->GetClassID();
    file.types[0].tree = &gameObjectTree;
    file.types[1].classID = parent->GetClassID();
    file.types[1].tree = &transformTree;
    Object* const written[] = {parentObject, parent, childObject, child};
    for (int i = 0; i < 4; ++i)
    {
        WriterObject object;
        object.pathID = i + 1;
        // Even entries are game objects of type 0 and odd ones transforms of type 1. Entry 2, for
        // example, is the child's game object with path ID 3 and type 0.
        object.typeID = static_cast<uint32_t>(i % 2);
        object.data = WriteObjectData(*written[i], references);
        file.objects.push_back(object);
    }
    // The child goes before the parent, at a point where all four objects have already been
    // written.
    DestroyGameObjectAndComponents(childObject);
    DestroyGameObjectAndComponents(parentObject);
    const std::string path = m_Folder.Write("hierarchy", WriteSerializedFile(file));

    LogCapture log;
    // Only the child's game object is asked for. The parent's transform is looked up below among
    // the live objects, so it must have come in with the child's load.
    PPtr<GameObject> loadedChildObject(IDOf(path, 3));
    ASSERT_NE(loadedChildObject.operator->(), nullptr);
    Transform* loadedChild = loadedChildObject->QueryTransform();
    Transform* loadedParent = DynamicObjectCast<Transform>(FindLiveObject(IDOf(path, 2)));
    ASSERT_NE(loadedChild, nullptr);
    ASSERT_NE(loadedParent, nullptr);
    EXPECT_EQ(loadedChild->GetParent(), loadedParent);
    EXPECT_EQ(loadedParent->GetChildrenCount(), 1u);
    EXPECT_TRUE(loadedChild->HasHierarchy());
    EXPECT_EQ(loadedChild->GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    // The description is empty when the check finds nothing wrong, so a failure prints the faults
    // themselves.
    EXPECT_EQ(DescribeHierarchyFaults(*loadedParent), "");
    EXPECT_FALSE(log.HasEntryContaining("Mismatched"));
    EXPECT_FALSE(log.HasEntryContaining("Fixing"));
}
