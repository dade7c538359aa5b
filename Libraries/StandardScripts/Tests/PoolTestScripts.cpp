/*
 * Bodies of the test behaviours, which mostly turn each call they receive into a text entry
 * through LifeRecorder::Record. A test calls or messages them and then reads the entries to see
 * which method ran, on which object and in what order. PoolChildAdder instead disturbs the scene
 * in the middle of a message, and CallbackRoutineHost counts its steps in a field.
 */
#include "Libraries/StandardScripts/Tests/PoolTestScripts.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

namespace StandardScriptsTests
{
void PrivatePingBase::Note(const char* what)
{
    LifeRecorder::Record(get_gameObject()->get_name()->ToUtf8() + " " + what);
}

// A static method has no object whose name it could record, so the word "static" stands in its
// place.
void PrivatePingBase::Announce()
{
    LifeRecorder::Record("static Announce");
}

void PrivatePingBase::Boom()
{
    // Recorded before raising, so the entry proves that the method was reached even though the
    // call fails.
    Note("Boom");
    ScriptRuntime::ThrowInvalidOperation("boom");
}

// The argument is ignored; the entry only tells which of the two overloads was chosen.
void PrivatePingBase::Twice(int32_t)
{
    Note("Twice int");
}

void PrivatePingBase::Twice(float)
{
    Note("Twice float");
}

void PrivatePingBase::Take(int32_t value)
{
    Note(("Take " + std::to_string(value)).c_str());
}

void PrivatePingBase::Ping()
{
    Note("base Ping");
}

// Ping is not virtual, so this hides the base method instead of overriding it. Which of the two
// runs depends on the class the lookup starts from, and the entry tells them apart.
void HidingPingDerived::Ping()
{
    Note("derived Ping");
}

void PoolMessageRecorder::Note(const char* what)
{
    LifeRecorder::Record(get_gameObject()->get_name()->ToUtf8() + " " + what);
}

void PoolMessageRecorder::Awake() { Note("Awake"); }
void PoolMessageRecorder::Start() { Note("Start"); }
void PoolMessageRecorder::OnDestroy() { Note("OnDestroy"); }
void PoolMessageRecorder::OnPoolableObjectActivated() { Note("Activated"); }
void PoolMessageRecorder::OnPoolableObjectDeactivated() { Note("Deactivated"); }
void PoolMessageRecorder::OnPoolFirstUse() { Note("FirstUse"); }
void PoolMessageRecorder::OnPoolReawake() { Note("Reawake"); }
void PoolMessageRecorder::OnPoolSpawned() { Note("Spawned"); }
void PoolMessageRecorder::OnPoolRedestroy() { Note("Redestroy"); }
void PoolMessageRecorder::OnPoolDespawned() { Note("Despawned"); }

void PoolChildAdder::Start()
{
    if (m_DisablesRecorderOnStart)
    {
        m_DisablesRecorderOnStart = false;
        GetComponent<PoolMessageRecorder>()->set_enabled(false);
    }
    if (!m_ArmedForStart)
        return;
    // Disarmed before the child is added, so a Start that is replayed later adds no second one.
    m_ArmedForStart = false;
    AddLateChild();
}

void PoolChildAdder::OnDestroy()
{
    if (!m_Armed)
        return;
    // Cleared first for the same reason: OnDestroy may be replayed on a pooled object.
    m_Armed = false;
    AddLateChild();
}

void PoolChildAdder::AddLateChild()
{
    ScriptRuntime::Ref<QuarnEngine::GameObject> late = ScriptRuntime::New<QuarnEngine::GameObject>(SCRIPT_STR("Late"));
    // The recorder is added before the object gets its parent, so the child joins the hierarchy
    // complete.
    late->AddComponent<PoolMessageRecorder>();
    late->get_transform()->SetParent(get_transform());
}

// The label is taken by value and so lives in the coroutine's frame, still valid at steps after
// the caller has returned.
ScriptRuntime::Ref<System::Collections::IEnumerator> CallbackRoutineHost::Ticking(ScriptRuntime::Ref<System::Object> label)
{
    for (;;)
    {
        // Only steps that still have their argument count, so m_Ticks stays at zero if the label
        // was lost on the way.
        if (label)
            ++m_Ticks;
        co_yield nullptr;
    }
}
} // namespace StandardScriptsTests
