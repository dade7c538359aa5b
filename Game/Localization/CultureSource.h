#pragma once
// CultureSource: the number culture of the shown texts. The runtime has one culture, the invariant one,
// so its decimal separator is "." and it has no group separator in use. Formats take "F" and a digit
// count (fixed decimals); Parse takes an optional leading sign, digits and one decimal separator, and
// nothing else: no white space, no group separator, no exponent. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class CultureSource final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CultureSource, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr char16_t kDecimalSeparator = u'.';
    // Fixed decimals, then the count ("F2": two); any other format shows two decimals.
    SCRIPT_HIDDEN static constexpr char16_t kFixedFormat = u'F';
    SCRIPT_HIDDEN static constexpr int kDefaultDecimals = 2;

    void Ctor();
    // One a scene, found from anywhere.
    bool IsSingletonObject() override { return true; }
    Ref<System::String> Format(float value, Ref<System::String> format) { return FormatNumber(value, format); }
    // False, with value untouched, when the text is not a plain decimal number.
    bool TryParse(Ref<System::String> text, ScriptRuntime::Out<float> value) { return TryParseNumber(text, value); }
    // The same in the one culture, without a component.
    static Ref<System::String> FormatNumber(float value, Ref<System::String> format);
    static bool TryParseNumber(Ref<System::String> text, ScriptRuntime::Out<float> value);
};
} // namespace Brenvik
