#pragma once
// The view the progress store and the catalogue ask of anything with a progress status. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class IStatusHolder
{
    SCRIPT_INTERFACE(IStatusHolder)

public:
    // Whether the status is at least value.
    virtual bool HasStatus(int32_t value) = 0;
};
} // namespace Brenvik
