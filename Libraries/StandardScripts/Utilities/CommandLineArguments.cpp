/*
 * Answers lookups on one static argument list by scanning it afresh on each call, with no index or
 * cache. The named lookups build on each other: TryGetInt and TryGetFloat parse the text from
 * TryGetString, which finds the option with IndexOf and cuts out its value with TryGetValueAt.
 * Where a lookup returns false, the caller's output is left unwritten.
 */
#include "Libraries/StandardScripts/Utilities/CommandLineArguments.h"

#include "Libraries/StandardScripts/Formats/StringQuote.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace Ostrevan
{
namespace CommandLineArgumentsCpp
{
// A null element is no option, so it counts as positional. A negative number such as "-5" is an
// option.
bool IsOption(const System::String* argument)
{
    return argument != nullptr && (argument->StartsWith(u"-") || argument->StartsWith(u"+"));
}

// The first ':' or '=', -1 when neither.
int32_t SeparatorOf(const System::String& argument)
{
    const int32_t colon = argument.IndexOf(u':');
    const int32_t equals = argument.IndexOf(u'=');
    if (colon < 0)
        return equals;
    // The earlier one wins, so a value may contain the other: "-path=C:\x" has '=' at 5 and ':' at
    // 7, giving 5 and the value "C:\x".
    return equals < 0 || colon < equals ? colon : equals;
}

// Expects an argument that passed IsOption: its prefix puts any separator at 1 or later, so the
// length is never negative. For "-Level=3" the separator is at 6, and Substring(1, 5) gives
// "level".
ScriptRuntime::Ref<System::String> OptionName(const System::String& argument)
{
    const int32_t separator = SeparatorOf(argument);
    const int32_t end = separator < 0 ? argument.GetLength() : separator;
    return argument.Substring(1, end - 1)->ToLower();
}
} // namespace CommandLineArgumentsCpp

ScriptRuntime::Ref<CommandLineArguments::StringArray> CommandLineArguments::get_Arguments()
{
    // The empty array is kept in the field, so setting null amounts to an empty list from the next
    // read on.
    if (!arguments)
        arguments = StringArray::New(0);
    return arguments;
}

void CommandLineArguments::set_Arguments(Ref<StringArray> value)
{
    arguments = value;
}

int32_t CommandLineArguments::IndexOf(Ref<System::String> name)
{
    if (!name)
        ScriptRuntime::ThrowNullReference();
    // The name is given without its prefix: "level" finds "-Level=3", while "-level" would only
    // match "--level" or "+-level".
    const Ref<System::String> wanted = name->ToLower();
    Ref<StringArray> all = get_Arguments();
    for (int32_t i = 1; i < all->Length(); ++i)
    {
        const Ref<System::String> argument = (*all)[i];
        if (CommandLineArgumentsCpp::IsOption(argument.Get()) &&
            CommandLineArgumentsCpp::OptionName(*argument)->View() == wanted->View())
            return i;
    }
    return -1;
}

bool CommandLineArguments::TryGetValueAt(int32_t index, ScriptRuntime::Out<Ref<System::String>> value)
{
    Ref<StringArray> all = get_Arguments();
    const Ref<System::String> argument = (*all)[index];
    const int32_t separator = argument ? CommandLineArgumentsCpp::SeparatorOf(*argument) : -1;
    if (separator < 0)
        return false;
    // The quote mark is taken from StringQuote's own output, so it is defined in one place.
    const Ref<System::String> quote = StringQuote::Quote(System::String::FromUtf8(""))->Substring(0, 1);
    value = argument->Substring(separator + 1, argument->GetLength() - separator - 1)
                ->Replace(quote.Get(), System::String::FromUtf8("").Get());
    return true;
}

bool CommandLineArguments::TryGetString(Ref<System::String> name, ScriptRuntime::Out<Ref<System::String>> value)
{
    const int32_t index = IndexOf(name);
    return index >= 0 && TryGetValueAt(index, value);
}

bool CommandLineArguments::TryGetInt(Ref<System::String> name, ScriptRuntime::Out<int32_t> value)
{
    Ref<System::String> text;
    if (!TryGetString(name, ScriptRuntime::Out(text)))
        return false;
    const std::string utf8 = text->ToUtf8();
    int32_t parsed = 0;
    // from_chars accepts a minus sign but no plus sign, so a leading '+' is skipped by hand.
    const char* begin = utf8.data() + (utf8.starts_with('+') ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, utf8.data() + utf8.size(), parsed);
    // The whole text must be the number: "12abc" stops early and fails, and "3000000000" fails as
    // out of range for 32 bits.
    if (error != std::errc() || end != utf8.data() + utf8.size() || begin == end)
        return false;
    value = parsed;
    return true;
}

bool CommandLineArguments::TryGetFloat(Ref<System::String> name, ScriptRuntime::Out<float> value)
{
    Ref<System::String> text;
    if (!TryGetString(name, ScriptRuntime::Out(text)))
        return false;
    const std::string utf8 = text->ToUtf8();
    // Without this test an empty value would pass as 0, since strtof would stop at the start,
    // which is also the end.
    if (utf8.empty())
        return false;
    char* end = nullptr;
    const float parsed = std::strtof(utf8.c_str(), &end);
    if (end != utf8.c_str() + utf8.size())
        return false;
    value = parsed;
    return true;
}

int32_t CommandLineArguments::get_PositionalCount()
{
    Ref<StringArray> all = get_Arguments();
    int32_t count = 0;
    for (int32_t i = 1; i < all->Length(); ++i)
        count += CommandLineArgumentsCpp::IsOption((*all)[i].Get()) ? 0 : 1;
    return count;
}

bool CommandLineArguments::TryGetPositional(int32_t n, ScriptRuntime::Out<Ref<System::String>> value)
{
    Ref<StringArray> all = get_Arguments();
    for (int32_t i = 1, seen = 0; i < all->Length(); ++i)
    {
        if (CommandLineArgumentsCpp::IsOption((*all)[i].Get()))
            continue;
        // seen advances on positional arguments only. With the program, "-v", "a" and "b", n = 1
        // skips "-v", passes "a" at seen 0 and returns "b". A negative n never matches.
        if (seen++ == n)
        {
            value = (*all)[i];
            return true;
        }
    }
    return false;
}
} // namespace Ostrevan
