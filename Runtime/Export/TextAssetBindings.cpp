// The natives of the script class QuarnEngine.TextAsset: the asset's bytes as text and as a byte
// array. A null receiver or a destroyed asset raises NullReferenceException. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Export/Utf8Repair.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"

#include <cstring>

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
    const core::string repaired = ReplaceMalformedUtf8(bytes.data(), bytes.size());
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
