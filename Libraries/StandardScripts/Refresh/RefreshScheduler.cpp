/*
 * Queues callbacks and runs them from the engine's frame calls. Schedule makes sure a runner
 * exists and adds an entry to the static queue; Update and LateUpdate drain that queue through
 * RunDue, which pops one entry at a time and passes it to RunEntry. CurrentPhase ties the two
 * sides together: RunDue sets it to the running entry's phase, and Schedule adds it to the phase
 * asked for.
 */
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"

#include "Libraries/StandardScripts/Preferences/LibrarySettings.h"
#include "Libraries/StandardScripts/Utilities/GameObjectExtensions.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

#include <string>

namespace Ostrevan
{
using QuarnEngine::GameObject;

namespace
{
// Every entry's reserved integer; the scheduler sets it and nothing reads it.
constexpr int32_t kReservedValue = 0;

// The phase a running entry's phase plus a relative one gives: 32-bit wrapping addition.
int32_t AddPhases(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, so the sum is made unsigned: 2147483647 + 1 gives
    // -2147483648, which sorts before the other phases.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The callback's target as an engine object that is still alive, else null.
Ref<QuarnEngine::Object> AliveEngineTarget(const Ref<SimpleCallback>& callback)
{
    Ref<QuarnEngine::Object> target = ScriptRuntime::As<QuarnEngine::Object>(callback->GetTarget());
    return target ? target : Ref<QuarnEngine::Object>();
}
} // namespace

Ref<SortedMergeQueue<RefreshEntry>> RefreshScheduler::Queue()
{
    if (s_Queue.IsNull())
        s_Queue = ScriptRuntime::New<SortedMergeQueue<RefreshEntry>>();
    return s_Queue;
}

Ref<RefreshHandle> RefreshScheduler::Schedule(Ref<SimpleCallback> callback, int32_t phase, int32_t order, int32_t secondOrder)
{
    if (s_Quitting)
        return Ref<RefreshHandle>();
    if (!s_RunnerCreated)
        EnsureRunner();
    // A callback running at phase 3 that asks for phase 2 is queued at 5; the same request made
    // outside a pass stays at 2.
    return Queue()->Add(RefreshEntry{AddPhases(phase, CurrentPhase), order, secondOrder, kReservedValue, callback});
}

void RefreshScheduler::Cancel(Ref<RefreshHandle> entry)
{
    Queue()->Remove(entry);
}

void RefreshScheduler::EnsureRunner()
{
    Ref<System::Array<System::Type>> components = System::Array<System::Type>::New(1);
    (*components)[0] = ScriptRuntime::TypeOf<RefreshScheduler>();
    Ref<GameObject> runner = ScriptRuntime::New<GameObject>(
        GameObjectExtensions::SystemObjectName(System::String::New(u"RefreshScheduler")), components);
    QuarnEngine::Object::DontDestroyOnLoad(runner);
    s_RunnerObject = runner;
    QuarnEngine::Application::add_quitting(SimpleCallback::Static<&RefreshScheduler::OnQuitting>());
    // Set last, so if creating the runner raises, the next Schedule tries again.
    s_RunnerCreated = true;
}

void RefreshScheduler::OnQuitting()
{
    s_Quitting = true;
}

void RefreshScheduler::RunDue()
{
    struct EndAtPhaseZero // also when a callback raises something other than a script exception
    {
        ~EndAtPhaseZero() { CurrentPhase = 0; }
    } endAtPhaseZero;
    Ref<SortedMergeQueue<RefreshEntry>> queue = Queue();
    while (!queue->IsEmpty())
    {
        // Popped before it runs, so the callback can queue more work and the next turn picks the
        // smallest key anew. The pass ends only once callbacks stop adding entries.
        RefreshEntry entry = queue->Pop();
        CurrentPhase = entry.Phase;
        RunEntry(entry);
        CurrentPhase = 0;
    }
}

void RefreshScheduler::RunEntry(const RefreshEntry& entry)
{
    // The target test also protects SampleNameOf, which dereferences the target without a null
    // check.
    if (LibrarySettings::get_ProfilingEnabled() && AliveEngineTarget(entry.Callback))
        SampleNameOf(entry.Callback); // no script-side sampler reads it
    try
    {
        entry.Callback->Invoke();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        QuarnEngine::Debug::LogException(exception.GetRef(), AliveEngineTarget(entry.Callback));
    }
}

Ref<System::String> RefreshScheduler::SampleNameOf(Ref<SimpleCallback> callback)
{
    if (s_SampleNames.IsNull())
        s_SampleNames = ScriptRuntime::New<System::Collections::Generic::Dictionary<ProfileSampleKey, System::String>>();
    Ref<System::Object> target(callback->GetTarget());
    // Keyed by type rather than by object, so all instances of a class share one name per method.
    ProfileSampleKey key{Ref<System::Object>(callback->GetMethodInfo()), target->GetType()};
    Ref<System::String> name;
    if (s_SampleNames->TryGetValue(key, ScriptRuntime::Out(name)))
        return name;
    const ScriptRuntime::Method* method = callback->GetMethod();
    // A method Rebuild on a class Door gives "Door::Rebuild (refresh)".
    std::string text = std::string(target->GetClass()->GetName()) + "::" + (method != nullptr ? method->GetName() : "?") + " (refresh)";
    name = System::String::FromUtf8(text);
    s_SampleNames->Add(key, name);
    return name;
}

void RefreshScheduler::Update()
{
    // Outside play mode nothing is drained and entries stay queued.
    if (QuarnEngine::Application::get_isPlaying())
        RunDue();
}

void RefreshScheduler::LateUpdate()
{
    // The second drain in a frame picks up work queued since Update.
    if (QuarnEngine::Application::get_isPlaying())
        RunDue();
}

void RefreshScheduler::OnDestroy()
{
    ExtendedBehaviour::OnDestroy();
    // Clearing the flag is what makes the next Schedule build a new runner.
    s_RunnerCreated = false;
    s_RunnerObject = Ref<GameObject>();
}

void RefreshScheduler::ResetForTests()
{
    // The runner and its flag are left alone, so an existing runner goes on serving the new queue.
    s_Quitting = false;
    s_Queue = Ref<SortedMergeQueue<RefreshEntry>>();
    s_SampleNames = Ref<System::Collections::Generic::Dictionary<ProfileSampleKey, System::String>>();
    CurrentPhase = 0;
}
} // namespace Ostrevan
