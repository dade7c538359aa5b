#pragma once
// Polls a boolean condition on a UI element's scheduler and reports each change of its answer. The
// first poll always reports (the last answer starts as the opposite of the answer at creation); Stop
// ends the polling at the scheduler's next stop check. A null condition raises NullReferenceException
// at creation; the changed callback must be set when a change is reported. Main thread, except
// subscribing, which any thread may do.
#include "ScriptAPI/UIElements/VisualElement.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

class ConditionWatcher : public System::Object
{
    SCRIPT_CLASS(ConditionWatcher, System::Object)

public:
    using ConditionCallback = System::Func<bool()>;
    using ChangedCallback = System::Action<bool>;

    // Without an element nothing is scheduled; Poll may still be called.
    void Ctor(Ref<QuarnEngine::UIElements::VisualElement> element, Ref<ConditionCallback> condition,
              Ref<ChangedCallback> changed, int64_t intervalMs);

    void Poll();
    void Stop() { m_Active = false; }
    bool IsStopped() { return !m_Active; }

    SCRIPT_EVENT_ON(Condition, m_Condition, ConditionCallback)
    SCRIPT_EVENT_ON(Changed, m_Changed, ChangedCallback)

private:
    bool m_Active = false;
    bool m_LastValue = false;
    Ref<ConditionCallback> m_Condition;
    Ref<ChangedCallback> m_Changed;
    Ref<QuarnEngine::UIElements::UiScheduledItem> m_Item;
};
} // namespace Ostrevan
