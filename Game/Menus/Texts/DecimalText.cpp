/*
 * Formats the integer as plain digits without grouping, so 1200 gives "1200".
 */
#include "Game/Menus/Texts/DecimalText.h"

#include <string>

namespace Brenvik::TextNumbers
{
ScriptRuntime::Ref<System::String> DecimalText(int32_t value)
{
    return System::String::FromUtf8(std::to_string(value));
}
} // namespace Brenvik::TextNumbers
