#pragma once
// TrackingReporter: passes values to the game's tracker as tracking events. There is no tracker on this
// host: each event is logged and kept in a class-wide list (name and its one parameter), which tests
// and diagnostics read. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class TrackingReporter final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TrackingReporter, QuarnEngine::MonoBehaviour)

public:
    // Sends eventName with the value's decimal text as its parameter.
    void Track(int32_t value);
    // "<event> <parameter>" for every event sent since the last clear.
    static Ref<System::Collections::Generic::List<System::String>> get_Sent();
    static void ClearSent();

    Ref<System::String> eventName;

private:
    static inline Ref<System::Collections::Generic::List<System::String>> s_Sent;
};
} // namespace Brenvik
