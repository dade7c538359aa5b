#pragma once
// Class records: one per script class, interface, value type, enum, array type and generic
// instance. Created by the registration lists of script modules (or lazily for arrays, lists and
// delegates); never freed before Shutdown. Queries are safe from any thread once registered.
#include "StandIns/ScriptRuntime/LabelAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace System
{
class Object;
class Type;
} // namespace System

namespace ScriptRuntime
{
class Field;
class Image;
class Method;
class Type;

// Type attribute flags as the engine reads them.
enum TypeAttributes : uint32_t
{
    kTypePublic = 0x1,
    kTypeInterface = 0x20,
    kTypeAbstract = 0x80,
    kTypeSealed = 0x100,
    kTypeSerializable = 0x2000,
};

enum class ClassKind : uint8_t
{
    Reference, // a class deriving from System::Object
    Interface,
    ValueType, // a struct (boxed: data at offset 16)
    Enum,
    Array, // one-dimensional array; length at 24, elements at 32
    String,
};

using ObjectFactory = System::Object* (*)(void* memory);   // placement-constructs the C++ object
using InterfaceCastFn = void* (*)(System::Object* object); // object -> interface sub-object
using ValueDestroyFn = void (*)(void* value);              // destructor of a value type's bytes
using ObjectSizeFn = size_t (*)(const System::Object* object); // bytes of one instance, header included

class Class
{
public:
    Class(Image* image, const char* nameSpace, const char* name, ClassKind kind, Class* parent);

    const char* GetName() const { return m_Name; }
    const char* GetNamespace() const { return m_Namespace; }
    const char* GetFullName() const { return m_FullName; } // "Namespace.Name"
    Image* GetImage() const { return m_Image; }
    Class* GetParent() const { return m_Parent; }
    Class* GetDeclaringClass() const { return m_DeclaringClass; }
    uint32_t GetAttributeFlags() const { return m_TypeFlags; }
    ClassKind GetKind() const { return m_Kind; }

    bool IsValueType() const { return m_Kind == ClassKind::ValueType || m_Kind == ClassKind::Enum; }
    bool IsEnum() const { return m_Kind == ClassKind::Enum; }
    bool IsInterface() const { return m_Kind == ClassKind::Interface; }
    bool IsArray() const { return m_Kind == ClassKind::Array; }
    bool IsAbstract() const { return (m_TypeFlags & kTypeAbstract) != 0; }
    // Value types without references (their bytes may be copied as they are).
    bool IsBlittable() const;
    bool IsGenericDefinition() const { return false; }
    bool IsGenericInstance() const { return !m_GenericArguments.empty(); }
    const RuntimeVector<Class*>& GetGenericArguments() const { return m_GenericArguments; }

    // True when this class is base, derives from it, or (withInterfaces) implements it.
    bool IsSubclassOf(const Class* base, bool withInterfaces = true) const;
    // The class chain alone (no interfaces), inline for the engine's hot call path.
    bool DerivesFromClass(const Class* base) const
    {
        return base == this || (static_cast<size_t>(base->m_Depth) < m_Ancestors.size() && m_Ancestors[base->m_Depth] == base);
    }

    // Size of an instance with its 16-byte header (for arrays and strings: of the fixed part).
    int32_t GetInstanceSize() const { return m_InstanceSize; }
    // Size of a value type's data without header; for reference classes the instance size minus 16.
    int32_t GetValueSize() const;
    // Size one element of this class takes in an array (8 for references).
    int32_t GetArrayElementSize() const { return IsValueType() ? GetValueSize() : 8; }
    // For arrays: size of one element; otherwise the value size.
    int32_t GetElementSize() const;
    Class* GetElementClass() const { return m_ElementClass; } // arrays and enums (underlying type)
    int32_t GetRank() const { return m_Rank; }
    Class* GetArrayClass(int32_t rank = 1); // created on first use

    Type* GetType();
    Type* GetByRefType();
    Type* GetOutType();
    Type* GetEnumBaseType() { return IsEnum() && m_ElementClass ? GetEnumUnderlyingClass()->GetType() : nullptr; }
    Class* GetEnumUnderlyingClass() const { return IsEnum() ? m_ElementClass : nullptr; }
    uint8_t GetTypeKind() const { return m_TypeKind; }
    System::Type* GetSystemType(); // the reflection object, created on first use and kept

    const RuntimeVector<Field*>& GetFields() const { return m_Fields; }
    const RuntimeVector<Method*>& GetMethods() const { return m_Methods; }
    const RuntimeVector<Class*>& GetNestedClasses() const { return m_NestedClasses; }
    const RuntimeVector<Class*>& GetInterfaces() const { return m_Interfaces; } // declared here only
    Field* FindField(const char* name) const;                                   // this class only
    Method* FindMethod(const char* name, int32_t paramCount) const;             // this class only; -1 = any count
    int32_t GetAttributeInfo() const { return m_AttributeInfo; }

    // One pointer-sized slot the engine owns (its native type record for the class).
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* data) { m_UserData = data; }

    // Runtime internals -----------------------------------------------------------------------
    ObjectFactory GetFactory() const { return m_Factory; }
    void* CastToInterface(System::Object* object, const Class* interfaceClass) const;
    // Offsets (from the object start) of the counted reference slots the collector traces. For value
    // types: offsets as in a boxed copy. Computed from registered fields on first use.
    const RuntimeVector<uint32_t>& GetTracedOffsets();
    bool HasTracedReferences() { return !GetTracedOffsets().empty(); }
    ValueDestroyFn GetValueDestroy() const { return m_ValueDestroy; }
    // For a class whose instances differ in size (a delegate keeping its capture inline): each one's
    // size; null when every instance is GetInstanceSize() bytes.
    ObjectSizeFn GetObjectSize() const { return m_ObjectSize; }
    int32_t GetDepth() const { return m_Depth; }
    // The virtual method of a base, or the method of an implemented interface, that a method of this
    // class with the same name and parameter types overrides; null when it overrides nothing.
    const Method* FindOverriddenMethod(const Method* method) const;

    // Registration (module lists and the runtime's lazy classes) --------------------------------
    void SetTypeKind(uint8_t kind) { m_TypeKind = kind; }
    void SetAttributeFlags(uint32_t flags) { m_TypeFlags = flags; }
    void SetInstanceSize(int32_t size) { m_InstanceSize = size; }
    void SetFactory(ObjectFactory factory) { m_Factory = factory; }
    void SetValueDestroy(ValueDestroyFn destroy) { m_ValueDestroy = destroy; }
    void SetObjectSize(ObjectSizeFn size) { m_ObjectSize = size; }
    void SetElementClass(Class* element) { m_ElementClass = element; }
    void SetRank(int32_t rank) { m_Rank = rank; }
    void SetDeclaringClass(Class* outer);
    void AddInterface(Class* interfaceClass, InterfaceCastFn cast);
    void AddField(Field* field) { m_Fields.push_back(field); }
    void AddMethod(Method* method) { m_Methods.push_back(method); }
    void AddGenericArgument(Class* argument) { m_GenericArguments.push_back(argument); }
    // Fills the argument left null while its class was being registered (see ClassBuilder).
    void ResolveGenericArgument(Class* argument)
    {
        for (Class*& slot : m_GenericArguments)
            if (slot == nullptr)
                slot = argument;
    }
    void AddTracedOffset(uint32_t offset) { m_ExtraTracedOffsets.push_back(offset); }
    // A field holding a script struct: the struct's traced references count at that offset.
    void AddEmbeddedValue(uint32_t offset, Class* (*valueClass)()) { m_EmbeddedValues.push_back({offset, valueClass}); }
    void SetAttributeInfo(int32_t info) { m_AttributeInfo = info; }

private:
    struct InterfaceEntry
    {
        const Class* interfaceClass;
        InterfaceCastFn cast;
    };
    void ComputeTracedOffsets();

    const char* m_Name;
    const char* m_Namespace;
    const char* m_FullName;
    Image* m_Image;
    Class* m_Parent;
    Class* m_DeclaringClass = nullptr;
    ClassKind m_Kind;
    uint8_t m_TypeKind;
    uint32_t m_TypeFlags = kTypePublic;
    int32_t m_InstanceSize = 16;
    int32_t m_Rank = 0;
    int32_t m_Depth = 0;
    int32_t m_AttributeInfo = -1;
    Class* m_ElementClass = nullptr;
    ObjectFactory m_Factory = nullptr;
    ValueDestroyFn m_ValueDestroy = nullptr;
    ObjectSizeFn m_ObjectSize = nullptr;
    void* m_UserData = nullptr;

    RuntimeVector<Field*> m_Fields;
    RuntimeVector<Method*> m_Methods;
    RuntimeVector<Class*> m_NestedClasses;
    RuntimeVector<Class*> m_Interfaces;
    RuntimeVector<InterfaceEntry> m_InterfaceTable; // own and inherited, for casts and subclass tests
    RuntimeVector<Class*> m_Ancestors;              // m_Ancestors[d] is the ancestor at depth d
    RuntimeVector<Class*> m_GenericArguments;
    RuntimeVector<uint32_t> m_ExtraTracedOffsets;
    struct EmbeddedValue
    {
        uint32_t offset;
        Class* (*valueClass)();
    };
    RuntimeVector<EmbeddedValue> m_EmbeddedValues;

    std::once_flag m_TracedOnce;
    RuntimeVector<uint32_t> m_TracedOffsets;
    std::atomic<Type*> m_Type{nullptr};
    std::atomic<Type*> m_ByRefType{nullptr};
    std::atomic<Type*> m_OutType{nullptr};
    std::atomic<Class*> m_ArrayClass{nullptr};
    std::atomic<System::Type*> m_SystemType{nullptr};

public:
    // Offset of the engine's user-data slot, reported to the engine at start-up.
    static size_t GetUserDataOffset();
};
} // namespace ScriptRuntime
