#include "Libraries/AudioToolkit/JsonCodec.h"

#include "Libraries/Diagnostics/NativeBridge/JsonNumberText.h"
#include "Libraries/Diagnostics/NativeBridge/JsonTextCodec.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Decimal.h"
#include "StandIns/ScriptRuntime/RuntimeEnumeration.h"

#include <algorithm>
#include <string_view>

namespace OstrevanAudio
{
using ScriptRuntime::ClassOf;
using ValueMap = JsonCodec::ValueMap;
using ValueList = JsonCodec::ValueList;
using TextMap = System::Collections::Generic::Dictionary<System::String, System::String>;
using NumberMap = System::Collections::Generic::Dictionary<System::String, double>;
using ObjectPair = System::Collections::Generic::KeyValuePair<System::Object, System::Object>;
// Strings are written as the bridge's strict codec writes them: short escapes, printable ASCII as
// itself, every other unit as a lower-case \u escape.
using StringWriter = OstrevanDiagnostics::JsonTextWriter<OstrevanDiagnostics::StrictWhiteSpaceJsonRules>;

namespace
{
// Outside the range of a UTF-16 unit, so the end of the text cannot be confused with a character
// in it; this is why Peek returns int32_t.
constexpr int32_t kEnd = -1;
constexpr size_t kEscapeDigits = 4;
// High surrogates run from 0xD800 up to just below 0xDC00, low ones from 0xDC00 to 0xDFFF.
constexpr int32_t kHighSurrogateFirst = 0xD800;
constexpr int32_t kLowSurrogateFirst = 0xDC00;
constexpr int32_t kSurrogateLast = 0xDFFF;

bool IsWhiteSpace(int32_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Decides only where a number's run of units ends, not whether the run is well formed; ReadNumber
// leaves that to the conversion.
bool IsNumberUnit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E';
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Recursive descent over one text. Every Read* returns false on a structural error, leaving m_Position
// where reading stopped.
class Decoder
{
public:
    explicit Decoder(std::u16string_view text) : m_Text(text) {}

    bool ReadValue(Ref<System::Object>& value);
    size_t Position() const { return m_Position; }

private:
    // Skips white space for good, so after a call m_Position is at the returned unit, or at the
    // text's end for kEnd. Callers rely on this to consume the unit with a single increment.
    int32_t Peek()
    {
        while (m_Position < m_Text.size() && IsWhiteSpace(m_Text[m_Position]))
            ++m_Position;
        return m_Position < m_Text.size() ? static_cast<int32_t>(m_Text[m_Position]) : kEnd;
    }
    bool ReadWord(std::u16string_view word, Ref<System::Object> boxed, Ref<System::Object>& value)
    {
        // The position never passes the text's end here, so substr cannot throw; near the end it
        // yields a shorter piece, which fails the comparison. On a mismatch the position stays
        // put, letting the next word be tried from the same place.
        if (m_Text.substr(m_Position, word.size()) != word)
            return false;
        m_Position += word.size();
        value = boxed;
        return true;
    }
    // Reads from the opening bracket at m_Position; object chooses between the two kinds.
    bool ReadContainer(bool object, Ref<System::Object>& value);
    bool ReadObject(Ref<System::Object>& value);
    bool ReadArray(Ref<System::Object>& value);
    bool ReadString(Ref<System::String>& value);
    bool ReadEscape(std::u16string& text);
    int32_t ReadEscapeDigits(); // four hexadecimal digits at the position, which has room for them
    Ref<System::Object> ReadNumber();

    std::u16string_view m_Text;
    size_t m_Position = 0;
    int32_t m_Depth = 0;
};

// Picks the form from the first unit after white space. What follows the value is not examined:
// "truefalse" inside an array reads as two elements, true and then false.
bool Decoder::ReadValue(Ref<System::Object>& value)
{
    const int32_t c = Peek();
    if (c == u'"')
    {
        Ref<System::String> text;
        const bool read = ReadString(text);
        value = text;
        return read;
    }
    if (c == u'-' || (c >= u'0' && c <= u'9'))
    {
        value = ReadNumber();
        return true;
    }
    if (c == u'{' || c == u'[')
        return ReadContainer(c == u'{', value);
    // A JSON null leaves value null yet returns true, so only DecodeSucceeded tells it from a
    // failure.
    return ReadWord(u"true", ScriptRuntime::Box(true), value) || ReadWord(u"false", ScriptRuntime::Box(false), value) ||
           ReadWord(u"null", nullptr, value);
}

bool Decoder::ReadContainer(bool object, Ref<System::Object>& value)
{
    // The test comes before the bracket is consumed, so a 513th nested container fails with the
    // position on its opening bracket.
    if (m_Depth >= JsonCodec::kMaxDepth)
        return false;
    ++m_Depth;
    ++m_Position;
    const bool read = object ? ReadObject(value) : ReadArray(value);
    // Lowered after a failed read too, so the depth counts only containers still open.
    --m_Depth;
    return read;
}

bool Decoder::ReadObject(Ref<System::Object>& value)
{
    const Ref<ValueMap> members = ScriptRuntime::New<ValueMap>();
    for (;;)
    {
        const int32_t c = Peek();
        // Commas are skipped wherever a member could start, so {"a":1 "b":2} and {,"a":1,,"b":2,}
        // give the same map.
        if (c == u',' || c == u'}')
        {
            ++m_Position;
            if (c == u'}')
                break;
            continue;
        }
        // Also catches the end of the text, since kEnd is not a quote; an unclosed object
        // therefore fails here.
        if (c != u'"')
            return false;
        Ref<System::String> key;
        Ref<System::Object> member;
        // No comma is forgiven between a key and its colon, though white space is, because Peek
        // skips it.
        if (!ReadString(key) || Peek() != u':')
            return false;
        ++m_Position;
        if (!ReadValue(member))
            return false;
        // set_Item replaces an existing entry, so the last of several members with the same key
        // wins; Add would raise on the second.
        members->set_Item(key, member);
    }
    // Handed over only once the closing brace is read, so a failed object never reaches the caller
    // half filled.
    value = members;
    return true;
}

bool Decoder::ReadArray(Ref<System::Object>& value)
{
    const Ref<ValueList> elements = ScriptRuntime::New<ValueList>();
    for (;;)
    {
        const int32_t c = Peek();
        if (c == kEnd)
            return false;
        // As in objects, commas separate nothing by themselves: [1,,2,] gives the two elements 1
        // and 2, with no null between them.
        if (c == u',' || c == u']')
        {
            ++m_Position;
            if (c == u']')
                break;
            continue;
        }
        Ref<System::Object> element;
        if (!ReadValue(element))
            return false;
        elements->Add(element);
    }
    value = elements;
    return true;
}

bool Decoder::ReadString(Ref<System::String>& value)
{
    // Steps over the opening quote, which the callers have already seen at m_Position.
    ++m_Position;
    std::u16string text;
    while (m_Position < m_Text.size())
    {
        const char16_t c = m_Text[m_Position++];
        if (c == u'"')
        {
            value = System::String::New(text);
            return true;
        }
        // Units other than the quote and the backslash are taken as they stand, raw line breaks
        // and control characters included.
        if (c != u'\\')
            text.push_back(c);
        else if (!ReadEscape(text))
            return false;
    }
    return false;
}

bool Decoder::ReadEscape(std::u16string& text)
{
    // The two tables run in parallel: a letter's index in the first picks its unit in the second.
    // For example, n is at index 5 in kLetters and the line feed is at index 5 in kUnits.
    static constexpr std::u16string_view kLetters = u"\"\\/bfnrt";
    static constexpr std::u16string_view kUnits = u"\"\\/\b\f\n\r\t";
    if (m_Position >= m_Text.size())
        return false;
    const char16_t letter = m_Text[m_Position++];
    if (letter != u'u')
    {
        // Any other escaped unit is dropped.
        if (const size_t index = kLetters.find(letter); index != std::u16string_view::npos)
            text.push_back(kUnits[index]);
        return true;
    }
    // Too few units left is a structural error and returns false; four units that are not all
    // hexadecimal raise in ReadEscapeDigits instead.
    if (m_Text.size() - m_Position < kEscapeDigits)
        return false;
    const int32_t unit = ReadEscapeDigits();
    // A low surrogate is valid only as the second half of a pair, which is consumed below, so one
    // met first raises.
    if (unit >= kLowSurrogateFirst && unit <= kSurrogateLast)
        ScriptRuntime::RaiseNew<System::FormatException>("A \\u escape names a surrogate unit, which is no character.");
    if (unit >= kHighSurrogateFirst && unit < kLowSurrogateFirst)
    {
        // The writer escapes a character beyond the first plane as its two units: the pair is one character.
        const bool lowFollows = m_Text.size() - m_Position >= kEscapeDigits + 2 && m_Text[m_Position] == u'\\' &&
                                m_Text[m_Position + 1] == u'u';
        if (!lowFollows)
            ScriptRuntime::RaiseNew<System::FormatException>("A \\u escape names a surrogate unit, which is no character.");
        m_Position += 2;
        const int32_t low = ReadEscapeDigits();
        if (low < kLowSurrogateFirst || low > kSurrogateLast)
            ScriptRuntime::RaiseNew<System::FormatException>("A \\u escape names a surrogate unit, which is no character.");
        text.push_back(static_cast<char16_t>(unit));
        text.push_back(static_cast<char16_t>(low));
        return true;
    }
    text.push_back(static_cast<char16_t>(unit));
    return true;
}

// Does no bounds check of its own, so a caller must first make sure that four units remain. For
// 0041 the value goes 0, 0, 4, 65.
int32_t Decoder::ReadEscapeDigits()
{
    int32_t unit = 0;
    for (size_t i = 0; i < kEscapeDigits; ++i)
    {
        const int digit = HexDigit(m_Text[m_Position++]);
        if (digit < 0)
            ScriptRuntime::RaiseNew<System::FormatException>("A \\u escape needs four hexadecimal digits.");
        unit = unit * 16 + digit;
    }
    return unit;
}

Ref<System::Object> Decoder::ReadNumber()
{
    const size_t first = m_Position;
    // Takes the longest run of number units before converting, so 1-2 is one malformed run and
    // raises, while 1,2 stops at the comma.
    while (m_Position < m_Text.size() && IsNumberUnit(m_Text[m_Position]))
        ++m_Position;
    double number = 0.0;
    if (!OstrevanDiagnostics::ReadDouble(m_Text.substr(first, m_Position - first), number))
        ScriptRuntime::RaiseNew<System::FormatException>("A JSON number is not in a number's form.");
    return ScriptRuntime::Box(number);
}

// Tests for exactly this class, not a derived one, which is what makes the casts and unboxing
// after it valid. The value must not be null.
template <class T> bool Holds(System::Object* value)
{
    return value->GetClass() == ClassOf<T>();
}

class Encoder
{
public:
    bool WriteValue(System::Object* value);
    bool WriteContainer(System::Object* value);
    // Holds partial text after a failed write, so it may be used only when the write returned
    // true.
    std::u16string m_Text;

private:
    void WriteString(std::u16string_view text)
    {
        StringWriter writer;
        writer.WriteString(text);
        m_Text.append(writer.GetText());
    }
    void WriteDoubleText(double number)
    {
        std::u16string text;
        OstrevanDiagnostics::AppendGeneral(number, OstrevanDiagnostics::kDoubleDigits, text);
        WriteString(text);
    }
    // Writes the separator, the name and the colon, then calls member to write the value and
    // returns its result.
    template <class Member> bool WriteMember(bool& first, System::Object* key, Member& member);
    bool WriteMap(System::Object* map);
    bool WriteNumber(System::Object* value);

    int32_t m_Depth = 0;
};

template <class Member> bool Encoder::WriteMember(bool& first, System::Object* key, Member& member)
{
    if (!first)
        m_Text.push_back(u',');
    // The flag belongs to the caller and is shared by the whole map, so only the first member goes
    // without a comma.
    first = false;
    const Ref<System::String> name = key == nullptr ? nullptr : key->ToString();
    WriteString(name.IsNull() ? std::u16string_view() : name->View());
    m_Text.push_back(u':');
    return member();
}

bool Encoder::WriteMap(System::Object* map)
{
    m_Text.push_back(u'{');
    bool first = true;
    bool written = true;
    // The unnamed pointer parameter only carries the map's type into the lambda; callers pass null
    // and the entries come from map itself.
    const auto each = [&]<class Map, class Write>(Map*, Write write)
    {
        for (const auto& entry : *static_cast<Map*>(map))
        {
            auto member = [&] { return write(entry.get_Value()); };
            // Stops at the first member that cannot be written, leaving written false for the
            // return below.
            if (!(written = WriteMember(first, entry.get_Key().Get(), member)))
                return;
        }
    };
    const auto value = [&](const Ref<System::Object>& member) { return WriteValue(member.Get()); };
    if (Holds<ValueMap>(map))
        each(static_cast<ValueMap*>(nullptr), value);
    else if (Holds<TextMap>(map))
        each(static_cast<TextMap*>(nullptr), [&](const Ref<System::String>& text) { return WriteValue(text.Get()); });
    else if (Holds<NumberMap>(map))
        each(static_cast<NumberMap*>(nullptr),
             [&](double number)
             {
                 // The text-to-double map is the one kind whose numbers are written as strings.
                 WriteDoubleText(number);
                 return true;
             });
    else
    {
        // The class library's other dictionaries enumerate their entries as object pairs.
        const Ref<System::Collections::IEnumerator> entries = ScriptRuntime::GetEnumerator(map);
        while (written && entries->MoveNext())
        {
            const Ref<System::Object> current = entries->GetCurrent();
            // pair refers into the boxed entry, so current has to stay alive until the member is
            // written.
            const ObjectPair& pair = ScriptRuntime::Unbox<ObjectPair>(current.Get());
            auto member = [&] { return value(pair.value); };
            written = WriteMember(first, pair.key.Get(), member);
        }
    }
    m_Text.push_back(u'}');
    return written;
}

bool Encoder::WriteContainer(System::Object* value)
{
    // The depth limit also ends the recursion for a container that holds itself: the write fails
    // at 512 levels instead of running without end.
    if (value == nullptr || m_Depth >= JsonCodec::kMaxDepth)
        return false;
    // Lists are tested first, so an object that is both a list and a dictionary is written as an
    // array.
    const bool list = ScriptRuntime::IsInstanceOfClass(value, ClassOf<System::Collections::IList>());
    if (!list && !Holds<ValueMap>(value) && !Holds<TextMap>(value) && !Holds<NumberMap>(value) &&
        !ScriptRuntime::IsInstanceOfClass(value, ClassOf<System::Collections::IDictionary>()))
        return false;
    ++m_Depth;
    bool written = true;
    if (list)
    {
        m_Text.push_back(u'[');
        const Ref<System::Collections::IEnumerator> elements = ScriptRuntime::GetEnumerator(value);
        for (bool first = true; written && elements->MoveNext(); first = false)
        {
            if (!first)
                m_Text.push_back(u',');
            written = WriteValue(elements->GetCurrent().Get());
        }
        // Added even after a failed element, which does no harm because the callers drop the text
        // when the result is false.
        m_Text.push_back(u']');
    }
    else
        written = WriteMap(value);
    --m_Depth;
    return written;
}

bool Encoder::WriteNumber(System::Object* value)
{
    const auto asDouble = [&]<class... T>(T*...)
    {
        double number = 0.0;
        // The fold tries the types in order and stops at the first exact match; the comma
        // expression stores the number and yields true. Every number passes through double, so
        // 64-bit integers beyond 2^53 can be rounded.
        const bool found = ((Holds<T>(value) && (number = static_cast<double>(ScriptRuntime::Unbox<T>(value)), true)) || ...);
        if (found)
            OstrevanDiagnostics::AppendGeneral(number, OstrevanDiagnostics::kDoubleDigits, m_Text);
        return found;
    };
    return asDouble(static_cast<int8_t*>(nullptr), static_cast<uint8_t*>(nullptr), static_cast<int16_t*>(nullptr),
                    static_cast<uint16_t*>(nullptr), static_cast<int32_t*>(nullptr), static_cast<uint32_t*>(nullptr),
                    static_cast<int64_t*>(nullptr), static_cast<uint64_t*>(nullptr), static_cast<float*>(nullptr),
                    static_cast<double*>(nullptr));
}

// Null, text, characters, decimals, booleans and numbers are tried before containers. An object
// that is none of these fails in WriteContainer, and that failure makes the whole encoding fail.
bool Encoder::WriteValue(System::Object* value)
{
    if (value == nullptr)
        m_Text.append(u"null");
    else if (ScriptRuntime::Is<System::String>(value))
        WriteString(static_cast<System::String*>(value)->View());
    else if (Holds<char16_t>(value))
        WriteString(std::u16string_view(&ScriptRuntime::Unbox<char16_t>(value), 1));
    else if (Holds<System::Decimal>(value))
    {
        std::u16string text;
        OstrevanDiagnostics::AppendDecimal(ScriptRuntime::Unbox<System::Decimal>(value), text);
        WriteString(text);
    }
    else if (Holds<bool>(value))
        m_Text.append(ScriptRuntime::Unbox<bool>(value) ? u"true" : u"false");
    else if (!WriteNumber(value))
        return WriteContainer(value);
    return true;
}
} // namespace

Ref<System::Object> JsonCodec::Decode(Ref<System::String> text)
{
    if (text.IsNull())
        return nullptr;
    // Kept for LastErrorExcerpt as well as for decoding. The decoder only views this string, so it
    // must not change while the decoder is reading. A null text returns earlier and leaves the
    // previous text and error position in place.
    s_LastText = text->View();
    Decoder decoder(s_LastText);
    Ref<System::Object> value;
    // A raised conversion error leaves the decode failed at its start.
    s_LastErrorPosition = 0;
    const bool read = decoder.ReadValue(value);
    s_LastErrorPosition = read ? kNoError : static_cast<int32_t>(decoder.Position());
    return read ? value : nullptr;
}

Ref<JsonCodec::ValueMap> JsonCodec::DecodeToMap(Ref<System::String> text)
{
    // A value of another kind gives null here while DecodeSucceeded still reports true, since the
    // text itself was read.
    return ScriptRuntime::As<ValueMap>(Decode(text));
}

Ref<JsonCodec::ValueList> JsonCodec::DecodeToList(Ref<System::String> text)
{
    return ScriptRuntime::As<ValueList>(Decode(text));
}

bool JsonCodec::DecodeSucceeded()
{
    return s_LastErrorPosition == kNoError;
}

int32_t JsonCodec::LastErrorPosition()
{
    return s_LastErrorPosition;
}

Ref<System::String> JsonCodec::LastErrorExcerpt()
{
    if (s_LastErrorPosition == kNoError || s_LastText.empty())
        return System::String::New(u"");
    const int32_t length = static_cast<int32_t>(s_LastText.size());
    const int32_t first = std::max(0, s_LastErrorPosition - kExcerptBefore);
    // Bounds are inclusive and cut to the text. With 30 units and an error at 12 the excerpt is
    // units 7 to 27; with 10 units and an error at the end, position 10, it is units 5 to 9.
    const int32_t last = std::min(s_LastErrorPosition + kExcerptAfter, length - 1);
    return System::String::New(std::u16string_view(s_LastText).substr(first, last - first + 1));
}

Ref<System::String> JsonCodec::Encode(Ref<System::Object> value)
{
    Encoder encoder;
    encoder.m_Text.reserve(kBuilderCapacity);
    // A null value succeeds and gives the text null, whereas a null reference returned from here
    // means the encoding failed.
    return encoder.WriteValue(value.Get()) ? System::String::New(encoder.m_Text) : nullptr;
}

Ref<System::String> JsonCodec::EncodeMap(Ref<ValueMap> value)
{
    return Encode(value);
}

Ref<System::String> JsonCodec::EncodeList(Ref<ValueList> value)
{
    return Encode(value);
}

bool JsonCodec::EncodeContainer(Ref<System::Object> value, Ref<System::Text::StringBuilder> builder)
{
    Encoder encoder;
    // Writes into a separate buffer first, so the builder is left unchanged when some nested value
    // cannot be encoded.
    if (!encoder.WriteContainer(value.Get()))
        return false;
    builder->AppendUtf16(encoder.m_Text);
    return true;
}
} // namespace OstrevanAudio
