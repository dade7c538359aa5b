/*
 * Makes and frees the two masks that a pass request carries. Both functions need the same
 * allocator, and the pointers are nulled after freeing so that the request does not keep addresses
 * of released memory.
 */
#include "Modules/Animation/Director/AnimationPassRecords.h"

#include <new>

void CreatePassInputMasks(AnimationPassInput& input, const kinetra::ValueArrayConstant& constant,
                          kinetra::RuntimeBaseAllocator& allocator)
{
    input.requestedMask = kinetra::CreateValueArrayMask(&constant, allocator);
    input.bodyMask = new (allocator.Allocate(sizeof(kinetra::HumanPoseMask), alignof(kinetra::HumanPoseMask)))
        kinetra::HumanPoseMask();
}

void DestroyPassInputMasks(AnimationPassInput& input, kinetra::RuntimeBaseAllocator& allocator)
{
    allocator.Deallocate(input.bodyMask);
    kinetra::DestroyValueArrayMask(input.requestedMask, allocator);
    input.bodyMask = nullptr;
    input.requestedMask = nullptr;
}
