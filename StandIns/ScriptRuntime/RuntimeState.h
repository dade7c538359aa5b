#pragma once
// Process-wide state of the runtime (internal). Created on first use, kept for the process.
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/LabelAllocator.h"
#include "StandIns/ScriptRuntime/Object.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace System
{
class Object;
class Exception;
} // namespace System

namespace ScriptRuntime
{
class Class;
class Image;
struct Thread;

// One part of the cycle collector's registry: the objects (their classes have traced references) that
// the threads of this part made. A removed object leaves a null in its place (so removal touches no
// other object); the holes are squeezed out when they are the majority. Each thread registers into
// its own part, so threads making objects at once meet no common lock; the collector takes every
// part's lock. A line of its own, so that two parts' threads do not share one.
struct alignas(64) RegistryPart
{
    std::mutex mutex;
    RuntimeVector<System::Object*> objects; // guarded by mutex
    size_t holes = 0;                       // guarded by mutex
};
// A tracked object's part sits in bits 16 to 19 of its flags, set with kObjectTracked before the object
// is shared and never changed, so a thread freeing it finds the part's lock without a lock; its slot
// in the part (registryIndex) moves when the part is squeezed, and is read and written under that lock.
constexpr uint32_t kRegistryParts = 16;
constexpr uint32_t kObjectRegistryPartShift = 16;
constexpr uint32_t kObjectRegistryPartMask = (kRegistryParts - 1) << kObjectRegistryPartShift;
static_assert((kObjectRegistryPartMask >> kObjectBlockClassShift) == 0 && (kObjectRegistryPartMask & 0xFFFFu) == 0,
              "the part lies between the flag bits and the block class");

struct RuntimeState
{
    RegistryPart registry[kRegistryParts];

    std::atomic<int64_t> liveBytes{0};
    std::atomic<int64_t> liveObjects{0};
    std::atomic<int64_t> allocatedObjects{0}; // ever, never lowered

    std::mutex metadataMutex; // images, threads, text arena, attribute table
    RuntimeVector<Image*> images;
    RuntimeVector<Thread*> threads;
    RuntimeVector<char*> textBlocks;
    char* textCursor = nullptr;
    size_t textLeft = 0;
    Image* corlib = nullptr;
    uint64_t mainThreadId = 0;
    bool initialized = false;
};

RuntimeState& GetRuntimeState();
uint64_t CurrentThreadId();

namespace Detail
{
void DestroyObject(System::Object* object);
void RegisterTracked(System::Object* object);
void UnregisterTracked(System::Object* object);
// The same for objects dying together: one lock of each of their parts.
void UnregisterTracked(System::Object* const* objects, size_t count);
size_t StringAllocationSize(int32_t length); // bytes after the prefix
System::Exception* GetOutOfMemoryException();
Class* CreateRuntimeClass(Image* image, const char* nameSpace, const char* name, ClassKind kind, Class* parent);
size_t AllocationSizeOf(System::Object* object);
// Calls visit for every traced reference slot of an object (arrays: their reference elements).
using SlotVisitor = void (*)(System::Object** slot, void* context);
void ForEachReferenceSlot(System::Object* object, SlotVisitor visit, void* context);
bool IsTrackedClass(Class* cls);
void ClearWeakHandlesOf(System::Object* object);
} // namespace Detail
} // namespace ScriptRuntime
