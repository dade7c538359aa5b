/*
 * Keeps a hub's registered listeners in one ordered list without duplicates, and hands SaveSets
 * and RestoreSets the tables in which whole listener sets are parked by key.
 */
#include "Libraries/AudioToolkit/Input/InputEventHub.h"

namespace OstrevanAudio
{
using Objects = System::Collections::Generic::List<System::Object>;

void InputEventHub::Ctor()
{
    listeners = ScriptRuntime::New<Objects>();
    Ostrevan::Singleton<InputEventHub>::Ctor();
}

// ClearListeners is virtual and empty here, so dropping the listeners depends on the hub class
// overriding it.
void InputEventHub::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    ClearListeners();
}

bool InputEventHub::IsHubLive()
{
    Ref<InputEventHub> hub = Ostrevan::Singleton<InputEventHub>::instance;
    return hub && hub->get_enabled();
}

bool InputEventHub::AppendListener(System::Object* listener)
{
    if (listener == nullptr)
        ScriptRuntime::ThrowNullReference();
    if (listeners->Contains(Ref<System::Object>(listener)))
        return false;
    listeners->Add(Ref<System::Object>(listener));
    return true;
}

void InputEventHub::RemoveFromListeners(System::Object* listener)
{
    if (listener == nullptr)
        ScriptRuntime::ThrowNullReference();
    listeners->Remove(Ref<System::Object>(listener));
}

Ref<System::String> InputEventHub::JoinDebugName(const char* prefix)
{
    return System::String::Concat(System::String::FromUtf8(prefix).Get(), get_gameObject()->get_name().Get());
}

System::Collections::Hashtable* InputEventHub::SavedTable(int32_t index)
{
    using Tables = System::Collections::Generic::List<System::Collections::Hashtable>;
    if (!savedSets)
        savedSets = ScriptRuntime::New<Tables>();
    // SavedTable(2) on an empty list adds tables 0 to 2, so a restore before any save still finds
    // tables to read.
    while (savedSets->Count() <= index)
        savedSets->Add(ScriptRuntime::New<System::Collections::Hashtable>());
    return (*savedSets)[index].Get();
}

void InputEventHub::ResetListeners()
{
    // Replaced, not cleared: SaveSets parks this very list object, and clearing it would empty the
    // parked set too.
    listeners = ScriptRuntime::New<Objects>();
}
} // namespace OstrevanAudio
