#include "Libraries/StandardScripts/Behaviours/ComponentRegistry.h"

#include "ScriptAPI/Debug.h"
#include "ScriptAPI/GameObject.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

Ref<System::Collections::Generic::List<QuarnEngine::MonoBehaviour>> ComponentRegistry::get_Instances()
{
    if (s_Instances.IsNull())
        s_Instances = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::MonoBehaviour>>();
    return s_Instances;
}

void ComponentRegistry::RegisterInstance(Ref<QuarnEngine::MonoBehaviour> instance)
{
    Ref<System::Collections::Generic::List<QuarnEngine::MonoBehaviour>> instances = get_Instances();
    for (int32_t i = 0; i < instances->Count(); ++i)
    {
        Ref<QuarnEngine::MonoBehaviour> registered = (*instances)[i];
        if (registered->GetClass() != instance->GetClass())
            continue;
        Ref<QuarnEngine::GameObject> other = registered->get_gameObject();
        std::string message = std::string("A second ") + instance->GetClass()->GetName() +
                              " is not registered: one exists already on " + other->get_name()->ToUtf8() + ".";
        QuarnEngine::Debug::LogError(System::String::FromUtf8(message), other);
        return;
    }
    instances->Add(instance);
}

void ComponentRegistry::UnregisterInstance(Ref<QuarnEngine::MonoBehaviour> instance)
{
    get_Instances()->Remove(instance);
}
} // namespace Ostrevan
