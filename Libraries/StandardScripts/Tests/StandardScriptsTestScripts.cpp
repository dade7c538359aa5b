/*
 * Lets tests observe a behaviour's life as a list of strings: each overridden message appends
 * "<name> <event>" to one static list, which the fixture hands out and empties. The kind a test
 * sets on a recorder picks how its initialisation runs, and the subclasses add enable, disable and
 * ping events.
 */
#include "Libraries/StandardScripts/Tests/StandardScriptsTestScripts.h"

#include "Libraries/StandardScripts/Routines/Routine.h"
#include "ScriptAPI/Core/GameObject.h"

namespace StandardScriptsTests
{
std::vector<std::string>& LifeRecorder::Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

void LifeRecorder::Record(const std::string& event)
{
    Events().push_back(event);
}

std::string LifeRecorder::Name()
{
    return get_gameObject()->get_name()->ToUtf8();
}

Ref<System::Object> LifeRecorder::OnInitialize()
{
    Record(Name() + " initialize");
    if (m_Kind == kNothing)
        return Ostrevan::ExtendedBehaviour::OnInitialize();
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> LifeRecorder::Initialize()
{
    // The body runs as the routine is stepped, so this is raised from the first step and not from
    // the call in OnInitialize.
    if (m_Kind == kThrows)
        ScriptRuntime::ThrowInvalidOperation("initialisation failed");
    if (m_Kind == kGate)
        co_yield Ref<System::Object>(m_Gate);
    else
        co_yield nullptr;
    Record(Name() + " initialized");
}

void EnableRecorder::OnEnable()
{
    // Comes before this behaviour's own enable, so the other one's events are listed first.
    if (m_Enables)
        m_Enables->set_enabled(true);
    Ostrevan::ExtendedBehaviour::OnEnable();
    Record(get_gameObject()->get_name()->ToUtf8() + " enable");
}

void EnableRecorder::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    Record(get_gameObject()->get_name()->ToUtf8() + " disable");
}

void AwakeSubscriber::Awake()
{
    LifeRecorder::Awake();
    // Kept in a field so that OnDisable removes the same handler. Pinged is static: a handler left
    // on it would outlive this object.
    m_OnPinged = System::Action<>::Bind<&AwakeSubscriber::OnPinged>(this);
    Pinged += m_OnPinged;
}

void AwakeSubscriber::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    Pinged -= m_OnPinged;
}

void AwakeSubscriber::OnPinged()
{
    Record(get_gameObject()->get_name()->ToUtf8() + " pinged");
}

void LifeRecorder::OnActivate()
{
    Record(Name() + " activate");
}

void LifeRecorder::OnDeactivate()
{
    Record(Name() + " deactivate");
}

void LifeRecorder::OnUninitialize()
{
    Record(Name() + " uninitialize");
}

void LifeRecorder::OnRefresh()
{
    Record(Name() + " refresh");
}
} // namespace StandardScriptsTests
