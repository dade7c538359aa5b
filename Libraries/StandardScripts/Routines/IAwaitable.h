#pragma once
// The library's status interface: anything a routine may yield and be resumed when it is done (routine
// handles, groups, signals, behaviours that are still initialising). Status codes: 0 pending, 1 running,
// 2 completed, 3 failed. StatusChanged callbacks take the awaitable that changed, so one callback can
// serve many. Main thread, except subscribing, which any thread may do.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan
{
using ScriptRuntime::Ref;

class IAwaitable;
using StatusCallback = System::Action<IAwaitable*>;

class IAwaitable
{
    SCRIPT_INTERFACE(IAwaitable)

public:
    virtual int32_t get_Status() = 0;
    SCRIPT_INTERFACE_EVENT(StatusChanged, StatusCallback)

    // True for null and for status 2 or 3.
    static bool IsDone(IAwaitable* value);
    // True for status 2 only (a failed awaitable does not count).
    static bool IsCompleted(IAwaitable* value);
    // Calls callback with the awaitable at once when it is done (null counts as done); otherwise at every
    // later notification that finds it done (never unsubscribed: a Trigger calls it at every Fire).
    // Returns the awaitable.
    static Ref<IAwaitable> OnCompleted(Ref<IAwaitable> awaitable, Ref<StatusCallback> callback);
};

// The handler OnCompleted subscribes: calls the callback whenever the awaitable it hears from is done.
class CompletionRelay : public System::Object
{
    SCRIPT_CLASS(CompletionRelay, System::Object)

public:
    void OnStatusChanged(IAwaitable* awaitable);

    Ref<StatusCallback> m_Callback;
};

// The status codes.
constexpr int32_t kStatusPending = 0;
constexpr int32_t kStatusRunning = 1;
constexpr int32_t kStatusCompleted = 2;
constexpr int32_t kStatusFailed = 3;
} // namespace Ostrevan
