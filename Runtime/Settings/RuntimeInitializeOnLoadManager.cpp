#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

QUARN_IMPLEMENT_OBJECT(RuntimeInitializeOnLoadManager, 300, "", TypeFlags::None)

namespace RuntimeInitializeOnLoadManagerCpp
{
void RunSubsystemRegistration()
{
    ExecuteInitializeOnLoad(static_cast<int32_t>(RuntimeInitializeLoadTime::SubsystemRegistration));
}
void RunAfterAssembliesLoaded()
{
    ExecuteInitializeOnLoad(static_cast<int32_t>(RuntimeInitializeLoadTime::AfterAssembliesLoaded));
}
void RunBeforeSplashScreen()
{
    ExecuteInitializeOnLoad(static_cast<int32_t>(RuntimeInitializeLoadTime::BeforeSplashScreen));
}
// The first scene's objects are loaded but still asleep: its before-scene-load methods run.
void RunForIntegratingScene(int32_t sceneHandle, AwakeFromLoadQueue& queue, int32_t loadMode)
{
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        RunInitializeOnLoadForIntegratingScene(manager->GetMethods(), queue, loadMode);
}
} // namespace RuntimeInitializeOnLoadManagerCpp

template <class TransferFunction> void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    m_Methods.Transfer(transfer);
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(RuntimeInitializeOnLoadManager)

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    using namespace RuntimeInitializeOnLoadManagerCpp;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.willIntegrateLoadedScene.Register(&RunForIntegratingScene);
    callbacks.globalGameManagersLoaded.Register(&RunSubsystemRegistration);
    callbacks.globalGameManagersLoaded.Register(&RunAfterAssembliesLoaded);
    callbacks.firstSceneLoading.Register(&RunBeforeSplashScreen);
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    using namespace RuntimeInitializeOnLoadManagerCpp;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.willIntegrateLoadedScene.Unregister(&RunForIntegratingScene);
    callbacks.globalGameManagersLoaded.Unregister(&RunSubsystemRegistration);
    callbacks.globalGameManagersLoaded.Unregister(&RunAfterAssembliesLoaded);
    callbacks.firstSceneLoading.Unregister(&RunBeforeSplashScreen);
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    return static_cast<RuntimeInitializeOnLoadManager*>(GetManagerPtrFromContext(kRuntimeInitializeOnLoadManagerSlot));
}

void ExecuteInitializeOnLoad(int32_t loadTime)
{
    // Every first data file holds one; a player built without it has no methods to run.
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        ExecuteInitializeOnLoad(manager->GetMethods(), loadTime);
}
