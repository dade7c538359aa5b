/*
 * Emits the default allocator's code over the low-level heap.
 */
#include "Runtime/Allocator/QuarnDefaultAllocator.h"

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/QuarnDefaultAllocatorImpl.h"

// Covers only members defined by here, hence the Impl include.
template class QuarnDefaultAllocator<LowLevelAllocator>;
