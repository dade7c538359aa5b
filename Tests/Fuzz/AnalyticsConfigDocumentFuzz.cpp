// The analytics service's configuration document and persisted values from any text: the router
// keeps a typed copy of whatever parses, the "connect" and "analytics" sections read over their
// defaults keep the list rule (only non-zero entries, at most twenty), and the persisted values
// read from the text write the same text again after a second read.
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/QuarnAnalytics/AnalyticsConnectConfig.h"
#include "Modules/QuarnAnalytics/AnalyticsPersistentValues.h"
#include "Modules/QuarnAnalytics/RemoteConfigRouter.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <string>

namespace AnalyticsConfigDocumentFuzz
{
using namespace QuarnEngine::Analytics;

constexpr size_t kMaxListEntries = 20;

template <class T> bool FollowsTheListRule(const std::vector<T>& values)
{
    for (const T value : values)
    {
        if (value == 0)
            return false;
    }
    return !values.empty() && values.size() <= kMaxListEntries;
}

void RouteSection(void* config, const core::string& name, JSONRead& reader, bool, bool present)
{
    if (present)
        ReadConnectSection(*static_cast<AnalyticsConnectConfig*>(config), reader, name.c_str());
}
} // namespace AnalyticsConfigDocumentFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AnalyticsConfigDocumentFuzz;
    const core::string text(reinterpret_cast<const char*>(data), size);

    AnalyticsConnectConfig routed;
    RemoteConfigRouter* router = new RemoteConfigRouter();
    router->GetListeners("connect").Register(&RouteSection, &routed);
    router->ProcessDocument(text, true, true, 200);
    router->Release();

    AnalyticsConnectConfig config;
    AnalyticsEventsSectionConfig events;
    {
        JSONRead reader(text.c_str(), text.size(), 0);
        ReadConnectSection(config, reader, "connect");
        ReadEventsSection(events, reader, "analytics");
    }
    FUZZ_CHECK(FollowsTheListRule(config.appRunningTimeouts));
    FUZZ_CHECK(FollowsTheListRule(config.session.dispatchRetrySeconds));
    FUZZ_CHECK(config.session.resumeTimeoutSeconds != 0);
    FUZZ_CHECK(routed.appRunningTimeouts == config.appRunningTimeouts);
    FUZZ_CHECK(routed.limits.size() == config.limits.size());

    PersistentValues values;
    values.FromJson(text);
    const core::string first = values.ToJson();
    PersistentValues again;
    FUZZ_CHECK(again.FromJson(first));
    FUZZ_CHECK(again.ToJson() == first);
    return 0;
}
