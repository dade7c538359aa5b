#pragma once
// A step wait (StepRoutine) done when the first of up to 16 relays fires; EventIndex tells which (its
// position among the sources). Its handlers never leave the relays: later fires change nothing. More than
// 16 sources log an error and raise IndexOutOfRangeException once the first 16 joined; a null array or
// source raises NullReferenceException. Main thread.
#include "Libraries/StandardScripts/Routines/EventRelay.h"
#include "Libraries/StandardScripts/Routines/StepWaits.h"

#include <cstdint>

namespace Ostrevan
{
class EventIndex final : public System::Object
{
    SCRIPT_CLASS(EventIndex, System::Object)

public:
    int32_t Index = 0;
};

class AwaitFirstEvent final : public QuarnEngine::YieldInstruction, public IStepWait
{
    SCRIPT_CLASS(AwaitFirstEvent, QuarnEngine::YieldInstruction)

public:
    // One distinct handler per position.
    static constexpr int32_t kMaxSources = 16;

    void Ctor(ScriptRuntime::Out<ScriptRuntime::Ref<EventIndex>> index,
              ScriptRuntime::Ref<System::Array<EventRelay>> sources);
    void Update(float delta) override {}
    bool get_IsDone() override { return done; }
    // Done without an index.
    void Cancel() { done = true; }
    // The handler of a position: the first one to run sets the index.
    void OnSourceFired(int32_t position);

    bool done = false;
    ScriptRuntime::Ref<EventIndex> result;
};

// The handler AwaitFirstEvent joins to the relay at one position.
class FirstEventHandler final : public System::Object
{
    SCRIPT_CLASS(FirstEventHandler, System::Object)

public:
    void Fire() { m_Wait->OnSourceFired(m_Position); }

    ScriptRuntime::Ref<AwaitFirstEvent> m_Wait;
    int32_t m_Position = 0;
};
} // namespace Ostrevan
