#pragma once
// QuarnEngine.Analytics.ContinuousEvent: a class the analytics module's class table finds by name; it
// has no members (the continuous events are configured natively, Modules/QuarnAnalytics/ContinuousEvent).
// The module's C++ namespace of the same name sits beside it, so the C++ class takes another name and
// registers under the script name.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

// The namespace of the module's continuous events, declared here so that the clash is visible.
namespace QuarnEngine::Analytics::ContinuousEvent
{
} // namespace QuarnEngine::Analytics::ContinuousEvent

namespace QuarnEngine::Analytics
{
class SCRIPT_NAME("ContinuousEvent") ContinuousEventClass final : public System::Object
{
    SCRIPT_CLASS(ContinuousEventClass, System::Object)
};
} // namespace QuarnEngine::Analytics
