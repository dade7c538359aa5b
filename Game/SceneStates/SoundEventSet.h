#pragma once
// The sound design of animation events (scene data and a shared asset): a timed sound, a set of them
// under the event name that starts it, and the configuration asset holding the sets. Main thread.
#include "ScriptAPI/Core/ScriptableObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// One sound of a set, at its time of state time after the event, repeated repeatCount times in all
// every repeatInterval seconds (no repeats without an interval). An empty id never plays.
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

class SCRIPT_ATTR(Serializable) SoundEventSet : public System::Object
{
    SCRIPT_CLASS(SoundEventSet, System::Object)

public:
    // Every entry followed by its repeats (copies playing once), in entry order; also kept as schedule.
    Ref<System::Collections::Generic::List<TimedSound>> BuildSchedule();

    Ref<System::String> eventName;
    Ref<System::Array<TimedSound>> entries;
    Ref<System::Collections::Generic::List<TimedSound>> schedule; // built at run time
};

class SoundEventConfig final : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(SoundEventConfig, QuarnEngine::ScriptableObject)

public:
    Ref<System::Array<SoundEventSet>> soundSets;
};
} // namespace Brenvik
