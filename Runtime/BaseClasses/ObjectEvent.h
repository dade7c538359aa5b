#pragma once
// What an object's event list (Object::AddEvent) calls: callback(userData, object, eventKind). The
// list's nodes are in ObjectEventNode.h; callers that only add, remove or raise events need this.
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
