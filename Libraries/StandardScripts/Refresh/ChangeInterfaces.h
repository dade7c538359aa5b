#pragma once
// What change propagation needs beyond the behaviour base: IChangeSource is anything a behaviour can depend
// on (a level in the dependency order, 0 without dependencies, and listeners it calls with itself whenever
// it changed); IValueSource a source that may have no value yet and that counts as changed only while
// updated. ChangeContext.Current is, while a behaviour runs OnPreRefresh in a refresh or a deactivation,
// that behaviour's predicate "is this object outside the changes I react to", else null. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan
{
class IChangeSource;
using ChangeCallback = System::Action<IChangeSource*>;
using ChangePredicate = System::Func<bool(System::Object*)>;

class IChangeSource
{
    SCRIPT_INTERFACE(IChangeSource)

public:
    virtual int32_t get_Level() = 0;
    virtual void AddChangeListener(ScriptRuntime::Ref<ChangeCallback> listener) = 0;
    virtual void RemoveChangeListener(ScriptRuntime::Ref<ChangeCallback> listener) = 0;
};

class IValueSource
{
    SCRIPT_INTERFACE(IValueSource)

public:
    virtual bool get_HasValue() = 0;
    virtual bool get_IsUpdated() = 0;
};

class ChangeContext : public System::Object
{
    SCRIPT_CLASS(ChangeContext, System::Object)

public:
    static inline ScriptRuntime::Ref<ChangePredicate> Current;
};

// Puts ChangeContext.Current back at the end of a scope, also when the hook it was set for raised.
struct ChangeContextScope
{
    ScriptRuntime::Ref<ChangePredicate> saved = ChangeContext::Current;
    ~ChangeContextScope() { ChangeContext::Current = saved; }
};
} // namespace Ostrevan
