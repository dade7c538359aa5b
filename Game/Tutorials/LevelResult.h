#pragma once
// LevelResult: the announcement that the player reached a level's result. Reached is one-shot: Raise
// calls its handlers once and clears them, so a handler hears one result and subscribes again for the
// next. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelResult final : public System::Object
{
    SCRIPT_CLASS(LevelResult, System::Object)

public:
    static void Raise()
    {
        Ref<System::Action<>> handlers = reached;
        reached = Ref<System::Action<>>();
        if (handlers)
            handlers->Invoke();
    }

    SCRIPT_STATIC_EVENT_ON(Reached, reached, System::Action<>)

    static inline Ref<System::Action<>> reached;
};
} // namespace Brenvik
