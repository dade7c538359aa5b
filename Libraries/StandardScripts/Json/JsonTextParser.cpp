// JsonNode.Parse: one pass over the text with an explicit stack of open containers, so nesting is limited
// only by memory. Scalars between delimiters are collected as raw text and classified when the delimiter
// comes; the reader is lenient by design (mismatched bracket kinds, missing colons, bare words and
// trailing text are accepted, see the tests).
#include "Libraries/StandardScripts/Json/JsonNode.h"

#include "Libraries/StandardScripts/Json/JsonArray.h"
#include "Libraries/StandardScripts/Json/JsonBool.h"
#include "Libraries/StandardScripts/Json/JsonNumber.h"
#include "Libraries/StandardScripts/Json/JsonNumberText.h"
#include "Libraries/StandardScripts/Json/JsonObject.h"
#include "Libraries/StandardScripts/Json/JsonString.h"
#include "Libraries/StandardScripts/Json/JsonTextCache.h"
#include "Runtime/Utilities/HexString.h"
#include "StandIns/ScriptRuntime/Char.h"

#include <vector>

namespace Ostrevan
{
namespace JsonTextParserCpp
{
using ScriptRuntime::New;

bool EqualsLowerCase(std::u16string_view text, std::u16string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i] >= u'A' && text[i] <= u'Z' ? static_cast<char16_t>(text[i] + 32) : text[i];
        if (c != lower[i])
            return false;
    }
    return true;
}

// One scalar, classified: quoted text is a string; bare true/false/null in any case are what they say;
// a bare number is a number; any other bare word is a string.
void AddParsedElement(JsonNode* container, std::u16string_view text, const Ref<System::String>& key, bool quoted,
                      JsonTextCache& texts)
{
    if (container == nullptr)
        return; // a scalar outside every container has nowhere to go
    Ref<JsonNode> node;
    double number = 0.0;
    if (quoted)
        node = New<JsonString>(texts.Get(text));
    else if (EqualsLowerCase(text, u"true") || EqualsLowerCase(text, u"false"))
        node = New<JsonBool>(EqualsLowerCase(text, u"true"));
    else if (EqualsLowerCase(text, u"null"))
        node = nullptr;
    else if (ParseInvariantDouble(text, NumberGroups::Refused, number))
        node = New<JsonNumber>(number);
    else
        node = New<JsonString>(System::String::New(text));
    container->Add(key, node);
}

std::u16string_view Trimmed(std::u16string_view text)
{
    while (!text.empty() && System::Char::IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && System::Char::IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}
} // namespace JsonTextParserCpp

Ref<JsonNode> JsonNode::Parse(Ref<System::String> source)
{
    using namespace JsonTextParserCpp;
    if (source.IsNull())
        ScriptRuntime::ThrowNullReference();
    const std::u16string_view text = source->View();
    std::vector<Ref<JsonNode>> stack;
    Ref<JsonNode> context;
    std::u16string token;
    Ref<System::String> tokenName = System::String::Empty();
    bool quoteMode = false;
    bool tokenIsQuoted = false;
    JsonTextCache texts;
    auto clearToken = [&] {
        token.clear();
        tokenName = System::String::Empty();
    };
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i];
        switch (c)
        {
            case u'{':
            case u'[':
            {
                if (quoteMode)
                {
                    token += c;
                    break;
                }
                Ref<JsonNode> opened = c == u'{' ? Ref<JsonNode>(New<JsonObject>()) : Ref<JsonNode>(New<JsonArray>());
                stack.push_back(opened);
                if (!IsNullLike(context.Get()))
                    context->Add(tokenName, opened);
                clearToken();
                context = opened;
                break;
            }
            case u'}':
            case u']':
                if (quoteMode)
                {
                    token += c;
                    break;
                }
                if (stack.empty())
                    ScriptRuntime::RaiseNew<System::Exception>("JSON parse: too many closing brackets.");
                stack.pop_back();
                if (!token.empty() || tokenIsQuoted)
                    AddParsedElement(context.Get(), token, tokenName, tokenIsQuoted, texts);
                tokenIsQuoted = false;
                clearToken();
                if (!stack.empty())
                    context = stack.back();
                break;
            case u':':
                if (quoteMode)
                {
                    token += c;
                    break;
                }
                tokenName = texts.Get(Trimmed(token));
                token.clear();
                tokenIsQuoted = false;
                break;
            case u'"':
                quoteMode = !quoteMode;
                tokenIsQuoted = tokenIsQuoted || quoteMode;
                break;
            case u',':
                if (quoteMode)
                {
                    token += c;
                    break;
                }
                if (!token.empty() || tokenIsQuoted)
                    AddParsedElement(context.Get(), token, tokenName, tokenIsQuoted, texts);
                clearToken();
                tokenIsQuoted = false;
                break;
            case u'\r':
            case u'\n':
                break;
            case u' ':
            case u'\t':
                if (quoteMode)
                    token += c;
                break;
            case u'\\':
                ++i; // outside quotes the pair is dropped
                if (!quoteMode)
                    break;
                if (i >= text.size())
                    ScriptRuntime::ThrowIndexOutOfRange();
                switch (text[i])
                {
                    case u'b': token += u'\b'; break;
                    case u'f': token += u'\f'; break;
                    case u'n': token += u'\n'; break;
                    case u'r': token += u'\r'; break;
                    case u't': token += u'\t'; break;
                    case u'u':
                    {
                        if (i + 4 >= text.size())
                            ScriptRuntime::ThrowArgumentOutOfRange("length");
                        int unit = 0;
                        for (size_t k = 1; k <= 4; ++k)
                        {
                            const int digit = HexDigitValue(text[i + k]);
                            if (digit < 0)
                                ScriptRuntime::RaiseNew<System::FormatException>(
                                    "JSON parse: a \\u escape needs four hexadecimal digits.");
                            unit = unit * 16 + digit;
                        }
                        token += static_cast<char16_t>(unit);
                        i += 4;
                        break;
                    }
                    default: token += text[i]; break;
                }
                break;
            default: token += c; break;
        }
    }
    if (quoteMode)
        ScriptRuntime::RaiseNew<System::Exception>("JSON parse: unbalanced quotation marks.");
    return context;
}
} // namespace Ostrevan
