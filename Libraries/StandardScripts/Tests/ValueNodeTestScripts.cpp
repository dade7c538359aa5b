/*
 * Computes node values from inputs that the tests set, and records what a reader sees of a node
 * before and during a refresh. Dependencies are recorded before the base class's OnInitialize is
 * called, so sources must be assigned before the object is activated.
 */
#include "Libraries/StandardScripts/Tests/ValueNodeTestScripts.h"

#include "ScriptAPI/Core/GameObject.h"

#include <string>

namespace StandardScriptsTests
{
Ref<System::Object> NumberNode::OnInitialize()
{
    if (!m_Sources.IsNull())
        for (int32_t i = 0; i < m_Sources->Count(); ++i)
            RecordDependency((*m_Sources)[i]);
    return ValueNode::OnInitialize();
}

int32_t NumberNode::Compute()
{
    // Raises before the count, so m_Computed counts only the computations that returned a value.
    if (m_Throw)
        ScriptRuntime::ThrowInvalidOperation("the number cannot be computed");
    ++m_Computed;
    return m_Input;
}

Ref<System::Object> NodeReader::OnInitialize()
{
    RecordDependency(Ref<System::Object>(m_Node));
    return LifeRecorder::OnInitialize();
}

void NodeReader::OnPreRefresh()
{
    Record(get_gameObject()->get_name()->ToUtf8() + " pre " + std::to_string(m_Node->get_Value()));
}

void NodeReader::OnRefresh()
{
    // Full refreshes are left out, so the events show the refreshes caused by changes.
    if (!HasFlags(kFullRefreshRunning))
        Record(get_gameObject()->get_name()->ToUtf8() + " refresh " + std::to_string(m_Node->get_Value()));
}

Ref<System::String> ShoutNode::ComputeFrom(Ref<System::Object> input)
{
    ++m_Computed;
    return System::String::Concat(input->ToString().Get(), SCRIPT_STR("!").Get());
}
} // namespace StandardScriptsTests
