#pragma once
// The retained-mode UI module's native side: its load installs the layout nodes' memory functions
// (the engine allocator under the Yoga label, 16-byte aligned) once, its unload clears the installed
// flag and leaves them in place; the three markers of the retained-mode renderer, which nothing
// begins; and the five layout natives of "QuarnEngine.Yoga.Native". Main thread.
#include <cstddef>
#include <cstdint>

struct ProfilerMarker;

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_UIElements();
// Set by the module's load, cleared by its unload.
bool IsModuleLoaded_UIElements();

namespace UIElementsModule
{
constexpr uint16_t kProfilerCategory = 0;
constexpr uint16_t kMarkerFlags = 8;
constexpr size_t kMarkerCount = 3;
constexpr size_t kAlignment = 16;
constexpr const char* kAllocationFile = "Modules/UIElements/YogaNative.bindings";

// The load and unload handlers as the registry runs them.
void Load();
void Unload();
// How many times load installed the memory functions, for checking that a repeated load does not.
int32_t GetInstallCount();
// Blocks live from the memory functions.
int32_t GetLiveBlockCount();
const ProfilerMarker* GetMarker(size_t index);

// The memory functions.
void* Allocate(size_t size);
void* AllocateZeroed(size_t count, size_t size);
void* Reallocate(void* pointer, size_t size);
void Free(void* pointer);
} // namespace UIElementsModule

// The natives of "QuarnEngine.Yoga.Native" over the layout-node records.
namespace YogaNativeBindings
{
void YGNodeFreeInternal(intptr_t node);
float YGNodeLayoutGetLeft(intptr_t node);
float YGNodeLayoutGetTop(intptr_t node);
float YGNodeLayoutGetWidth(intptr_t node);
float YGNodeLayoutGetHeight(intptr_t node);
} // namespace YogaNativeBindings
