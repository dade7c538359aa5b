/*
 * Filters the bridge's messages by a level the caller passes with each call, and sends those that
 * pass to the engine's log as one composed line. At one level an error is raised instead of
 * logged.
 */
#include "Libraries/Diagnostics/NativeBridge/BridgeLog.h"

#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;

namespace
{
constexpr int32_t kNativeTopStep = 3;

bool IsErrorLevel(int32_t level)
{
    return level >= BridgeLog::kErrors && level <= BridgeLog::kEverything;
}

// Tag Net and message lost give "[Net] Error: lost"; a null tag or message counts as empty.
Ref<System::String> Compose(const char* kind, const Ref<System::String>& tag, const Ref<System::String>& message)
{
    std::string text = "[";
    text += tag.IsNull() ? std::string() : tag->ToUtf8();
    text += "] ";
    text += kind;
    text += message.IsNull() ? std::string() : message->ToUtf8();
    return System::String::FromUtf8(text);
}
} // namespace

void BridgeLog::Error(int32_t level, Ref<System::String> tag, Ref<System::String> message)
{
    if (!IsErrorLevel(level))
        return;
    const Ref<System::String> text = Compose("Error: ", tag, message);
    // Raising leaves the method, so a raised error is not logged here as well.
    if (level == kRaisedErrors)
        ScriptRuntime::Raise(ScriptRuntime::New<System::Exception>(text));
    QuarnEngine::Debug::LogError(text);
}

void BridgeLog::Warning(int32_t level, Ref<System::String> tag, Ref<System::String> message)
{
    if (level == kWarnings || level == kEverything)
        QuarnEngine::Debug::LogWarning(Compose("Warning: ", tag, message));
}

void BridgeLog::Debug(int32_t level, Ref<System::String> tag, Ref<System::String> message)
{
    if (level == kEverything)
        QuarnEngine::Debug::Log(Compose("", tag, message));
}

int32_t BridgeLog::ToNativeLevel(int32_t level)
{
    switch (level)
    {
    case kSilent:
    case kErrors:
    case kRaisedErrors:
        return level;
    // The native side gets the raised-errors step for this level; every level not named in the
    // switch, unknown ones included, gets the top step.
    case kQuietErrors:
        return kRaisedErrors;
    default:
        return kNativeTopStep;
    }
}

void BridgeLogger::Ctor(Ref<System::String> text)
{
    System::Object::Ctor();
    tag = text;
}

void BridgeLogger::Debug(Ref<System::String> message)
{
    // The level is fixed, so a logger's messages are never filtered out.
    BridgeLog::Debug(BridgeLog::kEverything, tag, message);
}
} // namespace OstrevanDiagnostics
