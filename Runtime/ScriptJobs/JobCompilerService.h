#pragma once
// The engine's side of natively compiled script jobs. The native job compiler turns the execute
// methods of script job structs into functions of one optional dynamic library that ships in the
// application's "Frameworks" folder. This service loads that library on the first compile request,
// gives the library a resolver through which compiled code calls engine functions by name, and
// hands the compiled entry point of a job's execute method to the job system. Without the library
// every job runs through the script runtime. Its life and threads: at the class.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

// The compiled-jobs library's convention (our native job compiler's names).
// The library's file, in <program folder>/Frameworks.
constexpr const char* kCompiledJobsLibraryFileName = "libQuarnCompiledJobs.so";
// Its initialisation entry: extern "C" void QuarnCompiledJobsInitialize(JobCompilerResolver resolver).
constexpr const char* kCompiledJobsInitializeEntry = "QuarnCompiledJobsInitialize";
// The reserved function name compiled code resolves to report an exception and leave the job:
// void (*)(const char* exceptionTypeName, const char* message).
constexpr const char* kJobCompilerAbortFunctionName = "QuarnCompiledJobs::Abort";
// The options the job system passes with every request, and the kind of function a completion delivers.
constexpr int32_t kJobCompilerJobOptions = 32;
constexpr int32_t kJobCompilerFunctionKindJob = 32;
// The prefix of plugin function names, which this platform refuses.
constexpr const char* kJobCompilerPluginPrefix = "#dllimport:";

using JobCompilerResolver = void* (*)(const char* name);
using JobCompilerInitializeFunction = void (*)(JobCompilerResolver resolver);
// (context, function kind, compiled function).
using JobCompilerCompletionCallback = void (*)(intptr_t context, int32_t kind, void* function);
// (context, message type 0 log / 1 warning / 2 error, text, file or null, line).
using JobCompilerMessageCallback = void (*)(intptr_t context, int32_t type, const char* text, const char* file,
                                            int32_t line);

// One service per process, a runtime static created by the start-up pass (RegisterScriptJobStatics),
// before any native binding is registered: the binding observer it installs then sees every binding.
// Threads: main thread (compile requests, binding registration); the resolver runs on the thread
// that loads the library. The function map has no lock.
class JobCompilerService
{
public:
    // The process's service uses <program folder>/Frameworks/<library file>; tests give their own path.
    explicit JobCompilerService(MemLabelId label);
    JobCompilerService(MemLabelId label, const char* libraryPath);
    ~JobCompilerService();
    JobCompilerService(const JobCompilerService&) = delete;
    JobCompilerService& operator=(const JobCompilerService&) = delete;

    // Stores function under name, replacing an earlier entry of that name.
    void RegisterFunction(const char* name, const void* function);
    // The resolver's answer against this service's map: null (and an error) for a plugin function
    // name and for a name that is not registered.
    void* ResolveFunction(const char* name) const;

    // Asks for the compiled entry point of the script method behind methodDelegate; see the .cpp.
    // producerType is not used. The completion callback gets (context, 32, function) when the library
    // has the method; nothing is called when it has not, or when the library is missing.
    void CompileDelegate(ScriptingSystemTypePtr producerType, ScriptingObjectPtr methodDelegate, intptr_t context,
                         int32_t options, JobCompilerCompletionCallback completion, JobCompilerMessageCallback message);

    bool IsDisabled() const { return m_Disabled; }
    bool HasLibrary() const { return m_Library != nullptr; }

private:
    // Loads the library and runs its initialisation entry; false (and disabled) when either is missing.
    bool LoadLibrary();

    MemLabelId m_Label;
    core::hash_map<core::string, const void*> m_Functions;
    core::string m_LibraryPath; // empty: the process's default place
    void* m_Library = nullptr;  // dlopen handle
    bool m_Disabled = false;
};

// The process's service (created at start-up, or on first use before that).
JobCompilerService& GetJobCompilerService();
// The resolver the compiled-jobs library receives: JobCompilerService::ResolveFunction of the
// service that is loading the library (the process's one otherwise).
void* ResolveJobCompilerFunction(const char* name);

// The message callback the job system passes: logs text with no stack trace, column -1, the file
// (empty when null) and the line, with a mode chosen by the message type.
void LogJobCompilerMessage(intptr_t context, int32_t type, const char* text, const char* file, int32_t line);
// The mode LogJobCompilerMessage logs a message type with.
int32_t GetJobCompilerMessageMode(int32_t type, bool hasFile);

// "Namespace.Class::Method(Param.Type|Param.Type)": the text whose hash names a compiled function.
core::string BuildMethodSignature(ScriptingMethodPtr method);
// 32 lower-case hexadecimal digits of the signature's 128-bit SpookyHash (both seeds 0): the
// symbol of the method's compiled function in the library.
core::string BuildCompiledFunctionSymbol(ScriptingMethodPtr method);

// Registers the process's service with the start-up pass, which creates it (and so its binding
// observer) before any binding is registered.
void RegisterJobCompilerServiceStatic();
