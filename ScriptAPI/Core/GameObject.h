#pragma once
// QuarnEngine.GameObject: the script wrapper of a scene object, which holds components. Script code
// makes one with its constructor (the engine creates the native game object with its transform and
// attaches this wrapper) or receives the wrapper of an existing one. Every member goes to the engine
// through a native; the generic component members are typed copies of the untyped ones. Main thread.
#include "ScriptAPI/Core/Component.h"

#include <cstdint>

namespace QuarnEngine
{
namespace Detail
{
// The generic GetComponent's native, kept in the header so the call inlines into script code.
inline ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_GameObject__GetComponentFastPath>
    g_GameObjectGetComponentFastPath("QuarnEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)");
} // namespace Detail

class GameObject final : public Object
{
    SCRIPT_CLASS(GameObject, Object)

public:
    void Ctor(ScriptRuntime::Ref<System::String> name);
    void Ctor();
    // Adds one component per type, in order; a null array raises after the game object exists.
    void Ctor(ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<System::Array<System::Type>> components);

    ScriptRuntime::Ref<Component> AddComponent(ScriptRuntime::Ref<System::Type> componentType);
    ScriptRuntime::Ref<Component> GetComponent(ScriptRuntime::Ref<System::Type> type);
    // Writes the component found (or null) into the slot just before oneFurtherThanResultValue.
    void GetComponentFastPath(ScriptRuntime::Ref<System::Type> type, void* oneFurtherThanResultValue);
    // The same for C++ callers holding the type object uncounted.
    SCRIPT_HIDDEN void FastPath(System::Type* type, void* oneFurtherThanResultValue)
    {
        Detail::g_GameObjectGetComponentFastPath.Get()(this, type, oneFurtherThanResultValue);
    }
    ScriptRuntime::Ref<Component> GetComponentInChildren(ScriptRuntime::Ref<System::Type> type, bool includeInactive);
    ScriptRuntime::Ref<Component> GetComponentInChildren(ScriptRuntime::Ref<System::Type> type);
    ScriptRuntime::Ref<Component> GetComponentInParent(ScriptRuntime::Ref<System::Type> type);
    ScriptRuntime::Ref<System::Array<Component>> GetComponents(ScriptRuntime::Ref<System::Type> type);
    void GetComponents(ScriptRuntime::Ref<System::Type> type,
                       ScriptRuntime::Ref<System::Collections::Generic::List<Component>> results);
    ScriptRuntime::Ref<System::Array<Component>> GetComponentsInChildren(ScriptRuntime::Ref<System::Type> type,
                                                                         bool includeInactive);
    ScriptRuntime::Ref<System::Array<Component>> GetComponentsInChildren(ScriptRuntime::Ref<System::Type> type);
    ScriptRuntime::Ref<System::Array<Component>> GetComponentsInParent(ScriptRuntime::Ref<System::Type> type,
                                                                       bool includeInactive);
    ScriptRuntime::Ref<System::Array<Component>> GetComponentsInParent(ScriptRuntime::Ref<System::Type> type);

    ScriptRuntime::Ref<Transform> get_transform();
    ScriptRuntime::Ref<GameObject> get_gameObject() { return ScriptRuntime::Ref<GameObject>(this); }
    int32_t get_layer();
    void set_layer(int32_t value);
    void SetActive(bool value);
    bool get_activeSelf();
    bool get_activeInHierarchy();
    ScriptRuntime::Ref<System::String> get_tag();
    bool CompareTag(ScriptRuntime::Ref<System::String> tag);

    static ScriptRuntime::Ref<GameObject> FindGameObjectWithTag(ScriptRuntime::Ref<System::String> tag);
    static ScriptRuntime::Ref<GameObject> FindWithTag(ScriptRuntime::Ref<System::String> tag);
    static ScriptRuntime::Ref<System::Array<GameObject>> FindGameObjectsWithTag(ScriptRuntime::Ref<System::String> tag);
    static ScriptRuntime::Ref<GameObject> Find(ScriptRuntime::Ref<System::String> name);

    void SendMessage(ScriptRuntime::Ref<System::String> methodName, ScriptRuntime::Ref<System::Object> value,
                     SendMessageOptions options);
    void SendMessage(ScriptRuntime::Ref<System::String> methodName, SendMessageOptions options);
    void SendMessage(ScriptRuntime::Ref<System::String> methodName, ScriptRuntime::Ref<System::Object> value);
    void SendMessage(ScriptRuntime::Ref<System::String> methodName);
    void BroadcastMessage(ScriptRuntime::Ref<System::String> methodName, ScriptRuntime::Ref<System::Object> parameter,
                          SendMessageOptions options);
    void BroadcastMessage(ScriptRuntime::Ref<System::String> methodName, ScriptRuntime::Ref<System::Object> parameter);
    void BroadcastMessage(ScriptRuntime::Ref<System::String> methodName);

    // The generic forms: typed copies of the members above with a cast of the result.
    template <class T> ScriptRuntime::Ref<T> AddComponent()
    {
        return ScriptRuntime::Cast<T>(AddComponent(ScriptRuntime::TypeOf<T>()).Get());
    }
    // The single-result fast path: a two-slot record, the native writes the slot before the spare one.
    template <class T> ScriptRuntime::Ref<T> GetComponent()
    {
        System::Object* slots[2] = {nullptr, nullptr};
        FastPath(Detail::CachedTypeOf<T>(), &slots[1]);
        return ScriptRuntime::Ref<T>::FromObject(slots[0]);
    }
    template <class T> ScriptRuntime::Ref<T> GetComponentInChildren(bool includeInactive = false)
    {
        return ScriptRuntime::Cast<T>(GetComponentInChildren(ScriptRuntime::TypeOf<T>(), includeInactive).Get());
    }
    template <class T> ScriptRuntime::Ref<T> GetComponentInParent()
    {
        return ScriptRuntime::Cast<T>(GetComponentInParent(ScriptRuntime::TypeOf<T>()).Get());
    }
    template <class T> ScriptRuntime::Ref<System::Array<T>> GetComponents()
    {
        return TypedComponents<T>(false, true, false);
    }
    template <class T> ScriptRuntime::Ref<System::Array<T>> GetComponentsInChildren(bool includeInactive = false)
    {
        return TypedComponents<T>(true, includeInactive, false);
    }
    template <class T> ScriptRuntime::Ref<System::Array<T>> GetComponentsInParent(bool includeInactive = false)
    {
        return TypedComponents<T>(true, includeInactive, true);
    }
    // Into the caller's list, which is reused.
    template <class T> void GetComponents(const ScriptRuntime::Ref<System::Collections::Generic::List<T>>& results)
    {
        ComponentsIntoList(ScriptRuntime::TypeOf<T>(), {.includeInactive = true}, results.GetObject());
    }
    template <class T>
    void GetComponentsInChildren(bool includeInactive,
                                 const ScriptRuntime::Ref<System::Collections::Generic::List<T>>& results)
    {
        ComponentsIntoList(ScriptRuntime::TypeOf<T>(), {.recursive = true, .includeInactive = includeInactive},
                           results.GetObject());
    }
    template <class T>
    void GetComponentsInParent(bool includeInactive,
                               const ScriptRuntime::Ref<System::Collections::Generic::List<T>>& results)
    {
        ComponentsIntoList(ScriptRuntime::TypeOf<T>(),
                           {.recursive = true, .includeInactive = includeInactive, .parents = true},
                           results.GetObject());
    }

private:
    template <class T>
    ScriptRuntime::Ref<System::Array<T>> TypedComponents(bool recursive, bool includeInactive, bool parents)
    {
        System::Object* found = ComponentsArray(
            ScriptRuntime::TypeOf<T>(),
            {.typed = true, .recursive = recursive, .includeInactive = includeInactive, .parents = parents});
        return ScriptRuntime::Ref<System::Array<T>>::FromObject(found);
    }
    // GetComponentsInternal's choices: the array's element class the type's (typed), children too
    // (recursive), inactive ones too, the parents rather than the children.
    struct ComponentSearch
    {
        bool typed = false;
        bool recursive = false;
        bool includeInactive = false;
        bool parents = false;
    };
    // GetComponentsInternal: an array (element class the type's when typed), or nothing into a list.
    SCRIPT_HIDDEN System::Object* ComponentsArray(ScriptRuntime::Ref<System::Type> type, ComponentSearch search);
    SCRIPT_HIDDEN void ComponentsIntoList(ScriptRuntime::Ref<System::Type> type, ComponentSearch search,
                                          System::Object* list);
};

template <class T> ScriptRuntime::Ref<T> Component::GetComponent()
{
    System::Object* slots[2] = {nullptr, nullptr};
    FastPath(Detail::CachedTypeOf<T>(), &slots[1]);
    return ScriptRuntime::Ref<T>::FromObject(slots[0]);
}
template <class T> ScriptRuntime::Ref<T> Component::GetComponentInChildren(bool includeInactive)
{
    return get_gameObject()->template GetComponentInChildren<T>(includeInactive);
}
template <class T> ScriptRuntime::Ref<T> Component::GetComponentInParent()
{
    return get_gameObject()->template GetComponentInParent<T>();
}
template <class T>
void Component::GetComponents(const ScriptRuntime::Ref<System::Collections::Generic::List<T>>& results)
{
    GetComponents(ScriptRuntime::TypeOf<T>(),
                  ScriptRuntime::Ref<System::Collections::Generic::List<Component>>::FromObject(results.GetObject()));
}
} // namespace QuarnEngine
