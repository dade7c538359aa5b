#pragma once
// The script methods marked to run at fixed moments of start-up and scene loading, as the first data
// file stores them (already in execution order), and their calls. The manager in slot 16 holds one
// record; the player runs the lists of a load time in the stored order, engine methods first.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AwakeFromLoadQueue;

struct RuntimeInitializeClassInfo
{
    int32_t m_AssemblyNameIndex = 0;
    int32_t m_NamespaceIndex = 0;
    core::string m_ClassName;
    int32_t m_NumOfMethods = 0;
    int32_t m_MethodIndex = 0;
    bool m_IsQuarnClass = false;

    static const char* GetTypeString() { return "ClassInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct RuntimeInitializeMethodInfo
{
    int32_t m_ClassIndex = 0;
    core::string m_MethodName;
    int32_t m_OrderNumber = 0; // carried in the data; the stored list order decides

    static const char* GetTypeString() { return "ClassMethodInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The moments, the argument of ExecuteInitializeOnLoad.
enum class RuntimeInitializeLoadTime : int32_t
{
    AfterSceneLoad = 0,
    BeforeSceneLoad = 1,
    AfterAssembliesLoaded = 2,
    BeforeSplashScreen = 3,
    SubsystemRegistration = 4,
};

struct RuntimeInitializeOnLoadMethods
{
    dynamic_array<core::string> m_AssemblyNames{kMemManager};
    dynamic_array<core::string> m_NamespaceNames{kMemManager};
    dynamic_array<RuntimeInitializeClassInfo> m_ClassInfos{kMemManager};
    dynamic_array<RuntimeInitializeMethodInfo> m_ClassMethodInfos{kMemManager};
    dynamic_array<int32_t> m_BeforeQuarnMethodExecutionOrders{kMemManager};
    dynamic_array<int32_t> m_AfterQuarnMethodExecutionOrders{kMemManager};
    dynamic_array<int32_t> m_BeforeMethodExecutionOrders{kMemManager};
    dynamic_array<int32_t> m_AfterMethodExecutionOrders{kMemManager};
    dynamic_array<int32_t> m_AfterAssembliesLoadedQuarnMethodExecutionOrders{kMemManager};
    dynamic_array<int32_t> m_AfterAssembliesLoadedMethodExecutionOrders{kMemManager};
    dynamic_array<int32_t> m_BeforeSplashScreenQuarnMethodExecutionOrders{kMemManager};
    dynamic_array<int32_t> m_BeforeSplashScreenMethodExecutionOrders{kMemManager};
    dynamic_array<int32_t> m_SubsystemRegistrationQuarnMethodExecutionOrders{kMemManager};
    dynamic_array<int32_t> m_SubsystemRegistrationMethodExecutionOrders{kMemManager};

    // The fields in declaration order (the manager's transfer calls it after its base's).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Runs the two lists of the load time: engine methods, then game methods. Other values do nothing.
void ExecuteInitializeOnLoad(const RuntimeInitializeOnLoadMethods& methods, int32_t loadTime);
// Runs one list, copied first (methods that change the record do not disturb the run). Entries
// whose index, class or method does not exist are skipped silently; an exception is logged and the
// run goes on.
void ExecuteInitializeOnLoadList(const RuntimeInitializeOnLoadMethods& methods, const dynamic_array<int32_t>& list);
// The scene hook (load mode 2, the player's first scene, only): builds the hierarchies of the
// queued transforms when before-scene-load game methods exist, then runs load time 1.
void RunInitializeOnLoadForIntegratingScene(const RuntimeInitializeOnLoadMethods& methods, AwakeFromLoadQueue& queue,
                                            int32_t loadMode);
