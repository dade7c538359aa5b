#pragma once
// One queued analytics event: its type name, its JSON text, the flags it carries (close or save its
// container, accepted while the service is stopped) and its dispatch group (0 and 1 none, 2 events
// of another version, 3 events sent alone and raw to their own address, m_Url). Reference counted:
// created with one reference, each holder drops its own with Release. Any thread.
#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>

namespace QuarnEngine::Analytics
{
// Dispatch flags an event carries into its queue record: close its container after it, save the
// container at once, accepted while the producer is not running.
enum EventFlags : int32_t
{
    kEventFlagCloseContainer = 1 << 0,
    kEventFlagSaveContainer = 1 << 1,
    kEventFlagAcceptWhileStopped = 1 << 2,
};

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
    core::string m_Url;
    int32_t m_Flags = 0;
    int32_t m_DispatchGroup = 0;
    // The producer that packs the event, set when it is queued.
    void* m_Producer = nullptr;

private:
    std::atomic<int32_t> m_RefCount{1};
};
} // namespace QuarnEngine::Analytics
