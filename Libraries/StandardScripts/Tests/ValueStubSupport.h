#pragma once
// Sources and lists that the change-propagation and readiness tests hand to their dependents.
#include "Libraries/StandardScripts/Tests/RefreshTestScripts.h"
#include "StandIns/ScriptRuntime/List.h"

#include <initializer_list>

namespace StandardScriptsTests
{
// A value source named `name`, with or without a value.
inline ScriptRuntime::Ref<ValueStub> Stub(const char* name, bool hasValue = true)
{
    ScriptRuntime::Ref<ValueStub> stub = ScriptRuntime::New<ValueStub>();
    stub->m_Name = System::String::FromUtf8(name);
    stub->m_HasValue = hasValue;
    return stub;
}

// A script list of the given objects, in order.
inline ScriptRuntime::Ref<System::Collections::Generic::List<System::Object>> ListOf(
    std::initializer_list<ScriptRuntime::Ref<System::Object>> items)
{
    auto list = ScriptRuntime::New<System::Collections::Generic::List<System::Object>>();
    for (const ScriptRuntime::Ref<System::Object>& item : items)
        list->Add(item);
    return list;
}
} // namespace StandardScriptsTests
