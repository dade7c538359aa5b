/*
 * Ties the engine's separate start-up pieces together in one place. RegisterRuntimeStatics only
 * enters modules into the global init and clean-up registry, while the stage runner does the
 * actual starting and stopping. The persistent manager has its own pair of functions because its
 * lifetime has to fit inside that of the asynchronous reads.
 */
#include "Runtime/Misc/PlayerInitEngine.h"

#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Input/InputStatics.h"
#include "Runtime/Jobs/ScriptJobs/ScriptJobStatics.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Misc/AssetReference.h"
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ManagedTempMemScope.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace PlayerInitEngineCpp
{
// The thread temporary allocators' slots are reset after every other clean-up of the shutdown
// pass, which may still use temporary memory.
constexpr int32_t kTLSSlotCleanupOrder = -1000000;
// The registry is handed this node itself, so it has static storage and outlives every function
// call here.
InitCleanupNode s_TLSSlotCleanupNode;

// The argument is the registry's user data; the node is registered with null and nothing here
// reads it.
void ResetTLSSlots(void*)
{
    TLSAllocatorSlot::Reset();
}
} // namespace PlayerInitEngineCpp

void RegisterRuntimeStatics()
{
    using namespace PlayerInitEngineCpp;
    InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal();
    // Keeps the node from being entered twice when this function is called again. The node has no
    // initialise callback, only a clean-up.
    if (!registry.Contains(s_TLSSlotCleanupNode))
        registry.AddNode(s_TLSSlotCleanupNode, nullptr, &ResetTLSSlots, kTLSSlotCleanupOrder, nullptr);
    RegisterCRC32Table();
    RegisterReportedOnceEntries();
    RegisterCommonStringTable();
    RegisterMemoryPoolList();
    RegisterVirtualFileSystemStatics();
    RegisterObjectRegistryStaticInit();
    RegisterMessageIdentifiers();
    RegisterMessageHandlerStatic();
    RegisterEndOfFrameCallbackQueue();
    RegisterAssetReferenceStorage();
    RegisterSerializeStatics();
    RegisterInputStatics();
    RegisterScriptJobStatics();
    RegisterManagedTempMemStatics();
    // This call and the next are passed the registry explicitly; the ones above take no argument.
    RegisterTransformDispatchStatics(registry);
    RegisterSceneManagerStatics(registry);
}

bool PlayerInitEngineNoGraphics(const char* dataFolder)
{
    // Only the data folder is set; the other options keep their defaults.
    StartupOptions options;
    options.dataFolder = dataFolder;
    const bool started = RunStartup(StartupStage::EngineNoGraphics, options);
    // The failure is logged here and reported as false; this function does not itself undo the
    // stages that did start.
    QUARN_FAIL_RETURN_IF(!started, false, "engine initialization failed");
    return true;
}

void PlayerCleanupEngineNoGraphics()
{
    // The stage named here is ObjectModel, not the EngineNoGraphics that start-up was given, so
    // the two calls are not symmetric in their argument.
    RunCleanup(StartupStage::ObjectModel);
}

void PlayerInitPersistentManager()
{
    // The awake-order table is set up first, so it is in place before the persistent manager
    // exists.
    SetupAwakeOrderTable();
    InitPathNamePersistentManager();
}

void PlayerCleanupPersistentManager()
{
    CleanupPersistentManager();
}
