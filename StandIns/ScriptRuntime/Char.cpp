#include "StandIns/ScriptRuntime/Char.h"

#include <unicode/uchar.h>

namespace System
{
namespace CharDetail
{
int8_t CategoryOf(char16_t c)
{
    return u_charType(static_cast<UChar32>(c));
}
// A mapping that leaves the basic plane (none does today) keeps the unit.
char16_t Unit(UChar32 mapped, char16_t original)
{
    return mapped >= 0 && mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : original;
}
} // namespace CharDetail

bool Char::IsLetter(char16_t c)
{
    const int8_t category = CharDetail::CategoryOf(c);
    return category == U_UPPERCASE_LETTER || category == U_LOWERCASE_LETTER || category == U_TITLECASE_LETTER ||
           category == U_MODIFIER_LETTER || category == U_OTHER_LETTER;
}

bool Char::IsDigit(char16_t c)
{
    return CharDetail::CategoryOf(c) == U_DECIMAL_DIGIT_NUMBER;
}

bool Char::IsLetterOrDigit(char16_t c)
{
    // The ASCII letters and digits are the only letters and decimal digits below 0x80: a text's words
    // are read a character at a time, with no category look-up for the common case.
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
    return IsLetter(c) || IsDigit(c);
}

bool Char::IsLower(char16_t c)
{
    return CharDetail::CategoryOf(c) == U_LOWERCASE_LETTER;
}

bool Char::IsUpper(char16_t c)
{
    return CharDetail::CategoryOf(c) == U_UPPERCASE_LETTER;
}

bool Char::IsPunctuation(char16_t c)
{
    const int8_t category = CharDetail::CategoryOf(c);
    return category == U_CONNECTOR_PUNCTUATION || category == U_DASH_PUNCTUATION || category == U_START_PUNCTUATION ||
           category == U_END_PUNCTUATION || category == U_INITIAL_PUNCTUATION || category == U_FINAL_PUNCTUATION ||
           category == U_OTHER_PUNCTUATION;
}

char16_t Char::ToUpper(char16_t c)
{
    return CharDetail::Unit(u_toupper(static_cast<UChar32>(c)), c);
}

char16_t Char::ToLower(char16_t c)
{
    return CharDetail::Unit(u_tolower(static_cast<UChar32>(c)), c);
}
} // namespace System
