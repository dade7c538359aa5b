#pragma once
// The settings components' shared step: their apply event raised, to the handlers seen at the call. Main thread.
#include "StandIns/ScriptRuntime/Delegate.h"

namespace Brenvik::SettingsDetail
{
using ScriptRuntime::Ref;

inline void Raise(const Ref<System::Action<>>& handlers)
{
    if (Ref<System::Action<>> seen = handlers.LoadAtomic())
        seen->Invoke();
}
} // namespace Brenvik::SettingsDetail
