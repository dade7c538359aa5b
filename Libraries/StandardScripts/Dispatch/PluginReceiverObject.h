#pragma once
// The scene object a native plug-in addresses its messages to by name, one per receiver component class
// T: made on first use with T on it and kept across scene loads, made again when something destroyed it,
// destroyed on request (tests); and the subscribing to and raising of a receiver's events (the
// subscription makes the receiver's object, through T::EnsureReceiverObject). Main thread.
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Ostrevan::PluginReceiverObject
{
template <class T> ScriptRuntime::Ref<QuarnEngine::GameObject>& Slot()
{
    static ScriptRuntime::Ref<QuarnEngine::GameObject> s_Object;
    return s_Object;
}

template <class T> void Ensure(const char* objectName)
{
    ScriptRuntime::Ref<QuarnEngine::GameObject>& receiver = Slot<T>();
    if (receiver)
        return;
    ScriptRuntime::Ref<System::Array<System::Type>> components = System::Array<System::Type>::New(1);
    (*components)[0] = ScriptRuntime::TypeOf<T>();
    receiver = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(objectName), components);
    QuarnEngine::Object::DontDestroyOnLoad(receiver);
}

template <class T, class D> void Subscribe(ScriptRuntime::Ref<D>& list, const ScriptRuntime::Ref<D>& handler)
{
    T::EnsureReceiverObject();
    AtomicCallbackList::Subscribe(list, handler);
}

// Calls the event's list as it is at the moment of the call, when there is one.
template <class D, class... A> void Raise(ScriptRuntime::Ref<D>& list, A... arguments)
{
    if (ScriptRuntime::Ref<D> subscribers = list.LoadAtomic())
        subscribers->Invoke(arguments...);
}

template <class T> void Destroy()
{
    ScriptRuntime::Ref<QuarnEngine::GameObject>& receiver = Slot<T>();
    if (receiver)
        QuarnEngine::Object::DestroyImmediate(receiver);
    receiver = ScriptRuntime::Ref<QuarnEngine::GameObject>();
}
} // namespace Ostrevan::PluginReceiverObject
