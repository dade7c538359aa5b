#pragma once
// How an object is being created; passed to every class's create function and constructor, and
// to Object::Produce, which decides from it whether to take the registry mutex.
#include <cstdint>

enum class ObjectCreationMode : int32_t
{
    Default = 0,           // any thread; the registry mutex is taken around registration
    FromNonMainThread = 1, // built by a loading thread: an object given an instance ID is not
                           // registered yet (the persistent manager registers it when it integrates it)
    DefaultNoLock = 2,     // the caller holds the registry mutex, or no other thread touches the registry
};
