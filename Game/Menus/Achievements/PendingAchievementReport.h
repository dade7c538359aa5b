#pragma once
// A partial report waiting for a reporting scene. Main thread.
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class PendingAchievementReport final : public System::Object
{
    SCRIPT_CLASS(PendingAchievementReport, System::Object)

public:
    Ref<System::String> id;
    float progress = 0.0f;
};
} // namespace Brenvik
