/*
 * Stores a message's parts unchanged and formats them anew on each request, keeping the latest
 * result in text.
 */
#include "Libraries/Diagnostics/Report/CapturedLogEntry.h"

#include "Libraries/Diagnostics/Console/DebugConsole.h"

namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;
using System::String;

void CapturedLogEntry::Ctor(Ref<String> condition_, Ref<String> stackTrace_, int32_t logType_)
{
    System::Object::Ctor();
    condition = condition_;
    stackTrace = stackTrace_;
    logType = logType_;
}

Ref<String> CapturedLogEntry::BuildText()
{
    // The old text goes in too, as the result for types without a format.
    text = DebugLogEntry::DisplayText(condition, stackTrace, static_cast<QuarnEngine::LogType>(logType), text);
    return text;
}

Ref<String> CapturedLogEntry::get_Text()
{
    return BuildText();
}
} // namespace OstrevanDiagnostics
