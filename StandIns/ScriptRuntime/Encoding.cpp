/*
 * Strings are converted to and from bytes in UTF-8, UTF-32 or ASCII. The constructors merely set
 * m_CodePage and m_ThrowOnInvalid, and Decode and Encode branch on those fields rather than on the
 * object's class. GetBytes, GetByteCount and GetString check their arguments and then go through
 * that same pair, so a change to a converter reaches them all. Conversion writes nothing to the
 * encoding object, which lets one instance serve many callers.
 */
#include "StandIns/ScriptRuntime/Encoding.h"

#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/Utf.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace System::Text
{
using ScriptRuntime::Ref;

namespace EncodingCpp
{
// The exception type is the template argument, so the decoder and encoder paths share this code.
// The message is set after construction.
template <class T> [[noreturn]] void RaiseFallback(const std::string& message)
{
    Ref<T> exception = ScriptRuntime::New<T>();
    exception->SetMessage(String::FromUtf8(message));
    ScriptRuntime::Raise(exception);
}

// This fits in one UTF-16 unit, which the direct cast in DecodeUtf32 depends on.
constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// The caller must already have excluded surrogates and values above 0x10FFFF; they are not checked
// here.
void AppendCodePoint(std::u16string& text, char32_t point)
{
    if (point < 0x10000)
    {
        text += static_cast<char16_t>(point);
        return;
    }
    // The remaining 20 bits are split in two halves of ten. U+1F600 leaves 0xF600, whose upper
    // half 0x3D gives 0xD83D and whose lower half 0x200 gives 0xDE00.
    point -= 0x10000;
    text += static_cast<char16_t>(0xD800 + (point >> 10));
    text += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
}

Ref<String> DecodeUtf32(std::string_view bytes)
{
    std::u16string text;
    // One unit per group plus one for a cut-off tail. Points above U+FFFF take two units, so the
    // string may still grow.
    text.reserve(bytes.size() / 4 + 1);
    size_t at = 0;
    for (; at + 4 <= bytes.size(); at += 4)
    {
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        // Building the number by shifts makes it independent of the machine's byte order and
        // alignment: 00 F6 01 00 reads as 0x1F600. Widening to uint32_t first keeps the shift by
        // 24 out of the sign bit of an int.
        const uint32_t unit = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        AppendCodePoint(text, unit > 0x10FFFF || IsSurrogate(unit) ? kReplacement : static_cast<char32_t>(unit));
    }
    // One to three leftover bytes become a single replacement: six bytes give one decoded group
    // and one U+FFFD.
    if (at < bytes.size())
        text += static_cast<char16_t>(kReplacement);
    return String::New(text);
}

std::string EncodeUtf32(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size() * 4);
    for (size_t i = 0; i < units.size(); ++i)
    {
        char32_t point = units[i];
        // The length test comes before units[i + 1] is read. A valid pair is consumed whole by the
        // ++i: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A half without its partner
        // falls to the branch below.
        if (point >= 0xD800 && point <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
            point = 0x10000 + ((point - 0xD800) << 10) + (units[++i] - 0xDC00);
        else if (IsSurrogate(point))
            point = kReplacement;
        // The lowest byte goes out first, four bytes for each point.
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>((point >> shift) & 0xFF);
    }
    return out;
}

Ref<String> DecodeAscii(std::string_view bytes)
{
    std::string text(bytes);
    for (char& byte : text)
    {
        // The cast is needed because char may be signed, which would make high bytes negative.
        // After this loop the text is plain ASCII and therefore valid UTF-8, so each input byte
        // yields one character.
        if (static_cast<uint8_t>(byte) > 0x7F)
            byte = '?';
    }
    return String::FromUtf8(text);
}

std::string EncodeAscii(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
            ++i; // one character, one replacement
        // After a skipped pair, unit still holds the high surrogate, which is above 0x7F and so
        // gives the single '?'. A lone surrogate ends the same way.
        out += unit <= 0x7F ? static_cast<char>(unit) : '?';
    }
    return out;
}
} // namespace EncodingCpp

Ref<Encoding> Encoding::get_UTF8()
{
    // C++ initialises a local static once, even when several threads arrive together. Callers
    // share this object, so changing its fields would change the conversion for all of them.
    static const Ref<Encoding> s_Utf8 = ScriptRuntime::New<UTF8Encoding>();
    return s_Utf8;
}

Ref<Encoding> Encoding::get_ASCII()
{
    static const Ref<Encoding> s_Ascii = ScriptRuntime::New<ASCIIEncoding>();
    return s_Ascii;
}

Ref<String> Encoding::get_WebName()
{
    if (m_CodePage == kAsciiCodePage)
        return String::FromUtf8("us-ascii");
    return String::FromUtf8(m_CodePage == kUtf32LittleEndianCodePage ? "utf-32" : "utf-8");
}

Ref<String> Encoding::Decode(std::string_view bytes)
{
    if (m_CodePage == kUtf32LittleEndianCodePage)
        return EncodingCpp::DecodeUtf32(bytes);
    if (m_CodePage == kAsciiCodePage)
        return EncodingCpp::DecodeAscii(bytes);
    size_t invalidAt = 0;
    // The counting pass runs in strict mode alone. A negative count signals malformed input, and
    // invalidAt then indexes the byte quoted in the message.
    if (m_ThrowOnInvalid && ScriptRuntime::CountUtf16FromUtf8(bytes.data(), bytes.size(), &invalidAt) < 0)
    {
        char message[128];
        std::snprintf(message, sizeof(message),
                      "Unable to translate bytes [%02X] at index %zu from specified code page to Unicode.",
                      static_cast<uint8_t>(bytes[invalidAt]), invalidAt);
        EncodingCpp::RaiseFallback<DecoderFallbackException>(message);
    }
    return String::FromUtf8(bytes);
}

std::string Encoding::Encode(std::u16string_view units)
{
    if (m_CodePage == kUtf32LittleEndianCodePage)
        return EncodingCpp::EncodeUtf32(units);
    if (m_CodePage == kAsciiCodePage)
        return EncodingCpp::EncodeAscii(units);
    // Replacing mode skips the search and uses -1, the same value that stands for no unpaired
    // surrogate.
    const int64_t unpaired = m_ThrowOnInvalid ? ScriptRuntime::FindUnpairedSurrogate(units.data(), units.size()) : -1;
    if (unpaired >= 0)
    {
        char message[128];
        std::snprintf(message, sizeof(message),
                      "Unable to translate Unicode character \\u%04X at index %lld to specified code page.",
                      static_cast<unsigned>(units[static_cast<size_t>(unpaired)]), static_cast<long long>(unpaired));
        EncodingCpp::RaiseFallback<EncoderFallbackException>(message);
    }
    // Three bytes per unit is the upper bound: a single unit needs at most three, and a surrogate
    // pair needs four for two units. The buffer is then cut to the length written, so "é" reserves
    // three bytes and keeps two.
    std::string out(units.size() * 3, '\0');
    out.resize(ScriptRuntime::EncodeUtf16ToUtf8(units.data(), units.size(), out.data()));
    return out;
}

Ref<Array<uint8_t>> Encoding::GetBytes(Ref<String> s)
{
    if (s.IsNull())
        ScriptRuntime::ThrowArgumentNull("s");
    const std::string encoded = Encode(s->View());
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(encoded.size()));
    // An empty string still returns an array, of length zero, and there is nothing to copy.
    if (!encoded.empty())
        std::memcpy(bytes->Data(), encoded.data(), encoded.size());
    return bytes;
}

int32_t Encoding::GetByteCount(Ref<String> s)
{
    if (s.IsNull())
        ScriptRuntime::ThrowArgumentNull("s");
    // This performs the full conversion, so the count agrees with the length from GetBytes, and
    // the strict form raises here too.
    return static_cast<int32_t>(Encode(s->View()).size());
}

Ref<String> Encoding::GetString(Ref<Array<uint8_t>> bytes)
{
    if (bytes.IsNull())
        ScriptRuntime::ThrowArgumentNull("bytes");
    return GetString(bytes, 0, bytes->Length());
}

Ref<String> Encoding::GetString(Ref<Array<uint8_t>> bytes, int32_t index, int32_t count)
{
    if (bytes.IsNull())
        ScriptRuntime::ThrowArgumentNull("bytes");
    if (index < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("index");
    if (count < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("count");
    // Subtracting cannot overflow once index is known to be non-negative, whereas index + count
    // could. With length 10, index 4 and count 7, 6 < 7 raises; index 10 with count 0 passes and
    // decodes nothing.
    if (bytes->Length() - index < count)
        ScriptRuntime::ThrowArgument("Index and count must refer to a location within the buffer.", "bytes");
    return Decode(std::string_view(reinterpret_cast<const char*>(bytes->Data()) + index, static_cast<size_t>(count)));
}

void UTF8Encoding::Ctor(bool encoderShouldEmitUTF8Identifier, bool throwOnInvalidBytes)
{
    Encoding::Ctor();
    // m_CodePage keeps its UTF-8 default, so just the handling of malformed input is chosen here.
    m_ThrowOnInvalid = throwOnInvalidBytes;
}

void ASCIIEncoding::Ctor()
{
    Encoding::Ctor();
    // The code page is what routes Decode and Encode to the ASCII converters. They return before
    // m_ThrowOnInvalid is looked at, so that flag has no influence here.
    m_CodePage = kAsciiCodePage;
}

void UTF32Encoding::Ctor()
{
    Encoding::Ctor();
    m_CodePage = kUtf32LittleEndianCodePage;
}

void UTF32Encoding::Ctor(bool bigEndian, bool byteOrderMark)
{
    if (bigEndian)
        ScriptRuntime::ThrowArgument("Big-endian UTF-32 is not supported.", "bigEndian");
    Ctor();
}
} // namespace System::Text
