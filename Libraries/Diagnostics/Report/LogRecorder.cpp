/*
 * Passes each message from the log relay to the list in memory, then the file, then the system
 * log. Both lists are made before Subscribe, since OnLogMessage uses current as soon as a message
 * arrives.
 */
#include "Libraries/Diagnostics/Report/LogRecorder.h"

#include "Libraries/StandardScripts/Utilities/LogMessageHook.h"

#include <syslog.h>

namespace OstrevanDiagnostics
{
using QuarnEngine::Application;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using System::String;
using System::Collections::Generic::List;

void LogRecorder::Ctor()
{
    System::Object::Ctor();
    current = New<List<CapturedLogEntry>>();
    previous = New<List<CapturedLogEntry>>();
    Subscribe();
}

void LogRecorder::Ctor(Ref<String> folder)
{
    Ctor();
    // Constructing the object sets the static paths that Append and ReadPreviousLines use.
    files = New<LogFiles>(folder);
}

void LogRecorder::Subscribe()
{
    Ostrevan::LogMessageHook::add_MessageReceived(Application::LogCallback::Bind<&LogRecorder::OnLogMessage>(this));
}

void LogRecorder::Unsubscribe()
{
    // Delegates are equal by target and method, so this removes the one Subscribe added.
    Ostrevan::LogMessageHook::remove_MessageReceived(Application::LogCallback::Bind<&LogRecorder::OnLogMessage>(this));
}

void LogRecorder::OnLogMessage(Ref<String> condition, Ref<String> stackTrace, QuarnEngine::LogType logType)
{
    Ref<CapturedLogEntry> entry = New<CapturedLogEntry>(condition, stackTrace, static_cast<int32_t>(logType));
    current->Add(entry);
    // Append is static and would run without an instance, so this check alone enforces the need
    // for a folder. The entry is already in current when it throws.
    if (files.IsNull())
        ScriptRuntime::ThrowNullReference();
    LogFiles::Append(entry->BuildText());
    NativeLog(entry->BuildText());
}

Ref<String> LogRecorder::GetAllText()
{
    Ref<String> all = String::Empty();
    for (int32_t i = 0; i < current->Count(); ++i)
        all = String::Concat(all.Get(), (*current)[i]->BuildText().Get());
    return all;
}

void LogRecorder::LoadPreviousLog()
{
    const Ref<List<String>> lines = LogFiles::ReadPreviousLines();
    // The lines already carry their prefixes from the earlier run, so the plain type keeps
    // BuildText from adding another.
    for (int32_t i = 0; i < lines->Count(); ++i)
        previous->Add(New<CapturedLogEntry>((*lines)[i], String::Empty(), static_cast<int32_t>(QuarnEngine::LogType::Log)));
}

void LogRecorder::NativeLog(Ref<String> text)
{
    const std::string utf8 = text.IsNull() ? std::string() : text->ToUtf8();
    // The text is an argument, not the format, so percent signs in a message print as they are.
    syslog(LOG_USER | LOG_NOTICE, "%s%s", kSystemLogTag, utf8.c_str());
}
} // namespace OstrevanDiagnostics
