#pragma once
// Whether a behaviour may read a dependency it resolved. IsInitializationComplete: the object is an
// initialisable one whose status is 2 (initialised). IsDependencyReady: false while the dependency, when
// initialisable, is not initialised, or, when a value source, has no value; past that, during a refresh
// of the behaviour (its full refresh included) whether the dependency is among the changes the refresh
// reacts to, and outside any refresh true (asking HasChanged there would raise). A null dependency is
// never ready. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Ostrevan
{
class DependencyReadiness final : public System::Object
{
    SCRIPT_CLASS(DependencyReadiness, System::Object)

public:
    // False for null and for objects that are not initialisable.
    static bool IsInitializationComplete(Ref<System::Object> behaviour);
    static bool IsDependencyReady(Ref<ExtendedBehaviour> behaviour, Ref<System::Object> dependency);
    // Whether the behaviour runs a refresh now (the full one on activation, a deactivation's pre-refresh,
    // or a scheduled one).
    static bool IsRefreshing(Ref<ExtendedBehaviour> behaviour);
};
} // namespace Ostrevan
