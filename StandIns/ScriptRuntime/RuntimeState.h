#pragma once
// Process-wide state of the runtime (internal). Created on first use, kept for the process.
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/LabelAllocator.h"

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

struct RuntimeState
{
    // Objects the cycle collector scans (their classes have traced references). A removed object leaves a
    // null in its place (so removal touches no other object); the holes are squeezed out when they are
    // the majority.
    std::mutex registryMutex;
    RuntimeVector<System::Object*> registry;
    size_t registryHoles = 0;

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
