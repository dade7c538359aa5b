#pragma once
// GC handles: numbered references from engine memory to script objects. A strong handle counts its
// target (keeps it alive and is an external root for the collector); a weak handle does not, and
// reads null once the target is destroyed. Any thread.
#include <cstdint>

namespace System
{
class Object;
}

namespace ScriptRuntime
{
// Handle numbers are positive; 0 is never a handle. A freed number is not reused until its slot has
// cycled through 127 generations, so a stale number reads null rather than another object.
using GCHandleNumber = uint32_t;

GCHandleNumber NewStrongHandle(System::Object* target); // 0 for a null target
GCHandleNumber NewWeakHandle(System::Object* target);   // 0 for a null target; no resurrection tracking
// The current target. A weak handle's target is kept until the calling thread's next safe point, so
// the engine can use it; null once collected, for freed or unknown numbers.
System::Object* GetHandleTarget(GCHandleNumber handle);
bool IsWeakHandle(GCHandleNumber handle);
void FreeHandle(GCHandleNumber handle); // 0 and stale numbers are ignored
int32_t GetHandleCount();               // live handles, for leak checks
} // namespace ScriptRuntime
