#include "Libraries/Diagnostics/NativeBridge/JsonTextCodec.h"

#include "Libraries/Diagnostics/NativeBridge/JsonNumberText.h"
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Decimal.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/RuntimeEnumeration.h"

#include <type_traits>

namespace OstrevanDiagnostics
{
using ScriptRuntime::ClassOf;
using ScriptRuntime::Ref;
using ValueMap = System::Collections::Generic::Dictionary<System::String, System::Object>;
using ValueList = System::Collections::Generic::List<System::Object>;
using ObjectPair = System::Collections::Generic::KeyValuePair<System::Object, System::Object>;

namespace
{
void ReportTooDeep(bool& reported)
{
    if (reported)
        return;
    reported = true;
    QuarnEngine::Debug::LogError(System::String::FromUtf8(kJsonTooDeepMessage));
}

int HexDigit(int32_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The escapes of one letter after the backslash, both ways: the unit and its letter.
struct ShortEscape
{
    char16_t unit;
    char16_t letter;
};
constexpr ShortEscape kShortEscapes[] = {{u'"', u'"'},  {u'\\', u'\\'}, {u'\b', u'b'}, {u'\f', u'f'},
                                         {u'\n', u'n'}, {u'\r', u'r'},   {u'\t', u't'}, {u'/', u'/'}};
// The slash reads escaped but is written as itself.
constexpr size_t kWrittenEscapes = 7;
// Printable ASCII is written as itself; every other unit as an escape, so the output is pure ASCII.
constexpr char16_t kFirstPrintable = u' ';
constexpr char16_t kLastPrintable = u'~';

bool IsStructural(char16_t c)
{
    return c == u'{' || c == u'}' || c == u'[' || c == u']' || c == u',' || c == u':' || c == u'"';
}

template <class T> bool HoldsValue(System::Object* value)
{
    return value->GetClass() == ClassOf<T>();
}

// Appends the decimal digits of value when it boxes one of the integer types Integers.
template <class... Integers> bool AppendIfInteger(System::Object* value, std::u16string& text)
{
    const auto appendAs = [&]<class T>(T*)
    {
        if (!HoldsValue<T>(value))
            return false;
        if constexpr (std::is_signed_v<T>)
            AppendInteger(static_cast<int64_t>(ScriptRuntime::Unbox<T>(value)), text);
        else
            AppendInteger(static_cast<uint64_t>(ScriptRuntime::Unbox<T>(value)), text);
        return true;
    };
    return (appendAs(static_cast<Integers*>(nullptr)) || ...);
}
} // namespace

template <class Rules> Ref<System::Object> JsonTextReader<Rules>::ReadText(const Ref<System::String>& text)
{
    if (text.IsNull())
        return nullptr;
    JsonTextReader reader(text->View());
    try
    {
        Ref<System::Object> value = reader.ReadValue();
        reader.Dispose();
        return value;
    }
    catch (...)
    {
        reader.Dispose();
        throw;
    }
}

template <class Rules> void JsonTextReader<Rules>::Dispose()
{
    m_Text = {};
    m_Position = 0;
}

template <class Rules> Ref<System::Object> JsonTextReader<Rules>::ReadValue()
{
    return ReadByToken(NextToken());
}

template <class Rules> Ref<System::Object> JsonTextReader<Rules>::ReadByToken(JsonToken token)
{
    switch (token)
    {
    case JsonToken::String:
        return ReadString();
    case JsonToken::Number:
        return ReadNumber();
    case JsonToken::ObjectStart:
    case JsonToken::ArrayStart:
    {
        if (m_Depth >= kMaxJsonDepth)
        {
            SkipContainer();
            ReportTooDeep(m_DepthReported);
            return nullptr;
        }
        ++m_Depth;
        Ref<System::Object> container = token == JsonToken::ObjectStart ? ReadObject() : ReadArray();
        --m_Depth;
        return container;
    }
    case JsonToken::True:
        return ScriptRuntime::Box(true);
    case JsonToken::False:
        return ScriptRuntime::Box(false);
    default:
        return nullptr;
    }
}

template <class Rules> Ref<System::Object> JsonTextReader<Rules>::ReadObject()
{
    NextChar();
    Ref<ValueMap> members = ScriptRuntime::New<ValueMap>();
    for (;;)
    {
        const JsonToken token = NextToken();
        if (token == JsonToken::None)
            return nullptr;
        if (token == JsonToken::Comma)
            continue;
        if (token == JsonToken::ObjectEnd)
            return members;
        const Ref<System::String> name = ReadString();
        if (NextToken() != JsonToken::Colon)
            return nullptr;
        NextChar();
        members->set_Item(name, ReadValue());
    }
}

template <class Rules> Ref<System::Object> JsonTextReader<Rules>::ReadArray()
{
    NextChar();
    Ref<ValueList> elements = ScriptRuntime::New<ValueList>();
    for (;;)
    {
        const JsonToken token = NextToken();
        // A colon is never consumed as an element, so the array ends there as malformed.
        if (token == JsonToken::None || token == JsonToken::Colon)
            return nullptr;
        if (token == JsonToken::Comma)
            continue;
        if (token == JsonToken::ArrayEnd)
            return elements;
        elements->Add(ReadByToken(token));
    }
}

template <class Rules> Ref<System::String> JsonTextReader<Rules>::ReadString()
{
    NextChar();
    std::u16string text;
    for (;;)
    {
        const int32_t c = NextChar();
        if (c == kEnd || c == u'"')
            break;
        if (c != u'\\')
        {
            text.push_back(static_cast<char16_t>(c));
            continue;
        }
        const int32_t escaped = NextChar();
        if (escaped == kEnd)
            break;
        if (escaped == u'u')
        {
            int32_t unit = 0;
            for (int i = 0; i < 4; ++i)
            {
                const int32_t digit = NextChar();
                if (digit == kEnd)
                    return System::String::New(text);
                const int value = HexDigit(digit);
                if (value < 0)
                    ScriptRuntime::RaiseNew<System::FormatException>("A \\u escape needs four hexadecimal digits.");
                unit = unit * 16 + value;
            }
            text.push_back(static_cast<char16_t>(unit));
            continue;
        }
        for (const ShortEscape& escape : kShortEscapes)
            if (escaped == escape.letter)
                text.push_back(escape.unit);
    }
    return System::String::New(text);
}

template <class Rules> Ref<System::Object> JsonTextReader<Rules>::ReadNumber()
{
    const std::u16string word = NextWord();
    // A word with an exponent but no decimal point is still a double (1e5 is 100000.0).
    if (word.find_first_of(u".eE") != std::u16string::npos)
    {
        double value = 0.0;
        return ScriptRuntime::Box(ReadDouble(word, value) ? value : 0.0);
    }
    int64_t value = 0;
    return ScriptRuntime::Box(ReadInteger(word, value) ? value : int64_t{0});
}

template <class Rules> void JsonTextReader<Rules>::SkipWhitespace()
{
    while (m_Position < m_Text.size() && Rules::IsWhiteSpace(m_Text[m_Position]))
        ++m_Position;
}

template <class Rules> int32_t JsonTextReader<Rules>::PeekChar() const
{
    return m_Position < m_Text.size() ? static_cast<int32_t>(m_Text[m_Position]) : kEnd;
}

template <class Rules> int32_t JsonTextReader<Rules>::NextChar()
{
    return m_Position < m_Text.size() ? static_cast<int32_t>(m_Text[m_Position++]) : kEnd;
}

template <class Rules> std::u16string JsonTextReader<Rules>::NextWord()
{
    const size_t first = m_Position;
    while (m_Position < m_Text.size() && !IsWordBreak(m_Text[m_Position]))
        ++m_Position;
    return std::u16string(m_Text.substr(first, m_Position - first));
}

template <class Rules> JsonToken JsonTextReader<Rules>::NextToken()
{
    SkipWhitespace();
    const int32_t c = PeekChar();
    switch (c)
    {
    case kEnd:
        return JsonToken::None;
    case u'{':
        return JsonToken::ObjectStart;
    case u'}':
        NextChar();
        return JsonToken::ObjectEnd;
    case u'[':
        return JsonToken::ArrayStart;
    case u']':
        NextChar();
        return JsonToken::ArrayEnd;
    case u':':
        return JsonToken::Colon;
    case u',':
        NextChar();
        return JsonToken::Comma;
    case u'"':
        return JsonToken::String;
    default:
        break;
    }
    if (c == u'-' || (c >= u'0' && c <= u'9'))
        return JsonToken::Number;
    const std::u16string word = NextWord();
    if (word == u"false")
        return JsonToken::False;
    if (word == u"true")
        return JsonToken::True;
    if (word == u"null")
        return JsonToken::Null;
    return JsonToken::None;
}

template <class Rules> bool JsonTextReader<Rules>::IsWordBreak(char16_t c)
{
    return Rules::IsWhiteSpace(c) || IsStructural(c);
}

template <class Rules> void JsonTextReader<Rules>::SkipContainer()
{
    int32_t open = 0;
    for (;;)
    {
        const int32_t c = NextChar();
        if (c == kEnd)
            return;
        if (c == u'"')
        {
            for (int32_t inner = NextChar(); inner != kEnd && inner != u'"'; inner = NextChar())
                if (inner == u'\\')
                    NextChar();
        }
        else if (c == u'{' || c == u'[')
            ++open;
        else if ((c == u'}' || c == u']') && --open == 0)
            return;
    }
}

template <class Rules> Ref<System::String> JsonTextWriter<Rules>::WriteText(const Ref<System::Object>& value)
{
    JsonTextWriter writer;
    writer.WriteValue(value.Get());
    return System::String::New(writer.m_Text);
}

template <class Rules> void JsonTextWriter<Rules>::WriteValue(System::Object* value)
{
    if (value == nullptr)
        m_Text.append(u"null");
    else if (ScriptRuntime::Is<System::String>(value))
        WriteString(static_cast<System::String*>(value)->View());
    else if (HoldsValue<bool>(value))
        m_Text.append(ScriptRuntime::Unbox<bool>(value) ? u"true" : u"false");
    else if (ScriptRuntime::IsInstanceOfClass(value, ClassOf<System::Collections::IList>()))
        WriteArray(value);
    else if (HoldsValue<ValueMap>(value) ||
             ScriptRuntime::IsInstanceOfClass(value, ClassOf<System::Collections::IDictionary>()))
        WriteObject(value);
    else if (HoldsValue<char16_t>(value))
        WriteString(std::u16string_view(&ScriptRuntime::Unbox<char16_t>(value), 1));
    else
        WriteOther(value);
}

template <class Rules> bool JsonTextWriter<Rules>::EnterContainer()
{
    if (m_Depth < kMaxJsonDepth)
        return true;
    m_Text.append(u"null");
    ReportTooDeep(m_DepthReported);
    return false;
}

template <class Rules> void JsonTextWriter<Rules>::WriteObject(System::Object* dictionary)
{
    if (!EnterContainer())
        return;
    ++m_Depth;
    m_Text.push_back(u'{');
    bool first = true;
    const auto member = [&](System::Object* key, System::Object* value)
    {
        if (!first)
            m_Text.push_back(u',');
        first = false;
        const Ref<System::String> name = key->ToString();
        WriteString(name.IsNull() ? std::u16string_view() : name->View());
        m_Text.push_back(u':');
        WriteValue(value);
    };
    if (HoldsValue<ValueMap>(dictionary))
    {
        for (const auto& entry : *static_cast<ValueMap*>(dictionary))
            member(entry.get_Key().Get(), entry.get_Value().Get());
    }
    else
    {
        // The class library's dictionaries enumerate their entries as object pairs.
        const Ref<System::Collections::IEnumerator> entries = ScriptRuntime::GetEnumerator(dictionary);
        while (entries->MoveNext())
        {
            const Ref<System::Object> current = entries->GetCurrent();
            const ObjectPair& pair = ScriptRuntime::Unbox<ObjectPair>(current.Get());
            member(pair.key.Get(), pair.value.Get());
        }
    }
    m_Text.push_back(u'}');
    --m_Depth;
}

template <class Rules> void JsonTextWriter<Rules>::WriteArray(System::Object* list)
{
    if (!EnterContainer())
        return;
    ++m_Depth;
    m_Text.push_back(u'[');
    bool first = true;
    const Ref<System::Collections::IEnumerator> elements = ScriptRuntime::GetEnumerator(list);
    while (elements->MoveNext())
    {
        if (!first)
            m_Text.push_back(u',');
        first = false;
        WriteValue(elements->GetCurrent().Get());
    }
    m_Text.push_back(u']');
    --m_Depth;
}

template <class Rules> void JsonTextWriter<Rules>::WriteString(std::u16string_view text)
{
    static constexpr char16_t kUpperDigits[] = u"0123456789ABCDEF";
    static constexpr char16_t kLowerDigits[] = u"0123456789abcdef";
    const char16_t* digits = Rules::kLowercaseEscapes ? kLowerDigits : kUpperDigits;
    m_Text.push_back(u'"');
    for (const char16_t c : text)
    {
        if (c >= kFirstPrintable && c <= kLastPrintable && c != u'"' && c != u'\\')
        {
            m_Text.push_back(c);
            continue;
        }
        const ShortEscape* shortEscape = nullptr;
        for (size_t i = 0; i < kWrittenEscapes && shortEscape == nullptr; ++i)
            if (kShortEscapes[i].unit == c)
                shortEscape = &kShortEscapes[i];
        if (shortEscape != nullptr)
        {
            m_Text.push_back(u'\\');
            m_Text.push_back(shortEscape->letter);
            continue;
        }
        m_Text.append(u"\\u");
        for (int shift = 12; shift >= 0; shift -= 4)
            m_Text.push_back(digits[(c >> shift) & 0xF]);
    }
    m_Text.push_back(u'"');
}

template <class Rules> void JsonTextWriter<Rules>::WriteOther(System::Object* value)
{
    if (HoldsValue<float>(value))
    {
        const float number = ScriptRuntime::Unbox<float>(value);
        if constexpr (Rules::kDefaultNumberForms)
            AppendGeneral(number, kFloatDigits, m_Text);
        else
            AppendShortestExact(number, m_Text);
    }
    else if (AppendIfInteger<int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t>(value, m_Text))
        return;
    else if (HoldsValue<double>(value))
    {
        const double number = ScriptRuntime::Unbox<double>(value);
        if constexpr (Rules::kDefaultNumberForms)
            AppendGeneral(number, kDoubleDigits, m_Text);
        else
            AppendShortestExact(number, m_Text);
    }
    else if (HoldsValue<System::Decimal>(value))
    {
        const System::Decimal& number = ScriptRuntime::Unbox<System::Decimal>(value);
        if constexpr (Rules::kDefaultNumberForms)
            AppendDecimal(number, m_Text);
        else
            AppendShortestExact(System::Decimal::ToDouble(number), m_Text);
    }
    else
    {
        const Ref<System::String> text = value->ToString();
        WriteString(text.IsNull() ? std::u16string_view() : text->View());
    }
}

template class JsonTextReader<LibraryJsonRules>;
template class JsonTextReader<StrictWhiteSpaceJsonRules>;
template class JsonTextWriter<LibraryJsonRules>;
template class JsonTextWriter<StrictWhiteSpaceJsonRules>;
} // namespace OstrevanDiagnostics
