// The container tests observe allocations with the same recorder as the core container tests;
// this binary needs its own copy of the wrapped entry points.
#include "Runtime/Core/Tests/AllocationRecorder.cpp"
