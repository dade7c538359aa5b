#pragma once
// System.Type: the reflection object that stands for a class (what script code passes as a type
// argument, typeof(T)). One per class, made on first use and kept for the process.
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstddef>

namespace System
{
class Type final : public Object
{
    SCRIPT_CLASS(Type, Object)

public:
    ScriptRuntime::Class* GetRuntimeClass() const { return m_RuntimeClass; }
    ScriptRuntime::Ref<String> ToString() override; // the full name
    using Object::GetType;

    // Type.GetType: "Namespace.Name" or "Namespace.Name, Assembly" (", Version=", "Culture=" and
    // "PublicKeyToken=" parts are ignored; a nested class is "Outer+Inner"). With an assembly only
    // that image is searched; without one the core library, then every image in registration order.
    // Null when nothing matches; a null name raises ArgumentNullException.
    static ScriptRuntime::Ref<Type> GetType(ScriptRuntime::Ref<String> typeName);
    // As above; with throwOnError an unknown class or assembly raises TypeLoadException.
    static ScriptRuntime::Ref<Type> GetType(ScriptRuntime::Ref<String> typeName, bool throwOnError);

    // Offset of the class pointer inside a type object, reported to the engine at start-up (as the
    // class's user-data offset is) so per-call natives read it without a call.
    static size_t GetRuntimeClassOffset();

private:
    friend class ScriptRuntime::Class;
    ScriptRuntime::Class* m_RuntimeClass;
};
} // namespace System

namespace ScriptRuntime
{
// typeof(T).
template <class T> Ref<System::Type> TypeOf()
{
    Class* cls = ClassOf<T>();
    return cls ? Ref<System::Type>(cls->GetSystemType()) : Ref<System::Type>();
}
} // namespace ScriptRuntime
