#pragma once
// The class library's text output: System.IO.TextWriter (abstract: a writer implements Write of one
// character; the string and character-range forms go through it unless overridden) and System.Console,
// whose output slot script code and the engine may replace (Console.SetOut). With nothing installed,
// console text goes to the process's standard output.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>

namespace System
{
class String;
}

namespace System::IO
{
class TextWriter : public Object
{
    SCRIPT_CLASS(TextWriter, Object)

public:
    virtual void Write(char16_t value) = 0;
    virtual void Write(ScriptRuntime::Ref<String> value); // null writes nothing
    // Raises ArgumentNullException for a null buffer, ArgumentOutOfRangeException for a negative index
    // or count, ArgumentException when the range passes the end.
    virtual void Write(ScriptRuntime::Ref<Array<char16_t>> buffer, int32_t index, int32_t count);
    virtual void WriteLine(ScriptRuntime::Ref<String> value); // the text, then "\n"
    virtual ScriptRuntime::Ref<Text::Encoding> get_Encoding() = 0;
};
} // namespace System::IO

namespace System
{
class Console final : public Object
{
    SCRIPT_CLASS(Console, Object)

public:
    static ScriptRuntime::Ref<IO::TextWriter> get_Out() { return s_Out; }
    static void SetOut(ScriptRuntime::Ref<IO::TextWriter> writer); // null raises ArgumentNullException
    static void Write(ScriptRuntime::Ref<String> value);
    static void WriteLine(ScriptRuntime::Ref<String> value);

    // The output slot (a registered static field, so the collector sees the writer).
    static inline ScriptRuntime::Ref<IO::TextWriter> s_Out;
};
} // namespace System
