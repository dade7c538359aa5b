#pragma once
// Web request objects (requests, handlers, transports, operations) live under the web-request label;
// their last release destroys them through their virtual destructor and frees them with it.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"

#include <new>
#include <utility>

template <class T, class... Args> T* NewWebRequestObject(Args&&... args)
{
    void* memory = AllocateWithLabel(sizeof(T), kMemWebRequest, alignof(T), __FILE__, __LINE__);
    return new (memory) T(std::forward<Args>(args)...);
}

// For objects whose most derived class starts at the pointer (single inheritance).
template <class T> void DeleteWebRequestObject(T* object)
{
    object->~T();
    FreeWithLabel(object, kMemWebRequest);
}
