#include "Libraries/StandardScripts/Controls/ElementValueBinding.h"

#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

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
    if (m_HasValue && value.GetObject() == m_LastValue.GetObject())
        return;
    m_HasValue = true;
    m_LastValue = value;
    if (!m_Setter)
        ScriptRuntime::ThrowNullReference();
    m_Setter->Invoke(value);
}

void ElementValueBinding::add_getter(Ref<Getter> callback) { AtomicCallbackList::Subscribe(m_Getter, callback); }
void ElementValueBinding::remove_getter(Ref<Getter> callback) { AtomicCallbackList::Unsubscribe(m_Getter, callback); }
void ElementValueBinding::add_setter(Ref<Setter> callback) { AtomicCallbackList::Subscribe(m_Setter, callback); }
void ElementValueBinding::remove_setter(Ref<Setter> callback) { AtomicCallbackList::Unsubscribe(m_Setter, callback); }
} // namespace Ostrevan
