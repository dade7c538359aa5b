#pragma once
// Stand-in for the managed script runtime (the runtime and core class library that the script-side
// code of the original ran on: objects with garbage collection, metadata and reflection, strings,
// arrays, boxing, generic lists, exceptions, delegates, iterator methods, threads). Script-side code
// is C++ here, written against this header; the engine reaches it only through its runtime access
// layer (Runtime/Scripting/Backend), which forwards to these functions. What it leaves out is at
// the ScriptRuntime namespace; how to write and register script classes: README.md beside this file.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Attribute.h"
#include "StandIns/ScriptRuntime/BinaryReader.h"
#include "StandIns/ScriptRuntime/BinaryWriter.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Char.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Convert.h"
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/Directory.h"
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/Enumerator.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/File.h"
#include "StandIns/ScriptRuntime/FileStream.h"
#include "StandIns/ScriptRuntime/GCHandle.h"
#include "StandIns/ScriptRuntime/GarbageCollector.h"
#include "StandIns/ScriptRuntime/HashAlgorithm.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/IOError.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"
#include "StandIns/ScriptRuntime/Invoke.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/MD5.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/MethodInfo.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Out.h"
#include "StandIns/ScriptRuntime/Path.h"
#include "StandIns/ScriptRuntime/Ref.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"
#include "StandIns/ScriptRuntime/ShadowStack.h"
#include "StandIns/ScriptRuntime/Stack.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/StringBuilder.h"
#include "StandIns/ScriptRuntime/SystemType.h"
#include "StandIns/ScriptRuntime/Task.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"
#include "StandIns/ScriptRuntime/TextReader.h"
#include "StandIns/ScriptRuntime/TextWriter.h"
#include "StandIns/ScriptRuntime/ThreadingLibrary.h"
#include "StandIns/ScriptRuntime/Type.h"
#include "StandIns/ScriptRuntime/Utf.h"

// Left out: loading of assemblies from files or any byte code (modules register their classes from
// C++), generic method definitions and open generic types (only the instances C++ code names exist),
// multi-dimensional arrays, an incremental or moving collector (collection is synchronous and
// objects never move), resurrection-tracking weak handles, AppDomains other than the root domain,
// profiler hooks, and the parts of the class library that script code does not use.
namespace ScriptRuntime
{
// Starts the runtime on the calling thread, which becomes its main thread (attached from then on):
// creates the root domain and registers the core library. A second call does nothing and returns
// true. Script modules register after this (their explicit lists, in dependency order).
bool Initialize();
bool IsInitialized();

// Drains the calling thread and collects; after it IsInitialized is false. Class records and objects
// still alive stay allocated until the process ends (engine tear-down may still release objects).
void Shutdown();

// The calling thread's runtime state goes now, as at the thread's end: its deferred releases run and
// its object slabs are freed (or, holding objects, left to the next thread that needs them). A later
// use makes a new state. The main thread outlives the engine's memory manager, which ignores releases
// after its shutdown: the player's shut-down calls this before it.
void ReleaseCurrentThreadState();

// The root domain (one per process; the record only names it).
struct Domain;
Domain* GetRootDomain();

// Casts. Is: the object is an instance of T (class, interface, array, value class). As: the T view or
// null. Cast: the T view, raising InvalidCastException for a non-null object of another class.
template <class T> bool Is(System::Object* object)
{
    return object != nullptr && IsInstanceOfClass(object, ClassOf<T>());
}
template <class T, class U> bool Is(const Ref<U>& ref)
{
    return Is<T>(ref.GetObject());
}
template <class T> Ref<T> As(System::Object* object)
{
    return Is<T>(object) ? Ref<T>::FromObject(object) : Ref<T>();
}
template <class T, class U> Ref<T> As(const Ref<U>& ref)
{
    return As<T>(ref.GetObject());
}
template <class T> Ref<T> Cast(System::Object* object)
{
    if (object != nullptr && !IsInstanceOfClass(object, ClassOf<T>()))
        ThrowInvalidCast(object->GetClass(), ClassOf<T>());
    return Ref<T>::FromObject(object);
}
template <class T, class U> Ref<T> Cast(const Ref<U>& ref)
{
    return Cast<T>(ref.GetObject());
}
} // namespace ScriptRuntime
