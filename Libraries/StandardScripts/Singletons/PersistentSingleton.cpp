/*
 * Keeps its game object across scene loads and, if asked, gives it a bracketed name when it wakes.
 */
#include "Libraries/StandardScripts/Singletons/PersistentSingleton.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

Ref<System::String> PersistentSingleton::GetPersistentName(Ref<QuarnEngine::GameObject> go)
{
    Ref<System::String> name = go->get_name();
    // Audio becomes [Audio], and [Audio] stays as it is, so naming an object twice adds no second
    // pair of brackets.
    if (!System::String::IsNullOrEmpty(name.Get()) && name->StartsWith(SCRIPT_STR("[").Get(), System::StringComparison::Ordinal))
        return name;
    return System::String::Concat(System::String::Concat(SCRIPT_STR("[").Get(), name.Get()).Get(), SCRIPT_STR("]").Get());
}

void PersistentSingleton::Awake()
{
    Ref<QuarnEngine::GameObject> go = get_gameObject();
    QuarnEngine::Object::DontDestroyOnLoad(Ref<QuarnEngine::Object>(go));
    if (usePersistentName)
        go->set_name(GetPersistentName(go));
}
} // namespace Ostrevan
