#pragma once
// The boundary between engine code and script code. Every engine-to-script call goes through one of
// these entries: they hold the target for the call, count the call as a script frame (no safe point
// inside), push the method on the shadow stack, and catch everything script code throws. A managed
// exception comes back in *exception (owned by the calling thread's deferred list, like the result);
// a C++ exception of another kind is turned into a System.Exception first. Nothing unwinds out.
#include <cstdint>

namespace System
{
class Exception;
class Object;
} // namespace System

namespace ScriptRuntime
{
class Method;

// args as InvokerFn describes them (one pointer per parameter). target: the object for instance
// methods of reference classes (a boxed value is unboxed for value-type methods); valueTarget: the
// value's data for value-type methods when target is null. The result stays valid until the calling
// thread's next safe point. exception may be null when the caller does not want it.
System::Object* InvokeMethod(const Method* method, System::Object* target, void* valueTarget, void* const* args,
                             System::Exception** exception) noexcept;

// The same with arguments given as objects that the runtime converts to the parameter types
// (boxed values are unboxed for value parameters). Fewer objects than parameters: the rest are null.
System::Object* InvokeMethodWithObjects(const Method* method, System::Object* target, void* valueTarget,
                                        System::Object* const* args, int32_t argCount,
                                        System::Exception** exception) noexcept;

// Runs the class's parameterless script constructor (".ctor") on an object made without one. A class
// without one registered counts as done. False when the constructor threw (see *exception).
bool RunDefaultConstructor(System::Object* object, System::Exception** exception) noexcept;
} // namespace ScriptRuntime
