#pragma once
// What the read-only views share: the one error of every changing operation, and the plain object a view
// hands out to lock on. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class ReadOnlyCollections : public System::Object
{
    SCRIPT_CLASS(ReadOnlyCollections, System::Object)

public:
    // NotSupportedException: the view is read-only.
    [[noreturn]] static void ThrowReadOnly();
};

// An object with nothing in it, made only to be locked on.
class LockObject : public System::Object
{
    SCRIPT_CLASS(LockObject, System::Object)
};
} // namespace Ostrevan
