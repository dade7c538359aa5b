/*
 * Renders numbers as text for two labels: the counter label hands its counter's value to the
 * shared decimal helper, and the number text wraps its own number, so 7 becomes "(7)".
 */
#include "Game/Menus/TextLabels.h"

#include <string>

namespace Brenvik
{
namespace
{
Ref<System::String> DecimalText(int32_t value)
{
    return System::String::FromUtf8(std::to_string(value));
}
} // namespace

Ref<System::String> CounterLabel::Format(Ref<StatisticsCounter> from)
{
    if (from.IsNull())
        return Ref<System::String>();
    return DecimalText(from->get_Value());
}

Ref<System::String> NumberText::GetText()
{
    return System::String::Concat(System::String::Concat(SCRIPT_STR(kBefore).Get(), DecimalText(number).Get()).Get(),
                                  SCRIPT_STR(kAfter).Get());
}
} // namespace Brenvik
