#pragma once
// A reference the scene data left unset, found by type (the first live object of it) when a behaviour
// starts; one already set, or set by a test, stays.
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
template <class T> void FindIfUnset(ScriptRuntime::Ref<T>& field)
{
    if (!field)
        field = QuarnEngine::Object::FindObjectOfType<T>();
}
} // namespace Brenvik
