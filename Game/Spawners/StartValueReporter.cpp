/*
 * Waits for the base's initialisation and both component lookups as one set, then logs the
 * counter's value and hands it to the tracker.
 */
#include "Game/Spawners/StartValueReporter.h"

#include "Game/Spawners/TrackingReporter.h"
#include "Game/UiState/StatisticsCounter.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
Ref<System::Object> StartValueReporter::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> StartValueReporter::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<StatisticsCounter>(this, valueSource),
                                       ResolveComponent<TrackingReporter>(this, reporter));
    // Must stay below the yield, because the lookups awaited there fill valueSource and reporter.
    const int32_t value = valueSource->get_Value();
    // A value of 42 logs "Start value: 42".
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(kLogFormat + std::to_string(value))));
    reporter->Track(value);
}
} // namespace Brenvik
