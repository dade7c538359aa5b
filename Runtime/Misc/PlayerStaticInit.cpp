#include "Runtime/Misc/PlayerStaticInit.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"

void PlayerStaticInit()
{
    Thread::SetMainThread();
    GetMemoryManager().InitializeMainThread();
    // Runtime statics allocate under their labels, so they start only once the allocators exist.
    RegisterReportedOnceEntries();
    InitCleanupRegistry::ExecuteInitializations();
}

void PlayerStaticCleanup()
{
    // Runtime statics free their blocks through the allocators destroyed below.
    InitCleanupRegistry::ExecuteCleanup();
    MemoryManager& manager = GetMemoryManager();
    manager.FrameMaintenance(true);
    manager.ThreadCleanup();
}
