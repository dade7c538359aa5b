/*
 * Polls a condition on an element's schedule and calls back with the answer when it differs from
 * the last one.
 */
#include "Libraries/StandardScripts/Controls/ConditionWatcher.h"

namespace Ostrevan
{
void ConditionWatcher::Ctor(Ref<QuarnEngine::UIElements::VisualElement> element, Ref<ConditionCallback> condition,
                            Ref<ChangedCallback> changed, int64_t intervalMs)
{
    m_Active = true;
    m_Condition = condition;
    m_Changed = changed;
    if (!m_Condition)
        ScriptRuntime::ThrowNullReference();
    // Starts from the opposite answer, so a first poll reports even an unchanged condition: true
    // now stores false, and true then differs.
    m_LastValue = !m_Condition->Invoke();
    if (!element)
        return;
    m_Item = element->get_schedule()
                 ->Execute(System::Action<>::Bind<&ConditionWatcher::Poll>(this))
                 ->Every(intervalMs)
                 ->Until(ConditionCallback::Bind<&ConditionWatcher::IsStopped>(this));
}

void ConditionWatcher::Poll()
{
    if (!m_Active)
        return;
    if (!m_Condition)
        ScriptRuntime::ThrowNullReference();
    bool answer = m_Condition->Invoke();
    if (answer == m_LastValue)
        return;
    // Stored before the call, so a callback that raises is not repeated for the same answer.
    m_LastValue = answer;
    if (!m_Changed)
        ScriptRuntime::ThrowNullReference();
    m_Changed->Invoke(answer);
}

} // namespace Ostrevan
