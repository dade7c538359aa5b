/*
 * Turns a text into its UTF-8 bytes, hashes them and writes two digits for each digest byte, high
 * half first. The whole path runs inside one try block, so a managed exception from any step ends
 * in the handler.
 */
#include "Libraries/StandardScripts/Codecs/Md5Text.h"

#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/MD5.h"

namespace Ostrevan
{
Ref<System::String> Md5Text::GetMd5Hex(Ref<System::String> text)
{
    try
    {
        // Thrown inside the try, so the caller gets the handler's result and not this exception.
        if (text.IsNull())
            ScriptRuntime::ThrowArgumentNull("text");
        Ref<System::Array<uint8_t>> bytes = System::Text::Encoding::get_UTF8()->GetBytes(text);
        Ref<System::Array<uint8_t>> digest = System::Security::Cryptography::MD5::Create()->ComputeHash(bytes);
        // Each byte in the one byte format, lower-case hexadecimal; below 16 the pad digit comes first.
        static constexpr char16_t kDigits[] = u"0123456789abcdef";
        static constexpr char16_t kPad = u'0';
        std::u16string hex;
        for (uint8_t b : *digest)
        {
            // Byte 10 gives "0a" and byte 175 gives "af"; dropping the pad would make the length
            // vary.
            if (b < 16)
                hex += kPad;
            else
                hex += kDigits[b >> 4];
            hex += kDigits[b & 15];
        }
        return System::String::New(hex);
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        QuarnEngine::Debug::LogException(exception.GetRef());
        return System::String::New(u"");
    }
}
} // namespace Ostrevan
