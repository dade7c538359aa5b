/*
 * Creation hands the scheduler both the poll and the stop check; a poll then compares the getter's
 * answer with the last reference by identity.
 */
#include "Libraries/StandardScripts/Controls/ElementValueBinding.h"

namespace Ostrevan
{
void ElementValueBinding::Ctor(Ref<QuarnEngine::UIElements::VisualElement> element, Ref<Getter> getter,
                               Ref<Setter> setter, int64_t intervalMs)
{
    m_Getter = getter;
    m_Setter = setter;
    m_Active = true;
    if (!element)
        ScriptRuntime::ThrowNullReference();
    element->get_schedule()
        ->Execute(System::Action<>::Bind<&ElementValueBinding::Poll>(this))
        ->Every(intervalMs)
        ->Until(System::Func<bool()>::Bind<&ElementValueBinding::IsStopped>(this));
}

void ElementValueBinding::Poll()
{
    if (!m_Active)
        return;
    if (!m_Getter)
        ScriptRuntime::ThrowNullReference();
    Ref<System::Object> value = m_Getter->Invoke();
    // An equal but newly created object counts as a change; m_HasValue lets a first null through.
    if (m_HasValue && value.GetObject() == m_LastValue.GetObject())
        return;
    // Recorded before the setter runs, so a nested poll does not deliver it twice.
    m_HasValue = true;
    m_LastValue = value;
    if (!m_Setter)
        ScriptRuntime::ThrowNullReference();
    m_Setter->Invoke(value);
}

} // namespace Ostrevan
