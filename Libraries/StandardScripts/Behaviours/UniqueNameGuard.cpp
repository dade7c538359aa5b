/*
 * Compares the waking guard's object name with that of each guard the engine's search returns, and
 * destroys the waking object at the first match.
 */
#include "Libraries/StandardScripts/Behaviours/UniqueNameGuard.h"

#include "ScriptAPI/Core/GameObject.h"

namespace Ostrevan
{
void UniqueNameGuard::Awake()
{
    ScriptRuntime::Ref<System::Array<QuarnEngine::Object>> guards =
        QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<UniqueNameGuard>());
    for (int32_t i = 0; i < guards->Length(); ++i)
    {
        if (IsDuplicateOf(ScriptRuntime::As<UniqueNameGuard>((*guards)[i])))
        {
            // This destroys the running guard too, so the method must return without touching its
            // members again.
            QuarnEngine::Object::DestroyImmediate(get_gameObject());
            return;
        }
    }
}

bool UniqueNameGuard::IsDuplicateOf(ScriptRuntime::Ref<UniqueNameGuard> other)
{
    // The search can return this guard itself, which would otherwise match its own name and remove
    // its object.
    if (!other || other.Get() == this)
        return false;
    ScriptRuntime::Ref<System::String> own = get_gameObject()->get_name();
    ScriptRuntime::Ref<System::String> theirs = other->get_gameObject()->get_name();
    return System::String::Equals(own.Get(), theirs.Get());
}
} // namespace Ostrevan
