/*
 * Keeps the process-wide registry of profiler markers and the recorders that time them. The
 * start-up registry creates the manager, whose constructor takes in the markers that already
 * exist; later ones arrive through RegisterMarker or CreateMarker. Marker events do not pass
 * through the manager: they reach a recorder through the callback record hooked into its marker's
 * chain. Where both are needed, the mutex of the marker callbacks is taken before m_MarkerLock,
 * and that order must be kept to avoid a deadlock.
 */
#include "Runtime/Profiler/ProfilerManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <chrono>
#include <cstring>

namespace ProfilerManagerCpp
{
// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// constructed manager.
std::atomic<ProfilerManager*> s_Manager{nullptr};
InitCleanupNode s_ManagerNode;

// Kept in the lowest bit of a marker's address in the table, which alignment leaves free. A
// code-owned marker at 0x1000 is stored as 0x1001, and MarkerOf gives 0x1000 back. Entries without
// the bit are freed by the manager.
constexpr uintptr_t kOwnedByCode = 1;
// Creation and clean-up run before the ordinary records (order 0) create their markers, and after
// they are gone.
constexpr int32_t kManagerOrder = -200;

int64_t NowNanoseconds()
{
    // The steady clock is never set back, so a later reading is not smaller than an earlier one.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ProfilerMarker* MarkerOf(uintptr_t tagged)
{
    return reinterpret_cast<ProfilerMarker*>(tagged & ~kOwnedByCode);
}

void CreateManager(void*)
{
    // The start-time clock begins with the engine, not with its first reader.
    GetTimeSinceStartup();
    if (s_Manager.load(std::memory_order_acquire) == nullptr)
        s_Manager.store(QUARN_NEW(ProfilerManager, kMemProfiler), std::memory_order_release);
}

void DestroyManager(void*)
{
    // The pointer is swapped for null before the destruction, so GetProfilerManager no longer
    // hands out the manager while it is being taken down.
    QUARN_DELETE(s_Manager.exchange(nullptr, std::memory_order_acq_rel), kMemProfiler);
}
} // namespace ProfilerManagerCpp

// --- MarkerRecorder ---

MarkerRecorder::MarkerRecorder(ProfilerMarker* marker) : m_Marker(marker)
{
    m_Record.function = OnMarkerEvent;
    // The event callback finds its recorder through this pointer, so a recorder must stay at its
    // address while its record is in a chain.
    m_Record.userData = this;
}

// Sums durations without storing start times: a Begin subtracts the clock and an End adds it.
// Begin at 100 and End at 130 leave -100 + 130 = 30. Nested samples each count in full: Begins at
// 100 and 110 with Ends at 120 and 130 give 40, which is 30 for the outer and 10 for the inner.
void MarkerRecorder::OnMarkerEvent(const ProfilerMarker*, uint16_t eventType, uint16_t, const void*, void* userData)
{
    MarkerRecorder* recorder = static_cast<MarkerRecorder*>(userData);
    if (!recorder->m_Enabled.load(std::memory_order_acquire))
        return;
    if (recorder->m_HasThreadFilter && !CurrentThread::Equals(recorder->m_ThreadFilter))
        return;
    // Read before the lock is taken, so waiting for the lock at an End does not lengthen the
    // sample.
    const int64_t now = ProfilerManagerCpp::NowNanoseconds();
    SpinLock::AutoLock lock(recorder->m_CountLock);
    if (eventType == kProfilerMarkerBegin)
    {
        recorder->m_Accumulated -= now;
        ++recorder->m_Count;
        ++recorder->m_Depth;
    }
    else if (eventType == kProfilerMarkerEnd && recorder->m_Depth > 0)
    {
        // An End without a counted Begin is ignored, as when the recorder was enabled in the
        // middle of a sample. Adding its clock value alone would give an absurd time.
        recorder->m_Accumulated += now;
        --recorder->m_Depth;
    }
}

// With one sample open since 100, a snapshot at 150 stores -100 + 150 = 50 and restarts the sum at
// -150; an End at 170 then leaves 20 for the next period. The count restarts at the open depth, so
// a sample that spans the snapshot is counted in both periods.
void MarkerRecorder::SnapshotAt(int64_t now)
{
    int64_t elapsed;
    int64_t count;
    {
        SpinLock::AutoLock lock(m_CountLock);
        elapsed = m_Accumulated;
        count = m_Count;
        // Open samples end now for this period and start again at now in the next.
        elapsed += now * m_Depth;
        m_Accumulated = -now * m_Depth;
        m_Count = m_Depth;
    }
    // Taken after the counter lock is released, so a thread reading the last values does not hold
    // up marker events.
    SpinLock::AutoLock lock(m_LastLock);
    m_LastElapsed = elapsed;
    m_LastCount = count;
}

void MarkerRecorder::TakeSnapshot()
{
    SnapshotAt(ProfilerManagerCpp::NowNanoseconds());
}

void MarkerRecorder::SetEnabled(bool enabled)
{
    // The exchange tells whether this call did the switching. Disabling a recorder that is already
    // off therefore keeps its last values instead of overwriting them with zeros.
    const bool was = m_Enabled.exchange(enabled, std::memory_order_acq_rel);
    if (was && !enabled)
    {
        SnapshotAt(ProfilerManagerCpp::NowNanoseconds());
        SpinLock::AutoLock lock(m_CountLock);
        // Samples still open were closed by the snapshot. With the depth at zero, their Ends are
        // ignored even if the recorder is enabled again before they arrive.
        m_Depth = 0;
        m_Accumulated = 0;
        m_Count = 0;
    }
}

// A later call replaces the thread; there is no call that goes back to counting all threads.
void MarkerRecorder::SetThreadFilter(ThreadId thread)
{
    m_ThreadFilter = thread;
    m_HasThreadFilter = true;
}

int64_t MarkerRecorder::GetLastElapsedNanoseconds() const
{
    SpinLock::AutoLock lock(m_LastLock);
    return m_LastElapsed;
}

int64_t MarkerRecorder::GetLastSampleCount() const
{
    SpinLock::AutoLock lock(m_LastLock);
    return m_LastCount;
}

// --- ProfilerManager ---

ProfilerManager::ProfilerManager(MemLabelId label)
    : m_Label(label), m_NameIndex(label), m_MarkerTable(label), m_CategoryCallbacks(label), m_MarkerCallbacks(label),
      m_FrameCallbacks(label), m_Recorders(label), m_Deferred{dynamic_array<MarkerRecorder*>(label),
                                                              dynamic_array<MarkerRecorder*>(label)}
{
    ReadWriteLock::AutoWriteLock hold(m_MarkerLock);
    for (ProfilerMarker* marker = GetProfilerMarkerListHead(); marker != nullptr; marker = marker->m_Next)
    {
        // Markers made before the manager share an identifier whenever their names are equal.
        auto [entry, isNew] = m_NameIndex.insert(core::string(marker->m_Name, m_Label), marker);
        // Identifiers start at 0, since m_NextID starts at -1. For a list of A, B, A they are 0,
        // 1, 0: the table gets three entries, while the index keeps the first A it met.
        marker->m_ID = isNew ? ++m_NextID : entry->second->m_ID;
        m_MarkerTable.push_back(reinterpret_cast<uintptr_t>(marker) | ProfilerManagerCpp::kOwnedByCode);
    }
}

// The order matters. Released recorders are already out of their chains and can simply be freed.
// Those still listed must be unhooked first, because markers owned by code outlive the manager and
// would call into freed memory. The manager's own markers go last, since unhooking a recorder
// still touches its marker.
ProfilerManager::~ProfilerManager()
{
    {
        Mutex::AutoLock lock(m_DeferredMutex);
        for (dynamic_array<MarkerRecorder*>& list : m_Deferred)
        {
            for (MarkerRecorder* recorder : list)
                QUARN_DELETE(recorder, m_Label);
            list.clear_dealloc();
        }
    }
    {
        Mutex::AutoLock lock(m_RecorderMutex);
        for (MarkerRecorder* recorder : m_Recorders)
        {
            UnregisterMarkerEventCallback(recorder->m_Marker, &recorder->m_Record);
            QUARN_DELETE(recorder, m_Label);
        }
        m_Recorders.clear_dealloc();
    }
    ReadWriteLock::AutoWriteLock hold(m_MarkerLock);
    for (size_t i = 0; i < m_MarkerTable.size(); ++i)
        if ((m_MarkerTable[i] & ProfilerManagerCpp::kOwnedByCode) == 0)
            FreeOwnedMarker(ProfilerManagerCpp::MarkerOf(m_MarkerTable[i]));
}

void ProfilerManager::FreeOwnedMarker(ProfilerMarker* marker)
{
    for (ProfilerMarkerMetadataName* name = marker->m_Metadata; name != nullptr;)
    {
        // Read before the node is freed, as the link is part of it.
        ProfilerMarkerMetadataName* next = name->next;
        QUARN_FREE(m_Label, name->name);
        QUARN_FREE(m_Label, name);
        name = next;
    }
    // Markers the manager made are never linked into the global list, so nothing else points here.
    QUARN_FREE(m_Label, const_cast<char*>(marker->m_Name));
    QUARN_DELETE(marker, m_Label);
}

// A new name is indexed; a known one leaves the index pointing at its first marker. If reuse is
// asked for and the categories match, that first marker is returned and the new one stays out of
// the table. A known name with another category, or without reuse, gets an identifier and a table
// entry of its own, but FindMarker still returns the first.
ProfilerMarker* ProfilerManager::AddMarkerLocked(ProfilerMarker* marker, bool ownedByCode, bool reuse, bool* reused)
{
    auto [entry, isNew] = m_NameIndex.insert(core::string(marker->m_Name, m_Label), marker);
    *reused = false;
    if (!isNew && reuse && entry->second->m_Category == marker->m_Category)
    {
        marker->m_ID = entry->second->m_ID;
        *reused = true;
        return entry->second;
    }
    marker->m_ID = ++m_NextID;
    m_MarkerTable.push_back(reinterpret_cast<uintptr_t>(marker) | (ownedByCode ? ProfilerManagerCpp::kOwnedByCode : 0));
    return marker;
}

ProfilerMarker* ProfilerManager::RegisterMarker(ProfilerMarker* marker, bool ownedByCode, bool reuse)
{
    // Held from before the table changes until the callbacks have run. A listener that registers
    // meanwhile thus meets the new marker in its replay of the table or through this call, but not
    // both.
    Mutex::AutoLock callbacks(m_MarkerCallbacks.mutex);
    bool reused;
    ProfilerMarker* result;
    {
        ReadWriteLock::AutoWriteLock hold(m_MarkerLock);
        result = AddMarkerLocked(marker, ownedByCode, reuse, &reused);
    }
    // The marker lock is released by now, so a callback may look markers up.
    if (!reused)
        for (const auto& entry : m_MarkerCallbacks.entries)
            entry.function(marker, entry.userData);
    return result;
}

ProfilerMarker* ProfilerManager::CreateMarker(uint16_t category, const char* name, uint16_t flags)
{
    const size_t length = strlen(name);
    // The name is copied with its terminator, so the caller's string need not outlive the call.
    char* copy = static_cast<char*>(QUARN_MALLOC(m_Label, length + 1));
    memcpy(copy, name, length + 1);
    // Not linked into the global list (that list holds the code's markers): freed with the manager.
    ProfilerMarker* marker = QUARN_NEW(ProfilerMarker, m_Label);
    marker->m_Callbacks.store(nullptr, std::memory_order_relaxed);
    marker->m_Flags = flags;
    marker->m_Category = category;
    marker->m_Name = copy;
    // Comes after the fields are filled in, because other threads can find the marker from here
    // on. Reuse is off, so two calls with one name make two markers with different identifiers.
    return RegisterMarker(marker, false, false);
}

ProfilerMarker* ProfilerManager::FindMarker(const core::string& name)
{
    // The lock covers just the look-up. The result stays usable after it, as entries are not
    // removed from the index while the manager lives.
    ReadWriteLock::AutoReadLock hold(m_MarkerLock);
    ProfilerMarker* const* found = m_NameIndex.find_value(name);
    return found != nullptr ? *found : nullptr;
}

ProfilerMarker* ProfilerManager::FindMarker(const char* name)
{
    return FindMarker(core::string(name, kMemTempAlloc));
}

size_t ProfilerManager::GetMarkerCount()
{
    ReadWriteLock::AutoReadLock hold(m_MarkerLock);
    return m_MarkerTable.size();
}

template <class Function>
void ProfilerManager::RemoveEntry(CallbackList<Function>& list, Function function, void* userData)
{
    // Removes one entry that matches in both function and user data, so a pair registered twice
    // needs two calls; an unknown pair is ignored. Category and marker callbacks run under this
    // mutex, so removal from another thread waits until a running callback has finished.
    Mutex::AutoLock lock(list.mutex);
    for (size_t i = 0; i < list.entries.size(); ++i)
        if (list.entries[i].function == function && list.entries[i].userData == userData)
        {
            list.entries.erase(list.entries.begin() + i); // keeps the order of the rest
            return;
        }
}

void ProfilerManager::RegisterCategoryCreatedCallback(CategoryCreatedCallback function, void* userData)
{
    Mutex::AutoLock lock(m_CategoryCallbacks.mutex);
    m_CategoryCallbacks.entries.push_back({function, userData});
    // Earlier listeners are told everything again and must accept repeats: registering a third one
    // makes 3 * 31 = 93 calls.
    for (uint16_t category = 0; category < kProfilerCategoryCount; ++category)
        for (const auto& entry : m_CategoryCallbacks.entries)
            entry.function(category, entry.userData);
}

void ProfilerManager::UnregisterCategoryCreatedCallback(CategoryCreatedCallback function, void* userData)
{
    RemoveEntry(m_CategoryCallbacks, function, userData);
}

void ProfilerManager::RegisterMarkerCreatedCallback(MarkerCreatedCallback function, void* userData)
{
    Mutex::AutoLock lock(m_MarkerCallbacks.mutex);
    m_MarkerCallbacks.entries.push_back({function, userData});
    // The table only grows under m_MarkerCallbacks.mutex (RegisterMarker holds it), so reading its
    // size under a shared hold and walking it is stable.
    ReadWriteLock::AutoReadLock hold(m_MarkerLock);
    for (size_t i = 0; i < m_MarkerTable.size(); ++i)
        for (const auto& entry : m_MarkerCallbacks.entries)
            entry.function(ProfilerManagerCpp::MarkerOf(m_MarkerTable[i]), entry.userData);
}

void ProfilerManager::UnregisterMarkerCreatedCallback(MarkerCreatedCallback function, void* userData)
{
    RemoveEntry(m_MarkerCallbacks, function, userData);
}

// The record is linked to the old head before it is published, so a walk that starts at it reaches
// the rest of the chain. The newest record comes first. A record has a single next pointer, so it
// can be in one chain at a time.
void ProfilerManager::RegisterMarkerEventCallback(ProfilerMarker* marker, ProfilerMarkerCallbackRecord* record)
{
    SpinLock::AutoLock lock(m_ChainLock);
    record->next = marker->m_Callbacks.load(std::memory_order_relaxed);
    marker->m_Callbacks.store(record, std::memory_order_release);
}

void ProfilerManager::UnregisterMarkerEventCallback(ProfilerMarker* marker, ProfilerMarkerCallbackRecord* record)
{
    SpinLock::AutoLock lock(m_ChainLock);
    ProfilerMarkerCallbackRecord* current = marker->m_Callbacks.load(std::memory_order_relaxed);
    if (current == record)
    {
        marker->m_Callbacks.store(record->next, std::memory_order_release);
        return;
    }
    // Looks for the predecessor of the record; a record that is not in this chain changes nothing.
    for (; current != nullptr; current = current->next)
        if (current->next == record)
        {
            // record->next is left as it is: a walk standing on the record still reaches the rest.
            current->next = record->next;
            return;
        }
}

void ProfilerManager::RegisterFrameCallback(FrameCallback function, void* userData)
{
    Mutex::AutoLock lock(m_FrameCallbacks.mutex);
    m_FrameCallbacks.entries.push_back({function, userData});
}

void ProfilerManager::UnregisterFrameCallback(FrameCallback function, void* userData)
{
    RemoveEntry(m_FrameCallbacks, function, userData);
}

// The recorder starts with one reference, which the caller gives back through ReleaseRecorder. It
// is disabled at first, so events are ignored until SetEnabled(true).
MarkerRecorder* ProfilerManager::CreateRecorder(ProfilerMarker* marker)
{
    // The class is aligned to 64 bytes, so its memory is requested with that alignment and the
    // object is constructed in place.
    MarkerRecorder* recorder = new (QUARN_MALLOC_ALIGNED(m_Label, sizeof(MarkerRecorder), alignof(MarkerRecorder)))
        MarkerRecorder(marker);
    {
        Mutex::AutoLock lock(m_RecorderMutex);
        m_Recorders.push_back(recorder);
    }
    RegisterMarkerEventCallback(marker, &recorder->m_Record);
    return recorder;
}

void ProfilerManager::ReleaseRecorder(MarkerRecorder* recorder)
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last reference. Null is
    // accepted and ignored.
    if (recorder == nullptr || recorder->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Disabled before it is unhooked, so an event that still reaches the record returns at the
    // first check.
    recorder->SetEnabled(false);
    UnregisterMarkerEventCallback(recorder->m_Marker, &recorder->m_Record);
    {
        Mutex::AutoLock lock(m_RecorderMutex);
        for (size_t i = 0; i < m_Recorders.size(); ++i)
            if (m_Recorders[i] == recorder)
            {
                // The last entry fills the gap, as the order of the recorders does not matter.
                m_Recorders[i] = m_Recorders.back();
                m_Recorders.pop_back();
                break;
            }
    }
    // A Begin or End walking the chain may still stand on its record: it is freed with the manager.
    Mutex::AutoLock lock(m_DeferredMutex);
    m_Deferred[m_CurrentDeferred].push_back(recorder);
}

ProfilerManager* GetProfilerManager()
{
    return ProfilerManagerCpp::s_Manager.load(std::memory_order_acquire);
}

// Only enters the node; the manager itself comes into being when the registry runs CreateManager.
void RegisterProfilerManagerStatics()
{
    using namespace ProfilerManagerCpp;
    InitCleanupRegistry::Add(s_ManagerNode, CreateManager, DestroyManager, kManagerOrder, nullptr);
}
