#pragma once
// System.Reflection.MemberInfo (what Type, MethodInfo and FieldInfo share: name, declaring type,
// attributes) and FieldInfo, the reflection object of one registered field; with the binding flags
// that member lookups take (Type.GetMethod, GetFields, ...).
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/LabelAllocator.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>

namespace ScriptRuntime
{
class Class;
class Field;
class Type;
} // namespace ScriptRuntime

namespace System
{
class Type;
}

namespace System::Reflection
{
// Which members a lookup sees. It needs Instance or Static, and Public or NonPublic, to find anything.
enum class BindingFlags : int32_t
{
    Default = 0,
    IgnoreCase = 0x1,
    DeclaredOnly = 0x2,
    Instance = 0x4,
    Static = 0x8,
    Public = 0x10,
    NonPublic = 0x20,
    FlattenHierarchy = 0x40, // public and family statics of base classes too
    InvokeMethod = 0x100,
    CreateInstance = 0x200,
    GetField = 0x400,
    SetField = 0x800,
    GetProperty = 0x1000,
    SetProperty = 0x2000,
    ExactBinding = 0x10000,
};

constexpr BindingFlags operator|(BindingFlags a, BindingFlags b)
{
    return static_cast<BindingFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

constexpr bool HasAnyFlag(BindingFlags flags, BindingFlags wanted)
{
    return (static_cast<int32_t>(flags) & static_cast<int32_t>(wanted)) != 0;
}

class MemberInfo : public Object
{
    SCRIPT_CLASS(MemberInfo, Object)

public:
    virtual ScriptRuntime::Ref<String> get_Name() = 0;
    virtual ScriptRuntime::Ref<Type> get_DeclaringType() = 0;

    // The member's attributes (object[]); with inherit, also those it inherits (a class: its base
    // classes'; a method: the base methods it overrides), unless the attribute's AttributeUsage says
    // Inherited = false, or says AllowMultiple = false and a nearer one of its class was found.
    ScriptRuntime::Ref<Array<Object>> GetCustomAttributes(bool inherit);
    // Those of that attribute class or derived from it (null attributeType: ArgumentNullException).
    ScriptRuntime::Ref<Array<Object>> GetCustomAttributes(ScriptRuntime::Ref<Type> attributeType, bool inherit);
    bool IsDefined(ScriptRuntime::Ref<Type> attributeType, bool inherit);

    // The attribute sets to search, own first; with inherit, then those it inherits from, nearest first.
    virtual void GetAttributeSources(bool inherit, ScriptRuntime::RuntimeVector<int32_t>& sources) = 0;

protected:
    // What field and method objects share over their records.
    static ScriptRuntime::Ref<Type> TypeObjectOf(const ScriptRuntime::Type* type); // null for null
    static int32_t HashOfRecord(const void* record);
    static ScriptRuntime::Ref<String> QualifiedName(const ScriptRuntime::Class* cls, const char* name); // "Ns.Class::name"
    static bool HasAccess(uint32_t memberFlags, uint32_t access); // the private/family/public bits
};

class FieldInfo final : public MemberInfo
{
    SCRIPT_CLASS(FieldInfo, MemberInfo)

public:
    // Null for a null field.
    static ScriptRuntime::Ref<FieldInfo> For(const ScriptRuntime::Field* field);
    const ScriptRuntime::Field* GetRuntimeField() const { return m_RuntimeField; }

    ScriptRuntime::Ref<String> get_Name() override;
    ScriptRuntime::Ref<Type> get_DeclaringType() override;
    ScriptRuntime::Ref<Type> get_FieldType();
    bool get_IsStatic();
    bool get_IsPublic();
    bool get_IsPrivate();
    // The field's value on target (ignored for a static field): references as they are, values boxed.
    // A null target of an instance field raises TargetException, a target of another class
    // ArgumentException; a value type holding references (no byte copy can count them) raises
    // NotSupportedException, as does a literal (constant) field.
    ScriptRuntime::Ref<Object> GetValue(ScriptRuntime::Ref<Object> target);
    // Where GetValue reads on target, after its checks (raising what it raises): a value type's bytes,
    // a reference slot's object pointer. Lets a caller that only compares the value skip the box; valid
    // while target lives (C++ only).
    const void* ValueAddressOn(Object* target);
    // Stores value: a reference assignable to the field's type, or a box of the field's value type (an
    // enum field also takes a box of its underlying type); null stores null, or the value type's zero.
    // Anything else raises ArgumentException; the target rules are GetValue's.
    void SetValue(ScriptRuntime::Ref<Object> target, ScriptRuntime::Ref<Object> value);
    bool Equals(Object* other) override;
    int32_t GetHashCode() override;
    ScriptRuntime::Ref<String> ToString() override; // "Namespace.Class::Field"
    void GetAttributeSources(bool inherit, ScriptRuntime::RuntimeVector<int32_t>& sources) override;

private:
    // Where the field's bytes are for target, after the checks GetValue and SetValue share.
    void* AddressFor(Object* target);

    const ScriptRuntime::Field* m_RuntimeField = nullptr;
};
} // namespace System::Reflection

SCRIPT_ENUM(System::Reflection::BindingFlags)
