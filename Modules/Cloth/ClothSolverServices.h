#pragma once
// The three host services a cloth solver asks of the engine, in the shape its callers use: an
// allocator, an error sink and an assertion handler, each an interface without state. No solver
// is linked into this player; the engine's implementations (ClothGlue.h) answer whoever calls them.
#include <cstddef>

namespace cloth
{
// The solver's message kinds, as bit flags.
enum class ClothErrorCode : int
{
    DebugInfo = 1,
    DebugWarning = 2,
    InvalidParameter = 4,
    InvalidOperation = 8,
    OutOfMemory = 16,
    InternalError = 32,
    Abort = 64,
    PerfWarning = 128,
};

class ClothAllocatorCallback
{
public:
    virtual ~ClothAllocatorCallback() = default;
    virtual void* allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void deallocate(void* pointer) = 0;
};

class ClothErrorCallback
{
public:
    virtual ~ClothErrorCallback() = default;
    virtual void reportError(ClothErrorCode code, const char* message, const char* file, int line) = 0;
};

class ClothAssertHandlerCallback
{
public:
    virtual ~ClothAssertHandlerCallback() = default;
    // ignore: the solver's "do not stop here again" flag.
    virtual void operator()(const char* expression, const char* file, int line, bool& ignore) = 0;
};
} // namespace cloth
