#pragma once
// A behaviour of level objects that logs and tracks a counter's value once its sources are resolved. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class StatisticsCounter;
class TrackingReporter;

// Logs a counter's value once its sources are resolved and tracks it.
class StartValueReporter final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(StartValueReporter, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kLogFormat = "Start value: ";
    Ref<System::Object> OnInitialize() override;

    Ref<StatisticsCounter> valueSource;
    Ref<TrackingReporter> reporter;

private:
    Ref<System::Collections::IEnumerator> Initialize();
};
} // namespace Brenvik
