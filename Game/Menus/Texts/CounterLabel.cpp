/*
 * Turns the counter's value into decimal text, or into a null reference when no counter is given.
 */
#include "Game/Menus/Texts/CounterLabel.h"

#include "Game/Menus/Texts/DecimalText.h"

#include <string>

namespace Brenvik
{
using TextNumbers::DecimalText;

Ref<System::String> CounterLabel::Format(Ref<StatisticsCounter> from)
{
    if (from.IsNull())
        return Ref<System::String>();
    return DecimalText(from->get_Value());
}
} // namespace Brenvik
