#pragma once
// LogFiles: the run log's two files in the persistent data folder, the current run's and the previous
// run's copy, made at start from what the last run left. The first message of a run replaces the current
// file (UTF-8 with a byte-order mark), later ones append a line each. A file failure is logged as a
// warning and never escapes; while that warning is logged, writing is suppressed, so the report of a
// failed write is not written again (the warning still reaches the log relay's listeners). All state is static, one set a process. Main thread.
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class LogFiles final : public System::Object
{
    SCRIPT_CLASS(LogFiles, System::Object)

public:
    // Sets the same paths as Init.
    void Ctor(ScriptRuntime::Ref<System::String> folder_);

    // The folder the files go in, and what Init puts after it (the files' sub-folder and names).
    SCRIPT_HIDDEN static constexpr const char* kSubFolder = "/RunLogs";
    SCRIPT_HIDDEN static constexpr const char* kPreviousFileName = "/RunLogs/previous-run.log";
    SCRIPT_HIDDEN static constexpr const char* kCurrentFileName = "/RunLogs/current-run.log";

    static void Init(ScriptRuntime::Ref<System::String> folder_);
    // Once at start, after Init: the sub-folder made, an empty previous-run file made when there is none,
    // then the last run's current file copied over it, or an empty current file made when there is none.
    static void PrepareFiles();
    // The text and a line feed at the end of the current run's file (the whole file for the run's first).
    static void Append(ScriptRuntime::Ref<System::String> text);
    static ScriptRuntime::Ref<System::String> get_PreviousPath();
    static ScriptRuntime::Ref<System::String> get_CurrentPath();
    // The previous run's file decoded as UTF-8 (its byte-order mark skipped), split at CR, LF or CR LF; a
    // final line end gives no empty line. A missing file raises the class library's exception.
    static ScriptRuntime::Ref<System::Collections::Generic::List<System::String>> ReadPreviousLines();
    // For tests: forgets the paths and both flags.
    SCRIPT_HIDDEN static void ResetForTests();

    static inline ScriptRuntime::Ref<System::String> folder;
    static inline ScriptRuntime::Ref<System::String> previousPath;
    static inline ScriptRuntime::Ref<System::String> currentPath;
    static inline bool started = false;
    static inline bool suppress = false;

private:
    static void WriteFirst(ScriptRuntime::Ref<System::String> line);
    static void WriteNext(ScriptRuntime::Ref<System::String> line);
    // The failure logged as a warning with writing suppressed; handed to the log relay's listeners too
    // when the engine would not deliver it (inside a delivery).
    SCRIPT_HIDDEN static void ReportFailure(const ScriptRuntime::ManagedException& failure, bool handToListeners);
};
} // namespace OstrevanDiagnostics
