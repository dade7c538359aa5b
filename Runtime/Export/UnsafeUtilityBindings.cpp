// The natives of script-side low-level code: freeing native memory by allocator kind, the layout of
// script types, and the backing store of script lists without a copy. Any thread; none of them takes
// an engine object.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/IDSPGraph.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "StandIns/ScriptRuntime/Class.h"

#include <cstring>

namespace UnsafeUtilityBindingsCpp
{
// The script side's allocator kinds that own memory handed out to script code.
constexpr int32_t kAllocatorTempJob = 3;
constexpr int32_t kAllocatorPersistent = 4;
constexpr int32_t kAllocatorAudioKernel = 5;

// Where a script list keeps its backing array and its element count, after the object header.
constexpr size_t kListItemsOffset = 16;
constexpr size_t kListCountOffset = 24;
} // namespace UnsafeUtilityBindingsCpp

namespace UnsafeUtilityBindings
{
void Free(void* memory, int32_t allocator)
{
    using namespace UnsafeUtilityBindingsCpp;
    switch (allocator)
    {
    case kAllocatorPersistent:
        QUARN_FREE(kMemNativeArray, memory);
        break;
    case kAllocatorTempJob:
        QUARN_FREE(kMemTempJobAlloc, memory);
        break;
    case kAllocatorAudioKernel:
        // Audio-kernel memory belongs to the running audio job of the DSP graph module.
        if (IDSPGraph* graphs = GetDSPGraphModule(); graphs == nullptr)
            ErrorString("DSPGraph module is no longer loaded");
        else if (!graphs->FreeAudioKernelMemory(memory))
            ScriptingRaiseInvalidOperationException("Invalid context for freeing audio kernel memory");
        break;
    default:
        // Temporary and unowned memory is not the caller's to free.
        break;
    }
}

int32_t SizeOf(ScriptingSystemTypePtr type)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(type);
    return klass != nullptr ? klass->GetInstanceSize() - 16 : 0;
}

bool IsBlittable(ScriptingSystemTypePtr type)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(type);
    return klass != nullptr && klass->IsBlittable();
}
} // namespace UnsafeUtilityBindings

namespace NoAllocHelpersBindings
{
ScriptingArrayPtr ExtractArrayFromList(ScriptingObjectPtr list)
{
    if (list == nullptr)
        return nullptr;
    ScriptingArrayPtr items;
    std::memcpy(&items, reinterpret_cast<const char*>(list) + UnsafeUtilityBindingsCpp::kListItemsOffset, sizeof(items));
    return items;
}

// The count only: the script side checked it against the capacity; no clearing, no version change.
void Internal_ResizeList(ScriptingObjectPtr list, int32_t count)
{
    std::memcpy(reinterpret_cast<char*>(list) + UnsafeUtilityBindingsCpp::kListCountOffset, &count, sizeof(count));
}
} // namespace NoAllocHelpersBindings
