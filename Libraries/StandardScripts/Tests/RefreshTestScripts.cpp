#include "Libraries/StandardScripts/Tests/RefreshTestScripts.h"

#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"
#include "ScriptAPI/Core/GameObject.h"

namespace StandardScriptsTests
{
using System::Collections::Generic::List;

void ValueStub::AddChangeListener(Ref<Ostrevan::ChangeCallback> listener)
{
    // The list is made with the first listener, so a stub nobody listened to keeps a null list,
    // which the other two methods allow for.
    if (m_Listeners.IsNull())
        m_Listeners = ScriptRuntime::New<List<Ostrevan::ChangeCallback>>();
    m_Listeners->Add(listener);
}

void ValueStub::RemoveChangeListener(Ref<Ostrevan::ChangeCallback> listener)
{
    if (!m_Listeners.IsNull())
        m_Listeners->Remove(listener);
}

// Count is read again on each turn, so a listener that a callback adds is called in this same
// pass.
void ValueStub::Change()
{
    if (m_Listeners.IsNull())
        return;
    for (int32_t i = 0; i < m_Listeners->Count(); ++i)
        (*m_Listeners)[i]->Invoke(this);
}

// The stub is tried first and gives its own name; a component gives its object's name, and
// anything else, null included, a question mark.
std::string Dependent::LabelOf(System::Object* value)
{
    if (Ref<ValueStub> stub = ScriptRuntime::As<ValueStub>(value); !stub.IsNull())
        return stub->m_Name->ToUtf8();
    if (Ref<QuarnEngine::Component> component = ScriptRuntime::As<QuarnEngine::Component>(value); !component.IsNull())
        return component->get_gameObject()->get_name()->ToUtf8();
    return "?";
}

// Dependencies are recorded before the base initialises, and a null source list means there are
// none.
Ref<System::Object> Dependent::OnInitialize()
{
    if (!m_Sources.IsNull())
        for (int32_t i = 0; i < m_Sources->Count(); ++i)
            RecordDependency((*m_Sources)[i]);
    return LifeRecorder::OnInitialize();
}

// The two HasChanged overloads are both reachable from here: the typed one needs m_Typed and an
// object that is a value source, otherwise the object form is asked.
bool Dependent::Changed(const Ref<System::Object>& value)
{
    Ref<Ostrevan::IValueSource> source = ScriptRuntime::As<Ostrevan::IValueSource>(value.Get());
    return m_Typed && !source.IsNull() ? HasChanged(source) : HasChanged(value);
}

// Holds the answer of the latest pre-refresh, as each one overwrites it.
void Dependent::OnPreRefresh()
{
    m_ContextSetInPreRefresh = !Ostrevan::ChangeContext::Current.IsNull();
}

void Dependent::OnRefresh()
{
    bool full = HasFlags(kFullRefreshRunning);
    if (m_Quiet)
    {
        // A quiet dependent still counts scheduled refreshes but leaves before any recording,
        // raising or notifying.
        m_ScheduledRefreshes += full ? 0 : 1;
        return;
    }
    std::string event = get_gameObject()->get_name()->ToUtf8() + (full ? " refresh full:" : " refresh:");
    if (!m_Watched.IsNull())
        for (int32_t i = 0; i < m_Watched->Count(); ++i)
            if (Changed((*m_Watched)[i]))
                event += " " + LabelOf((*m_Watched)[i].Get());
    // Counted before a possible raise, so a refresh that fails is included in the count.
    if (!full)
        ++m_ScheduledRefreshes;
    // A full refresh never raises here, so a test can let the first full one succeed and fail a
    // later scheduled one.
    if (m_ThrowInRefresh && !full)
    {
        Record(event + " raised");
        ScriptRuntime::ThrowInvalidOperation("refresh failed");
    }
    Record(event);
    // Limited to the first scheduled refresh: if the notification leads back to this object, the
    // count is 2 by then and the chain ends.
    if (!full && m_ScheduledRefreshes == 1 && !m_ChangeDuringRefresh.IsNull())
        m_ChangeDuringRefresh->NotifyChanged();
}

Ref<System::Object> TestTask::OnInitialize()
{
    if (!m_FailInitialization)
        return Ostrevan::TaskBehaviour::OnInitialize();
    return Ref<System::Object>(FailingInitialization());
}

// The yield comes before the raise, so the failure arises on a later step of the initialisation,
// not on its first.
Ref<System::Collections::IEnumerator> TestTask::FailingInitialization()
{
    co_yield nullptr;
    ScriptRuntime::ThrowInvalidOperation("task initialisation failed");
}

// Not a coroutine itself, so the event is recorded at the call and not when the returned
// enumerator is stepped.
Ref<System::Collections::IEnumerator> TestTask::RunRoutine(int32_t argument)
{
    LifeRecorder::Record("task body " + std::to_string(argument));
    return Body(argument);
}

Ref<System::Collections::IEnumerator> TestTask::Body(int32_t argument)
{
    if (m_BodyKind == kRaises)
        ScriptRuntime::ThrowInvalidOperation("task failed");
    if (m_BodyKind == kEndsAtOnce)
        co_return;
    // kOneFrame yields once here and ends, as the loop condition fails. kEndless stays in the loop
    // for good.
    co_yield nullptr;
    while (m_BodyKind == kEndless)
        co_yield nullptr;
}

void CallbackProbe::Ran()
{
    // The current phase is read while the callback runs, which is how a test learns the phase an
    // entry was given.
    LifeRecorder::Record(get_gameObject()->get_name()->ToUtf8() + " ran " +
                         std::to_string(Ostrevan::RefreshScheduler::CurrentPhase));
}

void CallbackProbe::Raise()
{
    LifeRecorder::Record(get_gameObject()->get_name()->ToUtf8() + " raises");
    // The scheduler tests search the log for this text, so the two must change together.
    ScriptRuntime::ThrowInvalidOperation("scheduled callback failed");
}
} // namespace StandardScriptsTests
