/*
 * Gives the start-up tests a preference store backed by a map, and a task whose initialisation a
 * test can hold or fail through static fields.
 */
#include "Libraries/StandardScripts/Tests/StartupTestScripts.h"

#include "ScriptAPI/Core/GameObject.h"

namespace StandardScriptsTests
{
bool MemoryIntStore::TryGet(Ref<System::String> key, ScriptRuntime::Out<int32_t> value)
{
    auto found = m_Values.find(key->ToUtf8());
    if (found == m_Values.end())
        return false;
    value = found->second;
    return true;
}

void MemoryIntStore::Set(Ref<System::String> key, int32_t value)
{
    // Counts calls, not keys: setting one key twice leaves one value and a count of 2.
    ++m_Sets;
    m_Values[key->ToUtf8()] = value;
}

bool MemoryIntStore::HasKey(Ref<System::String> key)
{
    return m_Values.count(key->ToUtf8()) != 0;
}

Ref<System::Object> GatedTask::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> GatedTask::Initialize()
{
    if (s_Gate)
        co_yield Ref<System::Object>(s_Gate);
    // Read after the wait, so a test can still choose failure while the task is held at the gate.
    if (s_Fail)
        ScriptRuntime::ThrowInvalidOperation("task initialisation failed");
    LifeRecorder::Record(get_gameObject()->get_name()->ToUtf8() + " task initialized");
}
} // namespace StandardScriptsTests
