#pragma once
// System.Text.Encoding, UTF-8 in the class library's two behaviours: Encoding.UTF8 (and
// `new UTF8Encoding()`) replaces what it cannot convert (each malformed byte sequence decodes to
// U+FFFD, an unpaired surrogate encodes as U+FFFD), while `new UTF8Encoding(false, true)` raises
// DecoderFallbackException / EncoderFallbackException instead (the strict form binary writers and
// readers of stored data use); and UTF-32 little-endian (`new UTF32Encoding()`, the form fixed-width
// name fields of save files use), which always replaces: a unit above U+10FFFF, a surrogate or a
// trailing group of fewer than four bytes decodes to U+FFFD, an unpaired surrogate encodes as U+FFFD;
// and US-ASCII (ASCIIEncoding). No byte-order mark is written or skipped. Any thread.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>
#include <string_view>

namespace System
{
class String;
}

namespace System::Text
{
class DecoderFallbackException : public ArgumentException
{
    SCRIPT_CLASS(DecoderFallbackException, ArgumentException)
};

class EncoderFallbackException : public ArgumentException
{
    SCRIPT_CLASS(EncoderFallbackException, ArgumentException)
};

class Encoding : public Object
{
    SCRIPT_CLASS(Encoding, Object)

public:
    static ScriptRuntime::Ref<Encoding> get_UTF8();  // made once; replacing
    static ScriptRuntime::Ref<Encoding> get_ASCII(); // made once
    ScriptRuntime::Ref<String> get_WebName();        // "utf-8", "utf-32" or "us-ascii"
    int32_t get_CodePage() const { return m_CodePage; }

    // Null raises ArgumentNullException.
    ScriptRuntime::Ref<Array<uint8_t>> GetBytes(ScriptRuntime::Ref<String> s);
    int32_t GetByteCount(ScriptRuntime::Ref<String> s);
    ScriptRuntime::Ref<String> GetString(ScriptRuntime::Ref<Array<uint8_t>> bytes);
    // A negative index or count raises ArgumentOutOfRangeException, a range past the end ArgumentException.
    ScriptRuntime::Ref<String> GetString(ScriptRuntime::Ref<Array<uint8_t>> bytes, int32_t index, int32_t count);

    // C++ callers (binary readers and writers) that already hold the bytes or units.
    SCRIPT_HIDDEN ScriptRuntime::Ref<String> Decode(std::string_view bytes);
    SCRIPT_HIDDEN std::string Encode(std::u16string_view units);

    SCRIPT_HIDDEN static constexpr int32_t kUtf8CodePage = 65001;
    SCRIPT_HIDDEN static constexpr int32_t kUtf32LittleEndianCodePage = 12000;
    SCRIPT_HIDDEN static constexpr int32_t kAsciiCodePage = 20127;

    int32_t m_CodePage = kUtf8CodePage;
    bool m_ThrowOnInvalid = false;
};

class UTF8Encoding : public Encoding
{
    SCRIPT_CLASS(UTF8Encoding, Encoding)

public:
    void Ctor() { Encoding::Ctor(); }
    void Ctor(bool encoderShouldEmitUTF8Identifier) { Encoding::Ctor(); }
    // throwOnInvalidBytes chooses the strict form.
    void Ctor(bool encoderShouldEmitUTF8Identifier, bool throwOnInvalidBytes);
};

// Replaces with '?': a byte above 0x7F decodes to '?', a character above U+007F (a surrogate pair
// counting as one) encodes as one '?'.
class ASCIIEncoding : public Encoding
{
    SCRIPT_CLASS(ASCIIEncoding, Encoding)

public:
    void Ctor();
};

class UTF32Encoding : public Encoding
{
    SCRIPT_CLASS(UTF32Encoding, Encoding)

public:
    void Ctor();
    // Big-endian order is not offered (nothing stores it): it raises ArgumentException. The mark flag
    // only concerns the preamble, which is never written here.
    void Ctor(bool bigEndian, bool byteOrderMark);
};
} // namespace System::Text
