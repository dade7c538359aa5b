/*
 * Loads a scene in two stages. On the loading thread, Perform reads the preload list, the
 * shared-assets file and the level file, and sets aside in m_AwakeFromLoadQueue the level objects
 * that must wake together, while the rest go through m_AwakeQueue. On the main thread,
 * IntegrateTimeSliced works off m_AwakeQueue, then IntegrateMainThread activates the scene as
 * m_Mode asks. The scene must be set before Perform, or both stages do nothing but report
 * progress.
 */
#include "Runtime/Misc/PreloadManager/LoadSceneOperation.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/MessageParameterTypes.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/GameObjectQueries.h"
#include "Runtime/Utilities/RunFaults.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/PostSceneLoadHousekeeping.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/BaseClasses/Serialize/PreloadData.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"

#include <new>
#include <set>

namespace LoadSceneOperationCpp
{
// A small set of classes given by name. The array has room for six, the length of the longest list
// used in Perform; a longer list needs a larger array.
struct ClassSet
{
    const TypeRecord* types[6] = {};
    size_t count = 0;

    explicit ClassSet(std::initializer_list<const char*> names)
    {
        TypeManager* manager = GetTypeManagerPtr();
        for (const char* name : names)
        {
            // Names without a type are skipped, so Contains compares with real types only; without
            // a type manager the set is empty and matches nothing.
            const TypeRecord* type = manager != nullptr ? manager->FindTypeByName(name) : nullptr;
            if (type != nullptr)
                types[count++] = type;
        }
    }
    bool Contains(const TypeRecord* type) const
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (type->IsDerivedFrom(types[i]))
                return true;
        }
        return false;
    }
};
} // namespace LoadSceneOperationCpp

LoadSceneOperation* LoadSceneOperation::Create(MemLabelId label)
{
    void* memory =
        AllocateWithLabel(sizeof(LoadSceneOperation), label, alignof(LoadSceneOperation), __FILE__, __LINE__);
    return new (memory) LoadSceneOperation(label);
}

LoadSceneOperation::TimingListeners& LoadSceneOperation::GetTimingListeners()
{
    static TimingListeners s_Listeners;
    return s_Listeners;
}

LoadSceneOperation::LoadSceneOperation(MemLabelId label)
    : LoadOperation(label), m_LevelFile(label), m_AwakeFromLoadQueue(label)
{
}

LoadSceneOperation::~LoadSceneOperation()
{
    if (m_Scene != nullptr)
        m_Scene->Release();
}

void LoadSceneOperation::SetScene(QuarnScene* scene)
{
    // The new scene is retained before the old one is released, so setting the same scene again
    // cannot drop its last reference in between.
    if (scene != nullptr)
        scene->Retain();
    if (m_Scene != nullptr)
        m_Scene->Release();
    m_Scene = scene;
}

void LoadSceneOperation::SetFinalTiming(float threadWork, float integration, float timeSliced, float total)
{
    // Both listener lists get the same values; an operation without a scene reports build index -1
    // and an empty name.
    const int32_t buildIndex = m_Scene != nullptr ? m_Scene->GetBuildIndex() : -1;
    const char* name = m_Scene != nullptr ? m_Scene->GetName() : "";
    GetTimingListeners().Invoke(buildIndex, name, threadWork, integration, timeSliced, total);
    GetGlobalCallbacks().sceneLoadTimed.Invoke(buildIndex, name, threadWork, integration, timeSliced, total);
}

void LoadSceneOperation::ReadPreloadList(dynamic_array<int32_t>& preload)
{
    const char* sharedAssets = m_Scene->GetSharedAssetsFile();
    if (sharedAssets[0] == '\0')
        return;
    PersistentManager& manager = GetPersistentManager();
    // The preload data is looked for at identifier 1 of the shared-assets file. An object that is
    // already live under that ID is used as it is, without another read.
    const int32_t id = manager.GetInstanceIDFromPathAndFileID(sharedAssets, 1);
    Object* object = FindLiveObject(id);
    if (object == nullptr)
    {
        // Read now, on this thread; it wakes with the scene's other held objects. (Preallocating
        // alone would give an object whose data is unread: an empty list.)
        manager.LoadObjects(&id, 1, false);
        object = manager.PreallocateObjectThreaded(id);
    }
    // A missing file or another class at identifier 1 gives an empty list.
    const PreloadData* data = DynamicObjectCast<PreloadData>(object);
    if (data == nullptr)
        return;
    data->GetAssets(preload);
    // A scene from a bundle also needs what the bundles it depends on preload; the whole list is then
    // read scripts first and in file order, so the reads go through each file sequentially.
    IAssetBundle* bundles = GetIAssetBundle();
    if (bundles == nullptr || data->GetDependencies().empty())
        return;
    bundles->CollectPreloadDependencies(data->GetDependencies(), preload);
    SortPreloadList(preload, false);
}

void LoadSceneOperation::Perform()
{
    using namespace LoadSceneOperationCpp;
    if (m_Scene == nullptr)
    {
        // The same 0.9 that a full load ends with; IntegrateMainThread sets the last step to 1.
        SetProgress(0.9f);
        return;
    }
    PersistentManager& manager = GetPersistentManager();
    dynamic_array<int32_t> preload(kMemTempAlloc);
    // Must come before the progress record is made, because the size of this list is part of the
    // total.
    ReadPreloadList(preload);

    // The level file's objects, classified in file order.
    const ClassSet globalManagers{"GlobalGameManager"};
    const ClassSet hierarchy{"GameObject", "Component", "LevelGameManager"};
    const ClassSet assets{"Material", "Sprite", "AnimationClip", "Texture", "AudioClip", "Mesh"};
    dynamic_array<int64_t> allPathIDs(kMemTempAlloc);
    dynamic_array<size_t> owned(kMemTempAlloc);
    dynamic_array<size_t> deferred(kMemTempAlloc);
    {
        // The lock covers the listing alone. The classification below works on local copies, and
        // the loads of the preload list and the shared assets run without it.
        manager.Lock(kLockFlagStream);
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<const TypeRecord*> types(kMemTempAlloc);
        manager.GetAllFileIDsAndTypes(m_LevelFile.c_str(), pathIDs, types);
        manager.Unlock(kLockFlagStream);
        for (size_t i = 0; i < pathIDs.size(); ++i)
        {
            // An object with no known type is still loaded, but is neither owned by the scene nor
            // deferred.
            const TypeRecord* type = i < types.size() ? types[i] : nullptr;
            if (type != nullptr && globalManagers.Contains(type))
                continue; // the first data file's managers are never loaded with a scene
            // The index in allPathIDs, not in pathIDs, since skipped managers leave no gap. For a
            // global manager, a GameObject and a Mesh, allPathIDs holds the last two at 0 and 1;
            // position 0 goes into `deferred` and position 1 into `owned`.
            const size_t position = allPathIDs.size();
            allPathIDs.push_back(pathIDs[i]);
            if (type == nullptr)
                continue;
            // The two tests are independent: an object whose class is in neither set lands in both
            // lists, owned by the scene and woken at activation.
            if (!hierarchy.Contains(type))
                owned.push_back(position);
            if (!assets.Contains(type))
                deferred.push_back(position);
        }
    }

    LoadProgress progress;
    // With 30 level objects and 10 preloaded ones the total starts at 40; loading fills at most
    // the first 0.9 of the progress.
    InitializeProgress(progress, 0.9f, static_cast<float>(allPathIDs.size() + preload.size()));
    manager.LoadObjects(preload.data(), preload.size(), false, 0, &progress);
    preload.clear();

    const char* sharedAssets = m_Scene->GetSharedAssetsFile();
    if (sharedAssets[0] != '\0')
    {
        // The shared-assets file counts into the total as its objects are listed.
        manager.LoadFileCompletelyThreaded(sharedAssets, nullptr, nullptr, -1, 0, 0, &progress);
        // Called before the stream lock is taken, hence no lock flag.
        QueueHeldObjects(0);
    }

    // Held until the end of the method; the calls below that take lock flags get kLockFlagStream
    // to say so. An early return added in between would have to unlock first.
    manager.Lock(kLockFlagStream);
    // Nothing aborts a load once started: a level file that cannot be read gives an empty scene.
    if (manager.GetSerializedFile(m_LevelFile.c_str(), kLockFlagStream) == nullptr)
    {
        ErrorString(Format("Level file '%s' could not be opened: the scene '%s' loads without objects.",
                           m_LevelFile.c_str(), m_Scene->GetName())
                        .c_str());
        RecordRunFault(RunFaultKind::DataNotLoaded, m_LevelFile.c_str());
    }
    // Runs parallel to allPathIDs, so the positions in `owned` and `deferred` index it directly.
    dynamic_array<int32_t> instanceIDs(allPathIDs.size(), kMemTempAlloc);
    if (!allPathIDs.empty())
        manager.LoadFileCompletelyThreaded(m_LevelFile.c_str(), allPathIDs.data(), instanceIDs.data(),
                                           static_cast<int32_t>(allPathIDs.size()), kLoadFileSceneLoad,
                                           kLockFlagStream, &progress);
    dynamic_array<int32_t> deferredIDs(kMemTempAlloc);
    for (size_t position : deferred)
        deferredIDs.push_back(instanceIDs[position]);
    // Taken out before the sweep by QueueHeldObjects below, which would otherwise put these
    // objects into the time-sliced queue and let them wake ahead of the activation.
    manager.ExtractActivationQueueObjects(deferredIDs.data(), deferredIDs.size(), m_AwakeFromLoadQueue,
                                          kLockFlagStream);
    dynamic_array<int32_t>& ownedIDs = m_Scene->GetOwnedObjects();
    ownedIDs.clear();
    for (size_t position : owned)
    {
        // An ID of 0 names no object, so it is left out of the scene's list.
        if (instanceIDs[position] != 0)
            ownedIDs.push_back(instanceIDs[position]);
    }
    QueueHeldObjects(kLockFlagStream);

    // Files read from a bundle stay open (the bundle owns them); the player's own are closed.
    if (!manager.IsStreamLoadedExternally(m_LevelFile.c_str()))
        manager.UnloadStream(m_LevelFile.c_str());
    if (sharedAssets[0] != '\0' && !manager.IsStreamLoadedExternally(sharedAssets))
        manager.UnloadStream(sharedAssets);
    // Set outright, so the thread's part ends at 0.9 even when fewer objects were loaded than the
    // total counted.
    SetProgress(0.9f);
    manager.Unlock(kLockFlagStream);
}

bool LoadSceneOperation::IntegrateTimeSliced(int32_t budgetMilliseconds)
{
    if (!m_AwakeQueue.IntegrateTimeSliced(budgetMilliseconds))
        return false;
    // Once the queue is empty and the thread's work is done, the answer is false one more time.
    // The call that empties the queue returns false and sets m_DelayedOnce; the next returns true,
    // so the activation comes at least one call later.
    if (!m_DelayedOnce && GetStatus() == kThreadWorkDone)
    {
        m_DelayedOnce = true;
        return false;
    }
    return true;
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager* scenes = GetSceneManager();
    // Without a scene or a scene manager there is nothing to activate, but the operation still has
    // to finish, so the queue is released and progress goes to 1.
    if (m_Scene == nullptr || scenes == nullptr)
    {
        m_AwakeQueue.Release();
        SetProgress(1.0f);
        return;
    }
    if (scenes->GetSceneByHandle(m_Scene->GetHandle()) != m_Scene)
    {
        // The scene was dropped meanwhile (the player quit while it loaded): activating it would
        // make an unlisted scene active. Its objects are destroyed unwoken instead.
        m_AwakeFromLoadQueue.RegisterObjects();
        for (int bucket = 0; bucket < kAwakeBucketCount; ++bucket)
        {
            for (const AwakeFromLoadQueue::Item& item : m_AwakeFromLoadQueue.GetBucketItems(bucket))
            {
                // Each ID is looked up afresh, so an entry whose object is already gone is skipped
                // instead of being destroyed twice.
                if (Object* object = FindLiveObject(item.instanceID))
                    DestroySingleObject(object);
            }
        }
        m_AwakeFromLoadQueue.Clear();
        m_AwakeQueue.Release();
        SetProgress(1.0f);
        return;
    }
    // The scene is marked as integrating before the objects of m_AwakeFromLoadQueue wake;
    // FinishSceneLoad follows once the completion for the mode has run.
    scenes->PushIntegratingScene(*m_Scene);
    m_AwakeQueue.Release();
    GetGlobalCallbacks().preloadingTick.Invoke(true);
    switch (m_Mode)
    {
    case kSingle:
        CompleteSingle();
        break;
    case kAdditive:
        CompleteAdditive();
        break;
    case kFirstScene:
        CompleteFirstScene();
        break;
    }
    GetGlobalCallbacks().preloadingTick.Invoke(true);
    scenes->FinishSceneLoad(*m_Scene, m_Mode);
    // The player's first scene is loaded and awake: the after-scene-load methods run now; scenes
    // loaded later run none.
    if (m_Mode == kFirstScene)
        ExecuteInitializeOnLoad(static_cast<int32_t>(RuntimeInitializeLoadTime::AfterSceneLoad));
    // Cleared only now, because the callbacks in ActivateScene still read this queue after its
    // objects have woken.
    m_AwakeFromLoadQueue.Clear();
    m_AwakeQueue.Release();
    SetProgress(1.0f);
}

void LoadSceneOperation::ActivateScene()
{
    // Level managers are extracted in every mode, but an additive load does not register its own,
    // so they do not take the place of those registered before.
    m_Scene->ExtractLevelGameManagers(&m_AwakeFromLoadQueue);
    if (m_Mode != kAdditive)
        m_Scene->RegisterLevelGameManagers();
    // Data from files is not trusted: links a game object does not list are repaired first.
    m_AwakeFromLoadQueue.CheckConsistencyAll();
    const int32_t handle = m_Scene->GetHandle();
    // The callbacks before and after the awake get the same handle, queue and mode, so a listener
    // can see the objects both unwoken and awake.
    GetGlobalCallbacks().willIntegrateLoadedScene.Invoke(handle, m_AwakeFromLoadQueue, m_Mode);
    m_AwakeFromLoadQueue.AwakeFromLoadInScriptOrder(AwakeFromLoadMode::DidLoadFromDisk);
    GetGlobalCallbacks().didIntegrateLoadedScene.Invoke(handle, m_AwakeFromLoadQueue, m_Mode);
}

void LoadSceneOperation::CompleteAdditive()
{
    // Nothing is destroyed in this mode. The objects are registered first so that code run by the
    // activation can find them by instance ID.
    m_AwakeFromLoadQueue.RegisterObjects();
    ActivateScene();
    GetGlobalCallbacks().preloadingTick.Invoke(true);
}

void LoadSceneOperation::CompleteSingle()
{
    RuntimeSceneManager& scenes = *GetSceneManager();
    // Objects reachable from the kept scene survive; hide flag 4 marks them for the destruction.
    std::set<int32_t> kept;
    scenes.CollectDontDestroyOnLoadObjectIDs(kept);
    dynamic_array<int32_t> marked(kMemTempAlloc);
    for (int32_t id : kept)
    {
        Object* object = FindLiveObject(id);
        // Only objects without the flag are marked, so that clearing it later restores the old
        // value. Flags of 1 become 5 and then 1 again; an object that already had 4 is not in
        // `marked` and keeps it.
        if (object != nullptr && (object->GetHideFlags() & 4u) == 0)
        {
            object->SetHideFlags(object->GetHideFlags() | 4u);
            marked.push_back(id);
        }
    }
    GetGlobalCallbacks().preloadingTick.Invoke(true);
    DestroyWorldObjects();
    for (int32_t id : marked)
    {
        // Looked up again rather than kept as a pointer across the destruction; an object that is
        // gone by now is skipped.
        if (Object* object = FindLiveObject(id))
            object->SetHideFlags(object->GetHideFlags() & ~4u);
    }
    ResetAllTouches();
    // Comes after DestroyWorldObjects, so that the old world is gone before the new scene's
    // objects become known by their IDs.
    m_AwakeFromLoadQueue.RegisterObjects();
    ActivateScene();
    PostSceneLoadHousekeeping();
    GetGlobalCallbacks().preloadingTick.Invoke(true);
    // The first scene, which also comes through here, sends no such message; the levelLoaded
    // callback and the time manager's notice below run for both modes.
    if (m_Mode != kFirstScene)
    {
        MessageData data;
        data.SetData<int32_t>(m_Scene->GetBuildIndex(), GetMessageParameterType(MessageParameterTypeID::Int));
        SendMessageToAllActiveGameObjects(kOnLevelWasLoaded, data);
    }
    GetGlobalCallbacks().levelLoaded.Invoke();
    if (TimeManager* time = GetTimeManagerIfExists())
        time->DidLoadScene();
}

void LoadSceneOperation::CompleteFirstScene()
{
    // m_Mode is still kFirstScene here, which is what CompleteSingle tests to leave out the
    // level-loaded message.
    CompleteSingle();
    GetGlobalCallbacks().preloadingTick.Invoke(true);
    // Runs once the scene's objects are awake; an empty manager slot is skipped.
    if (Object* physics = GetManagerPtrFromContext(kPhysicsManagerSlot))
        physics->AwakeFromLoad(AwakeFromLoadMode::Default);
}
