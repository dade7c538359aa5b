/*
 * Lets engine code use a script string's characters in place, and hashes a string's UTF-8 form
 * into an identifier. The hash takes one of two routes, a direct one for pure ASCII and a
 * converting one for the rest, and both feed the same bytes that a full conversion would give.
 */
#include "Runtime/Scripting/Backend/ScriptingStringText.h"

#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/TextUtil.h"

void BorrowScriptString(UTF16String& text, ScriptingStringPtr string)
{
    if (string == nullptr)
    {
        text.BorrowUTF16(nullptr, 0);
        return;
    }
    text.BorrowUTF16(ScriptingStringGetChars(string), ScriptingStringGetLength(string));
}

uint32_t PropertyNameFromString(ScriptingStringPtr string)
{
    uint32_t state = CRC32Begin();
    if (string == nullptr)
        return CRC32End(state);
    const char16_t* chars = ScriptingStringGetChars(string);
    const int32_t length = ScriptingStringGetLength(string);
    // Stops at the first unit of 128 or more. An empty string counts as ASCII and feeds no bytes,
    // so it gets the same identifier as null.
    bool ascii = true;
    for (int32_t i = 0; i < length && ascii; ++i)
        ascii = chars[i] < 128;
    if (ascii)
    {
        // ASCII is its own UTF-8: hash the low bytes without building a string.
        uint8_t bytes[256];
        // The CRC state carries over from block to block, so the split does not affect the result:
        // 600 units go in as 256, 256 and 88 bytes.
        for (int32_t done = 0; done < length;)
        {
            int32_t count = 0;
            for (; count < static_cast<int32_t>(sizeof(bytes)) && done + count < length; ++count)
                bytes[count] = static_cast<uint8_t>(chars[done + count]);
            CRC32Update(&state, bytes, bytes + count);
            done += count;
        }
    }
    else
    {
        // Low bytes alone would be wrong here: U+00E9 is the two bytes C3 A9 in UTF-8, not the
        // single byte E9.
        BindingStringArgument argument;
        argument.string = string;
        const core::string utf8 = BindingStringToCoreString(argument);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8.c_str());
        CRC32Update(&state, bytes, bytes + utf8.size());
    }
    return CRC32End(state);
}
