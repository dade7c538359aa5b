#pragma once
// The registered single instances: one object per exact runtime type of the behaviours that say they are
// single-instance objects, filled by ExtendedBehaviour.Awake and emptied by ExtendedBehaviour.OnDestroy.
// Main thread.
#include "ScriptAPI/MonoBehaviour.h"

namespace Ostrevan
{
class ComponentRegistry : public System::Object
{
    SCRIPT_CLASS(ComponentRegistry, System::Object)

public:
    static ScriptRuntime::Ref<System::Collections::Generic::List<QuarnEngine::MonoBehaviour>> get_Instances();
    // Appends the behaviour unless one of its exact type is registered: that is logged as an error naming
    // the type and the registered object's game object, which is the log's context.
    static void RegisterInstance(ScriptRuntime::Ref<QuarnEngine::MonoBehaviour> instance);
    static void UnregisterInstance(ScriptRuntime::Ref<QuarnEngine::MonoBehaviour> instance);

private:
    static inline ScriptRuntime::Ref<System::Collections::Generic::List<QuarnEngine::MonoBehaviour>> s_Instances;
};
} // namespace Ostrevan
