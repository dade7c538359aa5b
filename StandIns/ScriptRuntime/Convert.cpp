#include "StandIns/ScriptRuntime/Convert.h"

#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/String.h"

#include "Runtime/Utilities/Base64.h"

#include <string>

namespace System
{
using ScriptRuntime::Ref;

namespace ConvertCpp
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsSkipped(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsInAlphabet(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
}

[[noreturn]] void RaiseFormat(const char* message)
{
    Ref<FormatException> exception = ScriptRuntime::New<FormatException>();
    exception->SetMessage(String::FromUtf8(message));
    ScriptRuntime::Raise(exception);
}

// The significant characters of the text (ASCII, whitespace dropped) once it passes the strict rules.
std::string CheckedBase64Text(std::u16string_view text)
{
    std::string significant;
    significant.reserve(text.size());
    size_t padding = 0;
    for (char16_t c : text)
    {
        if (IsSkipped(c))
            continue;
        if (c == u'=')
            ++padding;
        else if (!IsInAlphabet(c) || padding > 0)
            RaiseFormat("The input is not a valid Base-64 string as it contains a non-base 64 character, more than two "
                        "padding characters, or an illegal character among the padding characters.");
        significant.push_back(static_cast<char>(c));
    }
    if (significant.size() % 4 != 0)
        RaiseFormat("Invalid length for a Base-64 char array or string.");
    if (padding > 2)
        RaiseFormat("The input is not a valid Base-64 string as it contains a non-base 64 character, more than two "
                    "padding characters, or an illegal character among the padding characters.");
    return significant;
}
} // namespace ConvertCpp

Ref<String> Convert::ToBase64String(Ref<Array<uint8_t>> inArray)
{
    if (inArray.IsNull())
        ScriptRuntime::ThrowArgumentNull("inArray");
    return ToBase64String(inArray, 0, inArray->Length());
}

Ref<String> Convert::ToBase64String(Ref<Array<uint8_t>> inArray, int32_t offset, int32_t length)
{
    if (inArray.IsNull())
        ScriptRuntime::ThrowArgumentNull("inArray");
    if (length < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("length");
    if (offset < 0 || offset > inArray->Length() - length)
        ScriptRuntime::ThrowArgumentOutOfRange("offset");
    const uint8_t* bytes = inArray->Data() + offset;
    std::u16string text;
    text.reserve((static_cast<size_t>(length) + 2) / 3 * 4);
    for (int32_t i = 0; i < length; i += 3)
    {
        const int32_t taken = length - i < 3 ? length - i : 3;
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (taken > 1)
            group |= uint32_t(bytes[i + 1]) << 8;
        if (taken > 2)
            group |= bytes[i + 2];
        for (int32_t k = 0; k < 4; ++k)
            text.push_back(k <= taken ? static_cast<char16_t>(ConvertCpp::kAlphabet[(group >> (18 - 6 * k)) & 63])
                                      : u'=');
    }
    return String::New(text);
}

Ref<Array<uint8_t>> Convert::FromBase64String(Ref<String> s)
{
    if (s.IsNull())
        ScriptRuntime::ThrowArgumentNull("s");
    const std::string text = ConvertCpp::CheckedBase64Text(s->View());
    const size_t size = Base64Decode(text.data(), text.size(), nullptr, 0);
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(size));
    if (size > 0)
        Base64Decode(text.data(), text.size(), bytes->Data(), size);
    return bytes;
}
} // namespace System
