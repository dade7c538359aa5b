#pragma once
// Lists of physics objects that keep their order (a world's bodies; the world owner's bodies and
// colliders, made and written back in that order, which the determinism hash reads), yet hold hundreds of
// entries: checking, adding and removing one must not compare it with every entry. Each listed object
// remembers its slot, its index in the list (m_ListedAt, -1 when unlisted); a removal renumbers the
// entries after it, which the list shifts anyway. Such a list is changed only through these functions
// (and renumbered after a sort).
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace GamePhysics::ListSlots
{
template <class T> using SlotList = System::Collections::Generic::List<T>;

// The item's index in the list, or -1. Its remembered slot answers at once; an item listed since in
// another list (its slot names that one) is looked for by identity, which is what the engine's equality
// of two live objects is.
template <class T> int32_t Find(const SlotList<T>& list, const T& item)
{
    const int32_t slot = item.m_ListedAt;
    if (slot < 0)
        return -1;
    if (slot < list.Count() && list[slot].Get() == &item)
        return slot;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i].Get() == &item)
            return i;
    return -1;
}

// Gives every entry from the index on its slot.
template <class T> void Renumber(SlotList<T>& list, int32_t from)
{
    for (int32_t i = from; i < list.Count(); ++i)
        list[i]->m_ListedAt = i;
}

// Appends the item unless listed; whether it was appended.
template <class T> bool Add(SlotList<T>& list, const ScriptRuntime::Ref<T>& item)
{
    if (Find(list, *item) >= 0)
        return false;
    item->m_ListedAt = list.Count();
    list.Add(item);
    return true;
}

// Takes the item out, keeping the others' order; nothing when unlisted.
template <class T> void Remove(SlotList<T>& list, const ScriptRuntime::Ref<T>& item)
{
    const int32_t index = Find(list, *item);
    if (index < 0)
        return;
    list.RemoveAt(index);
    item->m_ListedAt = -1;
    Renumber(list, index);
}
} // namespace GamePhysics::ListSlots
