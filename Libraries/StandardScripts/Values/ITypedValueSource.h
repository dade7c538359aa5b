#pragma once
// A source of one typed value: its Value, and ValueChanged callbacks taking the old and the new value.
// Value nodes implement it; their readers (dependents, operator nodes) hold sources through it. T is the
// value's script type: a value type as it is, a class held by reference (StorageOf). Main thread, except
// subscribing, which any thread may do.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
template <class T> class ITypedValueSource
{
    SCRIPT_INTERFACE(ITypedValueSource)

public:
    using Value = ScriptRuntime::StorageOf<T>;
    using ValueChangedCallback = System::Action<Value, Value>;

    SCRIPT_INTERFACE_EVENT(ValueChanged, ValueChangedCallback)
    virtual Value get_Value() = 0;
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Values/ITypedValueSource.h" // the class templates' descriptions
