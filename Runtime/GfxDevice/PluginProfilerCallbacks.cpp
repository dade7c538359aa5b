// The profiler callbacks the plugins' interface offers: category-created callbacks in four fixed
// slots (each behind an adapter that hands the plugin a category descriptor), up to four
// marker-created callbacks, marker-event callbacks on records of their own, and frame callbacks.
// A removed marker-event record may still be running on a profiler thread, so it is retired and
// freed only at the second frame step after its removal.
#include "Runtime/GfxDevice/PluginInterface.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/ThreadPrimitives/ReadWriteLock.h"
#include "Runtime/ThreadPrimitives/SpinLock.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace PluginProfilerCallbacksCpp
{
constexpr int32_t kSucceeded = 0;
constexpr int32_t kFailed = -1;

// A null callback marks the slot as free. The slot's own address is what the profiler gets as user
// data, so a slot must stay in place while it is registered.
struct CategorySlot
{
    PluginCategoryCreatedCallback callback = nullptr;
    void* userData = nullptr;
};
struct MarkerCreatedEntry
{
    PluginMarkerCreatedCallback callback;
    void* userData;
};
// Owns its record: the destructor deletes it, or RemoveMarkerEvent moves the pointer to a retired
// list, which then owns it.
struct MarkerEventEntry
{
    ProfilerMarker* marker;
    ProfilerMarkerCallbackRecord* record;
};

class alignas(64) ProfilerCallbacks
{
public:
    // Each array allocates under kMemProfiler, the label the records are also created and deleted
    // with.
    ProfilerCallbacks()
        : m_MarkerCreated(kMemProfiler), m_MarkerEvents(kMemProfiler), m_Retired{dynamic_array<ProfilerMarkerCallbackRecord*>(kMemProfiler),
                                                                                 dynamic_array<ProfilerMarkerCallbackRecord*>(kMemProfiler)}
    {
    }
    // Unregistering comes before the deletes because the profiler holds raw pointers to the slots,
    // the records and this object. With no profiler manager there is nothing to unregister from,
    // but the live and retired records are still freed.
    ~ProfilerCallbacks()
    {
        ProfilerManager* profiler = GetProfilerManager();
        if (profiler != nullptr)
        {
            for (CategorySlot& slot : m_Categories)
            {
                if (slot.callback != nullptr)
                    profiler->UnregisterCategoryCreatedCallback(&CategoryAdapter, &slot);
            }
            for (const MarkerCreatedEntry& entry : m_MarkerCreated)
                profiler->UnregisterMarkerCreatedCallback(entry.callback, entry.userData);
            for (const MarkerEventEntry& entry : m_MarkerEvents)
                profiler->UnregisterMarkerEventCallback(entry.marker, entry.record);
            // The flag is set only after FrameStep was registered, so an object that never reached
            // a profiler skips this call.
            if (m_FrameStepRegistered)
                profiler->UnregisterFrameCallback(&FrameStep, this);
        }
        for (const MarkerEventEntry& entry : m_MarkerEvents)
            QUARN_DELETE(entry.record, kMemProfiler);
        for (dynamic_array<ProfilerMarkerCallbackRecord*>& list : m_Retired)
        {
            for (ProfilerMarkerCallbackRecord* record : list)
                QUARN_DELETE(record, kMemProfiler);
        }
    }

    // The frame step joins the profiler's frame callbacks with the first registration that finds it.
    ProfilerManager* Profiler()
    {
        // With no profiler manager yet, the flag stays false and null is returned, so a later
        // registration tries again. The flag keeps FrameStep registered once; a second
        // registration could make retired records age twice as fast.
        ProfilerManager* profiler = GetProfilerManager();
        if (profiler != nullptr && !m_FrameStepRegistered)
        {
            profiler->RegisterFrameCallback(&FrameStep, this);
            m_FrameStepRegistered = true;
        }
        return profiler;
    }

    // Turns the profiler's bare category number into the descriptor a plugin expects. The userData
    // here is the slot given at registration, and the plugin's own pointer is read from that slot.
    static void CategoryAdapter(uint16_t category, void* userData)
    {
        const CategorySlot& slot = *static_cast<const CategorySlot*>(userData);
        if (slot.callback == nullptr)
            return;
        // The descriptor lives on this stack frame, so a plugin may use its address only until its
        // callback returns.
        PluginProfilerCategoryDesc desc;
        desc.id = category;
        desc.color = GetProfilerCategoryColor(category);
        desc.name = GetProfilerCategoryName(category);
        slot.callback(&desc, slot.userData);
    }

    // Claims the first free slot and then registers the adapter with that slot's address. Adding
    // the same pair twice takes two slots, and each needs its own removal. Once all slots are
    // taken the call fails and registers nothing.
    int32_t AddCategory(PluginCategoryCreatedCallback callback, void* userData)
    {
        ProfilerManager* profiler = Profiler();
        if (profiler == nullptr || callback == nullptr)
            return kFailed;
        CategorySlot* free = nullptr;
        {
            // Finding and filling the slot happen under one lock, so two threads cannot claim the
            // same slot. The callback is stored before the profiler learns of the slot, so the
            // adapter finds it from its first call.
            SpinLock::AutoLock lock(m_CategoryLock);
            for (CategorySlot& slot : m_Categories)
            {
                if (slot.callback == nullptr)
                {
                    free = &slot;
                    free->callback = callback;
                    free->userData = userData;
                    break;
                }
            }
        }
        if (free == nullptr)
            return kFailed;
        profiler->RegisterCategoryCreatedCallback(&CategoryAdapter, free);
        return kSucceeded;
    }

    int32_t RemoveCategory(PluginCategoryCreatedCallback callback, void* userData)
    {
        ProfilerManager* profiler = GetProfilerManager();
        if (profiler == nullptr)
            return kFailed;
        CategorySlot* found = nullptr;
        {
            SpinLock::AutoLock lock(m_CategoryLock);
            for (CategorySlot& slot : m_Categories)
            {
                // The null test keeps a call with null callback and null userData from matching a
                // free slot, whose two fields are also null.
                if (slot.callback == callback && slot.userData == userData && callback != nullptr)
                {
                    found = &slot;
                    break;
                }
            }
        }
        if (found == nullptr)
            return kFailed;
        // The slot is cleared only after it is unregistered. If it were freed first, AddCategory
        // could claim it and register the same adapter and address, and this call could then
        // remove the new registration.
        profiler->UnregisterCategoryCreatedCallback(&CategoryAdapter, found);
        SpinLock::AutoLock lock(m_CategoryLock);
        *found = CategorySlot{};
        return kSucceeded;
    }

    int32_t AddMarkerCreated(PluginMarkerCreatedCallback callback, void* userData)
    {
        ProfilerManager* profiler = Profiler();
        if (profiler == nullptr || callback == nullptr)
            return kFailed;
        {
            // The limit test and the insertion share one lock, so two threads that both see one
            // place left cannot both take it.
            SpinLock::AutoLock lock(m_MarkerCreatedLock);
            if (m_MarkerCreated.size() >= static_cast<size_t>(kPluginMarkerCreatedCallbackLimit))
                return kFailed;
            m_MarkerCreated.push_back({callback, userData});
        }
        profiler->RegisterMarkerCreatedCallback(callback, userData);
        return kSucceeded;
    }

    // Drops at most one matching entry from the list, so a pair added twice keeps its second entry
    // for a second call. The result tells whether a profiler manager exists, not whether an entry
    // matched.
    int32_t RemoveMarkerCreated(PluginMarkerCreatedCallback callback, void* userData)
    {
        ProfilerManager* profiler = GetProfilerManager();
        if (profiler == nullptr)
            return kFailed;
        {
            SpinLock::AutoLock lock(m_MarkerCreatedLock);
            for (size_t i = 0; i < m_MarkerCreated.size(); ++i)
            {
                if (m_MarkerCreated[i].callback == callback && m_MarkerCreated[i].userData == userData)
                {
                    m_MarkerCreated.erase(m_MarkerCreated.begin() + i);
                    break;
                }
            }
        }
        profiler->UnregisterMarkerCreatedCallback(callback, userData);
        return kSucceeded;
    }

    // The marker must not be null here, although RemoveMarkerEvent accepts null as "any marker".
    int32_t AddMarkerEvent(const ProfilerMarker* marker, PluginMarkerEventCallback callback, void* userData)
    {
        ProfilerManager* profiler = Profiler();
        if (profiler == nullptr || marker == nullptr || callback == nullptr)
            return kFailed;
        // The record is a separate allocation because the profiler keeps its address. Entries in
        // m_MarkerEvents move when the array grows or an entry is removed, while the record stays
        // where it is.
        ProfilerMarkerCallbackRecord* record = QUARN_NEW(ProfilerMarkerCallbackRecord, kMemProfiler);
        record->function = callback;
        record->userData = userData;
        ProfilerMarker* target = const_cast<ProfilerMarker*>(marker);
        {
            ReadWriteLock::AutoWriteLock lock(m_MarkerEventLock);
            m_MarkerEvents.push_back({target, record});
        }
        profiler->RegisterMarkerEventCallback(target, record);
        return kSucceeded;
    }

    // Takes matching entries out of the live list, unregisters their records and then retires
    // them. A null userData matches any user data. A null marker removes the callback from all
    // markers, while a given marker stops at the first match. Fails when nothing matched.
    int32_t RemoveMarkerEvent(const ProfilerMarker* marker, PluginMarkerEventCallback callback, void* userData)
    {
        ProfilerManager* profiler = GetProfilerManager();
        if (profiler == nullptr)
            return kFailed;
        // Matches are collected first so that the profiler calls and the retiring happen after the
        // write lock is released.
        dynamic_array<MarkerEventEntry> removed(kMemTempAlloc);
        {
            ReadWriteLock::AutoWriteLock lock(m_MarkerEventLock);
            for (size_t i = 0; i < m_MarkerEvents.size();)
            {
                const MarkerEventEntry& entry = m_MarkerEvents[i];
                const bool matches = entry.record->function == callback &&
                                     (userData == nullptr || entry.record->userData == userData) &&
                                     (marker == nullptr || entry.marker == marker);
                if (!matches)
                {
                    ++i;
                    continue;
                }
                // The entry is a reference into the array, so it must be copied out before the
                // next line overwrites its place.
                removed.push_back(entry);
                // The last entry fills the gap, so order is not kept, and i stays put to test the
                // entry moved in. With A, B, C where A and B match a null marker: A goes and C
                // takes index 0, C is kept and i becomes 1, then B goes as the last entry.
                m_MarkerEvents[i] = m_MarkerEvents.back();
                m_MarkerEvents.pop_back();
                if (marker != nullptr)
                    break;
            }
        }
        if (removed.empty())
            return kFailed;
        // Unregistering must precede retiring, because a record's wait for its release starts as
        // soon as it is in a retired list.
        for (const MarkerEventEntry& entry : removed)
            profiler->UnregisterMarkerEventCallback(entry.marker, entry.record);
        Mutex::AutoLock lock(m_RetiredMutex);
        for (const MarkerEventEntry& entry : removed)
            m_Retired[m_CurrentRetired].push_back(entry.record);
        return kSucceeded;
    }

    static void FrameStep(void* userData) { static_cast<ProfilerCallbacks*>(userData)->FreeRetired(); }

    // The list not receiving retirements held records retired before the previous step: no profiler
    // thread can still be inside their callbacks.
    void FreeRetired()
    {
        // Held through the deletes and the switch, so a removal on another thread cannot add to a
        // list while it is being emptied.
        Mutex::AutoLock lock(m_RetiredMutex);
        if (m_Retired[0].empty() && m_Retired[1].empty())
            return;
        // A record retired into list 0 while m_CurrentRetired is 0 survives the next step, which
        // empties list 1 and makes 1 current. The step after that empties list 0 and frees it.
        dynamic_array<ProfilerMarkerCallbackRecord*>& older = m_Retired[1 - m_CurrentRetired];
        for (ProfilerMarkerCallbackRecord* record : older)
            QUARN_DELETE(record, kMemProfiler);
        older.clear();
        m_CurrentRetired = 1 - m_CurrentRetired;
    }

    size_t RetiredCount()
    {
        Mutex::AutoLock lock(m_RetiredMutex);
        return m_Retired[0].size() + m_Retired[1].size();
    }

private:
    SpinLock m_CategoryLock;
    // A fixed array, so slot addresses handed to the profiler never change.
    CategorySlot m_Categories[kPluginCategoryCallbackSlots];
    SpinLock m_MarkerCreatedLock;
    dynamic_array<MarkerCreatedEntry> m_MarkerCreated;
    ReadWriteLock m_MarkerEventLock;
    dynamic_array<MarkerEventEntry> m_MarkerEvents;
    // Covers both retired lists and the index together, since a removal must read the index and
    // append to that list without a step in between.
    Mutex m_RetiredMutex;
    dynamic_array<ProfilerMarkerCallbackRecord*> m_Retired[2];
    // Index, 0 or 1, of the list that receives new retirements; the other one is emptied at the
    // next step.
    int32_t m_CurrentRetired = 0;
    bool m_FrameStepRegistered = false;
};

// The single instance is built on the first call, and the language makes that construction safe
// against concurrent first calls.
ProfilerCallbacks& Callbacks()
{
    static ProfilerCallbacks s_Callbacks;
    return s_Callbacks;
}

// The interface table holds plain function pointers, so this and the following functions forward
// to the shared instance.
int32_t AddCategoryCreatedCallback(PluginCategoryCreatedCallback callback, void* userData)
{
    return Callbacks().AddCategory(callback, userData);
}
int32_t RemoveCategoryCreatedCallback(PluginCategoryCreatedCallback callback, void* userData)
{
    return Callbacks().RemoveCategory(callback, userData);
}
int32_t AddMarkerCreatedCallback(PluginMarkerCreatedCallback callback, void* userData)
{
    return Callbacks().AddMarkerCreated(callback, userData);
}
int32_t RemoveMarkerCreatedCallback(PluginMarkerCreatedCallback callback, void* userData)
{
    return Callbacks().RemoveMarkerCreated(callback, userData);
}
int32_t AddMarkerEventCallback(const ProfilerMarker* marker, PluginMarkerEventCallback callback, void* userData)
{
    return Callbacks().AddMarkerEvent(marker, callback, userData);
}
int32_t RemoveMarkerEventCallback(const ProfilerMarker* marker, PluginMarkerEventCallback callback, void* userData)
{
    return Callbacks().RemoveMarkerEvent(marker, callback, userData);
}
// Goes straight to the profiler manager: no entry is kept here, so no limit applies and the
// destructor does not unregister these callbacks.
int32_t AddFrameCallback(PluginFrameCallback callback, void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr || callback == nullptr)
        return kFailed;
    profiler->RegisterFrameCallback(callback, userData);
    return kSucceeded;
}
int32_t RemoveFrameCallback(PluginFrameCallback callback, void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr)
        return kFailed;
    profiler->UnregisterFrameCallback(callback, userData);
    return kSucceeded;
}
// Fills both thread callback entries of the table and reports failure, so a plugin can tell that
// its callback was not taken.
int32_t NoThreadRegistry(PluginThreadCreatedCallback, void*)
{
    return kFailed;
}
// Ignores its arguments and reports success, unlike NoThreadRegistry.
int32_t Reserved(void*, void*)
{
    return kSucceeded;
}

// The inner braces fill the first version's ten functions in declaration order, and the two
// reserved entries follow. The order is what plugins call through, so it must match the interface.
PluginProfilerCallbacksInterfaceV2 s_Table{
    {&AddCategoryCreatedCallback, &RemoveCategoryCreatedCallback, &AddMarkerCreatedCallback,
     &RemoveMarkerCreatedCallback, &AddMarkerEventCallback, &RemoveMarkerEventCallback, &AddFrameCallback,
     &RemoveFrameCallback, &NoThreadRegistry, &NoThreadRegistry},
    &Reserved,
    &Reserved};
// The first version is the second's first ten functions.
PluginProfilerCallbacksInterface s_FirstVersion = s_Table;
} // namespace PluginProfilerCallbacksCpp

void AddPluginProfilerCallbacksInterfaces(PluginInterfaceRegistry& registry)
{
    using namespace PluginProfilerCallbacksCpp;
    // Both tables have static storage, so the registered addresses stay valid while the program
    // runs.
    registry.AddInterface(kPluginProfilerCallbacksInterfaceGUID, &s_FirstVersion);
    registry.AddInterface(kPluginProfilerCallbacksInterfaceV2GUID, &s_Table);
}

// Counts as a full step, just like the profiler's frame callback: two calls after a removal free
// its record.
void RunPluginProfilerFrameStep()
{
    PluginProfilerCallbacksCpp::Callbacks().FreeRetired();
}

size_t GetRetiredPluginMarkerEventRecordCount()
{
    return PluginProfilerCallbacksCpp::Callbacks().RetiredCount();
}
