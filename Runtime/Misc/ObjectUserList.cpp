/*
 * Links are kept from both ends: an entry names its partner and, for a list, the partner's
 * position, while a node stores its own position. Every function that adds, moves or drops an
 * entry has to keep these positions matching, because removal trusts them without searching.
 * RemoveUserEntry is the shared primitive behind re-adding, clearing and tearing down; message
 * sending only reads the entries, but tolerates their removal by handlers.
 */
#include "Runtime/Misc/ObjectUserList.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"

#include <algorithm>

Object* ObjectUserList::GetTargetAt(size_t position) const
{
    const ObjectUserEntry& entry = entries[position];
    return entry.index == -1 ? static_cast<ObjectUserNode*>(entry.other)->target
                             : static_cast<ObjectUserList*>(entry.other)->target;
}

void RemoveUserEntry(ObjectUserList& list, int32_t position)
{
    // On an empty list this is -1, so any position is rejected below.
    const int32_t last = static_cast<int32_t>(list.entries.size()) - 1;
    if (position < 0 || position > last)
        return;
    // The last entry fills the gap and its partner is told the new position. With four entries,
    // removing position 1 moves entry 3 there and its partner's index changes from 3 to 1. The
    // removed entry's own partner is not touched; that is left to the caller.
    if (position != last)
    {
        const ObjectUserEntry moved = list.entries[static_cast<size_t>(last)];
        list.entries[static_cast<size_t>(position)] = moved;
        if (moved.index == -1)
            static_cast<ObjectUserNode*>(moved.other)->index = position;
        else
            static_cast<ObjectUserList*>(moved.other)->entries[static_cast<size_t>(moved.index)].index = position;
    }
    list.entries.pop_back();
}

void AddUserNode(ObjectUserList& list, ObjectUserNode& node)
{
    // A node sits in one list at a time. Leaving the old one first also keeps the position below
    // right when both are the same list.
    if (node.list != nullptr)
        RemoveUserEntry(*node.list, node.index);
    node.list = &list;
    node.index = static_cast<int32_t>(list.entries.size());
    list.entries.push_back(ObjectUserEntry{&node, -1});
}

void ClearUserNode(ObjectUserNode& node)
{
    // A node in no list has nothing to remove, so a repeated call ends here.
    if (node.list == nullptr)
        return;
    RemoveUserEntry(*node.list, node.index);
    node.list = nullptr;
    node.index = -1;
}

void LinkUserLists(ObjectUserList& list, ObjectUserList& other)
{
    // Each side stores where the other's entry lands. With 2 entries in `list` and 5 in `other`,
    // the new entries are list[2] with index 5 and other[5] with index 2. The second line
    // subtracts 1 because `list` has already grown.
    list.entries.push_back(ObjectUserEntry{&other, static_cast<int32_t>(other.entries.size())});
    other.entries.push_back(ObjectUserEntry{&list, static_cast<int32_t>(list.entries.size()) - 1});
}

void ClearUserList(ObjectUserList& list)
{
    for (const ObjectUserEntry& entry : list.entries)
    {
        if (entry.index == -1)
        {
            ObjectUserNode& node = *static_cast<ObjectUserNode*>(entry.other);
            node.list = nullptr;
            node.index = -1;
        }
        else
        {
            // Filling the gap in the other list may rewrite the index of a later entry here when
            // the two are linked more than once; the loop reads through a reference, so it sees
            // the new value.
            RemoveUserEntry(*static_cast<ObjectUserList*>(entry.other), entry.index);
        }
    }
    list.entries.clear_dealloc();
}

void ReserveUserList(ObjectUserList& list, size_t count)
{
    list.entries.reserve(count);
}

void SendMessageToUsers(ObjectUserList& list, const MessageIdentifier& message, MessageData& data)
{
    for (int32_t i = static_cast<int32_t>(list.entries.size()) - 1; i >= 0;)
    {
        SendMessageToObject(*list.GetTargetAt(static_cast<size_t>(i)), message, data);
        // Handlers may have shrunk the list. At i = 4, if only 2 entries remain, the walk goes on
        // at min(4, 2) - 1 = 1. An entry moved into a gap at i came from the end, which was
        // already visited.
        i = std::min(i, static_cast<int32_t>(list.entries.size())) - 1;
    }
}

void SendMessageToUsers(ObjectUserList& list, const MessageIdentifier& message)
{
    MessageData data;
    SendMessageToUsers(list, message, data);
}
