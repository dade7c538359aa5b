#pragma once
// A named, categorised profiler marker. Its begin and end events go only to the callbacks attached
// to it (there is no sampler here): with none attached, Begin and End cost one load of the chain
// head. Markers are usually static objects of the code they mark, created once by an explicit
// call; every marker is linked into one global list, newest first, and registered with the
// profiler manager when it exists (or when the manager is created later).
//
// Threads: Begin and End from any thread. The chain is walked without a lock, so a record taken
// out of it must stay valid afterwards (recorders wait on the manager's deferred lists).
#include <atomic>
#include <cstdint>

struct ProfilerMarker;

enum ProfilerMarkerEventType : uint16_t
{
    kProfilerMarkerBegin = 0,
    kProfilerMarkerEnd = 1,
};

using ProfilerMarkerEventCallback = void (*)(const ProfilerMarker* marker, uint16_t eventType, uint16_t metadataCount,
                                             const void* metadata, void* userData);

struct ProfilerMarkerCallbackRecord
{
    ProfilerMarkerEventCallback function = nullptr;
    void* userData = nullptr;
    ProfilerMarkerCallbackRecord* next = nullptr;
};

struct ProfilerMarkerMetadataName
{
    char* name; // owned, freed with the marker when the manager owns it
    ProfilerMarkerMetadataName* next;
};

struct ProfilerMarker
{
    std::atomic<ProfilerMarkerCallbackRecord*> m_Callbacks{nullptr}; // newest first
    int32_t m_ID = -1;                                                // -1 until registered
    uint16_t m_Flags = 0;
    uint16_t m_Category = 0;
    const char* m_Name = nullptr;
    ProfilerMarkerMetadataName* m_Metadata = nullptr; // empty for every marker of the engine
    ProfilerMarker* m_Next = nullptr;                 // the global marker list

    // Sets the fields (empty chain, identifier -1), links the marker at the head of the global list
    // and registers it with the manager when one exists. Call once per marker.
    static void Create(ProfilerMarker& marker, uint16_t category, const char* name, uint16_t flags);

    static void Begin(const ProfilerMarker& marker)
    {
        if (ProfilerMarkerCallbackRecord* head = marker.m_Callbacks.load(std::memory_order_acquire))
            Emit(marker, kProfilerMarkerBegin, head);
    }
    static void End(const ProfilerMarker& marker)
    {
        if (ProfilerMarkerCallbackRecord* head = marker.m_Callbacks.load(std::memory_order_acquire))
            Emit(marker, kProfilerMarkerEnd, head);
    }

private:
    static void Emit(const ProfilerMarker& marker, uint16_t eventType, ProfilerMarkerCallbackRecord* head);
};

// Head of the global marker list (every marker ever created, newest first).
ProfilerMarker* GetProfilerMarkerListHead();

// A scope that begins the marker and ends it on leaving.
class ProfilerMarkerScope
{
public:
    explicit ProfilerMarkerScope(const ProfilerMarker& marker) : m_Marker(marker) { ProfilerMarker::Begin(m_Marker); }
    ~ProfilerMarkerScope() { ProfilerMarker::End(m_Marker); }
    ProfilerMarkerScope(const ProfilerMarkerScope&) = delete;
    ProfilerMarkerScope& operator=(const ProfilerMarkerScope&) = delete;

private:
    const ProfilerMarker& m_Marker;
};
