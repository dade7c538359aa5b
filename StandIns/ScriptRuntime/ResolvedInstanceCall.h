#pragma once
// Instance calls resolved once for a script object: a caller that makes the same call on the same
// object again and again (the behaviour walks) learns here the C++ function that call reaches for the
// object's class, so each call skips the virtual dispatch the method's entry makes. An object's class
// never changes, so what is resolved for an object stays right for it.
//
// Threads: any (the resolved records are made under a lock).
#include "StandIns/ScriptRuntime/Method.h"

#include <cstddef>

namespace System
{
class Object;
}

namespace ScriptRuntime
{
// A method record making method's call on target as method's entry would, straight through the C++
// function target's class uses for it: the same name, class, flags, parameters and invoker, its typed
// entry that function. The method itself when its entry makes no virtual dispatch or the dispatch cannot
// be read that way (a member function that adjusts its object). method: a plain instance call
// (GetPlainCall is not null) that IsFastInstanceCall accepts for target. Records are made once per
// method and function and live as long as the method.
const Method* ResolveInstanceCall(const Method* method, const System::Object* target);

namespace Detail
{
// Registration: the byte offset in its object's vtable of an instance method whose C++ function is
// virtual and takes the object's own address.
void RecordVirtualSlot(const Method* method, size_t vtableOffset);
} // namespace Detail
} // namespace ScriptRuntime
