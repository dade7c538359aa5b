#pragma once
// Element callbacks: an entry holds one callback and its phase (1: bubble, 2: capture); a list
// counts its entries of each phase; a registry per element writes to a temporary copy of its list while
// its callbacks run, so a callback may register and unregister while the list is walked. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <vector>

namespace QuarnEngine::UIElements
{
namespace UiCallbackPhase
{
// At the target and while the event bubbles up.
constexpr int32_t kBubble = 1;
// While the event trickles down and at the target.
constexpr int32_t kCapture = 2;
} // namespace UiCallbackPhase

class UiCallbackEntry : public System::Object
{
    SCRIPT_CLASS(UiCallbackEntry, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<System::Object> callback, int32_t phase);
    // Whether this entry stands for the callback in that phase.
    virtual bool IsEquivalentTo(ScriptRuntime::Ref<System::Object> callback, int32_t phase);
    int32_t get_phase() { return m_Phase; }
    ScriptRuntime::Ref<System::Object> get_callback() { return m_Callback; }
    // The event type a typed entry answers (ElementCallbackEntry); 0 for untyped entries.
    virtual int64_t get_eventTypeId() { return 0; }

    ScriptRuntime::Ref<System::Object> m_Callback;
    int32_t m_Phase = UiCallbackPhase::kBubble;
};

class UiCallbackList : public System::Object
{
    SCRIPT_CLASS(UiCallbackList, System::Object)

public:
    // A copy keeps the entries of the source and counts their phases again.
    void CopyFrom(ScriptRuntime::Ref<UiCallbackList> source);
    void Add(ScriptRuntime::Ref<UiCallbackEntry> entry);
    void AddRange(ScriptRuntime::Ref<UiCallbackList> list);
    bool Contains(ScriptRuntime::Ref<System::Object> callback, int32_t phase);
    // The same, for the entry of that event type.
    bool ContainsTyped(int64_t eventTypeId, ScriptRuntime::Ref<System::Object> callback, int32_t phase);
    bool RemoveTyped(int64_t eventTypeId, ScriptRuntime::Ref<System::Object> callback, int32_t phase);
    // Removes the first equivalent entry; false when there is none.
    bool Remove(ScriptRuntime::Ref<System::Object> callback, int32_t phase);
    void Clear();
    int32_t get_Count() { return static_cast<int32_t>(m_Entries.size()); }
    ScriptRuntime::Ref<UiCallbackEntry> get_Item(int32_t index);
    int32_t get_bubbleCount() { return m_BubbleCount; }
    int32_t get_captureCount() { return m_CaptureCount; }

    // A list from the pool (or a new one), filled with a copy of initial when given.
    static ScriptRuntime::Ref<UiCallbackList> Take(ScriptRuntime::Ref<UiCallbackList> initial);
    static void Release(ScriptRuntime::Ref<UiCallbackList> list);

    SCRIPT_HIDDEN void Count(int32_t phase, int32_t delta);
    SCRIPT_HIDDEN bool RemoveWhere(int64_t eventTypeId, bool typed, const ScriptRuntime::Ref<System::Object>& callback,
                                   int32_t phase);
    SCRIPT_HIDDEN std::vector<ScriptRuntime::Ref<UiCallbackEntry>> m_Entries;
    int32_t m_BubbleCount = 0;
    int32_t m_CaptureCount = 0;

    SCRIPT_HIDDEN static inline std::vector<ScriptRuntime::Ref<UiCallbackList>> s_Pool;
};

class UiCallbackRegistry : public System::Object
{
    SCRIPT_CLASS(UiCallbackRegistry, System::Object)

public:
    // The list to write to: the current one, or while invoking a temporary copy made once.
    ScriptRuntime::Ref<UiCallbackList> GetCallbackListForWriting();
    // The temporary list when there is one, else the current one (null before the first write).
    ScriptRuntime::Ref<UiCallbackList> GetCallbackListForReading();
    void RegisterCallback(ScriptRuntime::Ref<UiCallbackEntry> entry);
    // Option 1 (capture) removes the capture entry, option 0 the bubble one; a null callback removes nothing.
    bool UnregisterCallback(ScriptRuntime::Ref<System::Object> callback, int32_t option);
    // Runs each entry of the list as it was when invoking began.
    void Invoke(ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<UiCallbackEntry>>> run);
    bool get_isInvoking() { return m_IsInvoking > 0; }
    // The typed removal: false for a null callback, else the removal of the equivalent entry of that type
    // (option as UnregisterCallback).
    bool UnregisterTyped(int64_t eventTypeId, ScriptRuntime::Ref<System::Object> callback, int32_t option);

    ScriptRuntime::Ref<UiCallbackList> m_Callbacks;
    ScriptRuntime::Ref<UiCallbackList> m_TemporaryCallbacks;
    int32_t m_IsInvoking = 0;
};
} // namespace QuarnEngine::UIElements
