#pragma once
// A set of timed sounds of the sound design of animation events, under the event name that starts it. Main thread.
#include "Game/SceneStates/SoundEvents/TimedSound.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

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
} // namespace Brenvik
