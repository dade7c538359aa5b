#include "Game/Simulation/SimulationStepper.h"

#include "Game/LevelCatalog/LevelKinds.h"
#include "Game/LevelCatalog/UserLevelEntry.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/SceneRequests/LevelFlow.h"
#include "Game/Simulation/ContainerRegistry.h"
#include "Game/Simulation/SimulationRoutine.h"
#include "Game/Simulation/Waits/WaitForSimulationSteps.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Time.h"
#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/ScriptRuntime/Enumerator.h"
#include "StandIns/ScriptRuntime/GarbageCollector.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Random.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

namespace Brenvik
{
using Routines = System::Collections::Generic::List<SimulationRoutine>;

void SimulationStepper::Ctor()
{
    beforeStep = ScriptRuntime::New<GameEvent>();
    afterStepPhase6 = ScriptRuntime::New<GameEvent>();
    stepFinished = ScriptRuntime::New<GameEvent>();
    afterStepPhase1 = ScriptRuntime::New<GameEvent>();
    afterStepPhase2 = ScriptRuntime::New<GameEvent>();
    afterStepPhase3 = ScriptRuntime::New<GameEvent>();
    afterStepPhase5 = ScriptRuntime::New<GameEvent>();
    afterStepPhase4 = ScriptRuntime::New<GameEvent>();
    routines = ScriptRuntime::New<Routines>();
    Ostrevan::Singleton<SimulationStepper>::Ctor();
}

void SimulationStepper::Awake()
{
    Ostrevan::Singleton<SimulationStepper>::Awake();
    m_World = FarseerWorld::get_Instance();
    if (!m_World)
        return;
    m_OnWorldCreating = System::Action<>::Bind<&SimulationStepper::OnWorldCreating>(this);
    m_OnWorldDestroyed = System::Action<>::Bind<&SimulationStepper::OnWorldDestroyed>(this);
    m_World->add_WorldCreating(m_OnWorldCreating);
    m_World->add_WorldDestroyed(m_OnWorldDestroyed);
}

Ref<System::Object> SimulationStepper::OnInitialize()
{
    if (!StateBroadcaster::DoesInstanceExist())
        return Ostrevan::Singleton<SimulationStepper>::OnInitialize();
    return Initialize();
}

Ref<System::Collections::IEnumerator> SimulationStepper::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::Singleton<SimulationStepper>::OnInitialize(),
                                       ResolveComponent<StateBroadcaster>(this, broadcaster),
                                       ResolveComponent<LevelSource>(this, levelSource));
    m_OnStateSet = System::Action<LevelState>::Bind<&SimulationStepper::OnStateSet>(this);
    m_OnStateChanged = StateChange::Bind<&SimulationStepper::OnStateChanged>(this);
    broadcaster->stateSet += m_OnStateSet;
    broadcaster->add_Event1(m_OnStateChanged);
}

void SimulationStepper::OnStateChanged(LevelState, LevelState state)
{
    if (LevelStates::IsRunning(state) || LevelStates::IsBuilding(state) || state == LevelState::kStopped)
        ClearSimulation();
}

void SimulationStepper::OnStateSet(LevelState state)
{
    ContainerRegistry::FlushScheduledDestroys();
    stoppedOrAltBuilding = state == LevelState::kStopped || state == LevelState::kAltBuilding;
    if (Ref<System::Action<bool>> changed = StoppedOrAltBuildingChanged)
        changed->Invoke(stoppedOrAltBuilding);
    switch (state)
    {
    case LevelState::kSimulation:
    case LevelState::kSecondary:
        StartStepping();
        break;
    case LevelState::kBuilding:
    case LevelState::kFinished:
    case LevelState::kStopped:
    case LevelState::kAltBuilding:
        StopStepping();
        break;
    default:
        break;
    }
}

void SimulationStepper::OnDestroy()
{
    Ostrevan::Singleton<SimulationStepper>::OnDestroy();
    if (broadcaster && m_OnStateSet)
    {
        broadcaster->stateSet -= m_OnStateSet;
        broadcaster->remove_Event1(m_OnStateChanged);
    }
    if (!m_World)
        return;
    m_World->remove_WorldCreating(m_OnWorldCreating);
    m_World->remove_WorldDestroyed(m_OnWorldDestroyed);
}

void SimulationStepper::FixedUpdate()
{
    if (!active)
        return;
    if (checkOutcome)
    {
        checkOutcome = false;
        if (broadcaster)
            CheckOutcome();
    }
    if (!running || paused)
        return;
    while (fastForwardToStep > static_cast<float>(stepCount))
        Step();
    // A slow frame runs several fixed updates; only the first few of one frame step.
    const int32_t frame = QuarnEngine::Time::get_frameCount();
    if (frame > m_LastFrame)
    {
        m_FixedUpdatesThisFrame = 0;
        m_LastFrame = frame;
    }
    if (++m_FixedUpdatesThisFrame > maxFixedUpdatesPerFrame)
        return;
    if (stepCount == 0)
    {
        m_World->ProcessChanges();
        RaiseEvent(stepFinished);
    }
    for (int32_t i = 0; i < stepsPerFixedUpdate; ++i)
        Step();
}

void SimulationStepper::CheckOutcome()
{
    constexpr int32_t kRunClosedBySimulation = 3;
    Ref<PlayableEntry> level = levelSource->get_CurrentLevel();
    const LevelState state = broadcaster->get_State();
    if (ScriptRuntime::As<UserLevelEntry>(level))
    {
        if (state == LevelState::kStopped)
            return;
        if (state == LevelState::kBuilding)
            LevelFlow::CloseRunQuickly(kRunClosedBySimulation);
        else
            LevelFlow::CloseRun(kRunClosedBySimulation);
    }
    else if (level->kind == LevelKinds::kAlternate && state != LevelState::kFinished &&
             state != LevelState::kAltBuilding)
    {
        LevelFlow::CloseRun(kRunClosedBySimulation);
    }
}

namespace SimulationStepperDetail
{
// The step's length for the callbacks of one Step, the one of an outer Step restored after it (also when
// a callback throws).
class StepLengthScope
{
public:
    StepLengthScope(float& length, int32_t& stepping, float value)
        : m_Length(length), m_Stepping(stepping), m_Outer(length)
    {
        m_Length = value;
        ++m_Stepping;
    }
    ~StepLengthScope()
    {
        m_Length = m_Outer;
        --m_Stepping;
    }
    StepLengthScope(const StepLengthScope&) = delete;
    StepLengthScope& operator=(const StepLengthScope&) = delete;

private:
    float& m_Length;
    int32_t& m_Stepping;
    float m_Outer;
};
} // namespace SimulationStepperDetail

void SimulationStepper::Step()
{
    ++stepCount;
    RaiseOwnEvent(beforeStep);
    // Read once: every timeline advances by the step the physics takes now.
    const SimulationStepperDetail::StepLengthScope length(m_StepLength, m_Stepping,
                                                          QuarnEngine::Time::get_fixedDeltaTime());
    m_World->Step(m_StepLength);
    RaiseOwnEvent(afterStepPhase1);
    RaiseOwnEvent(afterStepPhase2);
    RaiseOwnEvent(afterStepPhase3);
    RaiseOwnEvent(afterStepPhase4);
    RaiseOwnEvent(afterStepPhase5);
    RaiseOwnEvent(afterStepPhase6);
    AdvanceRoutines();
    ContainerRegistry::FlushScheduledDestroys();
    RaiseOwnEvent(stepFinished);
}

void SimulationStepper::StartStepping()
{
    running = true;
    ResetSimulation(true);
}

void SimulationStepper::StopStepping()
{
    running = false;
    ResetSimulation(false);
}

void SimulationStepper::ResetSimulation(bool run)
{
    ScriptRuntime::CollectGarbage();
    random = ScriptRuntime::New<System::Random>(0);
    stepCount = 0;
    m_World->CreateWorld(run);
}

void SimulationStepper::ClearSimulation()
{
    ContainerRegistry::FlushScheduledDestroys();
    m_World->DestroyWorld();
    random = nullptr;
}

void SimulationStepper::LogBodiesAtStep(Ref<System::String> message, int32_t step)
{
    if (step != stepCount)
        return;
    QuarnEngine::Debug::Log(message);
    DumpBodies();
}

void SimulationStepper::DumpBodies()
{
    Ref<System::Collections::Generic::List<GamePhysics::Body>> bodies = FarseerWorld::get_Instance()->get_BodyList();
    std::string text;
    for (int32_t index = 0; index < bodies->Count(); ++index)
    {
        Ref<GamePhysics::Body> body = (*bodies)[index];
        Ref<FarseerRigidbody> owner = ScriptRuntime::Cast<FarseerRigidbody>(body->get_UserData());
        const QuarnEngine::Vector2 position = body->get_Position();
        const QuarnEngine::Vector2 velocity = body->get_LinearVelocity();
        char numbers[160];
        std::snprintf(numbers, sizeof numbers, " | (%.4f, %.4f) | %.4f | (%.4f, %.4f) | %.4f\n",
                      static_cast<double>(position.x), static_cast<double>(position.y),
                      static_cast<double>(body->get_Rotation()), static_cast<double>(velocity.x),
                      static_cast<double>(velocity.y), static_cast<double>(body->get_AngularVelocity()));
        text += std::to_string(body->get_BodyId()) + " | " + owner->get_name()->ToUtf8() + numbers;
    }
    QuarnEngine::Debug::Log(System::String::FromUtf8(text));
}

void SimulationStepper::OnWorldCreating()
{
    active = true;
    checkOutcome = true;
    ClearRoutines();
}

void SimulationStepper::OnWorldDestroyed()
{
    active = false;
    checkOutcome = false;
    ClearRoutines();
}

void SimulationStepper::ClearRoutines()
{
    routines->Clear();
    m_Deferred.clear();
    ++m_DeferredPasses; // a pass in progress stops
}

void SimulationStepper::AddRoutine(const Ref<SimulationRoutine>& routine)
{
    routines->Add(routine);
    routine.Get()->m_KeptCount = nullptr; // the list's entry holds it now
}

void SimulationStepper::DeferToFoundInstance(const Ref<SimulationRoutine>& routine)
{
    get_Instance()->Defer(routine);
}

void SimulationStepper::DeferCounted(const Ref<SimulationRoutine>& routine)
{
    SimulationRoutine* deferred = routine.Get();
    if (deferred->m_KeptCount.IsNull())
        m_Deferred.push_back(routine);
    else
        m_Deferred.push_back(std::move(deferred->m_KeptCount));
}

void SimulationStepper::AddToInstance(const Ref<SimulationRoutine>& routine)
{
    // The known stepper is borrowed from the singleton's field; only a search makes a counted copy.
    if (instance)
        instance.Get()->AddRoutine(routine);
    else
        get_Instance()->AddRoutine(routine);
}

int32_t SimulationStepper::get_RoutineCount()
{
    return routines->Count() + static_cast<int32_t>(m_Deferred.size());
}

float SimulationStepper::get_StepLength()
{
    return QuarnEngine::Time::get_fixedDeltaTime();
}

float SimulationStepper::GetFixedDeltaTime()
{
    return QuarnEngine::Time::get_fixedDeltaTime();
}

float SimulationStepper::get_SimulatedTime()
{
    return static_cast<float>(stepCount) * QuarnEngine::Time::get_fixedDeltaTime();
}

void SimulationStepper::RaiseEvent(Ref<GameEvent> gameEvent)
{
    if (gameEvent)
        gameEvent->Raise();
}

void SimulationStepper::InvokeIfSet(Ref<System::Action<>> callback)
{
    if (callback)
        callback->Invoke();
}

namespace SimulationStepperDetail
{
// Whether the wait a routine yielded holds it at this step. Step waits, the common kind, are tested
// against the step count in place; any other wait answers through its own test.
inline bool KeepsWaiting(QuarnEngine::PollingYieldInstruction* wait, int32_t stepCount)
{
    if (wait->GetClass() == ScriptRuntime::ClassOf<WaitForSimulationSteps>())
        return static_cast<WaitForSimulationSteps*>(wait)->KeepsWaitingAt(stepCount);
    return wait->get_shouldWait();
}
} // namespace SimulationStepperDetail

// Out of line, with the rest of a routine's rarer paths, so that the walk keeps each routine's common
// step (a move that yields nothing or a known wait) in line.
bool SimulationStepper::DropEndedRoutine(SimulationRoutine* routine, int32_t index)
{
    // Its first entry leaves the list (routines compare by identity), found without a count.
    Routines& list = *routines;
    int32_t at = -1;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i].GetObject() == static_cast<System::Object*>(routine))
        {
            at = i;
            break;
        }
    if (at >= 0)
        list.RemoveAt(at);
    routine->Stop();
    return at != index; // the next routine moved into this index
}

bool SimulationStepper::TakeNewWait(SimulationRoutine* routine, System::Object* yielded)
{
    routine->current =
        ScriptRuntime::As<QuarnEngine::PollingYieldInstruction>(Ref<System::Object>::FromObject(yielded));
    if (routine->current)
        return SimulationStepperDetail::KeepsWaiting(routine->current.Get(), stepCount);
    QuarnEngine::Debug::LogError(System::String::FromUtf8("A simulation routine yielded a value that is no "
                                                          "simulation wait; it goes on at once."),
                                 Ref<QuarnEngine::Object>(this));
    return false;
}

[[gnu::always_inline]] inline bool SimulationStepper::MoveUntilWait(
    SimulationRoutine* routine, ScriptRuntime::RememberedCast<System::Collections::IEnumerator>* bodies)
{
    for (;;)
    {
        System::Object* yielded = nullptr;
        System::Object* body = routine->body.GetObject();
        if (bodies != nullptr && body != nullptr && body->GetClass() != ScriptRuntime::ClassOf<ScriptRuntime::CoroutineEnumerator>())
        {
            System::Collections::IEnumerator* view = bodies->View(body);
            if (view == nullptr)
                ScriptRuntime::ThrowNullReference();
            if (!view->MoveNext())
                return false;
            // The released count only defers: the value lives until this thread's next safe point.
            yielded = view->GetCurrent().GetObject();
        }
        else if (!ScriptRuntime::MoveNextAndPeek(body, yielded))
            return false;
        if (yielded == nullptr)
        {
            routine->current = nullptr;
            return true;
        }
        // A routine that yields the same wait again (re-armed) needs no new cast.
        if (yielded != static_cast<System::Object*>(routine->current.Get()))
        {
            if (TakeNewWait(routine, yielded))
                return true;
        }
        else if (SimulationStepperDetail::KeepsWaiting(routine->current.Get(), stepCount))
            return true;
    }
}

[[gnu::always_inline]] inline bool SimulationStepper::ResumeInWalk(SimulationRoutine* routine, int32_t index)
{
    return MoveUntilWait(routine, nullptr) || DropEndedRoutine(routine, index);
}

bool SimulationStepper::ResumeRoutine(SimulationRoutine* routine, int32_t index)
{
    return ResumeInWalk(routine, index);
}

namespace SimulationStepperDetail
{
// Whether the walk lets the routine go without a move: its owner is gone or inactive, or it ended.
inline bool IsLetGo(const SimulationRoutine* routine)
{
    return !routine->owner || routine->stopped || !routine->ownerObject->get_activeInHierarchy();
}
} // namespace SimulationStepperDetail

[[gnu::always_inline]] inline int32_t SimulationStepper::WalkFrom(int32_t index)
{
    using SimulationStepperDetail::IsLetGo;
    using SimulationStepperDetail::KeepsWaiting;
    Routines& list = *routines;
    // Compared as the indexer compares (a count is never negative), so its own range test folds into the
    // loop's.
    for (; static_cast<uint32_t>(index) < static_cast<uint32_t>(list.Count());)
    {
        SimulationRoutine* routine = list[index].Get();
        if (IsLetGo(routine))
        {
            list.RemoveAt(index); // the next routine moved into this index
            continue;
        }
        QuarnEngine::PollingYieldInstruction* wait = routine->current.Get();
        if (!routine->running || (wait != nullptr && KeepsWaiting(wait, stepCount)) || ResumeInWalk(routine, index))
            ++index;
    }
    return index;
}

void SimulationStepper::AdvanceRoutines()
{
    // Nothing dies on this thread during the walk, so it borrows each routine from the list even when a
    // body clears the list or drops the routine (the engine's call into FixedUpdate already holds such
    // a scope; this one covers direct callers).
    ScriptRuntime::SafePointScope noDestruction;
    int32_t index = WalkFrom(0);
    for (size_t deferredFrom = 0; deferredFrom < m_Deferred.size();)
    {
        deferredFrom = AdvanceDeferred(deferredFrom);
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(routines->Count()))
            return; // the deferred ones started no routine of the list
        index = WalkFrom(index);
    }
}

size_t SimulationStepper::AdvanceDeferred(size_t from)
{
    using SimulationStepperDetail::IsLetGo;
    using SimulationStepperDetail::KeepsWaiting;
    const uint32_t pass = ++m_DeferredPasses;
    size_t kept = from;
    // By index, the size read afresh: one deferred while they run (a refresh changing the source of
    // another follower) runs in this pass.
    for (size_t next = from; next < m_Deferred.size(); ++next)
    {
        SimulationRoutine* routine = m_Deferred[next].Get();
        bool keep = false;
        bool ended = false;
        // Null: let go in a pass that a throwing body ended.
        if (routine != nullptr && !IsLetGo(routine))
        {
            QuarnEngine::PollingYieldInstruction* wait = routine->current.Get();
            keep = !routine->running || (wait != nullptr && KeepsWaiting(wait, stepCount));
            if (!keep)
            {
                keep = MoveUntilWait(routine, &m_DeferredBodies);
                if (m_DeferredPasses != pass)
                    return m_Deferred.size(); // a step (or a new world) inside the body took the rest
                if (!keep)
                {
                    routine->Stop();
                    ended = true;
                }
            }
        }
        if (keep)
        {
            if (kept != next)
                m_Deferred[kept] = std::move(m_Deferred[next]);
            ++kept;
        }
        // Let go at once either way, so that its holder may start it again in this pass; one its holder
        // keeps, most likely to be deferred again, keeps the list's count itself.
        else if (ended && ScriptRuntime::GetReferenceCount(routine) > 1)
            routine->m_KeptCount = std::move(m_Deferred[next]);
        else
            m_Deferred[next] = nullptr;
    }
    m_Deferred.resize(kept);
    return kept;
}
} // namespace Brenvik
