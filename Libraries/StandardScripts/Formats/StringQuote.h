#pragma once
// Texts for log and error messages: quoting a text or a value, describing a value by its kind, ordinal
// prefix and suffix tests, joining sequences, and turning the backslash escapes of texts read from data
// into real characters. Stateless apart from the escape table, read only after it is built; any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <string_view>

namespace Ostrevan
{
using ScriptRuntime::Ref;

class StringQuote : public System::Object
{
    SCRIPT_CLASS(StringQuote, System::Object)

public:
    // The text between two double quotes; a null text gives two double quotes. (Script code calls it by
    // the class's own name, which C++ cannot give a member.)
    static Ref<System::String> Quote(Ref<System::String> text);
    // Quote of the value's text form; a null value raises NullReferenceException.
    static Ref<System::String> OfObject(Ref<System::Object> value);
    // Each text followed by a line feed, in order ("" for an empty sequence).
    static Ref<System::String> JoinLines(Ref<System::Object> texts);
    static Ref<System::String> JoinQuotedLines(Ref<System::Object> texts);
    // A placeholder for null, the quoted lines of a sequence of texts, the scene path of a component or
    // a game object, else OfObject.
    static Ref<System::String> Describe(Ref<System::Object> value);
    // Ordinal, by UTF-16 unit; both texts are required.
    static bool StartsWithOrdinal(Ref<System::String> text, Ref<System::String> prefix);
    static bool EndsWithOrdinal(Ref<System::String> text, Ref<System::String> suffix);
    // Backslash pairs of the escape table replaced; a text without any comes back as the same object.
    static Ref<System::String> Unescape(Ref<System::String> text);
    // The items' text forms (ToString, "" for null) between separators; items is any enumerable.
    static Ref<System::String> Join(Ref<System::Object> items, Ref<System::String> separator);
    // The same with an appender called with (buffer, item) for each item.
    static Ref<System::String> Join(Ref<System::Object> items, Ref<System::String> separator,
                                    Ref<System::Action<System::Text::StringBuilder*, System::Object*>> appender);
    // For each item: the separator before every item but the first, then the appender. Returns buffer.
    static Ref<System::Text::StringBuilder> AppendJoin(
        Ref<System::Text::StringBuilder> buffer, Ref<System::Object> items, Ref<System::String> separator,
        Ref<System::Action<System::Text::StringBuilder*, System::Object*>> appender);

    // What Describe answers for null.
    SCRIPT_HIDDEN static constexpr std::u16string_view kNullPlaceholder = u"(null)";

private:
    static void AppendText(System::Text::StringBuilder* buffer, System::Object* item);
    static void AppendQuotedLine(System::Text::StringBuilder* buffer, System::Object* item);
    static void AppendLine(System::Text::StringBuilder* buffer, System::Object* item);
    static Ref<System::String> JoinWith(Ref<System::Object> texts,
                                        Ref<System::Action<System::Text::StringBuilder*, System::Object*>> appender);
};
} // namespace Ostrevan
