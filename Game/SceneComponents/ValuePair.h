#pragma once
// ValuePair: a value with two references that compares by its value. Main thread.
#include "StandIns/ScriptRuntime/Nullable.h"
#include "StandIns/ScriptRuntime/Object.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

struct ValuePair
{
    SCRIPT_STRUCT(ValuePair)
    double value = 0.0;
    Ref<System::Object> first;
    Ref<System::Object> second;

    static bool op_Equality(ValuePair a, ValuePair b) { return a.value == b.value; }
    static bool op_Inequality(ValuePair a, ValuePair b) { return !op_Equality(a, b); }
    // Absent records: two are equal, one against a present record is not.
    SCRIPT_HIDDEN static bool op_Equality(System::Nullable<ValuePair> a, System::Nullable<ValuePair> b)
    {
        if (!a.hasValue || !b.hasValue)
            return a.hasValue == b.hasValue;
        return op_Equality(a.value, b.value);
    }
    SCRIPT_HIDDEN static bool op_Inequality(System::Nullable<ValuePair> a, System::Nullable<ValuePair> b)
    {
        return !op_Equality(a, b);
    }
};
} // namespace Brenvik
