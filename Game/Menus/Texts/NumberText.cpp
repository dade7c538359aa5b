/*
 * Puts the decimal digits of the number between the two fixed texts, so the default 1 reads "(1)".
 */
#include "Game/Menus/Texts/NumberText.h"

#include "Game/Menus/Texts/DecimalText.h"

#include <string>

namespace Brenvik
{
using TextNumbers::DecimalText;

Ref<System::String> NumberText::GetText()
{
    return System::String::Concat(System::String::Concat(SCRIPT_STR(kBefore).Get(), DecimalText(number).Get()).Get(),
                                  SCRIPT_STR(kAfter).Get());
}
} // namespace Brenvik
