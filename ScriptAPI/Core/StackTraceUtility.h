#pragma once
// Script stack traces for the engine's log, and the class library's start-up. The engine calls three
// members by name: SetProjectFolder (once the assemblies are loaded), ExtractStackTrace (for each log
// entry that carries a script trace) and ExtractStringFromExceptionInternal (for each script
// exception it logs). Traces come from the runtime's per-thread shadow stack of script frames, one
// frame a line ("Namespace.Class:Method(Parameters)"); the runtime records no source files, so no
// frame carries a file reference. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class StackTraceUtility final : public System::Object
{
    SCRIPT_CLASS(StackTraceUtility, System::Object)

public:
    // Stores the folder with "\" turned into "/" (null and empty stay as they are).
    static void SetProjectFolder(ScriptRuntime::Ref<System::String> folder);
    // The calling thread's script frames, innermost first, without this class's own frames.
    static ScriptRuntime::Ref<System::String> ExtractStackTrace();
    // The frames of a captured trace, each line ended by a line feed; blank lines and frames of this
    // class are left out.
    static ScriptRuntime::Ref<System::String> ExtractFormattedStackTrace(ScriptRuntime::Ref<System::String> stackTrace);
    // message: the innermost exception's "Type: message" (the type alone for an empty message);
    // stackTrace: the innermost exception's trace, a "Rethrow as ..." line and the trace of each
    // exception around it, then the current script frames. A null object or one that is not an
    // exception raises ArgumentException.
    static void ExtractStringFromExceptionInternal(ScriptRuntime::Ref<System::Object> exceptionObject,
                                                   ScriptRuntime::Out<ScriptRuntime::Ref<System::String>> message,
                                                   ScriptRuntime::Out<ScriptRuntime::Ref<System::String>> stackTrace);

    static ScriptRuntime::Ref<System::String> GetProjectFolder() { return s_ProjectFolder; }

private:
    static inline ScriptRuntime::Ref<System::String> s_ProjectFolder;
};

// Called by the engine by name once the class library is loaded: script code's console output goes
// to the engine's console from then on.
class ClassLibraryInitializer final : public System::Object
{
    SCRIPT_CLASS(ClassLibraryInitializer, System::Object)

public:
    static void Init();
};
} // namespace QuarnEngine
