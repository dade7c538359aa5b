/*
 * Collects the objects produced through Make and destroys them, in the order made, when the holder
 * goes out of scope.
 */
#pragma once
// Engine objects a test makes, destroyed with the holder.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <vector>

namespace ParticleTestObjects
{
template <class T> struct MadeObjects
{
    MadeObjects() = default;
    // A copy would hold the same raw pointers and destroy every object a second time.
    MadeObjects(const MadeObjects&) = delete;
    MadeObjects& operator=(const MadeObjects&) = delete;
    ~MadeObjects()
    {
        for (T* object : made)
            DestroySingleObject(object);
    }

    T* Make()
    {
        T* object = Object::Produce<T>();
        made.push_back(object);
        return object;
    }

    std::vector<T*> made;
};
} // namespace ParticleTestObjects
