#pragma once
// QuarnEngine.UrlTranscoder: percent-decoding of URL text. A '+' becomes a space, a '%' with two bytes
// after it becomes the byte those two hexadecimal digits give ('?' when either is no digit), every
// other byte is copied, a '%' with fewer than two bytes after it too. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace QuarnEngine
{
class UrlTranscoder final : public System::Object
{
    SCRIPT_CLASS(UrlTranscoder, System::Object)

public:
    // The text's UTF-8 bytes decoded, read back as UTF-8. Null raises ArgumentNullException.
    static ScriptRuntime::Ref<System::String> URLDecode(ScriptRuntime::Ref<System::String> toEncode);
    static ScriptRuntime::Ref<System::Array<uint8_t>> URLDecode(ScriptRuntime::Ref<System::Array<uint8_t>> toEncode);
    // The module's default encoding: US-ASCII (Encoding.ASCII).
    static ScriptRuntime::Ref<System::Text::Encoding> get_defaultEncoding();

    // The decoding on C++ bytes, for the URL rules.
    SCRIPT_HIDDEN static std::string DecodeBytes(std::string_view bytes);
    SCRIPT_HIDDEN static std::string DecodeUtf8(const std::string& text) { return DecodeBytes(text); }

    SCRIPT_HIDDEN static constexpr uint8_t kUrlEscapeChar = '%';
    SCRIPT_HIDDEN static constexpr uint8_t kUrlSpace = '+';
    // The byte an escape of two bytes that are not both hexadecimal digits yields.
    SCRIPT_HIDDEN static constexpr uint8_t kInvalidEscape = '?';
};
} // namespace QuarnEngine
