// The player executable: reads the boot configuration of the data folder merged with the command
// line, parses the command-line options, starts the engine without graphics (memory, object model,
// jobs, files) and reports what it found, then shuts down.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Bootstrap/BootParameter.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/StackTraceLogType.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerInitEngine.h"
#include "Runtime/Misc/PlayerStaticInit.h"
#include "Runtime/Utilities/Argv.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace PlayerMain
{
// The folder holding the executable stands for the application bundle: its "Data" folder ships
// beside the program. /proc/self/exe does not depend on the current directory or on how the
// program was started; argv[0] is the fallback when /proc is not mounted.
void GetApplicationFolder(const char* argv0, char* folder, size_t size)
{
    ssize_t length = readlink("/proc/self/exe", folder, size - 1);
    if (length <= 0)
    {
        length = static_cast<ssize_t>(snprintf(folder, size, "%s", argv0 != nullptr ? argv0 : ""));
        if (length < 0 || static_cast<size_t>(length) >= size)
            length = 0;
    }
    folder[length] = '\0';
    char* lastSlash = strrchr(folder, '/');
    if (lastSlash == nullptr)
        snprintf(folder, size, ".");
    else if (lastSlash == folder)
        folder[1] = '\0'; // the program sits in "/"
    else
        *lastSlash = '\0';
}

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

// Start-up settings read by the player itself; the other modules declare their own.
BootParameter<bool> s_WaitForNativeDebugger("wait-for-native-debugger", false);
BootParameter<bool> s_WaitForManagedDebugger("wait-for-managed-debugger", false);
} // namespace PlayerMain

int main(int argc, char** argv)
{
    using namespace PlayerMain;
    char folder[PATH_MAX];
    GetApplicationFolder(argc > 0 ? argv[0] : nullptr, folder, sizeof(folder));

    StartupOptions options;
    options.argc = argc;
    options.argv = argv;
    options.applicationFolder = folder;
    bool fromFile = false;
    options.bootConfigFromFile = &fromFile;
    options.systemLog = true;
    PlayerStaticInit(options);
    printf("Quarn player: engine foundation started.\n");
    PrintBootConfig(folder, fromFile);
    PrintCommandLineOptions();
    printf("Wait for native debugger %s, wait for managed debugger %s\n", YesNo(s_WaitForNativeDebugger.Get()),
           YesNo(s_WaitForManagedDebugger.Get()));
    PrintAllocators();

    char dataFolder[PATH_MAX + 8];
    snprintf(dataFolder, sizeof(dataFolder), "%s/Data", folder);
    if (!PlayerInitEngineNoGraphics(dataFolder))
    {
        PlayerStaticCleanup();
        return 1;
    }
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    GetTypeManager().GetRegisteredTypes(types);
    printf("Engine started without graphics: %zu classes registered, %d job workers, data folder %s\n",
           types.size(), GetJobQueue() != nullptr ? GetJobQueue()->GetWorkerCount() : 0, dataFolder);
    printf("The player loop and the game arrive with later steps; nothing more to run yet.\n");
    types.clear_dealloc();

    PlayerCleanupEngineNoGraphics();
    PlayerStaticCleanup();
    return 0;
}
