#pragma once
// One sound of a set, at its time of state time after the event, repeated repeatCount times in all
// every repeatInterval seconds (no repeats without an interval). An empty id never plays.
#include "ScriptAPI/Core/ScriptableObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) TimedSound : public System::Object
{
    SCRIPT_CLASS(TimedSound, System::Object)

public:
    float time = 0.0f;
    Ref<System::String> audioId;
    bool playOverlapping = true; // false: skipped while the item plays
    bool asMusic = false;
    int32_t repeatCount = 1;
    float repeatInterval = 0.0f;
};
} // namespace Brenvik
