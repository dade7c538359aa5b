#pragma once
// Links by which an object notifies the objects that use it: an ObjectUserNode (held by an object
// that uses exactly one other) is entered in the ObjectUserList of the object it uses; two lists
// may also link each other (each holds an entry naming the other's mirror entry). Removal takes
// constant time and does not keep the order of entries.
//
// Threads: main thread.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;
class MessageIdentifier;
struct MessageData;
struct ObjectUserList;

struct ObjectUserNode
{
    explicit ObjectUserNode(Object* target) : target(target) {}
    Object* target;
    ObjectUserList* list = nullptr;
    int32_t index = -1;
};

struct ObjectUserEntry
{
    void* other = nullptr; // an ObjectUserNode (index -1) or an ObjectUserList
    int32_t index = -1;    // for a list: the position of the mirror entry in that list
};

struct ObjectUserList
{
    explicit ObjectUserList(Object* target) : target(target) {}
    Object* target;
    dynamic_array<ObjectUserEntry> entries{kMemBaseObject};

    // The object that the entry at `position` leads to.
    Object* GetTargetAt(size_t position) const;
};

void AddUserNode(ObjectUserList& list, ObjectUserNode& node);
void ClearUserNode(ObjectUserNode& node);
void LinkUserLists(ObjectUserList& list, ObjectUserList& other);
void RemoveUserEntry(ObjectUserList& list, int32_t position);
void ClearUserList(ObjectUserList& list);
void ReserveUserList(ObjectUserList& list, size_t count);
// From the last position down; a handler may remove entries (its own too) during the walk.
void SendMessageToUsers(ObjectUserList& list, const MessageIdentifier& message, MessageData& data);
void SendMessageToUsers(ObjectUserList& list, const MessageIdentifier& message);
