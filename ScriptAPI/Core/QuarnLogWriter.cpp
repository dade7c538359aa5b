/*
 * Funnels the three Write overloads into WriteStringToQuarnLog, which passes the string to one
 * engine native; Init puts a new writer in place as the console output.
 */
#include "ScriptAPI/Core/QuarnLogWriter.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
using ScriptRuntime::Ref;

namespace QuarnLogWriterCpp
{
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_QuarnLogWriter__WriteStringToQuarnLogImpl> s_Write(
    "QuarnEngine.QuarnLogWriter::WriteStringToQuarnLogImpl(System.String)");
} // namespace QuarnLogWriterCpp

void QuarnLogWriter::Init()
{
    System::Console::SetOut(Ref<System::IO::TextWriter>(ScriptRuntime::New<QuarnLogWriter>()));
}

void QuarnLogWriter::WriteStringToQuarnLog(Ref<System::String> s)
{
    // The null test sits here so that Write(String) can pass its argument on unchecked.
    if (!s.IsNull())
        QuarnLogWriterCpp::s_Write(s.Get());
}

void QuarnLogWriter::Write(char16_t value)
{
    WriteStringToQuarnLog(System::String::New(std::u16string_view(&value, 1)));
}

void QuarnLogWriter::Write(Ref<System::String> s)
{
    WriteStringToQuarnLog(s);
}

void QuarnLogWriter::Write(Ref<System::Array<char16_t>> buffer, int32_t index, int32_t count)
{
    if (buffer.IsNull())
        ScriptRuntime::ThrowArgumentNull("buffer");
    if (index < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("index");
    if (count < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("count");
    // Subtracting avoids the overflow that index + count could have. With length 10 and index 8,
    // two characters remain, so a count of 3 throws; an index past the end leaves a negative
    // remainder, which is below any count that passed the check above.
    if (buffer->Length() - index < count)
        ScriptRuntime::ThrowArgument("Index and count do not denote a range of the buffer.");
    WriteStringToQuarnLog(System::String::New(std::u16string_view(buffer->Data() + index, static_cast<size_t>(count))));
}

Ref<System::Text::Encoding> QuarnLogWriter::get_Encoding()
{
    return System::Text::Encoding::get_UTF8();
}
} // namespace QuarnEngine
