#pragma once
// Keeps a target up to date with a value that can only be polled: on a UI element's scheduler it asks
// the getter at each interval and hands the value to the setter when it is another object than the one
// last delivered. The first poll always delivers, even null. Stop ends the polling at the scheduler's
// next stop check. A null element raises NullReferenceException at creation; a missing getter or
// setter at the poll that needs it. Main thread, except subscribing, which any thread may do.
#include "ScriptAPI/UIElements/VisualElement.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

class ElementValueBinding : public System::Object
{
    SCRIPT_CLASS(ElementValueBinding, System::Object)

public:
    using Getter = System::Func<Ref<System::Object>()>;
    using Setter = System::Action<Ref<System::Object>>;

    void Ctor(Ref<QuarnEngine::UIElements::VisualElement> element, Ref<Getter> getter, Ref<Setter> setter,
              int64_t intervalMs);

    void Poll();
    void Stop() { m_Active = false; }
    bool IsStopped() { return !m_Active; }

    SCRIPT_EVENT_ON(getter, m_Getter, Getter)
    SCRIPT_EVENT_ON(setter, m_Setter, Setter)

private:
    bool m_Active = false;
    bool m_HasValue = false;
    Ref<System::Object> m_LastValue;
    Ref<Getter> m_Getter;
    Ref<Setter> m_Setter;
};
} // namespace Ostrevan
