/*
 * Decides whether a behaviour may use a dependency, from the dependency's status and value and
 * from the behaviour's own refresh state.
 */
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"

namespace Ostrevan
{
bool DependencyReadiness::IsInitializationComplete(Ref<System::Object> behaviour)
{
    Ref<IInitializable> initializable = ScriptRuntime::As<IInitializable>(behaviour.Get());
    return !initializable.IsNull() && initializable->get_Status() == kStatusCompleted;
}

bool DependencyReadiness::IsRefreshing(Ref<ExtendedBehaviour> behaviour)
{
    return behaviour->HasFlags(ExtendedBehaviour::kFullRefreshRunning) || !behaviour->changesInProcess.IsNull();
}

bool DependencyReadiness::IsDependencyReady(Ref<ExtendedBehaviour> behaviour, Ref<System::Object> dependency)
{
    if (behaviour.IsNull())
        ScriptRuntime::ThrowNullReference();
    if (dependency.IsNull())
        return false;
    // The cast is tested first because IsInitializationComplete also answers false for objects
    // that are not initialisable, and those must get past this check.
    if (!ScriptRuntime::As<IInitializable>(dependency.Get()).IsNull() && !IsInitializationComplete(dependency))
        return false;
    Ref<IValueSource> valueSource = ScriptRuntime::As<IValueSource>(dependency.Get());
    if (!valueSource.IsNull() && !valueSource->get_HasValue())
        return false;
    return !IsRefreshing(behaviour) || behaviour->HasChanged(dependency);
}
} // namespace Ostrevan
