/*
 * Turns URL-encoded text or bytes back into plain ones. Both URLDecode overloads reject null and
 * share DecodeBytes, which works on raw bytes; the string overload converts to UTF-8 before it and
 * back after it.
 */
#include "ScriptAPI/QuarnWebRequest/UrlTranscoder.h"

#include <cstring>

namespace QuarnEngine
{
namespace UrlTranscoderCpp
{
// '0'..'9', 'A'..'K' and 'a'..'f' as their values (the letters after 'F' above 15); any other byte keeps
// its own code, which is above 15 as well.
int32_t Hex(uint8_t digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    // 55 is 'A' - 10, so 'F' gives 15 while 'G' gives 16, which DecodeBytes rejects.
    if (digit >= 'A' && digit <= 'K')
        return digit - 55;
    if (digit >= 'a' && digit <= 'f')
        return digit - 87;
    return digit;
}
} // namespace UrlTranscoderCpp

std::string UrlTranscoder::DecodeBytes(std::string_view bytes)
{
    std::string decoded;
    // The result never outgrows the input: each pass appends one byte and consumes one or three.
    decoded.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        // An escape needs two bytes after it; with fewer left, the escape character is copied
        // through unchanged.
        if (byte == kUrlSpace)
            decoded += ' ';
        else if (byte == kUrlEscapeChar && i + 2 < bytes.size())
        {
            const int32_t high = UrlTranscoderCpp::Hex(static_cast<uint8_t>(bytes[i + 1]));
            const int32_t low = UrlTranscoderCpp::Hex(static_cast<uint8_t>(bytes[i + 2]));
            // The digits "41" give 4 * 16 + 1 = 65, 'A'. One bad digit turns the whole escape into
            // a single kInvalidEscape, and both digits are still skipped.
            decoded += high > 15 || low > 15 ? static_cast<char>(kInvalidEscape) : static_cast<char>(high * 16 + low);
            i += 2;
        }
        else
            decoded += static_cast<char>(byte);
    }
    return decoded;
}

ScriptRuntime::Ref<System::Text::Encoding> UrlTranscoder::get_defaultEncoding()
{
    return System::Text::Encoding::get_ASCII();
}

ScriptRuntime::Ref<System::String> UrlTranscoder::URLDecode(ScriptRuntime::Ref<System::String> toEncode)
{
    if (toEncode.IsNull())
        ScriptRuntime::ThrowArgumentNull("toEncode");
    // UTF-8 is decoded last because one character may span several escapes: the bytes C3 and A9
    // only together make U+00E9.
    return System::Text::Encoding::get_UTF8()->Decode(DecodeBytes(toEncode->ToUtf8()));
}

ScriptRuntime::Ref<System::Array<uint8_t>> UrlTranscoder::URLDecode(ScriptRuntime::Ref<System::Array<uint8_t>> toEncode)
{
    if (toEncode.IsNull())
        ScriptRuntime::ThrowArgumentNull("toEncode");
    const std::string decoded =
        DecodeBytes(std::string_view(reinterpret_cast<const char*>(toEncode->Data()), static_cast<size_t>(toEncode->Length())));
    ScriptRuntime::Ref<System::Array<uint8_t>> result = System::Array<uint8_t>::New(static_cast<int32_t>(decoded.size()));
    // Empty input yields an empty array, not null, with nothing to copy.
    if (!decoded.empty())
        std::memcpy(result->Data(), decoded.data(), decoded.size());
    return result;
}
} // namespace QuarnEngine
