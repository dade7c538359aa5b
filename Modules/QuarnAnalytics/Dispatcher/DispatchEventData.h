#pragma once
// One queued analytics event: its type name, its JSON text, the flags it carries (close or save its
// container, accepted while the service is stopped) and its dispatch group (0 the service's own
// upload format, 1 version-0 events, 2 events of another version). Reference counted: created with
// one reference, each holder drops its own with Release. Any thread.
#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>

namespace QuarnEngine::Analytics
{
class DispatchEventData
{
public:
    // A new record holding one reference.
    static DispatchEventData* Create();
    DispatchEventData() = default;
    ~DispatchEventData() = default;
    DispatchEventData(const DispatchEventData&) = delete;
    DispatchEventData& operator=(const DispatchEventData&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the record with its last reference.
    void Release();

    core::string m_Name;
    core::string m_Json;
    int32_t m_Flags = 0;
    int32_t m_DispatchGroup = 0;

private:
    std::atomic<int32_t> m_RefCount{1};
};
} // namespace QuarnEngine::Analytics
