#pragma once
// For tests: answers GetActiveColorSpace with a fixed value while it lives, then removes the source
// (the start state, which answers -1). Main thread; not nested.
#include "Runtime/Math/ColorSpace.h"

#include <cstdint>

class ScopedActiveColorSpace
{
public:
    explicit ScopedActiveColorSpace(int32_t space)
    {
        Value() = space;
        SetActiveColorSpaceSource(&Answer);
    }
    ~ScopedActiveColorSpace() { SetActiveColorSpaceSource(nullptr); }
    ScopedActiveColorSpace(const ScopedActiveColorSpace&) = delete;
    ScopedActiveColorSpace& operator=(const ScopedActiveColorSpace&) = delete;

private:
    static int32_t& Value()
    {
        static int32_t s_Space = 0;
        return s_Space;
    }
    static int32_t Answer() { return Value(); }
};
