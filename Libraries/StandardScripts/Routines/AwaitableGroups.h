#pragma once
// Awaitables a routine can yield: AwaitAll is done when every added awaitable completed and fails at the
// first failure; AwaitAny takes the status of the first added awaitable that is done; Signal completes
// once, by hand (Signal.Done already has); Trigger is a reusable pulse that releases whatever waits on it
// when fired and re-arms (status 2 only while it fires). Each passes itself to its StatusChanged callbacks.
// Main thread, except subscribing.
#include "Libraries/StandardScripts/Routines/IAwaitable.h"

#include <cstdint>

namespace Ostrevan
{
class AwaitAll : public System::Object, public IAwaitable
{
    SCRIPT_CLASS(AwaitAll, System::Object)

public:
    void Ctor();
    void Ctor(int32_t capacity);
    void Ctor(Ref<System::Array<IAwaitable>> items);
    // Null items and items added after a failure are ignored; completed ones need no waiting.
    void Add(Ref<IAwaitable> item);
    Ref<AwaitAll> With(Ref<IAwaitable> item);

    int32_t get_Status() override { return Status; }
    void set_Status(int32_t value) { Status = value; }
    SCRIPT_EVENT_OVERRIDE_ON(StatusChanged, StatusChanged, StatusCallback)

    int32_t Status = kStatusCompleted;
    Ref<StatusCallback> StatusChanged;

private:
    void OnItemStatusChanged(IAwaitable* item);
    void FailWith();

    Ref<System::Collections::Generic::List<IAwaitable>> m_Pending;
    Ref<StatusCallback> m_ItemCallback; // made once
};

class AwaitAny : public System::Object, public IAwaitable
{
    SCRIPT_CLASS(AwaitAny, System::Object)

public:
    void Ctor();
    void Ctor(Ref<System::Array<IAwaitable>> items);
    void Add(Ref<IAwaitable> item);

    Ref<IAwaitable> get_Winner() { return Winner; }
    void set_Winner(Ref<IAwaitable> value) { Winner = value; }
    // A flag nothing in the library reads; stored and returned.
    bool get_Flag() { return m_Flag; }
    void set_Flag(bool value) { m_Flag = value; }
    int32_t get_Status() override { return Status; }
    void set_Status(int32_t value) { Status = value; }
    SCRIPT_EVENT_OVERRIDE_ON(StatusChanged, StatusChanged, StatusCallback)

    Ref<IAwaitable> Winner;
    bool m_Flag = false;
    Ref<StatusCallback> StatusChanged; // never empty: starts with a shared callback that does nothing
    int32_t Status = kStatusPending;

private:
    void Complete(Ref<IAwaitable> item);
    void OnItemStatusChanged(IAwaitable* item);
    static void Ignore(IAwaitable* awaitable) {}
    static Ref<StatusCallback> NothingToDo();

    Ref<System::Collections::Generic::List<IAwaitable>> m_Pending;
    Ref<StatusCallback> m_ItemCallback; // made once
    static inline Ref<StatusCallback> s_NothingToDo;
};

class Signal : public System::Object, public IAwaitable
{
    SCRIPT_CLASS(Signal, System::Object)

public:
    // Status 2, then StatusChanged; nothing when already done.
    void Complete();
    // A signal completed when first used, for work that is already finished.
    static Ref<Signal> get_Done();

    int32_t get_Status() override { return Status; }
    void set_Status(int32_t value) { Status = value; }
    SCRIPT_EVENT_OVERRIDE_ON(StatusChanged, StatusChanged, StatusCallback)

    int32_t Status = kStatusPending;
    Ref<StatusCallback> StatusChanged;

private:
    static inline Ref<Signal> s_Done;
};

class Trigger : public System::Object, public IAwaitable
{
    SCRIPT_CLASS(Trigger, System::Object)

public:
    // With listeners: status 2, StatusChanged, then status 1 again (also when a listener raises).
    void Fire();

    int32_t get_Status() override { return Status; }
    void set_Status(int32_t value) { Status = value; }
    SCRIPT_EVENT_OVERRIDE_ON(StatusChanged, StatusChanged, StatusCallback)

    Ref<StatusCallback> StatusChanged;
    int32_t Status = kStatusRunning;
};
} // namespace Ostrevan
