/*
 * Answers advertising-identifier requests from one process-wide cache. A request joins the waiting
 * list, refreshes the cache through the installed source if needed, and then empties the list by
 * answering everyone on it. Nothing here locks, so all calls must come from one thread.
 */
#include "PlatformDependent/PlatformServices/AdvertisingIdentifier.h"

#include "PlatformDependent/iPhonePlayer/PlatformClock.h"

#include <vector>

namespace AdvertisingIdentifierCpp
{
// Sets all three outputs, because the caller passes the cache's own fields and they may still hold
// an earlier answer.
void ReadNothing(void*, core::string& adsId, bool& trackingEnabled, core::string& error)
{
    adsId.clear();
    trackingEnabled = false;
    error.clear();
}

double ProcessSeconds(void*)
{
    return GetTimeSinceProcessStart();
}

const AdvertisingIdentifierSource kHostSource{&ReadNothing, &ProcessSeconds, nullptr};

struct Cache
{
    const AdvertisingIdentifierSource* source = &kHostSource;
    bool read = false;
    // Means something only while read is true.
    double readAt = 0.0;
    core::string adsId;
    bool trackingEnabled = false;
    core::string error;
    std::vector<IAdsIdListener*> waiting;
};

Cache& GetCache()
{
    static Cache cache;
    return cache;
}
} // namespace AdvertisingIdentifierCpp

void RequestAdvertisingIdentifier(IAdsIdListener* listener)
{
    using namespace AdvertisingIdentifierCpp;
    if (listener == nullptr)
        return;
    Cache& cache = GetCache();
    cache.waiting.push_back(listener);
    const double now = cache.source->now(cache.source->context);
    // After a read at 10 s, a request at 129 s is answered from the cache and one at 130 s reads
    // again.
    if (!cache.read || now - cache.readAt >= kAdvertisingIdentifierLifetimeSeconds)
    {
        cache.source->read(cache.source->context, cache.adsId, cache.trackingEnabled, cache.error);
        cache.read = true;
        cache.readAt = now;
    }
    // Answered from a copy: a listener that asks again from its answer is answered by that call.
    std::vector<IAdsIdListener*> answered;
    answered.swap(cache.waiting);
    for (IAdsIdListener* waiting : answered)
        waiting->OnAdsIdReceived(cache.adsId, cache.trackingEnabled, cache.error);
}

const AdvertisingIdentifierSource* SetAdvertisingIdentifierSource(const AdvertisingIdentifierSource* source)
{
    using namespace AdvertisingIdentifierCpp;
    Cache& cache = GetCache();
    // The host's source is reported as null, so the result can be passed straight back to restore
    // it.
    const AdvertisingIdentifierSource* previous = cache.source == &kHostSource ? nullptr : cache.source;
    // Only the pointer is kept: a source must live until another one replaces it.
    cache.source = source != nullptr ? source : &kHostSource;
    cache.read = false;
    cache.adsId.clear();
    cache.error.clear();
    return previous;
}
