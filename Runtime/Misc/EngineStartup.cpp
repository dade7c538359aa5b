#include "Runtime/Misc/EngineStartup.h"

#include "Generated/EngineClassRegistration.h"
#include "Generated/ModuleRegistration.h"
#include "PlatformDependent/iPhonePlayer/SystemLogConsoleHook.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GameCode/GameManagerLoading.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/EngineLogSink.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/PlayerInitEngine.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <sys/stat.h>

namespace EngineStartupCpp
{
struct Step
{
    const char* name;
    StartupStage stage;
    bool (*initialize)(const StartupOptions& options);
    void (*cleanup)(); // null: nothing to undo
};

bool InstallLogSink(const StartupOptions&)
{
    InstallEngineLogSink();
    return true;
}

// The boot configuration and the options come before the memory manager starts: it chooses its
// allocators from the command line ("debugallocator").
bool ReadBootConfig(const StartupOptions& options)
{
    if (options.argv == nullptr)
        return true;
    const char* const* arguments = options.argc > 1 ? options.argv + 1 : nullptr;
    const size_t argumentCount = options.argc > 1 ? static_cast<size_t>(options.argc - 1) : 0;
    const char* folder = options.applicationFolder != nullptr ? options.applicationFolder : ".";
    const bool fromFile = BootConfig::InitFromFile(arguments, argumentCount, "%s/%s/%s", folder, "Data", "boot.config");
    if (!fromFile)
    {
        WarningString("no boot config - using default values");
        BootConfig::InitFromCommandLine(arguments, argumentCount);
    }
    if (options.bootConfigFromFile != nullptr)
        *options.bootConfigFromFile = fromFile;
    return true;
}

bool ReadCommandLine(const StartupOptions& options)
{
    if (options.argv != nullptr)
        ParseCommandLineOptions(options.argc, options.argv);
    return true;
}

bool InstallSystemLog(const StartupOptions& options)
{
    if (options.systemLog)
        InstallSystemLogConsoleHook();
    return true;
}

bool RecordMainThread(const StartupOptions&)
{
    CurrentThread::SetAsMainThread();
    return true;
}

bool StartMemoryManager(const StartupOptions&)
{
    MemoryManager& manager = GetMemoryManager();
    if (HasARGV("debugallocator"))
    {
        const core::string firstValue = GetFirstValueForARGV("debugallocator");
        manager.RequestDebugAllocator(DebugAllocator::ProtectionModeFromOption(firstValue.c_str()));
    }
    manager.InitializeMainThread();
    return true;
}

void StopMemoryManager()
{
    MemoryManager& manager = GetMemoryManager();
    manager.FrameMaintenance(true);
    manager.ThreadCleanup();
}

// Runtime statics allocate under their labels, so they start only once the allocators exist, and
// free their blocks before the allocators go.
bool StartRuntimeStatics(const StartupOptions&)
{
    RegisterRuntimeStatics();
    InitCleanupRegistry::ExecuteInitializations();
    return true;
}

void StopRuntimeStatics()
{
    InitCleanupRegistry::ExecuteCleanup();
}

// Checked before anything of the stage starts, so a failure leaves nothing to stop.
bool CheckDataFolder(const StartupOptions& options)
{
    struct stat info;
    const char* folder = options.dataFolder;
    QUARN_FAIL_RETURN_IF(folder == nullptr || stat(folder, &info) != 0 || !S_ISDIR(info.st_mode), false,
                         Format("Data folder '%s' is missing", folder != nullptr ? folder : "").c_str());
    return true;
}

bool StartObjectModel(const StartupOptions& options)
{
    RegisterEngineClasses();
    if (options.registerExtraClasses != nullptr)
        options.registerExtraClasses();
    TypeManager& types = GetTypeManager();
    types.InitializeTypes();
    GetMessageHandler().Initialize(Object::GetTypeStatic());
    InitializeManagerContext();
    types.CallInitializeCallbacks();
    return true;
}

void StopObjectModel()
{
    GetMessageHandler().Cleanup();
    CleanupComponentRequirements();
    GetTypeManager().CallCleanupCallbacks();
}

bool StartJobSystem(const StartupOptions&)
{
    InitializeJobSystem();
    return true;
}

void StopJobSystem()
{
    ShutdownJobSystem();
    CleanupJobSystem();
}

// The modules register after the job system exists: their initialisers may schedule work.
bool StartModules(const StartupOptions&)
{
    RegisterModules();
    // The component relation tables read the modules' rows: rebuilt on the next query.
    CleanupComponentRequirements();
    InitializeModules();
    return true;
}

void StopModules()
{
    CleanupModules();
    CleanupComponentRequirements();
}

bool StartAsyncReads(const StartupOptions&)
{
    InitializeAsyncReadManager();
    return true;
}

bool StartPersistentManager(const StartupOptions&)
{
    PlayerInitPersistentManager();
    return true;
}

// The managers arrive with the data files (LoadStartupGameManagers); the clean-up destroys what the
// table holds while the persistent manager still exists.
bool StartGameManagerTable(const StartupOptions&)
{
    return true;
}

bool EnterDataFolder(const StartupOptions& options)
{
    GetFileSystem().SetCurrentDirectory(options.dataFolder);
    return true;
}

// The archive is optional: without it the loose files of the data folder are read, and one that
// cannot be mounted is reported (by the file system) and left out.
bool InstallPlayerData(const StartupOptions& options)
{
    const core::string archive = AppendPathName(options.dataFolder, "data.quarn3d");
    GetFileSystem().InstallPlayerDataArchive(options.dataFolder, archive.c_str());
    return true;
}

void RemovePlayerData()
{
    GetFileSystem().RemovePlayerDataArchive();
}

bool FinishClassSetUp(const StartupOptions&)
{
    GetTypeManager().CallPostInitializeCallbacks();
    GetMessageHandler().ResolveCallbacks();
    return true;
}

// The order is the engine's: the main thread is recorded by the earliest start-up and again just
// before the job system exists; the data folder is checked before anything of its stage starts.
const Step kSteps[] = {
    {"log sink", StartupStage::Static, &InstallLogSink, nullptr},
    {"boot configuration", StartupStage::Static, &ReadBootConfig, nullptr},
    {"command line", StartupStage::Static, &ReadCommandLine, nullptr},
    {"system log", StartupStage::Static, &InstallSystemLog, nullptr},
    {"main thread", StartupStage::Static, &RecordMainThread, nullptr},
    {"memory manager", StartupStage::Static, &StartMemoryManager, &StopMemoryManager},
    {"runtime statics", StartupStage::Static, &StartRuntimeStatics, &StopRuntimeStatics},
    {"data folder", StartupStage::EngineNoGraphics, &CheckDataFolder, nullptr},
    {"main thread before jobs", StartupStage::EngineNoGraphics, &RecordMainThread, nullptr},
    {"object model", StartupStage::ObjectModel, &StartObjectModel, &StopObjectModel},
    {"job system", StartupStage::EngineNoGraphics, &StartJobSystem, &StopJobSystem},
    {"engine modules", StartupStage::EngineNoGraphics, &StartModules, &StopModules},
    {"asynchronous reads", StartupStage::EngineNoGraphics, &StartAsyncReads, &CleanupAsyncReadManager},
    {"persistent manager", StartupStage::EngineNoGraphics, &StartPersistentManager, &PlayerCleanupPersistentManager},
    {"game managers", StartupStage::EngineNoGraphics, &StartGameManagerTable, &DestroyGameManagers},
    {"current directory", StartupStage::EngineNoGraphics, &EnterDataFolder, nullptr},
    {"player data archive", StartupStage::EngineNoGraphics, &InstallPlayerData, &RemovePlayerData},
    {"class set-up", StartupStage::EngineNoGraphics, &FinishClassSetUp, nullptr},
};
constexpr int kStepCount = static_cast<int>(sizeof(kSteps) / sizeof(kSteps[0]));

// Indices of the steps that ran, in the order they ran.
int s_Ran[kStepCount];
int s_RanCount = 0;
const char* s_FailedStep = nullptr;

bool HasRun(int index)
{
    for (int i = 0; i < s_RanCount; ++i)
        if (s_Ran[i] == index)
            return true;
    return false;
}

void CleanupFrom(int firstRan, StartupStage stage)
{
    for (int i = s_RanCount - 1; i >= firstRan; --i)
    {
        const Step& step = kSteps[s_Ran[i]];
        if (step.stage < stage)
            continue;
        if (step.cleanup != nullptr)
            step.cleanup();
        for (int j = i; j + 1 < s_RanCount; ++j)
            s_Ran[j] = s_Ran[j + 1];
        --s_RanCount;
    }
}
} // namespace EngineStartupCpp

bool RunStartup(StartupStage stage, const StartupOptions& options)
{
    using namespace EngineStartupCpp;
    s_FailedStep = nullptr;
    const int firstRan = s_RanCount;
    for (int index = 0; index < kStepCount; ++index)
    {
        const Step& step = kSteps[index];
        if (step.stage > stage || HasRun(index))
            continue;
        if (!step.initialize(options))
        {
            // The step logged why; the caller says what could not start.
            s_FailedStep = step.name;
            CleanupFrom(firstRan, StartupStage::Static);
            return false;
        }
        s_Ran[s_RanCount++] = index;
    }
    return true;
}

void RunCleanup(StartupStage stage)
{
    EngineStartupCpp::CleanupFrom(0, stage);
}

const char* GetFailedStartupStep()
{
    return EngineStartupCpp::s_FailedStep;
}
