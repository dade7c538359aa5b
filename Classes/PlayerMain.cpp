// The player program's run (see PlayerMain.h), which the program's entry calls, and so can another
// program in a process of its own; the launch's report (the boot configuration, the options, the
// allocators, the classes the engine registered) is printed here.
#include "Classes/PlayerMain.h"

#include "Classes/PlayerShell.h"
#include "Classes/Quarn/DeviceInfo.h"
#include "Classes/QuarnAppController.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Bootstrap/BootParameter.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/StackTraceLogType.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Runtime/Bootstrap/Argv.h"

#include <csignal>
#include <cstdio>

namespace PlayerMainCpp
{
const char* StackTraceLogTypeName(StackTraceLogType kind)
{
    switch (kind)
    {
    case StackTraceLogType::None:
        return "None";
    case StackTraceLogType::ScriptOnly:
        return "ScriptOnly";
    case StackTraceLogType::Full:
        return "Full";
    }
    return "?";
}

const char* YesNo(bool value)
{
    return value ? "yes" : "no";
}

void PrintBootConfig(const char* folder, bool fromFile)
{
    const BootConfig& config = GetBootConfig();
    if (fromFile)
        printf("Boot configuration: %s/Data/boot.config and the command line, %zu keys\n", folder,
               config.GetKeyCount());
    else
        printf("Boot configuration: command line only, %zu keys\n", config.GetKeyCount());
    for (size_t i = 0; i < config.GetKeyCount(); ++i)
    {
        const char* key = config.GetKeyName(i);
        printf("  \"%s\"", key);
        for (size_t v = 0; v < config.GetValueCount(key); ++v)
            printf("%s\"%s\"", v == 0 ? " = " : ", ", config.GetValue(key, v));
        printf("\n");
    }
}

void PrintCommandLineOptions()
{
    printf("Command line: batch mode %s, headless %s, no graphics %s, interactive session %s\n", YesNo(IsBatchmode()),
           YesNo(IsHeadless()), YesNo(HasARGV("nographics")), YesNo(IsInteractiveSession()));
    static const char* const kLogTypeNames[kLogTypeCount] = {"Error", "Assert", "Warning", "Log", "Exception", "Debug"};
    printf("Stack traces:");
    for (int i = 0; i < kLogTypeCount; ++i)
    {
        const LogType type = static_cast<LogType>(i);
        const bool forced = GetForcedStackTraceLogType(type) != kStackTraceLogTypeNotForced;
        printf(" %s=%s%s", kLogTypeNames[i], StackTraceLogTypeName(GetStackTraceLogType(type)),
               forced ? " (forced)" : "");
    }
    printf("\n");
}

// The memory manager's allocators, and the guard of the debug allocator when the command line chose it.
void PrintAllocators()
{
    MemoryManager& manager = GetMemoryManager();
    printf("Allocators:");
    for (int i = 0; i < manager.GetRegisteredAllocatorCount(); ++i)
        printf(" %s", manager.GetAllocatorByIndex(i)->GetName());
    if (manager.IsUsingDebugAllocator())
    {
        static const char* const kGuardNames[] = {"none", "read-only", "no access"};
        const int mode = static_cast<const DebugAllocator*>(manager.GetAllocator(kMemDefault))->GetProtectionMode();
        printf(" (guard pages: %s)", kGuardNames[mode]);
    }
    printf("\n");
}

// The launch of this player: once the engine started (graphics start later, at the application's first
// activation) it reports what it found.
class PlayerAppController : public QuarnAppController
{
public:
    PlayerAppController(const char* folder) : QuarnAppController(folder, PlayerShellCalls::Default()) {}
    void PreStartQuarn() override
    {
        dynamic_array<const TypeRecord*> types(kMemTempAlloc);
        GetTypeManager().GetRegisteredTypes(types);
        printf("Engine started (graphics follow at the first activation): %zu classes registered, %d job workers, data "
               "folder %s\n",
               types.size(), GetJobQueue() != nullptr ? GetJobQueue()->GetWorkerCount() : 0,
               GetFileSystem().GetCurrentDirectory().c_str());
    }
};

// Where a module-registration hook would add script modules; the address is only printed.
const int kModuleRegistrationMarker = 0;

void RegisterScriptModules()
{
}
} // namespace PlayerMainCpp

int RunPlayerMain(int argc, char** argv, const char* applicationFolder)
{
    using namespace PlayerMainCpp;
    EarlyShellInit();
    const bool bootConfigFromFile = InitPlayerRuntime(argc, argv, applicationFolder);
    printf("Quarn player: engine foundation started.\n");
    PrintBootConfig(applicationFolder, bootConfigFromFile);
    PrintCommandLineOptions();
    PrintAllocators();
    PlayerMainCpp::RegisterScriptModules();
    printf("-> registered mono modules %p\n", static_cast<const void*>(&kModuleRegistrationMarker));
    SetPlatformFeatureDefaults();
    // A write to a closed socket must fail with an error, not end the process.
    signal(SIGPIPE, SIG_IGN);

    PlayerAppController controller(applicationFolder);
    return RunApplicationMain(controller);
}
