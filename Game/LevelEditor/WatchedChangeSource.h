#pragma once
// WatchedChangeSource: a component whose change event the editor's tools watch: a tool cancels the
// operation it has in progress when the source reports a change. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class WatchedChangeSource final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(WatchedChangeSource, Ostrevan::ExtendedBehaviour)

public:
    // One a level: the tools find it by type.
    bool IsSingletonObject() override { return true; }
    // Raises Changed, then notifies the change listeners.
    void ReportChange();

    SCRIPT_EVENT(Changed, System::Action<>)
};
} // namespace Brenvik
