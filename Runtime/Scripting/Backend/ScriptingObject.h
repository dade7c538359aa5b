#pragma once
// Object operations of the runtime access layer: creation without a script constructor, the link to
// a native engine object, the class of an object, unboxing, and the native-pointer field of the
// script wrappers of engine objects. Main thread, or an engine thread inside a
// ScriptingThreadAttachScope.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstring>

class Object;

// A new object of the class; no constructor runs. Null when the runtime cannot allocate one
// (abstract class, interface, out of memory): whatever the runtime raises is swallowed. The object
// stays valid until the calling thread's next safe point unless something keeps it.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass);
// A new object linked to the native object as its wrapper; returns the wrapper in use, which is the
// new object or the wrapper that was linked to the native object before. Null when creation fails.
ScriptingObjectPtr ScriptingObjectNewWithNativeObject(ScriptingClassPtr klass, Object* nativeObject);
// The same, then the class's default script constructor runs on the new object; its exception goes
// to *exception and the new object is still returned.
ScriptingObjectPtr ScriptingObjectNewWithNativeObjectAndConstructor(ScriptingClassPtr klass, Object* nativeObject,
                                                                    ScriptingExceptionPtr* exception);
// Runs the default script constructor. Null object: false. An exception is logged (no context
// object) and gives false.
bool ScriptingRunDefaultConstructor(ScriptingObjectPtr object);

// The class of an object. The only way engine code reads it: the header word order is the runtime's.
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);
// Address of a boxed value's data (right after the object header); no type check.
void* ScriptingObjectUnbox(ScriptingObjectPtr boxed);

// Reference slots inside managed memory (a field of a script object, a reference field of a value
// stored inline in one, a list's items field) own a count on the runtime in use: every store into one
// goes through here, which counts the new object and releases the old one. (ScriptingStoreReference
// is the plain store for engine memory and would lose or leak counts here; array slots go through
// ScriptingArraySetObject.) slot may be unaligned.
void ScriptingObjectStoreField(void* slot, ScriptingObjectPtr object);
inline ScriptingObjectPtr ScriptingObjectLoadField(const void* slot)
{
    ScriptingObjectPtr object;
    std::memcpy(&object, slot, sizeof(object));
    return object;
}

// Throws the exception into script code; never returns. Only native code called from script code
// may raise (see Runtime/Scripting/ScriptingExceptions.h).
[[noreturn]] void ScriptingRaiseException(ScriptingExceptionPtr exception);

// The script wrapper of a native engine object keeps the native pointer in its first field, right
// after the object header.
template <class T = Object> struct ScriptingObjectWithIntPtrField
{
    static constexpr int32_t kNativePointerOffset = kScriptingObjectHeaderSize;

    explicit ScriptingObjectWithIntPtrField(ScriptingObjectPtr wrapper) : object(wrapper) {}

    // Null for a null wrapper.
    T* GetPtr() const
    {
        if (object == nullptr)
            return nullptr;
        T* pointer;
        std::memcpy(&pointer, reinterpret_cast<const char*>(object) + kNativePointerOffset, sizeof(pointer));
        return pointer;
    }
    void SetPtr(T* pointer) const
    {
        std::memcpy(reinterpret_cast<char*>(object) + kNativePointerOffset, &pointer, sizeof(pointer));
    }

    ScriptingObjectPtr object;
};
