#pragma once
// A text hash that is the same in every run. Main thread.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// The 32-bit FNV-1a hash of a text's UTF-16 code units; 0 for null.
class StableHashing final : public System::Object
{
    SCRIPT_CLASS(StableHashing, System::Object)

public:
    SCRIPT_HIDDEN static constexpr uint32_t kOffsetBasis = 2166136261u;
    SCRIPT_HIDDEN static constexpr uint32_t kPrime = 16777619u;
    static uint32_t StableHash(Ref<System::String> text);
};
} // namespace Brenvik
