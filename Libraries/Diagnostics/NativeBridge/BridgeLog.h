#pragma once
// The bridge's level-gated logging and its tagged logger. Levels: 0 silent, 1 errors, 2 errors raised as
// exceptions, 3 errors, 4 errors and warnings, 5 everything; any other level (negative ones too) is
// silent, and maps onto the native side's top step. Any thread the engine's log takes.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanDiagnostics
{
class BridgeLog final : public System::Object
{
    SCRIPT_CLASS(BridgeLog, System::Object)

public:
    // Logged as an error at levels 1, 3, 4 and 5; raised as System.Exception with the text at level 2.
    static void Error(int32_t level, ScriptRuntime::Ref<System::String> tag, ScriptRuntime::Ref<System::String> message);
    // Logged as a warning at levels 4 and 5.
    static void Warning(int32_t level, ScriptRuntime::Ref<System::String> tag, ScriptRuntime::Ref<System::String> message);
    // Logged as a plain message at level 5.
    static void Debug(int32_t level, ScriptRuntime::Ref<System::String> tag, ScriptRuntime::Ref<System::String> message);
    // The native side's four steps: 0, 1, 2 for levels 2 and 3, 3 for 4, 5 and every other level.
    static int32_t ToNativeLevel(int32_t level);

    SCRIPT_HIDDEN static constexpr int32_t kSilent = 0;
    SCRIPT_HIDDEN static constexpr int32_t kErrors = 1;
    SCRIPT_HIDDEN static constexpr int32_t kRaisedErrors = 2;
    SCRIPT_HIDDEN static constexpr int32_t kQuietErrors = 3;
    SCRIPT_HIDDEN static constexpr int32_t kWarnings = 4;
    SCRIPT_HIDDEN static constexpr int32_t kEverything = 5;
};

class BridgeLogger final : public System::Object
{
    SCRIPT_CLASS(BridgeLogger, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<System::String> tag);
    // Always logged (BridgeLog.Debug at the top level) under the tag.
    void Debug(ScriptRuntime::Ref<System::String> message);

    ScriptRuntime::Ref<System::String> tag;
};
} // namespace OstrevanDiagnostics
