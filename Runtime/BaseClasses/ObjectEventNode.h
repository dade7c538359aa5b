#pragma once
// One entry of an object's event list (Object::AddEvent): callback(userData, object, eventKind).
// Nodes come from the "EventManager" pool and are reference-counted so that a list stays walkable
// while its callbacks remove entries, their own included.
#include "Runtime/BaseClasses/ObjectEvent.h"

#include <atomic>
#include <cstdint>

struct ObjectEventNode
{
    void* userData = nullptr;
    ObjectEventNode* next = nullptr;
    ObjectEventCallback callback = nullptr;
    std::atomic<int32_t> referenceCount{1};
};
