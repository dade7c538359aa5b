/*
 * Stores an element's callbacks in pooled lists and lets them change while they run. Registration
 * and removal both ask GetCallbackListForWriting for a list: outside a run that is the current
 * one, during Invoke a copy. When the outermost Invoke ends normally, the copy becomes the current
 * list and the walked one returns to the shared pool. Adding, removing and clearing entries keep
 * the bubble and capture counts in step with the stored entries.
 */
#include "ScriptAPI/UIElements/UiCallbacks.h"

#include <algorithm>

namespace QuarnEngine::UIElements
{
using ScriptRuntime::Ref;

void UiCallbackEntry::Ctor(Ref<System::Object> callback, int32_t phase)
{
    m_Callback = callback;
    m_Phase = phase;
}

bool UiCallbackEntry::IsEquivalentTo(Ref<System::Object> callback, int32_t phase)
{
    // Compares object identity, so a separately created callback object does not match, even one
    // that would do the same work.
    return m_Phase == phase && m_Callback.Get() == callback.Get();
}

void UiCallbackList::Count(int32_t phase, int32_t delta)
{
    // An entry with any phase other than 1 or 2 is stored but appears in neither count.
    if (phase == UiCallbackPhase::kBubble)
        m_BubbleCount += delta;
    else if (phase == UiCallbackPhase::kCapture)
        m_CaptureCount += delta;
}

void UiCallbackList::CopyFrom(Ref<UiCallbackList> source)
{
    // Clearing first makes this a replacement. The source must be another list, since this one is
    // emptied before the source is read.
    Clear();
    AddRange(source);
}

void UiCallbackList::Add(Ref<UiCallbackEntry> entry)
{
    m_Entries.push_back(entry);
    Count(entry->m_Phase, 1);
}

void UiCallbackList::AddRange(Ref<UiCallbackList> list)
{
    for (const Ref<UiCallbackEntry>& entry : list->m_Entries)
        Add(entry);
}

bool UiCallbackList::Contains(Ref<System::Object> callback, int32_t phase)
{
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [&](const Ref<UiCallbackEntry>& entry) { return entry->IsEquivalentTo(callback, phase); });
}

bool UiCallbackList::ContainsTyped(int64_t eventTypeId, Ref<System::Object> callback, int32_t phase)
{
    return std::any_of(m_Entries.begin(), m_Entries.end(), [&](const Ref<UiCallbackEntry>& entry) {
        return entry->get_eventTypeId() == eventTypeId && entry->IsEquivalentTo(callback, phase);
    });
}

bool UiCallbackList::Remove(Ref<System::Object> callback, int32_t phase)
{
    return RemoveWhere(0, false, callback, phase);
}

bool UiCallbackList::RemoveTyped(int64_t eventTypeId, Ref<System::Object> callback, int32_t phase)
{
    return RemoveWhere(eventTypeId, true, callback, phase);
}

bool UiCallbackList::RemoveWhere(int64_t eventTypeId, bool typed, const Ref<System::Object>& callback, int32_t phase)
{
    // An untyped removal ignores the event type. With the same bubble callback stored for types 7
    // and 9, in that order, Remove takes the entry for 7, while RemoveTyped with 9 skips it and
    // takes the second.
    auto found = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Ref<UiCallbackEntry>& entry) {
        return (!typed || entry->get_eventTypeId() == eventTypeId) && entry->IsEquivalentTo(callback, phase);
    });
    if (found == m_Entries.end())
        return false;
    // The phase is read before the erase, which invalidates the iterator.
    Count((*found)->m_Phase, -1);
    m_Entries.erase(found);
    return true;
}

void UiCallbackList::Clear()
{
    m_Entries.clear();
    m_BubbleCount = 0;
    m_CaptureCount = 0;
}

Ref<UiCallbackEntry> UiCallbackList::get_Item(int32_t index)
{
    // The sign test must come before the cast: -1 as size_t would be a huge index.
    if (index < 0 || index >= get_Count())
        ScriptRuntime::ThrowIndexOutOfRange();
    return m_Entries[static_cast<size_t>(index)];
}

Ref<UiCallbackList> UiCallbackList::Take(Ref<UiCallbackList> initial)
{
    Ref<UiCallbackList> list;
    if (s_Pool.empty())
        list = ScriptRuntime::New<UiCallbackList>();
    else
    {
        list = s_Pool.back();
        s_Pool.pop_back();
    }
    if (initial)
        list->CopyFrom(initial);
    return list;
}

void UiCallbackList::Release(Ref<UiCallbackList> list)
{
    if (!list)
        return;
    // Cleared on return, so that the pool keeps no callbacks alive and Take hands out empty lists.
    list->Clear();
    s_Pool.push_back(list);
}

Ref<UiCallbackList> UiCallbackRegistry::GetCallbackListForWriting()
{
    if (m_IsInvoking > 0)
    {
        // Later writes in the same run reuse this copy and so build on earlier ones. With three
        // entries, one registration and then one removal take the copy to four and back to three,
        // while the walked list stays at three.
        if (!m_TemporaryCallbacks)
            m_TemporaryCallbacks = UiCallbackList::Take(m_Callbacks);
        return m_TemporaryCallbacks;
    }
    if (!m_Callbacks)
        m_Callbacks = UiCallbackList::Take(Ref<UiCallbackList>());
    return m_Callbacks;
}

Ref<UiCallbackList> UiCallbackRegistry::GetCallbackListForReading()
{
    return m_TemporaryCallbacks ? m_TemporaryCallbacks : m_Callbacks;
}

void UiCallbackRegistry::RegisterCallback(Ref<UiCallbackEntry> entry)
{
    if (!entry)
        ScriptRuntime::ThrowArgumentNull("entry");
    GetCallbackListForWriting()->Add(entry);
}

bool UiCallbackRegistry::UnregisterCallback(Ref<System::Object> callback, int32_t option)
{
    if (!callback)
        return false;
    // Any option other than 1 selects the bubble phase.
    const int32_t phase = option == 1 ? UiCallbackPhase::kCapture : UiCallbackPhase::kBubble;
    return GetCallbackListForWriting()->Remove(callback, phase);
}

bool UiCallbackRegistry::UnregisterTyped(int64_t eventTypeId, Ref<System::Object> callback, int32_t option)
{
    if (!callback)
        return false;
    const int32_t phase = option == 1 ? UiCallbackPhase::kCapture : UiCallbackPhase::kBubble;
    return GetCallbackListForWriting()->RemoveTyped(eventTypeId, callback, phase);
}

void UiCallbackRegistry::Invoke(Ref<System::Action<Ref<UiCallbackEntry>>> run)
{
    if (!m_Callbacks || !run)
        return;
    // A depth rather than a flag, because a callback may invoke the same registry again.
    ++m_IsInvoking;
    // The walked list is the current one; changes land in the temporary copy.
    Ref<UiCallbackList> walked = m_Callbacks;
    try
    {
        for (size_t i = 0; i < walked->m_Entries.size(); ++i)
            run->Invoke(walked->m_Entries[i]);
    }
    catch (...)
    {
        --m_IsInvoking;
        throw;
    }
    // A nested run going from 2 to 1 must not swap: the outer loop still indexes the walked list,
    // and releasing it would clear it.
    if (--m_IsInvoking == 0 && m_TemporaryCallbacks)
    {
        UiCallbackList::Release(m_Callbacks);
        m_Callbacks = m_TemporaryCallbacks;
        m_TemporaryCallbacks = Ref<UiCallbackList>();
    }
}
} // namespace QuarnEngine::UIElements
