/*
 * Holds the provider in one atomic pointer; release and acquire ordering lets a thread that sees
 * it also see what was written before it was set.
 */
#include "Runtime/LogSink/StackTraceProvider.h"

#include <atomic>

namespace StackTraceProviderFile
{
std::atomic<StackTraceProvider> s_Provider{nullptr};
} // namespace StackTraceProviderFile

void SetStackTraceProvider(StackTraceProvider provider)
{
    StackTraceProviderFile::s_Provider.store(provider, std::memory_order_release);
}

StackTraceProvider GetStackTraceProvider()
{
    return StackTraceProviderFile::s_Provider.load(std::memory_order_acquire);
}
