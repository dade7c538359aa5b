#pragma once
// Behaviours and sources the tests of change propagation, the refresh scheduler and tasks put in scenes:
// a change source with or without a value, a recorder that depends on sources a test gives it, a task
// whose body a test chooses, and a plain behaviour whose methods scheduled callbacks run. Part of the
// module "StandardScriptsTests.dll".
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsTestScripts.h"

#include <string>

namespace StandardScriptsTests
{
// A change source that may have no value; Change calls its listeners with it.
class ValueStub : public System::Object, public Ostrevan::IChangeSource, public Ostrevan::IValueSource
{
    SCRIPT_CLASS(ValueStub, System::Object)

public:
    int32_t get_Level() override { return m_Level; }
    void AddChangeListener(Ref<Ostrevan::ChangeCallback> listener) override;
    void RemoveChangeListener(Ref<Ostrevan::ChangeCallback> listener) override;
    bool get_HasValue() override { return m_HasValue; }
    bool get_IsUpdated() override { return m_IsUpdated; }
    void Change();

    Ref<System::String> m_Name;
    int32_t m_Level = 0;
    bool m_HasValue = true;
    bool m_IsUpdated = true;
    Ref<System::Collections::Generic::List<Ostrevan::ChangeCallback>> m_Listeners;
};

// Records m_Sources as its dependencies while initialising; each refresh records
// "<name> refresh[ full]: <labels of the watched objects HasChanged names>" (or "... raised" when asked to
// raise), asking through the typed form for value sources when m_Typed. m_ChangeDuringRefresh is
// notified from its first scheduled refresh.
class Dependent : public LifeRecorder
{
    SCRIPT_CLASS(Dependent, LifeRecorder)

public:
    Ref<System::Object> OnInitialize() override;
    void OnPreRefresh() override;
    void OnRefresh() override;

    SCRIPT_HIDDEN static std::string LabelOf(System::Object* value);
    SCRIPT_HIDDEN bool Changed(const Ref<System::Object>& value);

    Ref<System::Collections::Generic::List<System::Object>> m_Sources;
    Ref<System::Collections::Generic::List<System::Object>> m_Watched;
    bool m_ThrowInRefresh = false;
    bool m_Typed = false;
    bool m_Quiet = false; // counts its refreshes and records nothing
    Ref<Ostrevan::ExtendedBehaviour> m_ChangeDuringRefresh;
    int32_t m_ScheduledRefreshes = 0;
    bool m_ContextSetInPreRefresh = false;
};

// A task whose body ends at once (0), after one frame (1), raises (2) or never ends (3); its own
// initialisation fails when asked.
class TestTask : public Ostrevan::TaskBehaviour
{
    SCRIPT_CLASS(TestTask, Ostrevan::TaskBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;

    static constexpr int32_t kEndsAtOnce = 0;
    static constexpr int32_t kOneFrame = 1;
    static constexpr int32_t kRaises = 2;
    static constexpr int32_t kEndless = 3;
    int32_t m_BodyKind = 0;
    bool m_FailInitialization = false;

private:
    Ref<System::Collections::IEnumerator> Body(int32_t argument);
    Ref<System::Collections::IEnumerator> FailingInitialization();
};

// Methods for scheduled callbacks: Ran records "<name> ran <current phase>", Raise raises.
class CallbackProbe : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CallbackProbe, QuarnEngine::MonoBehaviour)

public:
    void Ran();
    void Raise();
};
} // namespace StandardScriptsTests
