#pragma once
// One presentation as the presenter holds it.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class PresentationRequest final : public System::Object
{
    SCRIPT_CLASS(PresentationRequest, System::Object)

public:
    int32_t first = 0;
    int32_t second = 0;
    int32_t mode = 0;
    Ref<System::Action<>> completed;
};
} // namespace Brenvik
