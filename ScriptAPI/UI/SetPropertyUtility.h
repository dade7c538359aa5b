#pragma once
// Setters that store a value only when it differs from the one stored, and say (or act on) whether it
// did: references compare by the stored object's own equality (null and null are equal), records with
// an Equals of their own by it, other values by ==. GetOrAdd finds a component of a type on an object or
// adds one. Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <utility>

namespace QuarnEngine::UI
{
namespace SetPropertyDetail
{
template <class T> bool Same(const T& stored, const T& value)
{
    if constexpr (requires { stored.Equals(value); })
        return stored.Equals(value);
    else
        return stored == value;
}
template <class T> bool Same(const ScriptRuntime::Ref<T>& stored, const ScriptRuntime::Ref<T>& value)
{
    System::Object* current = stored.GetObject();
    if (current == nullptr)
        return value.GetObject() == nullptr;
    return current->Equals(value.GetObject());
}
} // namespace SetPropertyDetail

// True when the value was stored.
template <class T> bool SetIfChanged(T& stored, T value)
{
    if (SetPropertyDetail::Same(stored, value))
        return false;
    stored = std::move(value);
    return true;
}

// The same tests; a stored change marks the group's layout dirty.
template <class Group, class T> void SetAndMarkDirty(Group& group, T& stored, T value)
{
    if (SetIfChanged(stored, std::move(value)))
        group.SetDirty();
}

template <class T> ScriptRuntime::Ref<T> GetOrAdd(const ScriptRuntime::Ref<GameObject>& gameObject)
{
    ScriptRuntime::Ref<T> component = gameObject->GetComponent<T>();
    if (!component)
        component = gameObject->AddComponent<T>();
    return component;
}

class PropertySet : public System::Object
{
    SCRIPT_CLASS(PropertySet, System::Object)

public:
    // True (and stored) when any channel differs exactly.
    static bool SetColor(Color& currentValue, Color newValue);
};
} // namespace QuarnEngine::UI
