/*
 * Supplies the memory functions of the layout nodes, the renderer's profiler markers and the
 * natives that read a node's layout. Load hands the four functions to the layout code once until
 * the next Unload, and node memory then passes through them and is counted as live blocks. Unload
 * leaves the functions in place, so nodes still alive can be freed later. The markers exist from
 * program load, whatever the module's state.
 */
#include "Modules/UIElements/UIElementsModule.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/UIElements/UiLayoutNode.h"

#include <atomic>

namespace UIElementsModuleCpp
{
namespace Layout = QuarnEngine::UIElements::UiLayoutNative;

// The source line the allocations report with the bindings' file.
constexpr int kAllocationLine = 1;

bool s_Installed = false;
int32_t s_InstallCount = 0;
// Atomic so that counts from several threads add up; relaxed order is enough because no other data
// is published through it.
std::atomic<int32_t> s_LiveBlocks{0};

// The constructor creates the markers, so the one static instance below does it exactly once at
// program load.
struct Markers
{
    Markers()
    {
        const char* const names[UIElementsModule::kMarkerCount] = {"UIR.DrawRanges", "UIR.DrawChain",
                                                                   "UIR.ImmediateRenderer"};
        for (size_t i = 0; i < UIElementsModule::kMarkerCount; ++i)
            ProfilerMarker::Create(markers[i], UIElementsModule::kProfilerCategory, names[i],
                                   UIElementsModule::kMarkerFlags);
    }
    ProfilerMarker markers[UIElementsModule::kMarkerCount];
};
Markers s_Markers;
} // namespace UIElementsModuleCpp

using namespace UIElementsModuleCpp;

namespace UIElementsModule
{
void* Allocate(size_t size)
{
    void* block = AllocateWithLabel(size, kMemYoga, kAlignment, kAllocationFile, kAllocationLine);
    // A failed allocation is not counted, as there will be no matching Free.
    if (block != nullptr)
        s_LiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void* AllocateZeroed(size_t count, size_t size)
{
    void* block = AllocateZeroedWithLabel(count, size, kAlignment, kMemYoga, kAllocateOptionNone, kAllocationFile,
                                          kAllocationLine);
    if (block != nullptr)
        s_LiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void* Reallocate(void* pointer, size_t size)
{
    void* block = ReallocateWithLabel(pointer, size, kAlignment, kMemYoga, kAllocateOptionNone, kAllocationFile,
                                      kAllocationLine);
    // Only a call that starts from null makes a new block. Resizing a live one from 8 to 4096
    // bytes leaves the count as it is.
    if (pointer == nullptr && block != nullptr)
        s_LiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void Free(void* pointer)
{
    // Returns before the count changes, since a null pointer was not counted either.
    if (pointer == nullptr)
        return;
    s_LiveBlocks.fetch_sub(1, std::memory_order_relaxed);
    FreeWithLabel(pointer, kMemYoga);
}

void Load()
{
    if (s_Installed)
        return;
    s_Installed = true;
    ++s_InstallCount;
    Layout::SetMemoryFunctions(&Allocate, &AllocateZeroed, &Reallocate, &Free);
}

// Clears only the flag, so the next Load installs again and raises the install count.
void Unload()
{
    s_Installed = false;
}

int32_t GetInstallCount()
{
    return s_InstallCount;
}

int32_t GetLiveBlockCount()
{
    return s_LiveBlocks.load(std::memory_order_relaxed);
}

// Gives null for an index of kMarkerCount or more, so a caller can pass any index.
const ProfilerMarker* GetMarker(size_t index)
{
    return index < kMarkerCount ? &s_Markers.markers[index] : nullptr;
}
} // namespace UIElementsModule

bool IsModuleLoaded_UIElements()
{
    return s_Installed;
}

void RegisterModule_UIElements()
{
    ModuleDescription module;
    module.name = "UIElements";
    module.initialize = &UIElementsModule::Load;
    module.cleanup = &UIElementsModule::Unload;
    RegisterModule(module);
}

namespace YogaNativeBindings
{
// Releases the node through the layout code, which lowers the live block count when the node came
// from the functions above.
void YGNodeFreeInternal(intptr_t node)
{
    Layout::NodeFree(node);
}

float YGNodeLayoutGetLeft(intptr_t node)
{
    return Layout::LayoutGetLeft(node);
}

float YGNodeLayoutGetTop(intptr_t node)
{
    return Layout::LayoutGetTop(node);
}

float YGNodeLayoutGetWidth(intptr_t node)
{
    return Layout::LayoutGetWidth(node);
}

float YGNodeLayoutGetHeight(intptr_t node)
{
    return Layout::LayoutGetHeight(node);
}
} // namespace YogaNativeBindings
