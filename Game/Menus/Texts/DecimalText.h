#pragma once
// A whole number as the counters and number texts show it: decimal digits, a minus sign below zero. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik::TextNumbers
{
ScriptRuntime::Ref<System::String> DecimalText(int32_t value);
} // namespace Brenvik::TextNumbers
