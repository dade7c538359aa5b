/*
 * Breaks strings and character ranges down into single-character writes, and routes console text
 * to the installed writer or, without one, to standard output as UTF-8. A writer that implements
 * just the one-character Write therefore gets the other forms through virtual calls.
 */
#include "StandIns/ScriptRuntime/TextWriter.h"

#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstdio>

namespace System::IO
{
using ScriptRuntime::Ref;

void TextWriter::Write(Ref<String> value)
{
    if (value.IsNull())
        return;
    // A surrogate pair arrives as two separate calls.
    for (char16_t unit : value->View())
        Write(unit);
}

void TextWriter::Write(Ref<Array<char16_t>> buffer, int32_t index, int32_t count)
{
    if (buffer.IsNull())
        ScriptRuntime::ThrowArgumentNull("buffer");
    if (index < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("index");
    if (count < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("count");
    // Subtracting avoids the overflow that index + count could hit; length 5, index 3, count 3
    // gives 2 < 3 and raises.
    if (buffer->Length() - index < count)
        ScriptRuntime::ThrowArgument("Offset and length were out of bounds for the array.");
    for (int32_t i = 0; i < count; ++i)
        Write((*buffer)[index + i]);
}

void TextWriter::WriteLine(Ref<String> value)
{
    // A null value still ends the line, since Write skips it and the "\n" follows.
    Write(value);
    Write(u'\n');
}
} // namespace System::IO

namespace System
{
using ScriptRuntime::Ref;

void Console::SetOut(Ref<IO::TextWriter> writer)
{
    if (writer.IsNull())
        ScriptRuntime::ThrowArgumentNull("newOut");
    s_Out = writer;
}

void Console::Write(Ref<String> value)
{
    // The local reference fixes the target for this call, even if the writer replaces s_Out while
    // writing.
    if (Ref<IO::TextWriter> out = s_Out; !out.IsNull())
    {
        out->Write(value);
        return;
    }
    if (!value.IsNull())
    {
        const std::string text = value->ToUtf8();
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
}

void Console::WriteLine(Ref<String> value)
{
    if (Ref<IO::TextWriter> out = s_Out; !out.IsNull())
    {
        out->WriteLine(value);
        return;
    }
    Write(value);
    std::fputc('\n', stdout);
}
} // namespace System
