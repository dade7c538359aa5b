#pragma once
// The script runtime's handles as engine code sees them. Only forward declarations: engine code
// passes these to the operations of the runtime access layer (Runtime/Scripting/Backend) and never
// reaches into them, so no runtime header leaks into engine headers. In particular an object's
// class is read only through ScriptingObjectGetClass: on the runtime in use the object header holds
// the C++ virtual-table pointer first and the class record second.
#include <cstdint>

namespace System
{
class Object;
class String;
class Exception;
class Type;
} // namespace System

namespace ScriptRuntime
{
class Class;
class Method;
class Field;
class Type;
class Image;
class ArrayObject;
struct Domain;
struct Thread;
struct LivenessState;
} // namespace ScriptRuntime

using ScriptingClassPtr = ScriptRuntime::Class*;
using ScriptingMethodPtr = const ScriptRuntime::Method*;
using ScriptingFieldPtr = ScriptRuntime::Field*;
using ScriptingTypePtr = ScriptRuntime::Type*;
using ScriptingObjectPtr = System::Object*;
using ScriptingArrayPtr = ScriptRuntime::ArrayObject*;
using ScriptingStringPtr = System::String*;
using ScriptingExceptionPtr = System::Exception*;
using ScriptingSystemTypePtr = System::Type*;
// A loaded script module. The runtime in use keeps one record per assembly, so an assembly and its
// image are the same handle.
using ScriptingImagePtr = ScriptRuntime::Image*;
using ScriptingAssemblyPtr = ScriptRuntime::Image*;
using ScriptingDomainPtr = ScriptRuntime::Domain*;
using ScriptingThreadPtr = ScriptRuntime::Thread*;

// Index into the runtime's attribute metadata; kScriptingNoCustomAttributes when the element has none.
using ScriptingCustomAttrInfo = int32_t;
constexpr ScriptingCustomAttrInfo kScriptingNoCustomAttributes = -1;

// Size of every managed object's header (two pointer-sized words): fields, boxed data and string
// lengths start right after it.
constexpr int32_t kScriptingObjectHeaderSize = 16;
// A one-dimensional array's elements start after the header, the bounds pointer and the length.
constexpr int32_t kScriptingArrayHeaderSize = 32;
