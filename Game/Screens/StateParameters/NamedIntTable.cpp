/*
 * Keeps names and integers in two lists paired by index; lookups scan the names.
 */
#include "Game/Screens/StateParameters/NamedIntTable.h"

#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
void NamedIntTable::Ctor()
{
    keys = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    values = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    QuarnEngine::MonoBehaviour::Ctor();
}

int32_t NamedIntTable::Get(Ref<System::String> key)
{
    const int32_t index = keys->IndexOf(key);
    // A key whose index has no value beside it is treated like an unknown one.
    if (index >= 0 && index < values->Count())
        return (*values)[index];
    QuarnEngine::Debug::LogError(
        Ref<System::Object>(System::String::Concat(System::String::FromUtf8("No value named ").Get(), key.Get())),
        Ref<QuarnEngine::Object>(this));
    return 0;
}

void NamedIntTable::Set(Ref<System::String> key, int32_t value)
{
    const int32_t index = keys->IndexOf(key);
    if (index >= 0 && index < values->Count())
    {
        values->Set(index, value);
        return;
    }
    // Key and value are appended together, so that equal indexes keep meaning the same entry.
    keys->Add(key);
    values->Add(value);
}
} // namespace Brenvik
