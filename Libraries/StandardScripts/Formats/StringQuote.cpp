/*
 * Turns objects and sequences into text for messages, and undoes backslash escapes. Each join ends
 * in AppendJoin, which walks the items and lets an appender delegate write each one into a shared
 * StringBuilder; the Append functions here are the stock appenders. Describe picks a form by the
 * value's type and falls back to a quoted text. No state is kept between calls.
 */
#include "Libraries/StandardScripts/Formats/StringQuote.h"

#include "Libraries/StandardScripts/Formats/ComponentPath.h"
#include "StandIns/ScriptRuntime/RuntimeEnumeration.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

namespace Ostrevan
{
namespace
{
using Appender = System::Action<System::Text::StringBuilder*, System::Object*>;

// The escape table: the character a backslash pair stands for, or 0 when the pair is no escape.
char16_t EscapedCharacter(char16_t second)
{
    switch (second)
    {
        case u'\\': return u'\\';
        case u'n': return u'\n';
        case u't': return u'\t';
        case u'"': return u'"';
        // None of the listed pairs yields the character 0, so Unescape can use it to mean that
        // nothing is to be replaced.
        default: return 0;
    }
}

// A value's text form through composite formatting: a boxed number or character reads as its value (the
// runtime's boxes answer ToString with their type), every other object as its ToString, null as "".
Ref<System::String> TextOf(System::Object* value)
{
    Ref<System::Array<System::Object>> arguments = System::Array<System::Object>::New(1);
    (*arguments)[0] = Ref<System::Object>(value);
    // The value is passed as an argument and not as part of the format, so braces in its text are
    // not read as placeholders.
    return ScriptRuntime::FormatComposite(System::String::New(u"{0}").Get(), arguments.Get());
}

bool IsSequenceOfTexts(System::Object* value)
{
    if (value == nullptr || ScriptRuntime::Is<System::String>(value))
        return false;
    ScriptRuntime::Class* cls = value->GetClass();
    // Just arrays whose element class is exactly String count; an object array that happens to
    // hold strings, or a list of them, does not.
    return cls->IsArray() && cls->GetElementClass() == ScriptRuntime::ClassOf<System::String>();
}
} // namespace

Ref<System::String> StringQuote::Quote(Ref<System::String> text)
{
    // Quotes and backslashes inside the text are not escaped, so a"b becomes "a"b".
    Ref<System::String> quote = System::String::New(u"\"");
    return System::String::Concat(System::String::Concat(quote.Get(), text.Get()).Get(), quote.Get());
}

Ref<System::String> StringQuote::OfObject(Ref<System::Object> value)
{
    if (value.IsNull())
        ScriptRuntime::ThrowNullReference();
    return Quote(TextOf(value.Get()));
}

void StringQuote::AppendText(System::Text::StringBuilder* buffer, System::Object* item)
{
    buffer->Append(TextOf(item));
}

void StringQuote::AppendLine(System::Text::StringBuilder* buffer, System::Object* item)
{
    AppendText(buffer, item);
    buffer->Append(u'\n');
}

void StringQuote::AppendQuotedLine(System::Text::StringBuilder* buffer, System::Object* item)
{
    buffer->Append(Quote(ScriptRuntime::As<System::String>(item)));
    buffer->Append(u'\n');
}

Ref<System::String> StringQuote::JoinWith(Ref<System::Object> texts, Ref<Appender> appender)
{
    // The separator is empty because the line appenders end each item with their own line feed.
    // Joining "a" and "b" by lines therefore gives a line feed after "b" as well.
    return AppendJoin(ScriptRuntime::New<System::Text::StringBuilder>(), texts, System::String::Empty(), appender)
        ->ToString();
}

Ref<System::String> StringQuote::JoinLines(Ref<System::Object> texts)
{
    return JoinWith(texts, Appender::Static<&StringQuote::AppendLine>());
}

Ref<System::String> StringQuote::JoinQuotedLines(Ref<System::Object> texts)
{
    return JoinWith(texts, Appender::Static<&StringQuote::AppendQuotedLine>());
}

Ref<System::String> StringQuote::Describe(Ref<System::Object> value)
{
    if (value.IsNull())
        return System::String::New(kNullPlaceholder);
    // The order of the tests matters, since OfObject accepts any value and must come last.
    // Components match by cast, so subclasses are included, while a game object must be of exactly
    // that class.
    if (IsSequenceOfTexts(value.Get()))
        return JoinQuotedLines(value);
    if (Ref<QuarnEngine::Component> component = ScriptRuntime::As<QuarnEngine::Component>(value))
        return ComponentPath::Describe(component);
    if (value->GetClass() == ScriptRuntime::ClassOf<QuarnEngine::GameObject>())
        return ComponentPath::OfGameObject(ScriptRuntime::As<QuarnEngine::GameObject>(value));
    return OfObject(value);
}

bool StringQuote::StartsWithOrdinal(Ref<System::String> text, Ref<System::String> prefix)
{
    // Compares UTF-16 code units, with no culture rules or case folding; an empty prefix matches
    // every text.
    return text->View().starts_with(prefix->View());
}

bool StringQuote::EndsWithOrdinal(Ref<System::String> text, Ref<System::String> suffix)
{
    return text->View().ends_with(suffix->View());
}

Ref<System::String> StringQuote::Unescape(Ref<System::String> text)
{
    if (text.IsNull())
        return text;
    std::u16string_view units = text->View();
    size_t at = units.find(u'\\');
    // A text with nothing to replace is handed back as the same object, here and after the loop.
    if (at == std::u16string_view::npos)
        return text;
    std::u16string built;
    // Everything before this index is already in the built string; the units from here on are
    // copied in one piece when the next escape, or the end, is reached.
    size_t copiedUpTo = 0;
    bool replaced = false;
    while (at != std::u16string_view::npos)
    {
        // A backslash at the very end has no partner and stays as it is.
        char16_t escaped = at + 1 < units.size() ? EscapedCharacter(units[at + 1]) : 0;
        if (escaped != 0)
        {
            built.append(units.substr(copiedUpTo, at - copiedUpTo));
            built.push_back(escaped);
            copiedUpTo = at + 2;
            replaced = true;
            // Both units of the pair are passed over, so the second backslash of an escaped one
            // cannot start a new pair: two backslashes and an n give one backslash and an n, not a
            // line feed.
            at = units.find(u'\\', at + 2);
        }
        else
            at = units.find(u'\\', at + 1);
    }
    if (!replaced)
        return text;
    built.append(units.substr(copiedUpTo));
    return System::String::New(built);
}

Ref<System::String> StringQuote::Join(Ref<System::Object> items, Ref<System::String> separator)
{
    return Join(items, separator, Appender::Static<&StringQuote::AppendText>());
}

Ref<System::String> StringQuote::Join(Ref<System::Object> items, Ref<System::String> separator, Ref<Appender> appender)
{
    return AppendJoin(ScriptRuntime::New<System::Text::StringBuilder>(), items, separator, appender)->ToString();
}

Ref<System::Text::StringBuilder> StringQuote::AppendJoin(Ref<System::Text::StringBuilder> buffer,
                                                         Ref<System::Object> items, Ref<System::String> separator,
                                                         Ref<Appender> appender)
{
    // Raised before the enumerator is fetched, so nothing has been written or needs disposing.
    if (appender.IsNull())
        ScriptRuntime::ThrowArgumentNull("appender");
    Ref<System::Collections::IEnumerator> enumerator = ScriptRuntime::GetEnumerator(items.Get());
    struct DisposeAtEnd // also when the appender raises
    {
        Ref<System::IDisposable> disposable;
        // Destructors are noexcept by default, and an exception from Dispose would then end the
        // program; noexcept(false) lets it reach the caller. An enumerator that is not IDisposable
        // leaves the reference null.
        ~DisposeAtEnd() noexcept(false)
        {
            if (!disposable.IsNull())
                disposable->Dispose();
        }
    } disposeAtEnd{ScriptRuntime::As<System::IDisposable>(enumerator)};
    bool first = true;
    while (enumerator->MoveNext())
    {
        // The separator is written before each item but the first, so none trails: "a" and "b"
        // with ", " give "a, b". An item that writes nothing still gets its separator, and an
        // empty sequence leaves the buffer as it was.
        if (!first)
            buffer->Append(separator);
        first = false;
        // What earlier items wrote stays in the caller's buffer if the appender raises here.
        appender->Invoke(buffer.Get(), enumerator->GetCurrent().Get());
    }
    return buffer;
}
} // namespace Ostrevan
