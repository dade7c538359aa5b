// The natives of the script class QuarnEngine.TextAsset: the asset's bytes as text and as a byte
// array. A null receiver or a destroyed asset raises NullReferenceException. Main thread.
#include "Generated/ScriptBindingSignatures.h"
#include "Runtime/Export/ScriptBindingObjects.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/ScriptingArray.h"
#include "Runtime/ScriptingBackend/ScriptingString.h"

#include <cstdint>
#include <cstring>

namespace TextAssetBindingsCpp
{
// The length of the well-formed UTF-8 sequence at `bytes` (1 to 4), or 0 when none starts there
// (a stray continuation byte, a truncated or overlong form, a surrogate, a code point past U+10FFFF).
size_t WellFormedLength(const unsigned char* bytes, size_t left)
{
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    uint32_t codePoint = 0;
    uint32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    else
        return 0;
    if (left < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// The bytes with every byte that starts no well-formed sequence replaced by U+FFFD, so that one bad
// byte costs one character rather than the whole text.
core::string WithReplacementCharacters(const core::string& bytes)
{
    core::string repaired(kMemTempAlloc);
    repaired.reserve(bytes.size() + 8);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t at = 0; at < bytes.size();)
    {
        const size_t length = WellFormedLength(data + at, bytes.size() - at);
        if (length == 0)
        {
            repaired.append("\xEF\xBF\xBD");
            ++at;
            continue;
        }
        repaired.append(bytes.data() + at, length);
        at += length;
    }
    return repaired;
}
} // namespace TextAssetBindingsCpp

namespace TextAssetBindings
{
// Bytes that are not UTF-8 become U+FFFD each; the rest of the text is kept.
ScriptingStringPtr get_text(ScriptingObjectPtr self)
{
    const core::string& bytes = GetNativeOfScriptObject<TextAsset>(self).GetScript();
    ScriptingStringPtr text = ScriptingStringNewUTF16(bytes.data(), bytes.size());
    if (bytes.empty() || ScriptingStringGetLength(text) != 0)
        return text;
    // The decoder gives the empty string for text with any malformed sequence.
    const core::string repaired = TextAssetBindingsCpp::WithReplacementCharacters(bytes);
    return ScriptingStringNewUTF16(repaired.data(), repaired.size());
}

// A copy, so that script code cannot change the asset; empty, never null, for an empty asset.
ScriptingArrayPtr get_bytes(ScriptingObjectPtr self)
{
    const core::string& bytes = GetNativeOfScriptObject<TextAsset>(self).GetScript();
    const int32_t length = static_cast<int32_t>(bytes.size());
    ScriptingArrayPtr array = ScriptingArrayNew(GetCommonScriptingClasses().byte, 1, length);
    if (length > 0)
        std::memcpy(ScriptingArrayGetElementAddress(array, 1, 0), bytes.data(), bytes.size());
    return array;
}
} // namespace TextAssetBindings
