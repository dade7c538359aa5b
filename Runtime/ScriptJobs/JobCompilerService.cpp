/*
 * Connects script jobs to a library of natively compiled functions. Engine functions are collected
 * by name in a map, and the library looks them up through a resolver callback while its
 * initialisation entry runs. A compile request turns a delegate into its method, the method into a
 * signature, and the hash of that signature into the symbol searched for in the library. The
 * library is opened on the first request that needs it, and a failed attempt disables the service,
 * so later requests end early.
 */
#include "Runtime/ScriptJobs/JobCompilerService.h"

#include "Runtime/ScriptJobs/ScriptJobAbort.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogEntry.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingBindingObservers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <dlfcn.h>

#include <cstring>

namespace JobCompilerServiceCpp
{
constinit RuntimeStatic<JobCompilerService, RuntimeStaticCreation::AtStartup> s_Service(kMemManager);
// The service whose library is running its initialisation entry (so the resolver answers from the
// map of the service that asked); null outside a load.
JobCompilerService* s_LoadingService = nullptr;
// Process-wide rather than per service, so that constructing a second service does not add the
// observer again.
bool s_ObserverInstalled = false;

// Every native binding the engine registers is callable from compiled jobs by the same name. The
// observer outlives any one service (observers are never removed), so it forwards to the current one.
void ObserveBinding(const char* bindingName, const void* nativeFunction)
{
    GetJobCompilerService().RegisterFunction(bindingName, nativeFunction);
}

void AppendTypeName(core::string& out, ScriptingTypePtr type)
{
    // The name is a buffer this function has to free, so its text is copied into the output first.
    // A type without a name adds nothing.
    char* name = ScriptingTypeGetName(type);
    out += name != nullptr ? name : "";
    ScriptingFree(name);
}
} // namespace JobCompilerServiceCpp

JobCompilerService::JobCompilerService(MemLabelId label) : JobCompilerService(label, nullptr) {}

JobCompilerService::JobCompilerService(MemLabelId label, const char* libraryPath)
    : m_Label(label), m_Functions(label), m_LibraryPath(libraryPath != nullptr ? libraryPath : "", label)
{
    // Observers are never removed, so the one observer is installed once and forwards to the
    // process's service, whichever instance that is now.
    if (!JobCompilerServiceCpp::s_ObserverInstalled)
    {
        AddScriptingBindingObserver(&JobCompilerServiceCpp::ObserveBinding);
        JobCompilerServiceCpp::s_ObserverInstalled = true;
    }
    // Compiled code finds the abort entry by name like any other function, so every service puts
    // it into its own map.
    RegisterFunction(kJobCompilerAbortFunctionName, reinterpret_cast<const void*>(&ReportJobCompilerException));
}

JobCompilerService::~JobCompilerService()
{
    // The library stays mapped: compiled functions handed to job records may still be called while
    // the process shuts down, and unloading it gains nothing at exit.
}

// Registering a name again replaces the earlier function; code that has already resolved the name
// keeps the old pointer.
void JobCompilerService::RegisterFunction(const char* name, const void* function)
{
    // The key is kept: it carries the map's label, never a temporary one.
    m_Functions[core::string(name, m_Label)] = function;
}

void* JobCompilerService::ResolveFunction(const char* name) const
{
    // Tested before the map lookup so that plugin names get their own message. As with an unknown
    // name, the result is null and the failure is logged.
    QUARN_FAIL_RETURN_IF(
        std::strncmp(name, kJobCompilerPluginPrefix, std::strlen(kJobCompilerPluginPrefix)) == 0, nullptr,
        Format("Unable to load plugin function `%s`. Plugins are not supported by this platform", name).c_str());
    // This key lives only for the lookup, so temporary memory is enough, unlike the stored keys.
    auto found = m_Functions.find(core::string(name, kMemTempAlloc));
    QUARN_FAIL_RETURN_IF(found == m_Functions.end(), nullptr,
                         Format("Unable to find internal function `%s`", name).c_str());
    return const_cast<void*>(found->second);
}

bool JobCompilerService::LoadLibrary()
{
    // A path given to the constructor wins; otherwise the library is expected in "Frameworks"
    // under the program path.
    const core::string path = !m_LibraryPath.empty() ? m_LibraryPath
                                                     : AppendPathName(AppendPathName(GetProgramPath(), "Frameworks"),
                                                                      kCompiledJobsLibraryFileName);
    // A missing library is the normal case (nothing was compiled): no message.
    void* library = dlopen(path.c_str(), RTLD_NOW);
    JobCompilerInitializeFunction initialize =
        library != nullptr
            ? reinterpret_cast<JobCompilerInitializeFunction>(dlsym(library, kCompiledJobsInitializeEntry))
            : nullptr;
    // A library without the initialisation entry is treated like a missing one, except that it has
    // to be closed again.
    if (initialize == nullptr)
    {
        if (library != nullptr)
            dlclose(library);
        // Makes the failure stick: CompileDelegate returns before it would try to open the library
        // again.
        m_Disabled = true;
        return false;
    }
    // The resolver callback takes only a name, so the asking service is passed through this
    // static. Saving and restoring the earlier value keeps an outer load correct if initialisation
    // leads to another one.
    JobCompilerService* previous = JobCompilerServiceCpp::s_LoadingService;
    JobCompilerServiceCpp::s_LoadingService = this;
    initialize(&ResolveJobCompilerFunction);
    JobCompilerServiceCpp::s_LoadingService = previous;
    m_Library = library;
    return true;
}

void JobCompilerService::CompileDelegate(ScriptingSystemTypePtr, ScriptingObjectPtr methodDelegate, intptr_t context,
                                         int32_t, JobCompilerCompletionCallback completion,
                                         JobCompilerMessageCallback message)
{
    ScriptingMethodPtr getMethod =
        methodDelegate != nullptr
            ? ScriptingClassGetMethodByName(ScriptingObjectGetClass(methodDelegate), "get_Method", -1)
            : nullptr;
    // A null delegate and an object without "get_Method" both end here.
    if (getMethod == nullptr)
    {
        message(context, 2, "The object passed to the job compiler's compile request is not a delegate", nullptr, 0);
        return;
    }
    ScriptingInvocation invocation(methodDelegate, getMethod);
    // The exception is not logged by the invocation; the failure is reported through the message
    // callback below instead.
    invocation.SetLogException(false);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr methodObject = invocation.Invoke(&exception);
    // After an exception the returned object is not looked at, and the null method leads to the
    // same report.
    ScriptingMethodPtr method = exception == nullptr ? ScriptingMethodFromReflectionObject(methodObject) : nullptr;
    if (method == nullptr)
    {
        message(context, 2, "The delegate passed to the job compiler did not give the method it calls", nullptr, 0);
        return;
    }
    // From here on, failing to find compiled code is silent: neither callback runs. A job left
    // without a compiled function runs its script method in ExecuteScriptJob.
    if (m_Disabled)
        return;
    if (m_Library == nullptr && !LoadLibrary())
        return;

    const core::string symbol = BuildCompiledFunctionSymbol(method);
    // A method that was not compiled has no such symbol, so null is an ordinary result and
    // completion is skipped.
    void* function = dlsym(m_Library, symbol.c_str());
    if (function != nullptr)
        completion(context, kJobCompilerFunctionKindJob, function);
}

JobCompilerService& GetJobCompilerService()
{
    return *JobCompilerServiceCpp::s_Service;
}

void* ResolveJobCompilerFunction(const char* name)
{
    // During a load the answer comes from the loading service's map, which may differ from that of
    // the process's service. At other times the process's service answers.
    JobCompilerService* service = JobCompilerServiceCpp::s_LoadingService;
    return (service != nullptr ? *service : GetJobCompilerService()).ResolveFunction(name);
}

int32_t GetJobCompilerMessageMode(int32_t type, bool hasFile)
{
    // Types 2 and 1 have separate modes with and without a file: type 1 gives 0x41000 with one and
    // 0x40200 without. Type 0 ignores the file, and an unknown type still gets a valid mode.
    switch (type)
    {
    case 2:
        return hasFile ? 0x40800 : 0x40100;
    case 1:
        return hasFile ? 0x41000 : 0x40200;
    case 0:
        return 0x40400;
    default:
        return kLogNoStackTrace;
    }
}

void LogJobCompilerMessage(intptr_t, int32_t type, const char* text, const char* file, int32_t line)
{
    LogEntry entry;
    // Null text or file becomes an empty string in the entry.
    entry.message = text != nullptr ? text : "";
    entry.file = file != nullptr ? file : "";
    entry.line = line;
    // The callback supplies no column.
    entry.column = -1;
    // Decided by the pointer, not the contents: an empty but non-null file name still counts as a
    // file.
    entry.mode = GetJobCompilerMessageMode(type, file != nullptr);
    ReportLogEntry(entry);
}

core::string BuildMethodSignature(ScriptingMethodPtr method)
{
    using JobCompilerServiceCpp::AppendTypeName;
    // Method Run of type T with parameters A and B gives "T::Run(A|B)", and without parameters
    // "T::Run()". The return type is not included.
    core::string signature(kMemString);
    AppendTypeName(signature, ScriptingClassGetType(ScriptingMethodGetClass(method)));
    signature += "::";
    signature += ScriptingMethodGetName(method);
    signature += "(";
    const int32_t count = ScriptingMethodGetParamCount(method);
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0)
            signature += "|";
        AppendTypeName(signature, ScriptingMethodGetParamType(method, i));
    }
    signature += ")";
    return signature;
}

core::string BuildCompiledFunctionSymbol(ScriptingMethodPtr method)
{
    // The hash covers the exact characters of the signature without the terminator. Any change to
    // its format, even to a separator, gives other symbols, and the functions in existing
    // libraries are no longer found.
    const core::string signature = BuildMethodSignature(method);
    return Hash128ToString(ComputeSpookyHash128(signature.c_str(), signature.size()));
}

void RegisterJobCompilerServiceStatic()
{
    using namespace JobCompilerServiceCpp;
    // The names are set first so that they are in place before registration can lead to the
    // service being created.
    s_Service.SetAllocationNames("Managers", "JobCompilerService");
    s_Service.Register();
}
