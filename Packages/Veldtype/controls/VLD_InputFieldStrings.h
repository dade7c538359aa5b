#pragma once
// The input field's fixed texts and characters, in one place.
#include "StandIns/ScriptRuntime/String.h"

#include <cstdint>
#include <string_view>

namespace Veldtype::VLD_InputFieldStrings
{
// Ends every label: a character record that draws nothing and has no width, so the caret after the
// last character has a record of its own.
constexpr char16_t kLabelSuffix = u'\u200B';
// Word motion stops after these.
constexpr char16_t kWordSeparators[6] = {u' ', u'\t', u'\n', u'\r', u'\v', u'\u2028'};
constexpr std::u16string_view kDecimalPointMarker = u".";
constexpr char16_t kApostrophe = u'\'';
constexpr std::u16string_view kApostropheMarker = u"'";
constexpr std::u16string_view kEmailSpecialCharacters = u"!#$%&'*+-/=?^_`{|}~";
constexpr std::u16string_view kSelectAllCommand = u"SelectAll";
// Follows the field's own name in the caret object's name.
constexpr const char* kCaretObjectSuffix = " Input Caret";
// Typed as "end of text" by some keyboards; taken as a line feed.
constexpr char16_t kEndOfText = 3;

inline std::u16string_view ViewOf(const ScriptRuntime::Ref<System::String>& s)
{
    return s.IsNull() ? std::u16string_view{} : s->View();
}
} // namespace Veldtype::VLD_InputFieldStrings
