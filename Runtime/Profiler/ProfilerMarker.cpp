#include "Runtime/Profiler/ProfilerMarker.h"

#include "Runtime/Profiler/ProfilerManager.h"

namespace ProfilerMarkerCpp
{
// Markers are created during start-up on the main thread, and later from any thread: the push is
// lock-free so that it never waits on the manager's locks.
std::atomic<ProfilerMarker*> s_MarkerList{nullptr};
} // namespace ProfilerMarkerCpp

void ProfilerMarker::Create(ProfilerMarker& marker, uint16_t category, const char* name, uint16_t flags)
{
    marker.m_Callbacks.store(nullptr, std::memory_order_relaxed);
    marker.m_ID = -1;
    marker.m_Flags = flags;
    marker.m_Category = category;
    marker.m_Name = name;
    marker.m_Metadata = nullptr;
    ProfilerMarker* head = ProfilerMarkerCpp::s_MarkerList.load(std::memory_order_relaxed);
    do
        marker.m_Next = head;
    while (!ProfilerMarkerCpp::s_MarkerList.compare_exchange_weak(head, &marker, std::memory_order_release,
                                                                  std::memory_order_relaxed));
    if (ProfilerManager* manager = GetProfilerManager())
        manager->RegisterMarker(&marker, true, true);
}

void ProfilerMarker::Emit(const ProfilerMarker& marker, uint16_t eventType, ProfilerMarkerCallbackRecord* head)
{
    for (ProfilerMarkerCallbackRecord* record = head; record != nullptr; record = record->next)
        record->function(&marker, eventType, 0, nullptr, record->userData);
}

ProfilerMarker* GetProfilerMarkerListHead()
{
    return ProfilerMarkerCpp::s_MarkerList.load(std::memory_order_acquire);
}
