#pragma once
// DelayedCallManager (class ID 98): native callbacks run later, tied to an engine object by
// instance ID: after a delay in seconds, not before a given frame, once or repeatedly. Script
// timing (Invoke, coroutine waits, the first Start) and the delayed destroy build on it. Each
// player-loop step that runs delayed calls passes the mode bits it serves; a call runs in the first
// such step after it is due (the order of due calls: at the class). A global game manager in slot 8
// of the manager table. Threads: main thread. Callbacks may schedule and cancel calls of this
// manager while it runs: entries made during an Update never run in that Update, and the walk
// survives any removal.
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/PoolNodeAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <cstdint>
#include <map>
#include <unordered_map>

// Entries are ordered by due time; entries due at the same time run in the order they were made.
// A call whose object is gone by its due time is dropped with its clean-up, without a call.
class DelayedCallManager final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(DelayedCallManager, GlobalGameManager)
public:
    // The call. For a one-shot call a result of 1 lets the clean-up release the user data.
    using Callback = int32_t (*)(Object* object, void* userData);
    using CleanupFunction = void (*)(void* userData);
    // Matches an entry's user data against the caller's.
    using MatchFunction = bool (*)(void* entryUserData, void* matchUserData);

    // Which steps run a call and which clock its time is counted on.
    enum Mode : int32_t
    {
        kDelayedFixedStep = 1,       // fixed-step clock; Update(1)
        kDelayedFrame = 2,           // frame clock; Update(2)
        kDelayedStartupStep = 4,     // Update(4)
        kDelayedNextFrame = 8,       // never before the next frame (after creation and each repetition)
        kDelayedAfterSceneLoad = 16, // Update(16)
        kDelayedEndOfFrame = 32,     // Update(32)
        kDelayedOnClear = 64,        // also run when the manager is cleared
    };

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);

    // Due at the time manager's clock (the fixed-step clock, the frame clock or the smaller of both,
    // as the mode says; else the current time) plus delay; a negative delay is due at once.
    // Repeats every repeatRate seconds when repeatRate is not 0.
    void ScheduleCall(Callback callback, int32_t objectInstanceID, void* userData, CleanupFunction cleanup,
                      int32_t mode, float delay, float repeatRate);
    // Removes every entry of the object with this callback (when match is given, only those whose
    // user data it accepts), running each one's clean-up.
    void CancelCalls(int32_t objectInstanceID, Callback callback, MatchFunction match = nullptr,
                     void* matchUserData = nullptr);
    // The same for entries with either callback.
    void CancelCallsEither(int32_t objectInstanceID, Callback callbackA, Callback callbackB);
    bool HasScheduledCall(int32_t objectInstanceID, Callback callback, MatchFunction match = nullptr,
                          void* matchUserData = nullptr) const;

    // --- the virtual operation appended to the game manager's ---
    // Runs the due calls of the modes in modeMask, inside a script scratch-memory scope.
    virtual void Update(int32_t modeMask);

    // Empties the manager: calls with kDelayedOnClear run when their object lives, every entry's
    // clean-up runs. Runs before the manager is destroyed.
    void RunAndClearAll();
    size_t GetCallCount() const { return m_Calls.size() + m_WaitingCount; }

    void PreDestroyCleanup() override;

protected:
    // Frees the entries without running callbacks or clean-ups (PreDestroyCleanup ran them).
    ~DelayedCallManager() override = default;

private:
    struct ScheduledCall
    {
        int32_t frame = -1; // earliest frame count; -1: no frame condition
        float repeatRate = 0.0f;
        bool repeat = false;
        void* userData = nullptr;
        Callback callback = nullptr;
        CleanupFunction cleanup = nullptr;
        int32_t objectInstanceID = 0;
        int32_t mode = 0;
        int32_t timeStamp = 0; // the pass count when made
        uint64_t sequence = 0; // order of making, which orders entries of equal time
    };

public:
    // A call made for its owner whose entry waits until the manager is next used in any other way,
    // so cancelling it before then costs no entry (a behaviour enabled and disabled again with no
    // delayed-call work between, as a pooled object on each reuse). Every other operation first
    // makes the waiting entries, in the order they were scheduled, each with the due time, frame and
    // pass count of its scheduling: what any operation sees is what it would see had each entry been
    // made at once. The owner embeds one per call kind and keeps it in place while a call waits.
    class DeferredCall
    {
    public:
        DeferredCall() = default;
        // A call still waiting gets its entry (with the others waiting before it).
        ~DeferredCall();
        DeferredCall(const DeferredCall&) = delete;
        DeferredCall& operator=(const DeferredCall&) = delete;
        bool IsWaiting() const { return m_Node.IsInList(); }

    private:
        friend class DelayedCallManager;
        ListNode<DeferredCall> m_Node{this};
        DelayedCallManager* m_Manager = nullptr;
        double m_Time = 0.0;
        ScheduledCall m_Call;
        bool m_EntryMayExist = false; // an entry was made since the last cancel through this slot
    };

    // As ScheduleCall without user data, clean-up or repeat, through the owner's slot. A call still
    // waiting in the slot gets its entry first.
    void ScheduleDeferred(DeferredCall& slot, Callback callback, int32_t objectInstanceID, int32_t mode, float delay);
    // Cancels what the slot scheduled: a call still waiting leaves no trace; entries already made go
    // as with CancelCalls (every entry of the object with the slot's callback).
    void CancelDeferred(DeferredCall& slot);

private:
    // Keyed by due time; an insert goes after every entry of equal time.
    using CallSet = std::multimap<double, ScheduledCall, std::less<double>,
                                  PoolNodeAllocator<std::pair<const double, ScheduledCall>>>;

    // The entries of each object, so a cancel or look-up does not walk every scheduled call.
    using ObjectIndex = std::unordered_multimap<int32_t, CallSet::iterator, std::hash<int32_t>, std::equal_to<int32_t>,
                                                PoolNodeAllocator<std::pair<const int32_t, CallSet::iterator>>>;

    // An entry of the object found through the index, with its index entry and how many of the
    // object's entries matched.
    struct Found
    {
        CallSet::iterator call;
        ObjectIndex::iterator index;
        size_t matches = 0;
    };

    // Makes the waiting entries first, so entries of equal time stay in the order of scheduling.
    void Insert(double time, const ScheduledCall& call);
    void InsertNow(double time, const ScheduledCall& call);
    void MakeWaitingEntries();
    // Erases the entry, first moving the walk past it when it is the walk's next entry.
    CallSet::iterator Erase(CallSet::iterator it);
    // The same with its index entry known.
    void Erase(const Found& found);
    // The object's earliest entry with this callback that match accepts; end() when none.
    CallSet::iterator FindFirst(int32_t objectInstanceID, Callback callback, MatchFunction match,
                                void* matchUserData) const;
    Found FindFirstIndexed(int32_t objectInstanceID, Callback callback, MatchFunction match, void* matchUserData);
    void UpdateCalls(int32_t modeMask);

    // The nodes of both containers: scheduling and cancelling a call costs no memory-manager call.
    // Declared first, so it outlives them.
    MemoryPool m_Nodes;
    CallSet m_Calls;
    ObjectIndex m_ByObject;
    uint64_t m_NextSequence = 0;
    List<DeferredCall> m_Waiting; // in the order of scheduling
    size_t m_WaitingCount = 0;
    CallSet::iterator m_WalkNext; // the entry an Update visits next; end() outside Update
    int32_t m_PassCount = 0;
};

// The manager of the manager table (slot 8); it must exist.
DelayedCallManager& GetDelayedCallManager();
// Null when the table holds none.
DelayedCallManager* GetDelayedCallManagerIfExists();

// Destroys the object the script-facing way after the delay, at the next delayed-call step that
// runs fixed-step or frame calls, and still when the manager is cleared at shutdown. Nothing for null.
void DestroyObjectAfterDelay(Object* object, float delay);
