#pragma once
// CapturedLogEntry: one message of the run log as the report overlay keeps it, with the line height and
// top position its log view measures and the display text built from the message. Main thread.
#include "ScriptAPI/Core/Application.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanDiagnostics
{
class CapturedLogEntry final : public System::Object
{
    SCRIPT_CLASS(CapturedLogEntry, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<System::String> condition_, ScriptRuntime::Ref<System::String> stackTrace_,
              int32_t logType_);

    // The display text by log type (the developer console's prefixes and separator): the condition alone
    // for a plain log, a prefix and the condition for an assert, a prefix, the condition, the separator and
    // the stack trace for an error, warning or exception; any other type leaves the text as it was.
    ScriptRuntime::Ref<System::String> BuildText();
    ScriptRuntime::Ref<System::String> get_Text();

    ScriptRuntime::Ref<System::String> condition;
    ScriptRuntime::Ref<System::String> stackTrace;
    int32_t logType = static_cast<int32_t>(QuarnEngine::LogType::Log);
    float height = 0.0f;
    float y = 0.0f;
    ScriptRuntime::Ref<System::String> text;
};
} // namespace OstrevanDiagnostics
