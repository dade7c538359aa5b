#pragma once
// One entry of an object's event list (Object::AddEvent): callback(userData, object, eventKind).
// Nodes come from the "EventManager" pool and are reference-counted so that a list stays walkable
// while its callbacks remove entries, their own included.
#include <atomic>
#include <cstdint>

class Object;

// Event kinds: the object base raises Destroy; owners of event lists raise the others.
enum class ObjectEventKind : int32_t
{
    BecameVisible = 0,
    BecameInvisible = 1,
    Destroy = 2, // the object is about to be destroyed
    AnimatorChanged = 3,
};

using ObjectEventCallback = void (*)(void* userData, Object* object, ObjectEventKind eventKind);

struct ObjectEventNode
{
    void* userData = nullptr;
    ObjectEventNode* next = nullptr;
    ObjectEventCallback callback = nullptr;
    std::atomic<int32_t> referenceCount{1};
};
