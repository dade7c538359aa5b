#pragma once
// TextBuilder: a reusable text buffer for labels rebuilt on every refresh (a cost, a count): emptied with
// set_Length(0) and filled with Append, so the label allocates only the finished string. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>

namespace Brenvik
{
using ScriptRuntime::Ref;

class TextBuilder final : public System::Object
{
    SCRIPT_CLASS(TextBuilder, System::Object)

public:
    void Ctor(int32_t capacity);

    int32_t get_Length() { return static_cast<int32_t>(m_Units.size()); }
    // Cuts the text to the length; a longer length than the text's, or a negative one, raises
    // ArgumentOutOfRangeException.
    void set_Length(int32_t value);
    // Null appends nothing.
    Ref<TextBuilder> Append(Ref<System::String> text);
    // Decimal digits, with a minus sign below 0.
    Ref<TextBuilder> Append(int32_t value);
    // "True" or "False", the boolean's text form.
    Ref<TextBuilder> Append(bool value);
    Ref<System::String> ToString() override;

private:
    SCRIPT_HIDDEN std::u16string m_Units;
};
} // namespace Brenvik
