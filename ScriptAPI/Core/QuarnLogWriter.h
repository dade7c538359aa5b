#pragma once
// The console output of script code: a text writer that hands everything written to it to the
// engine's console (a plain console print: no log entry, no log type, no stack trace, no log
// callbacks). ClassLibraryInitializer.Init installs it as the class library's console output.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class QuarnLogWriter final : public System::IO::TextWriter
{
    SCRIPT_CLASS(QuarnLogWriter, System::IO::TextWriter)

public:
    static void Init();
    static void WriteStringToQuarnLog(ScriptRuntime::Ref<System::String> s); // null writes nothing

    void Write(char16_t value) override;
    void Write(ScriptRuntime::Ref<System::String> s) override;
    void Write(ScriptRuntime::Ref<System::Array<char16_t>> buffer, int32_t index, int32_t count) override;
    ScriptRuntime::Ref<System::Text::Encoding> get_Encoding() override;
};
} // namespace QuarnEngine
