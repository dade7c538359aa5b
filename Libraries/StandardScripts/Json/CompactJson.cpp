#include "Libraries/StandardScripts/Json/CompactJson.h"

#include "Libraries/StandardScripts/Json/JsonEscape.h"
#include "Libraries/StandardScripts/Json/JsonNumberText.h"
#include "Libraries/StandardScripts/Json/JsonTextCache.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Char.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Decimal.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/RuntimeEnumeration.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

namespace Ostrevan
{
namespace CompactJsonCpp
{
using ScriptRuntime::Box;
using ScriptRuntime::New;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;
using ValueMap = Dictionary<System::String, System::Object>;
using ValueList = List<System::Object>;

enum class JsonToken : int32_t
{
    None,
    ObjectStart,
    ObjectEnd,
    ArrayStart,
    ArrayEnd,
    Colon,
    Comma,
    String,
    Number,
    True,
    False,
    Null,
};

bool IsWordBreak(char16_t c)
{
    switch (c)
    {
        case u'{':
        case u'}':
        case u'[':
        case u']':
        case u':':
        case u',':
        case u'"': return true;
        default: return System::Char::IsWhiteSpace(c);
    }
}

// The recursive-descent reader over one text. A nesting past the limit marks the whole read as failed,
// and every level then unwinds with null.
class Parser
{
public:
    explicit Parser(std::u16string_view text) : m_Text(text) {}

    Ref<System::Object> ParseValue() { return ParseByToken(NextToken()); }
    bool IsTooDeep() const { return m_TooDeep; }

private:
    int32_t Peek() const { return m_At < m_Text.size() ? m_Text[m_At] : -1; }
    void Skip() { ++m_At; }

    void EatWhitespace()
    {
        while (m_At < m_Text.size() && System::Char::IsWhiteSpace(m_Text[m_At]))
            ++m_At;
    }

    std::u16string_view NextWord()
    {
        const size_t start = m_At;
        while (m_At < m_Text.size() && !IsWordBreak(m_Text[m_At]))
            ++m_At;
        return m_Text.substr(start, m_At - start);
    }

    JsonToken NextToken()
    {
        EatWhitespace();
        switch (Peek())
        {
            case -1: return JsonToken::None;
            case u'{': return JsonToken::ObjectStart;
            case u'}': Skip(); return JsonToken::ObjectEnd;
            case u'[': return JsonToken::ArrayStart;
            case u']': Skip(); return JsonToken::ArrayEnd;
            case u',': Skip(); return JsonToken::Comma;
            case u'"': return JsonToken::String;
            case u':': return JsonToken::Colon;
            case u'-':
            case u'0':
            case u'1':
            case u'2':
            case u'3':
            case u'4':
            case u'5':
            case u'6':
            case u'7':
            case u'8':
            case u'9': return JsonToken::Number;
            default: break;
        }
        const std::u16string_view word = NextWord();
        if (word == u"false")
            return JsonToken::False;
        if (word == u"true")
            return JsonToken::True;
        if (word == u"null")
            return JsonToken::Null;
        return JsonToken::None;
    }

    Ref<System::Object> ParseByToken(JsonToken token)
    {
        switch (token)
        {
            case JsonToken::String: return ParseString();
            case JsonToken::Number: return ParseNumber();
            case JsonToken::ObjectStart: return Nested(&Parser::ParseObject);
            case JsonToken::ArrayStart: return Nested(&Parser::ParseArray);
            case JsonToken::True: return Box(true);
            case JsonToken::False: return Box(false);
            default: return nullptr;
        }
    }

    Ref<System::Object> Nested(Ref<System::Object> (Parser::*parse)())
    {
        if (m_Depth >= CompactJson::kMaxDepth)
            m_TooDeep = true;
        if (m_TooDeep)
            return nullptr;
        ++m_Depth;
        Ref<System::Object> value = (this->*parse)();
        --m_Depth;
        return m_TooDeep ? nullptr : value;
    }

    // A container's children wait on a stack shared by every level (each level truncates it back to where
    // its children began, also on its way out with null), so the container is made once its size is known
    // and never grows.
    template <class Child> struct Pending
    {
        std::vector<Child>& children;
        const size_t start = children.size();
        ~Pending() { children.resize(start); }
        int32_t Count() const { return static_cast<int32_t>(children.size() - start); }
    };
    struct Member
    {
        Ref<System::String> name;
        Ref<System::Object> value;
    };

    Ref<System::Object> ParseObject()
    {
        Pending<Member> members{m_Members};
        Skip(); // {
        while (true)
        {
            switch (NextToken())
            {
                case JsonToken::None: return nullptr;
                case JsonToken::Comma: continue;
                case JsonToken::ObjectEnd:
                {
                    Ref<ValueMap> table = New<ValueMap>(members.Count());
                    for (size_t i = members.start; i < m_Members.size(); ++i)
                        table->set_Item(m_Members[i].name, m_Members[i].value);
                    return table;
                }
                default: break;
            }
            Ref<System::String> name = ParseString(); // whatever the character at hand, it is skipped as the quote
            if (NextToken() != JsonToken::Colon)
                return nullptr;
            Skip(); // :
            Ref<System::Object> value = ParseValue();
            if (m_TooDeep)
                return nullptr;
            m_Members.push_back({std::move(name), std::move(value)});
        }
    }

    Ref<System::Object> ParseArray()
    {
        Pending<Ref<System::Object>> elements{m_Elements};
        Skip(); // [
        while (true)
        {
            const JsonToken token = NextToken();
            switch (token)
            {
                case JsonToken::None:
                // A colon is the one token the scanner leaves in place and no value consumes, so taking it
                // for an element would read it forever: it breaks the array like the end of the input.
                case JsonToken::Colon: return nullptr;
                case JsonToken::Comma: continue;
                case JsonToken::ArrayEnd:
                {
                    Ref<ValueList> array = New<ValueList>(elements.Count());
                    for (size_t i = elements.start; i < m_Elements.size(); ++i)
                        array->Add(m_Elements[i]);
                    return array;
                }
                default: break;
            }
            Ref<System::Object> value = ParseByToken(token);
            if (m_TooDeep)
                return nullptr;
            m_Elements.push_back(std::move(value));
        }
    }

    Ref<System::String> ParseString()
    {
        std::u16string& text = m_StringText; // reused, so its room stays from one string to the next
        text.clear();
        Skip(); // the opening quote
        while (m_At < m_Text.size())
        {
            const char16_t c = m_Text[m_At++];
            if (c == u'"')
                break;
            if (c != u'\\')
            {
                text += c;
                continue;
            }
            if (m_At >= m_Text.size())
                break;
            const char16_t escaped = m_Text[m_At++];
            switch (escaped)
            {
                case u'"':
                case u'\\':
                case u'/': text += escaped; break;
                case u'b': text += u'\b'; break;
                case u'f': text += u'\f'; break;
                case u'n': text += u'\n'; break;
                case u'r': text += u'\r'; break;
                case u't': text += u'\t'; break;
                case u'u': text += ReadHexUnit(); break;
                default: break; // an unknown escape drops both characters
            }
        }
        return m_Texts.Get(text);
    }

    char16_t ReadHexUnit()
    {
        if (m_Text.size() - m_At < 4)
            ScriptRuntime::RaiseNew<System::FormatException>("A \\u escape needs four hexadecimal digits.");
        int unit = 0;
        for (int k = 0; k < 4; ++k)
        {
            const char16_t c = m_Text[m_At++];
            const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                              : c >= u'a' && c <= u'f' ? c - u'a' + 10
                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                       : -1;
            if (digit < 0)
                ScriptRuntime::RaiseNew<System::FormatException>("A \\u escape needs four hexadecimal digits.");
            unit = unit * 16 + digit;
        }
        return static_cast<char16_t>(unit);
    }

    Ref<System::Object> ParseNumber()
    {
        const std::u16string_view word = NextWord();
        if (word.find(u'.') == std::u16string_view::npos)
        {
            int64_t integer = 0;
            if (!ParseInvariantInt64(word, integer))
                integer = 0;
            return Box(integer);
        }
        double number = 0.0;
        if (!ParseInvariantDouble(word, NumberGroups::Allowed, number))
            number = 0.0;
        return Box(number);
    }

    std::u16string_view m_Text;
    size_t m_At = 0;
    int32_t m_Depth = 0;
    bool m_TooDeep = false;
    JsonTextCache m_Texts;
    std::u16string m_StringText;
    std::vector<Member> m_Members;
    std::vector<Ref<System::Object>> m_Elements;
};

// A list or dictionary being written: what comes next in it.
struct OpenValue
{
    System::Object* container = nullptr;
    ValueList* list = nullptr;                                   // the fast path for List<Object>
    ValueMap* map = nullptr;                                     // Dictionary<String, Object>
    Ref<System::Collections::IEnumerator> enumerator;            // any other list or IDictionary
    bool isDictionary = false;
    int32_t index = 0;                                           // children begun
    std::optional<ValueMap::Iterator> member;
};

class Serializer
{
public:
    Ref<System::String> Serialize(System::Object* root)
    {
        WriteValue(root);
        while (!m_Stack.empty())
            Advance();
        return System::String::New(m_Output);
    }

private:
    // Writes the next child of the innermost open value, or closes it.
    void Advance()
    {
        OpenValue& top = m_Stack.back();
        // A list's or dictionary's own children need no count here: nothing dies before the next safe
        // point. What an enumerator hands out is held.
        System::Object* key = nullptr;
        System::Object* child = nullptr;
        Ref<System::Object> held;
        bool more = false;
        if (top.list != nullptr)
        {
            if ((more = top.index < top.list->Count()))
                child = (*top.list)[top.index].Get();
        }
        else if (top.map != nullptr)
        {
            if ((more = *top.member != top.map->end()))
            {
                key = (**top.member).m_Key.Get();
                child = (**top.member).m_Value.Get();
                ++*top.member;
            }
        }
        else if ((more = top.enumerator->MoveNext()))
        {
            held = top.enumerator->GetCurrent();
            child = held.Get();
            if (top.isDictionary)
            {
                auto& pair = ScriptRuntime::Unbox<System::Collections::Generic::KeyValuePair<System::Object, System::Object>>(
                    held.Get());
                key = pair.key.Get();
                child = pair.value.Get();
            }
        }
        if (!more)
        {
            m_Output += top.isDictionary ? u'}' : u']';
            if (m_Stack.size() > kScannedDepth)
                m_Open.erase(top.container);
            m_Stack.pop_back();
            return;
        }
        if (top.index++ > 0)
            m_Output += u',';
        if (top.isDictionary)
        {
            WriteString(key == nullptr ? std::u16string_view() : TextOf(key, m_KeyText));
            m_Output += u':';
        }
        WriteValue(child);
    }

    // A value's text form as the class library gives it: boxed values by their value (the runtime's boxes
    // answer ToString with their type), other objects by their ToString.
    std::u16string_view TextOf(System::Object* value, Ref<System::String>& holder)
    {
        holder = ScriptRuntime::Is<System::String>(value)
                     ? Ref<System::String>(static_cast<System::String*>(value))
                     : System::String::FromUtf8(ScriptRuntime::FormatValueToUtf8(value, {}));
        return holder.IsNull() ? std::u16string_view() : holder->View();
    }

    static OpenValue OpenFrame(System::Object* value)
    {
        OpenValue frame;
        frame.container = value;
        return frame;
    }

    // Whether value is open already: the outermost kScannedDepth open values are looked for on the stack
    // (no allocation), the deeper ones in m_Open.
    bool IsOpen(System::Object* value) const
    {
        const size_t scanned = std::min(m_Stack.size(), kScannedDepth);
        for (size_t i = 0; i < scanned; ++i)
            if (m_Stack[i].container == value)
                return true;
        return m_Open.contains(value);
    }

    void Open(System::Object* value, OpenValue frame, char16_t bracket)
    {
        if (IsOpen(value))
            ScriptRuntime::ThrowInvalidOperation("A value written as JSON contains itself.");
        if (m_Stack.size() >= kScannedDepth)
            m_Open.insert(value);
        m_Output += bracket;
        m_Stack.push_back(std::move(frame));
    }

    void WriteValue(System::Object* value)
    {
        using ScriptRuntime::CorlibClass;
        using ScriptRuntime::GetCorlibClass;
        if (value == nullptr)
            return void(m_Output += u"null");
        ScriptRuntime::Class* cls = value->GetClass();
        if (cls == GetCorlibClass(CorlibClass::String))
            return WriteString(static_cast<System::String*>(value)->View());
        if (cls == GetCorlibClass(CorlibClass::Boolean))
            return void(m_Output += ScriptRuntime::Unbox<bool>(value) ? u"true" : u"false");
        if (cls == ScriptRuntime::ClassOf<ValueList>())
        {
            OpenValue frame = OpenFrame(value);
            frame.list = static_cast<ValueList*>(value);
            return Open(value, std::move(frame), u'[');
        }
        if (cls->IsSubclassOf(ScriptRuntime::ClassOf<System::Collections::IList>()))
        {
            OpenValue frame = OpenFrame(value);
            frame.enumerator = ScriptRuntime::GetEnumerator(value);
            return Open(value, std::move(frame), u'[');
        }
        if (cls == ScriptRuntime::ClassOf<ValueMap>())
        {
            OpenValue frame = OpenFrame(value);
            frame.map = static_cast<ValueMap*>(value);
            frame.member.emplace(frame.map->begin());
            frame.isDictionary = true;
            return Open(value, std::move(frame), u'{');
        }
        if (cls->IsSubclassOf(ScriptRuntime::ClassOf<System::Collections::IDictionary>()))
        {
            OpenValue frame = OpenFrame(value);
            frame.enumerator = ScriptRuntime::GetEnumerator(value);
            frame.isDictionary = true;
            return Open(value, std::move(frame), u'{');
        }
        if (cls == GetCorlibClass(CorlibClass::Char))
            return WriteString(std::u16string_view(&ScriptRuntime::Unbox<char16_t>(value), 1));
        WriteOther(value, cls);
    }

    void WriteOther(System::Object* value, ScriptRuntime::Class* cls)
    {
        using ScriptRuntime::CorlibClass;
        using ScriptRuntime::GetCorlibClass;
        using ScriptRuntime::Unbox;
        const void* data = ScriptRuntime::UnboxAddress(value);
        if (cls == GetCorlibClass(CorlibClass::Single))
            return WriteFloating(*static_cast<const float*>(data));
        if (cls == GetCorlibClass(CorlibClass::Double))
            return WriteFloating(*static_cast<const double*>(data));
        if (cls == ScriptRuntime::ClassOf<System::Decimal>())
            return WriteFloating(System::Decimal::ToDouble(*static_cast<const System::Decimal*>(data)));
        if (cls == GetCorlibClass(CorlibClass::SByte))
            return AppendInteger(int64_t{*static_cast<const int8_t*>(data)}, m_Output);
        if (cls == GetCorlibClass(CorlibClass::Byte))
            return AppendInteger(uint64_t{*static_cast<const uint8_t*>(data)}, m_Output);
        if (cls == GetCorlibClass(CorlibClass::Int16))
            return AppendInteger(int64_t{*static_cast<const int16_t*>(data)}, m_Output);
        if (cls == GetCorlibClass(CorlibClass::UInt16))
            return AppendInteger(uint64_t{*static_cast<const uint16_t*>(data)}, m_Output);
        if (cls == GetCorlibClass(CorlibClass::Int32))
            return AppendInteger(int64_t{*static_cast<const int32_t*>(data)}, m_Output);
        if (cls == GetCorlibClass(CorlibClass::UInt32))
            return AppendInteger(uint64_t{*static_cast<const uint32_t*>(data)}, m_Output);
        if (cls == GetCorlibClass(CorlibClass::Int64))
            return AppendInteger(*static_cast<const int64_t*>(data), m_Output);
        if (cls == GetCorlibClass(CorlibClass::UInt64))
            return AppendInteger(*static_cast<const uint64_t*>(data), m_Output);
        Ref<System::String> text;
        WriteString(TextOf(value, text));
    }

    // NaN and the infinities have no JSON text (the reader would drop the whole enclosing value for the
    // bare word), so they are written as null. The reader takes a number without a full stop for an
    // integer, so "1E+21" would read back as 0: an exponent form gets a full stop in its mantissa
    // ("1.0E+21"), which still reads back exactly.
    template <class Floating> void WriteFloating(Floating value)
    {
        if (!std::isfinite(value))
            return void(m_Output += u"null");
        const size_t start = m_Output.size();
        AppendRoundTripText(value, m_Output);
        const size_t exponent = m_Output.find(u'E', start);
        if (exponent != std::u16string::npos && m_Output.find(u'.', start) == std::u16string::npos)
            m_Output.insert(exponent, u".0");
    }

    void WriteString(std::u16string_view text)
    {
        m_Output += u'"';
        AppendJsonEscaped(text, m_Output, JsonEscapeRange::AllButPrintableAscii);
        m_Output += u'"';
    }

    static constexpr size_t kScannedDepth = 32;

    std::u16string m_Output;
    std::vector<OpenValue> m_Stack;
    std::unordered_set<System::Object*> m_Open; // the open values below the outermost kScannedDepth
    Ref<System::String> m_KeyText; // holds a key's text form while it is written
};
} // namespace CompactJsonCpp

Ref<System::Object> CompactJson::Deserialize(Ref<System::String> json)
{
    if (json.IsNull())
        return nullptr;
    CompactJsonCpp::Parser parser(json->View());
    Ref<System::Object> value = parser.ParseValue();
    return parser.IsTooDeep() ? nullptr : value;
}

Ref<System::String> CompactJson::Serialize(Ref<System::Object> value)
{
    CompactJsonCpp::Serializer serializer;
    return serializer.Serialize(value.Get());
}
} // namespace Ostrevan
