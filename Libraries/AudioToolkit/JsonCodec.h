#pragma once
// JsonCodec: JSON text into generic containers and back. Objects read as maps of text to object, arrays
// as lists, every number as a double. Reading is forgiving about commas (optional, several in a row
// accepted) and ignores text after the first value; a structural error gives null and keeps the
// position where reading stopped, so LastErrorExcerpt can show the text around it. A number run that is
// not a number and a \u escape that is not four hexadecimal digits of a non-surrogate unit raise
// FormatException instead. Containers nested deeper than kMaxDepth count as a structural error. The
// last error and text are shared by every caller: main thread only.
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/StringBuilder.h"

#include <cstdint>
#include <string>

namespace OstrevanAudio
{
using ScriptRuntime::Ref;

class JsonCodec final : public System::Object
{
    SCRIPT_CLASS(JsonCodec, System::Object)

public:
    using ValueMap = System::Collections::Generic::Dictionary<System::String, System::Object>;
    using ValueList = System::Collections::Generic::List<System::Object>;

    // The value at the start of text, or null (a null text, a JSON null or a structural error).
    static Ref<System::Object> Decode(Ref<System::String> text);
    // Decode's value when it is a map (a list), else null.
    static Ref<ValueMap> DecodeToMap(Ref<System::String> text);
    static Ref<ValueList> DecodeToList(Ref<System::String> text);
    static bool DecodeSucceeded();
    // -1 after a decode that succeeded (and before the first).
    static int32_t LastErrorPosition();
    // The last text from five units before the error position to fifteen after it; empty without an error.
    static Ref<System::String> LastErrorExcerpt();

    // The value's JSON text; null when some part of it has no JSON form.
    static Ref<System::String> Encode(Ref<System::Object> value);
    static Ref<System::String> EncodeMap(Ref<ValueMap> value);
    static Ref<System::String> EncodeList(Ref<ValueList> value);
    // Appends a map or a list; false for anything else, null included.
    static bool EncodeContainer(Ref<System::Object> value, Ref<System::Text::StringBuilder> builder);

    SCRIPT_HIDDEN static constexpr int32_t kNoError = -1;
    SCRIPT_HIDDEN static constexpr int32_t kMaxDepth = 512;
    SCRIPT_HIDDEN static constexpr int32_t kBuilderCapacity = 2000;
    SCRIPT_HIDDEN static constexpr int32_t kExcerptBefore = 5;
    SCRIPT_HIDDEN static constexpr int32_t kExcerptAfter = 15;

private:
    SCRIPT_HIDDEN static inline int32_t s_LastErrorPosition = kNoError;
    SCRIPT_HIDDEN static inline std::u16string s_LastText;
};
} // namespace OstrevanAudio
