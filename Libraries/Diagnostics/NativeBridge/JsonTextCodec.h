#pragma once
// The one reader and writer behind the bridge's three JSON classes (BridgeJson.h). A rule set decides
// where they differ: what counts as white space (and so where a bare word breaks), the letter case of
// \u escapes, and whether numbers take their shortest exact form or their default text form. Reading
// is lenient (see ReadText): one value from the start of the text, malformed structure read as null;
// only a \u escape whose four characters are not hexadecimal raises FormatException. Containers
// nested deeper than kMaxDepth read and write as null, with one error logged per call. Each call makes
// its own reader or writer, so calls may run on any thread at once.
#include "Libraries/Diagnostics/NativeBridge/JsonToken.h"
#include "StandIns/ScriptRuntime/Char.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace OstrevanDiagnostics
{
// The class library's white space (no-break space, the Unicode separators...); shortest exact numbers.
struct LibraryJsonRules
{
    static constexpr bool IsWhiteSpace(char16_t c) { return System::Char::IsWhiteSpace(c); }
    static constexpr bool kLowercaseEscapes = false;
    static constexpr bool kDefaultNumberForms = false;
};

// Only JSON's four white-space characters; lowercase escapes; numbers in their default text form.
struct StrictWhiteSpaceJsonRules
{
    static constexpr bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    static constexpr bool kLowercaseEscapes = true;
    static constexpr bool kDefaultNumberForms = true;
};

inline constexpr int32_t kMaxJsonDepth = 512;
inline constexpr const char* kJsonTooDeepMessage =
    "JSON text nested deeper than 512 levels: the deeper values are taken as null.";

template <class Rules> class JsonTextReader
{
public:
    // The value at the start of text (what follows it is not read); null for a null text. Where JSON is
    // strict the reader is not: commas are neither needed nor counted ([1 true] and [1,,2] read as two
    // values), a number it cannot read is 0 (0x1, 0.1.2, -), a string without its closing quotation mark
    // reads to the end of the text (a lone one as the empty string), and control characters in strings
    // are kept as they are.
    static ScriptRuntime::Ref<System::Object> ReadText(const ScriptRuntime::Ref<System::String>& text);

    explicit JsonTextReader(std::u16string_view text) : m_Text(text) {}
    // Forgets the text; later reads see its end.
    void Dispose();

    ScriptRuntime::Ref<System::Object> ReadValue();
    ScriptRuntime::Ref<System::Object> ReadByToken(JsonToken token);
    ScriptRuntime::Ref<System::Object> ReadObject();
    ScriptRuntime::Ref<System::Object> ReadArray();
    ScriptRuntime::Ref<System::String> ReadString();
    ScriptRuntime::Ref<System::Object> ReadNumber();
    void SkipWhitespace();
    // The next UTF-16 unit without and with consuming it; kEnd when none is left.
    int32_t PeekChar() const;
    int32_t NextChar();
    std::u16string NextWord();
    JsonToken NextToken();
    static bool IsWordBreak(char16_t c);

    static constexpr int32_t kEnd = -1;

private:
    // Consumes the container that starts here without building it (strings skipped whole).
    void SkipContainer();

    std::u16string_view m_Text;
    size_t m_Position = 0;
    int32_t m_Depth = 0;
    bool m_DepthReported = false;
};

template <class Rules> class JsonTextWriter
{
public:
    static ScriptRuntime::Ref<System::String> WriteText(const ScriptRuntime::Ref<System::Object>& value);

    void WriteValue(System::Object* value);
    void WriteObject(System::Object* dictionary);
    void WriteArray(System::Object* list);
    void WriteString(std::u16string_view text);
    void WriteOther(System::Object* value);

    const std::u16string& GetText() const { return m_Text; }

private:
    // False (and null written, the first time logged) when one more container would be too deep.
    bool EnterContainer();

    std::u16string m_Text;
    int32_t m_Depth = 0;
    bool m_DepthReported = false;
};

extern template class JsonTextReader<LibraryJsonRules>;
extern template class JsonTextReader<StrictWhiteSpaceJsonRules>;
extern template class JsonTextWriter<LibraryJsonRules>;
extern template class JsonTextWriter<StrictWhiteSpaceJsonRules>;
} // namespace OstrevanDiagnostics
