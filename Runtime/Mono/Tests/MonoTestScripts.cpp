/*
 * Turns engine callbacks into text events. Nearly every body hands an event name to Record::Add,
 * which puts the frame number and the native object's name in front and appends the result to one
 * static list that tests compare with what they expect. The strings, and the point in a body where
 * they are added, are therefore part of the expected results. Bodies that throw, disable or
 * destroy record first, while the object can still be named. List and frame counter are shared by
 * all scripts, so events pile up until something clears the list.
 */
#include "Runtime/Mono/Tests/MonoTestScripts.h"

#include "ScriptAPI/Core/Debug.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace MonoTests
{
namespace
{
::MonoBehaviour* NativeOf(const QuarnEngine::Object* self)
{
    // The cast is unchecked, so self must be backed by a native MonoBehaviour; Settings, which has
    // no game object, comes through here too. A null pointer stays null, and callers that
    // dereference the result rely on the native object still being there.
    return static_cast<::MonoBehaviour*>(self->GetCachedPtr());
}
} // namespace

void Record::Add(const QuarnEngine::Object* self, const char* event)
{
    const ::MonoBehaviour* native = NativeOf(self);
    // A script object can outlive its native object, as SelfDestroyer shows; the name can't be
    // read then, so a fixed word takes its place.
    const std::string name = native != nullptr ? native->GetName() : "<gone>";
    // In frame 3 a Probe on game object "W" adds "F3 W:Update".
    s_Events.push_back("F" + std::to_string(s_Frame) + " " + name + ":" + event);
}

void Probe::Awake() { Record::Add(this, "Awake"); }
void Probe::OnEnable() { Record::Add(this, "OnEnable"); }
void Probe::Start()
{
    ++m_StartCount;
    Record::Add(this, "Start");
}
void Probe::Update()
{
    ++m_UpdateCount;
    Record::Add(this, "Update");
}
void Probe::LateUpdate() { Record::Add(this, "LateUpdate"); }
void Probe::FixedUpdate() { Record::Add(this, "FixedUpdate"); }
void Probe::OnDisable() { Record::Add(this, "OnDisable"); }
void Probe::OnDestroy() { Record::Add(this, "OnDestroy"); }

// The wrongly declared callbacks record just like right ones, so a call that slipped past the
// signature check would show up in the record.
Ref<IEnumerator> WrongSignatures::Update()
{
    Record::Add(this, "Update");
    // A co_return makes the function a coroutine even though it yields nothing.
    co_return;
}
void WrongSignatures::OnEnable(int32_t) { Record::Add(this, "OnEnable"); }
void WrongSignatures::OnApplicationPause(bool, bool) { Record::Add(this, "OnApplicationPause"); }
void WrongSignatures::OnApplicationFocus(int32_t&) { Record::Add(this, "OnApplicationFocus"); }
void WrongSignatures::OnApplicationQuit(int32_t) { Record::Add(this, "OnApplicationQuit"); }
void WrongSignatures::LateUpdate() { Record::Add(this, "LateUpdate"); }

void Thrower::Update()
{
    Record::Add(this, "Update");
    // The logging test looks for this text behind the exception's type name; change both together.
    ScriptRuntime::ThrowInvalidOperation("the thrower's update failed");
}

void Chatter::Update()
{
    if (m_Done)
        return;
    // Set before anything is logged, so an exception from a call below would not make the next
    // Update log again.
    m_Done = true;
    Warn();
    QuarnEngine::Debug::Log(Ref<System::Object>(SCRIPT_STR("plain words")));
    Ref<System::Array<System::Object>> args = System::Array<System::Object>::New(2);
    (*args)[0] = ScriptRuntime::Box(int32_t(3));
    (*args)[1] = ScriptRuntime::Box(1.5f);
    // The boxed 3 and 1.5 come out as "3 cars at 1.50"; passing this as context ties the log entry
    // to the behaviour.
    QuarnEngine::Debug::LogErrorFormat(Ref<QuarnEngine::Object>(this), SCRIPT_STR("{0} cars at {1:F2}"), args);
    System::Console::WriteLine(SCRIPT_STR("console words"));
}

void Chatter::Warn()
{
    // The logging test expects this helper's frame above Update's in the warning's trace.
    SCRIPT_FRAME();
    QuarnEngine::Debug::LogWarning(Ref<System::Object>(SCRIPT_STR("careful now")));
}

void Meddler::Update()
{
    Record::Add(this, "Update");
    // The action is static, so all Meddlers share it; while it is null, Update only records. It
    // runs last because it may do anything to this object.
    if (s_Action != nullptr)
        s_Action(*this);
}

void AwakeThrower::Awake()
{
    Record::Add(this, "Awake");
    ScriptRuntime::ThrowInvalidOperation("the awake failed");
}
// Recorded, like Update below, so a test can see whether either still arrives after the failed
// Awake.
void AwakeThrower::OnEnable() { Record::Add(this, "OnEnable"); }
void AwakeThrower::Update() { Record::Add(this, "Update"); }

void AwakeDisabler::Awake()
{
    Record::Add(this, "Awake");
    NativeOf(this)->SetEnabled(false);
}
void AwakeDisabler::OnEnable() { Record::Add(this, "OnEnable"); }
void AwakeDisabler::OnDisable() { Record::Add(this, "OnDisable"); }

void SelfDestroyer::Update()
{
    Record::Add(this, "Update");
    // The game object is fetched through the native pointer here; nothing after this call may
    // dereference that pointer.
    DestroyObjectHighLevel(NativeOf(this)->GetGameObjectPtr());
    // Still a valid script object until the frame's safe point; its native object is gone.
    m_AfterDestroy = GetCachedPtr() == nullptr ? 1 : 2;
    // With the native object gone the event reads "<gone>:after destroy"; m_AfterDestroy is 1
    // then, 2 if the pointer is still set, and 0 if Update never got this far.
    Record::Add(this, m_AfterDestroy == 1 ? "after destroy" : "native object still there");
}
void SelfDestroyer::OnDestroy() { Record::Add(this, "OnDestroy"); }

void SelfRemover::Awake() { RemoveIf(0); }
void SelfRemover::OnEnable() { RemoveIf(1); }
// Records before removing, since the name comes from the component about to be destroyed. With
// s_RemoveIn at 1, Awake only records and OnEnable records and removes; a value other than 0 or 1
// removes nothing.
void SelfRemover::RemoveIf(int32_t message)
{
    Record::Add(this, message == 0 ? "Awake" : "OnEnable");
    if (s_RemoveIn == message)
        DestroyObjectHighLevel(NativeOf(this), false);
}

Ref<IEnumerator> Routines::YieldNull()
{
    Record::Add(this, "null:0");
    co_yield nullptr;
    Record::Add(this, "null:1");
    co_yield nullptr;
    Record::Add(this, "null:2");
}

Ref<IEnumerator> Routines::WaitSeconds(float seconds)
{
    Record::Add(this, "seconds:0");
    co_yield ScriptRuntime::New<QuarnEngine::WaitForSeconds>(seconds);
    Record::Add(this, "seconds:1");
}

Ref<IEnumerator> Routines::WaitFixed()
{
    Record::Add(this, "fixed:0");
    co_yield ScriptRuntime::New<QuarnEngine::WaitForFixedUpdate>();
    Record::Add(this, "fixed:1");
}

Ref<IEnumerator> Routines::WaitEnd()
{
    Record::Add(this, "end:0");
    co_yield ScriptRuntime::New<QuarnEngine::WaitForEndOfFrame>();
    Record::Add(this, "end:1");
}

Ref<IEnumerator> Routines::Outer()
{
    Record::Add(this, "outer:0");
    // Yields the inner enumerator itself, so the expected order is outer:0, inner:0, inner:1,
    // outer:1.
    co_yield Inner();
    Record::Add(this, "outer:1");
}

Ref<IEnumerator> Routines::Inner()
{
    Record::Add(this, "inner:0");
    co_yield nullptr;
    Record::Add(this, "inner:1");
}

Ref<IEnumerator> Routines::WaitAsync()
{
    Record::Add(this, "async:0");
    // The field is read when the body gets here, so a test must assign it before starting the
    // coroutine.
    co_yield m_Operation;
    Record::Add(this, "async:1");
}

Ref<IEnumerator> Routines::Forever()
{
    // Never finishes by itself; it ticks until it is stopped from outside.
    for (;;)
    {
        Record::Add(this, "tick");
        co_yield nullptr;
    }
}

Ref<IEnumerator> Routines::Immediate()
{
    Record::Add(this, "immediate");
    co_return;
}

void Routines::Update()
{
    Record::Add(this, "Update");
    if (m_StartFromUpdate)
    {
        // Cleared before the start, so one request starts one coroutine.
        m_StartFromUpdate = false;
        StartCoroutine(YieldNull());
    }
}
void Routines::LateUpdate() { Record::Add(this, "LateUpdate"); }
void Routines::FixedUpdate() { Record::Add(this, "FixedUpdate"); }

// The temporary string lives until the end of the full expression, and Add copies the characters,
// so passing c_str() is enough.
void Receiver::OnPing(int32_t value) { Record::Add(this, ("OnPing " + std::to_string(value)).c_str()); }
// std::to_string prints six decimals: 1.5 is recorded as "OnScale 1.500000".
void Receiver::OnScale(float value) { Record::Add(this, ("OnScale " + std::to_string(value)).c_str()); }
void Receiver::OnWhole(int32_t value) { Record::Add(this, ("OnWhole " + std::to_string(value)).c_str()); }
void Receiver::OnText(Ref<System::String> text)
{
    Record::Add(this, ("OnText " + (text.IsNull() ? std::string("null") : text->ToUtf8())).c_str());
}
void Receiver::OnTwo(int32_t, int32_t) { Record::Add(this, "OnTwo"); }
void Receiver::OnNothing() { Record::Add(this, "OnNothing"); }
void Receiver::OnApplicationPause(bool paused)
{
    Record::Add(this, paused ? "OnApplicationPause true" : "OnApplicationPause false");
}
void Receiver::OnPreRender() { Record::Add(this, "OnPreRender"); }
void Receiver::DestroyOnPing(int32_t)
{
    Record::Add(this, "DestroyOnPing");
    DestroyObjectHighLevel(NativeOf(this)->GetGameObjectPtr());
}
// The second event appears only if the returned enumerator is run on past its yield, not merely
// created.
Ref<IEnumerator> Receiver::OnRoutine(int32_t value)
{
    Record::Add(this, ("OnRoutine " + std::to_string(value)).c_str());
    co_yield nullptr;
    Record::Add(this, "OnRoutine resumed");
}

void HierarchyWatcher::OnBeforeTransformParentChanged() { Record::Add(this, "OnBeforeTransformParentChanged"); }
void HierarchyWatcher::OnTransformParentChanged() { Record::Add(this, "OnTransformParentChanged"); }
void HierarchyWatcher::OnTransformChildrenChanged() { Record::Add(this, "OnTransformChildrenChanged"); }

void Settings::Awake() { Record::Add(this, "Awake"); }
void Settings::OnEnable() { Record::Add(this, "OnEnable"); }
// Recorded although a script object without a game object should get no Update, so an unexpected
// call would be seen.
void Settings::Update() { Record::Add(this, "Update"); }
void Settings::OnDisable() { Record::Add(this, "OnDisable"); }
void Settings::OnDestroy() { Record::Add(this, "OnDestroy"); }
void ModuleHooked::Start() { Record::Add(this, "Start"); }
void ModuleHooked::OnRenderObject() { Record::Add(this, "OnRenderObject"); }
void ModuleHooked::OnGUI() { Record::Add(this, "OnGUI"); }
void ModuleHooked::OnAudioFilterRead(Ref<System::Array<float>> data, int32_t channels) { Record::Add(this, "OnAudioFilterRead"); }

} // namespace MonoTests
