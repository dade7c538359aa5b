#pragma once
// The link between a native engine object and its script wrapper: the object's ScriptingGCHandle
// holds a strong handle on the wrapper, and the wrapper holds the native object's address in its
// first field. A link is never moved to another wrapper while the native object lives; it dies when
// the object registry unregisters the object (the wrapper's native pointer is then null).
//
// Wrappers are made lazily, once per native object, of the script class the scripting manager's
// class-ID table gives its native type (or its nearest base type with a class); the reverse maps a
// script class to the native type its instances stand for.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

class Object;
class ScriptingGCHandle;
struct TypeRecord;

// The live wrapper of a link: the cached object of a strong handle, else the runtime's target of a
// set handle; null when there is none (or a weak target is gone).
ScriptingObjectPtr GetLiveScriptingWrapper(const ScriptingGCHandle& link);

// Links a new wrapper with the native object, under the object registry lock so that two threads
// racing link at most one wrapper. When the object already has a live wrapper both are left alone
// and that wrapper is returned; otherwise the object gets a strong handle on the wrapper, then the
// wrapper the object's address, and the wrapper is returned. While no scripting layer runs the
// object cannot hold a handle: nothing is linked and the wrapper, returned, reads destroyed (its
// native pointer stays null). Any thread attached to the runtime.
ScriptingObjectPtr AttachScriptingWrapper(ScriptingObjectPtr wrapper, Object* nativeObject);

// The instance ID of the native object behind a wrapper; 0 for a null wrapper or a destroyed object.
int32_t GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper);

// The object's live wrapper, or a new one of FindScriptClassForNativeType's class linked to it
// (no script constructor runs). Null for null, for an object that makes its own script object and
// has none alive (a behaviour whose script instance was never made), and for a type without class.
// Main thread.
ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object);
// 0 gives null; otherwise the object the ID names (loaded when needed) through GetOrCreateScriptingWrapper.
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID);

// The class-ID table's entry of exactly this type (the scripting manager's; null without one).
ScriptingClassPtr GetScriptClassOfNativeType(const TypeRecord* type);
// The class-ID table's class of the type, else of its nearest base type that has one; null when
// only the engine object type itself is left (its entry is never taken for a derived type).
ScriptingClassPtr FindScriptClassForNativeType(const TypeRecord* type);

// The native type a script class stands for: the first class up its chain whose name (with
// QuarnEngine.ScriptableObject read as "MonoBehaviour") is a native type of the same kind: a native
// script behaviour type for a class deriving from QuarnEngine.MonoBehaviour or ScriptableObject,
// any other native type otherwise. So user script classes map to the script behaviour type and
// engine classes to their own type. Null for a class outside QuarnEngine.Object's tree.
const TypeRecord* FindNativeTypeForScriptClass(ScriptingClassPtr klass);

// For native records that are not engine objects and carry their own handle as their first member:
// the handle's live target, else (releasing a collected one) a new object of the class holding the
// record's address in its first field, strongly held by the handle. Null for a null record.
ScriptingObjectPtr GetOrCreateWrapperForHandleOwner(ScriptingGCHandle* handleRecord, ScriptingClassPtr klass);

// A one-dimensional array of the class holding the objects in order; null when it cannot be made.
ScriptingArrayPtr MakeObjectArrayOfClass(const ScriptingObjectPtr* objects, int32_t count, ScriptingClassPtr klass);
// The class is the core library's Dictionary`2.
bool IsGenericDictionaryClass(ScriptingClassPtr klass);
