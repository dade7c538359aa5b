#pragma once
// A transition that fires once its event was raised while its owner state was active (raised at other
// times it is ignored); the owner's reset clears it. Its name is the method name of the event's first
// handler when the runtime knows that method, else the name given, else empty. A null event is warned
// about and never fires. Main thread.
#include "Libraries/StandardScripts/Sequences/SequenceTransition.h"

namespace Ostrevan
{
class EventTransition : public SequenceTransition
{
    SCRIPT_CLASS(EventTransition, SequenceTransition)

public:
    void Ctor(ScriptRuntime::Ref<SequenceState> owner, ScriptRuntime::Ref<SequenceState> target,
              ScriptRuntime::Ref<System::Action<>>& event);
    void Ctor(ScriptRuntime::Ref<SequenceState> owner, ScriptRuntime::Ref<SequenceState> target,
              ScriptRuntime::Ref<System::Action<>>& event, ScriptRuntime::Ref<System::String> name);

    void OnEvent();
    bool IsFired() { return fired; }
    void Reset() override { fired = false; }

    // The name of the event's first handler's method, else fallback (empty when null).
    static ScriptRuntime::Ref<System::String> NameOf(ScriptRuntime::Ref<System::Action<>> event,
                                                     ScriptRuntime::Ref<System::String> fallback);

    ScriptRuntime::Ref<SequenceState> owner;
    bool fired = false;
};
} // namespace Ostrevan
