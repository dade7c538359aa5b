#pragma once
// What the read-only views share: the one error of every changing operation. Any thread.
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
} // namespace Ostrevan
