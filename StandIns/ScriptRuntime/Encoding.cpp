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
template <class T> [[noreturn]] void RaiseFallback(const std::string& message)
{
    Ref<T> exception = ScriptRuntime::New<T>();
    exception->SetMessage(String::FromUtf8(message));
    ScriptRuntime::Raise(exception);
}
} // namespace EncodingCpp

Ref<Encoding> Encoding::get_UTF8()
{
    static const Ref<Encoding> s_Utf8 = ScriptRuntime::New<UTF8Encoding>();
    return s_Utf8;
}

Ref<String> Encoding::get_WebName()
{
    return String::FromUtf8("utf-8");
}

Ref<String> Encoding::Decode(std::string_view bytes)
{
    size_t invalidAt = 0;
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
    const int64_t unpaired = m_ThrowOnInvalid ? ScriptRuntime::FindUnpairedSurrogate(units.data(), units.size()) : -1;
    if (unpaired >= 0)
    {
        char message[128];
        std::snprintf(message, sizeof(message),
                      "Unable to translate Unicode character \\u%04X at index %lld to specified code page.",
                      static_cast<unsigned>(units[static_cast<size_t>(unpaired)]), static_cast<long long>(unpaired));
        EncodingCpp::RaiseFallback<EncoderFallbackException>(message);
    }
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
    if (!encoded.empty())
        std::memcpy(bytes->Data(), encoded.data(), encoded.size());
    return bytes;
}

int32_t Encoding::GetByteCount(Ref<String> s)
{
    if (s.IsNull())
        ScriptRuntime::ThrowArgumentNull("s");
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
    if (bytes->Length() - index < count)
        ScriptRuntime::ThrowArgument("Index and count must refer to a location within the buffer.", "bytes");
    return Decode(std::string_view(reinterpret_cast<const char*>(bytes->Data()) + index, static_cast<size_t>(count)));
}

void UTF8Encoding::Ctor(bool encoderShouldEmitUTF8Identifier, bool throwOnInvalidBytes)
{
    Encoding::Ctor();
    m_ThrowOnInvalid = throwOnInvalidBytes;
}
} // namespace System::Text
