/*
 * Boxes the four outcome numbers into a dictionary, sends them as one custom event, and logs the
 * numeric result only when analytics is enabled.
 */
#include "SampleGame/Scripts/RunReport.h"

#include "SampleGame/Scripts/RunDriverDetail.h"
#include "ScriptAPI/Analytics/Analytics.h"
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/Boxing.h"

#include <string>

namespace SampleGame
{
void ReportRunOutcome(int32_t arrivals, int32_t broken, int32_t cost, uint64_t hash)
{
    using QuarnEngine::Analytics::Analytics;
    using RunDriverDetail::Text;
    auto values = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, System::Object>>();
    values->Add(Text("arrivals"), ScriptRuntime::Box(arrivals));
    values->Add(Text("broken"), ScriptRuntime::Box(broken));
    values->Add(Text("cost"), ScriptRuntime::Box(cost));
    // Boxed as uint64_t, the hash reaches AddUInt64 with all its 64 bits; a double would round
    // hashes above 2^53.
    values->Add(Text("hash"), ScriptRuntime::Box(hash));
    const auto result = Analytics::SendEvent(Text("run_outcome"), values);
    if (Analytics::IsEnabled())
        QuarnEngine::Debug::Log(Text("Run driver: reported the outcome (analytics result " +
                                     std::to_string(static_cast<int32_t>(result)) + ")"));
}
} // namespace SampleGame
