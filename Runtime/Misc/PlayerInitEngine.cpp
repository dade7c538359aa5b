#include "Runtime/Misc/PlayerInitEngine.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <sys/stat.h>

void RegisterRuntimeStatics()
{
    RegisterReportedOnceEntries();
    RegisterCommonStringTable();
    RegisterMemoryPoolList();
    RegisterVirtualFileSystemStatics();
    RegisterObjectRegistryStaticInit();
    RegisterMessageIdentifiers();
    RegisterMessageHandlerStatic();
    RegisterEndOfFrameCallbackQueue();
    RegisterSerializeStatics();
}

bool PlayerInitEngineNoGraphics(const char* dataFolder)
{
    // Checked before anything starts, so a failure leaves nothing to stop.
    struct stat info;
    if (dataFolder == nullptr || stat(dataFolder, &info) != 0 || !S_ISDIR(info.st_mode))
    {
        ErrorString(Format("Data folder '%s' is missing", dataFolder != nullptr ? dataFolder : "").c_str());
        ErrorString("engine initialization failed");
        return false;
    }

    // Recorded again just before the job system exists, as the earliest start-up did.
    Thread::SetMainThread();

    RegisterAllClasses();
    TypeManager& types = GetTypeManager();
    types.InitializeTypes();
    GetMessageHandler().Initialize(Object::GetTypeStatic());
    types.CallInitializeCallbacks();

    InitializeJobSystem();
    InitializeAsyncReadManager();

    GetFileSystem().SetCurrentDirectory(dataFolder);

    types.CallPostInitializeCallbacks();
    GetMessageHandler().ResolveCallbacks();
    return true;
}

void PlayerCleanupEngineNoGraphics()
{
    CleanupAsyncReadManager();
    ShutdownJobSystem();
    CleanupJobSystem();
    GetMessageHandler().Cleanup();
    GetTypeManager().CallCleanupCallbacks();
}
