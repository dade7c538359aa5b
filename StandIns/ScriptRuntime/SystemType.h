#pragma once
// System.Type: the reflection object that stands for a class (what script code passes as a type
// argument, typeof(T)). One per class, made on first use and kept for the process. Its queries read
// the registered class records: kinds, assignability, members under binding flags, attributes.
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/MemberInfo.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstddef>

namespace System
{
namespace Reflection
{
class MethodInfo;
}

class Type final : public Reflection::MemberInfo
{
    SCRIPT_CLASS(Type, Reflection::MemberInfo)

public:
    using BindingFlags = Reflection::BindingFlags;
    template <class T> using Ref = ScriptRuntime::Ref<T>;

    ScriptRuntime::Class* GetRuntimeClass() const { return m_RuntimeClass; }
    ScriptRuntime::Ref<String> ToString() override; // the full name
    using Object::GetType;

    // Names and kinds.
    Ref<String> get_Name() override;
    Ref<String> get_FullName();
    Ref<String> get_Namespace();
    Ref<Type> get_DeclaringType() override; // the outer class of a nested class
    Ref<Type> get_BaseType();               // null for System.Object and interfaces
    bool get_IsClass();                     // neither an interface nor a value type
    bool get_IsInterface();
    bool get_IsValueType();
    bool get_IsPrimitive(); // Boolean, Char, the integer and floating-point types, IntPtr
    bool get_IsEnum();
    bool get_IsArray();
    bool get_IsAbstract();
    bool get_IsSealed();
    bool get_IsGenericType();
    Ref<Type> GetElementType(); // of an array; null otherwise
    Ref<Array<Type>> GetInterfaces();

    // A value of type c can be stored in a variable of this type: the same class, a derived class, an
    // implementing class, any interface for System.Object, an array of assignable references.
    bool IsAssignableFrom(Ref<Type> c);
    bool IsSubclassOf(Ref<Type> c); // derives from c (not c itself, not through interfaces)
    bool IsInstanceOfType(Ref<Object> object);

    // Members. Without flags: public instance and static ones. More than one method of the name found
    // raises AmbiguousMatchException; a null name raises ArgumentNullException.
    Ref<Reflection::MethodInfo> GetMethod(Ref<String> name);
    Ref<Reflection::MethodInfo> GetMethod(Ref<String> name, BindingFlags flags);
    // The method with exactly these parameter types (none by reference); null types or a null element
    // raise ArgumentNullException.
    Ref<Reflection::MethodInfo> GetMethod(Ref<String> name, Ref<Array<Type>> types);
    Ref<Reflection::MethodInfo> GetMethod(Ref<String> name, BindingFlags flags, Ref<Array<Type>> types);
    Ref<Array<Reflection::MethodInfo>> GetMethods();
    Ref<Array<Reflection::MethodInfo>> GetMethods(BindingFlags flags);
    Ref<Reflection::FieldInfo> GetField(Ref<String> name);
    Ref<Reflection::FieldInfo> GetField(Ref<String> name, BindingFlags flags);
    Ref<Array<Reflection::FieldInfo>> GetFields();
    Ref<Array<Reflection::FieldInfo>> GetFields(BindingFlags flags);
    // Fields, then script constructors (as methods named ".ctor"), then methods; properties are their
    // get_/set_ methods. Nested types, events and properties are not listed as members of their own.
    Ref<Array<Reflection::MemberInfo>> GetMembers(BindingFlags flags);

    void GetAttributeSources(bool inherit, ScriptRuntime::RuntimeVector<int32_t>& sources) override;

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
