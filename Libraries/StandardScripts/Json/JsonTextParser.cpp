// JsonNode.Parse: one pass over the text with an explicit stack of open containers, so nesting is limited
// only by memory. Scalars between delimiters are collected as raw text and classified when the delimiter
// comes; the reader is lenient by design (mismatched bracket kinds, missing colons, bare words, trailing
// text and containers left open are accepted, see the tests).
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

// One scalar, classified: quoted text is a string; bare true/false/null in any case are what they say
// (null: no node); a bare number is a number; any other bare word is a string.
Ref<JsonNode> ParsedElement(std::u16string_view text, bool quoted, JsonTextCache& texts)
{
    double number = 0.0;
    if (quoted)
        return New<JsonString>(texts.Get(text));
    if (EqualsLowerCase(text, u"true") || EqualsLowerCase(text, u"false"))
        return New<JsonBool>(EqualsLowerCase(text, u"true"));
    if (EqualsLowerCase(text, u"null"))
        return nullptr;
    if (ParseInvariantDouble(text, NumberGroups::Refused, number))
        return New<JsonNumber>(number);
    return New<JsonString>(System::String::New(text));
}

// The children of the open containers wait here, the innermost container's last, until their container
// closes (or the text ends): then it takes them all at once, its storage sized once for them instead of
// growing as they come.
class PendingChildren
{
public:
    void Open() { m_Starts.push_back(m_Children.size()); }
    void Add(Ref<System::String> key, Ref<JsonNode> node) { m_Children.push_back({std::move(key), std::move(node)}); }
    // Hands the innermost open container its children, in the order they came.
    void Close(JsonNode* container)
    {
        const size_t start = m_Starts.back();
        m_Starts.pop_back();
        const int32_t count = static_cast<int32_t>(m_Children.size() - start);
        if (count > 0 && container->get_Tag() == JsonNodeType::Object)
            static_cast<JsonObject*>(container)->GetMembers().EnsureCapacity(count);
        else if (count > 0 && container->get_Tag() == JsonNodeType::Array)
            static_cast<JsonArray*>(container)->Elements().EnsureCapacity(count);
        for (size_t i = start; i < m_Children.size(); ++i)
            container->Add(std::move(m_Children[i].key), std::move(m_Children[i].node));
        m_Children.resize(start);
    }

private:
    struct Child
    {
        Ref<System::String> key;
        Ref<JsonNode> node;
    };
    std::vector<Child> m_Children;
    std::vector<size_t> m_Starts; // where each open container's children begin, outermost first
};

// The characters the parser's switch handles; every other one just joins the token.
bool IsStructural(char16_t c)
{
    switch (c)
    {
        case u'{':
        case u'[':
        case u'}':
        case u']':
        case u':':
        case u'"':
        case u',':
        case u'\r':
        case u'\n':
        case u' ':
        case u'\t':
        case u'\\': return true;
        default: return false;
    }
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
    PendingChildren pending; // the children of the containers on the stack
    Ref<JsonNode> context;
    std::u16string token;
    Ref<System::String> tokenName; // the key of the next child; none (null) adds like the empty one
    bool quoteMode = false;
    bool tokenIsQuoted = false;
    JsonTextCache texts;
    // A child goes to the innermost open container; with none open, straight to the last one closed.
    auto addChild = [&](Ref<System::String> key, Ref<JsonNode> node) {
        if (stack.empty())
            context->Add(key, node);
        else
            pending.Add(std::move(key), std::move(node));
    };
    auto clearToken = [&] {
        token.clear();
        tokenName = nullptr;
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
                if (!IsNullLike(context.Get()))
                    addChild(std::move(tokenName), opened);
                stack.push_back(opened);
                pending.Open();
                clearToken();
                context = std::move(opened);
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
                if (!token.empty() || tokenIsQuoted)
                    pending.Add(std::move(tokenName), ParsedElement(token, tokenIsQuoted, texts));
                pending.Close(stack.back().Get());
                stack.pop_back();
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
                // A scalar outside every container has nowhere to go.
                if ((!token.empty() || tokenIsQuoted) && !context.IsNull())
                    addChild(std::move(tokenName), ParsedElement(token, tokenIsQuoted, texts));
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
            default:
            {
                // The run of ordinary characters up to the next one the switch handles, appended at once.
                size_t end = i + 1;
                while (end < text.size() && !IsStructural(text[end]))
                    ++end;
                token.append(text.substr(i, end - i));
                i = end - 1;
                break;
            }
        }
    }
    if (quoteMode)
        ScriptRuntime::RaiseNew<System::Exception>("JSON parse: unbalanced quotation marks.");
    if (stack.empty())
        return context;
    // The end of the text closes what it left open, as closing brackets would, and the outermost of
    // them is the result.
    Ref<JsonNode> outermost = stack.front();
    if (!token.empty() || tokenIsQuoted)
        pending.Add(std::move(tokenName), ParsedElement(token, tokenIsQuoted, texts));
    while (!stack.empty())
    {
        pending.Close(stack.back().Get());
        stack.pop_back();
    }
    return outermost;
}
} // namespace Ostrevan
