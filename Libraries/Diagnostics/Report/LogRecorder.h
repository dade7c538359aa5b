#pragma once
// LogRecorder: the run log in memory. Once made it hears every message the engine logs (through the log
// relay), keeps it in the current run's list, appends its display text to the current run's file and
// echoes it to the system log; the previous run's lines are read from their file on demand. It listens
// until Unsubscribe. Main thread.
#include "Libraries/Diagnostics/Report/CapturedLogEntry.h"
#include "Libraries/Diagnostics/Report/LogFiles.h"
#include "StandIns/ScriptRuntime/List.h"

namespace OstrevanDiagnostics
{
class LogRecorder final : public System::Object
{
    SCRIPT_CLASS(LogRecorder, System::Object)

public:
    // Without a folder there are no files: the first message then raises NullReferenceException.
    void Ctor();
    void Ctor(ScriptRuntime::Ref<System::String> folder);

    void Subscribe();
    void Unsubscribe();
    void OnLogMessage(ScriptRuntime::Ref<System::String> condition, ScriptRuntime::Ref<System::String> stackTrace,
                      QuarnEngine::LogType logType);
    // Every current entry's display text, in order, with nothing between them.
    ScriptRuntime::Ref<System::String> GetAllText();
    // One plain entry per line of the previous run's file, added to previous.
    void LoadPreviousLog();

    // What precedes every text the system log gets.
    SCRIPT_HIDDEN static constexpr const char* kSystemLogTag = "QuarnLog: ";
    // The device-utilities plug-in's log entry: the tag and the text in the system log.
    static void NativeLog(ScriptRuntime::Ref<System::String> text);

    ScriptRuntime::Ref<LogFiles> files;
    ScriptRuntime::Ref<System::Collections::Generic::List<CapturedLogEntry>> current;
    ScriptRuntime::Ref<System::Collections::Generic::List<CapturedLogEntry>> previous;
};
} // namespace OstrevanDiagnostics
