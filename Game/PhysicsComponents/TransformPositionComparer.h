#pragma once
#include "ScriptAPI/Core/Component.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
// Orders two components by their transforms' world position: x, then y, each by the total order of
// floats in which a NaN is below every number and equal to another NaN.
class TransformPositionComparer final : public System::Object
{
    SCRIPT_CLASS(TransformPositionComparer, System::Object)

public:
    static int32_t Compare(ScriptRuntime::Ref<QuarnEngine::Component> a, ScriptRuntime::Ref<QuarnEngine::Component> b);
};
} // namespace Brenvik
