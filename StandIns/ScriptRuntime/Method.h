#pragma once
// Method records of script classes. Each carries an invoker thunk generated from the C++ member
// function at registration, so the engine can call any registered method by record.
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/LabelAllocator.h"

#include <cstdint>

namespace System
{
class Object;
}

namespace ScriptRuntime
{
class Class;
class Method;
class Type;

enum MethodAttributes : uint32_t
{
    kMethodPrivate = 0x1,
    kMethodFamily = 0x4,
    kMethodPublic = 0x6,
    kMethodStatic = 0x10,
    kMethodFinal = 0x20,
    kMethodVirtual = 0x40,
    kMethodNewSlot = 0x100,
    kMethodAbstract = 0x400,
};

// Calls the method. self: the object for methods of reference classes and interfaces, the value's
// data for methods of value types, ignored for static methods. args: one pointer per parameter, as
// the engine's invocation builds them (value: address of the value; reference: the object itself;
// by-reference: the address to write). Returns the result object (values boxed) or null. Script
// failures leave as ScriptRuntime::ManagedException.
using InvokerFn = System::Object* (*)(const Method& method, void* self, void* const* args);

// The method's C++ entry with its own parameter types, type-erased (see TypedForm in MethodThunk.h):
// self as for InvokerFn, references as objects, values as themselves; the result unboxed. A delegate
// whose signature has the same typed signature calls it without boxing anything.
using TypedCallFn = void (*)();
// The typed entry of a method without parameters or result.
using PlainCallFn = void (*)(void* self);

class Method
{
public:
    Method(const char* name, Class* cls, uint32_t flags, InvokerFn invoker, const void* identity)
        : m_Name(name), m_Class(cls), m_Flags(flags), m_Invoker(invoker), m_Identity(identity)
    {
    }

    const char* GetName() const { return m_Name; }
    Class* GetClass() const { return m_Class; }
    uint32_t GetFlags() const { return m_Flags; }
    bool IsStatic() const { return (m_Flags & kMethodStatic) != 0; }
    bool IsInstance() const { return !IsStatic(); }
    bool IsVirtual() const { return (m_Flags & kMethodVirtual) != 0; }
    bool IsAbstract() const { return (m_Flags & kMethodAbstract) != 0; }
    // Generic method definitions are never registered; every registered method is callable as is.
    bool IsGeneric() const { return false; }
    bool IsInflated() const { return false; }

    int32_t GetParamCount() const { return static_cast<int32_t>(m_ParamTypes.size()); }
    Type* GetParamType(int32_t index) const; // null past the last parameter
    // The parameter's type as registered: one function per C++ parameter type, so two methods take the
    // same parameters exactly when their resolvers match (compared without resolving any class).
    TypeResolver GetParamResolver(int32_t index) const { return m_ParamTypes[static_cast<size_t>(index)]; }
    Type* GetReturnType() const;
    InvokerFn GetInvoker() const { return m_Invoker; }
    // What delegates bound to this method compare by (the C++ function it calls).
    const void* GetIdentity() const { return m_Identity; }
    int32_t GetAttributeInfo() const { return m_AttributeInfo; }
    // The typed entry and what identifies its signature (null when the signature has no typed form).
    TypedCallFn GetTypedCall() const { return m_TypedCall; }
    const void* GetTypedSignature() const { return m_TypedSignature; }
    // The typed entry when the method is an instance method of a reference class (not an interface)
    // without parameters or result, else null: such a call needs nothing of the invoker, and the
    // engine's hot calls learn it from this one field.
    PlainCallFn GetPlainInstanceCall() const { return m_PlainInstanceCall; }

    // Registration only.
    void AddParameter(TypeResolver type) { m_ParamTypes.push_back(type); }
    void AddFlags(uint32_t flags)
    {
        m_Flags |= flags;
        SettlePlainInstanceCall();
    }
    void SetReturnType(TypeResolver type) { m_ReturnType = type; }
    void SetAttributeInfo(int32_t info) { m_AttributeInfo = info; }
    void SetTypedCall(TypedCallFn call, const void* signature)
    {
        m_TypedCall = call;
        m_TypedSignature = signature;
        SettlePlainInstanceCall();
    }

private:
    void SettlePlainInstanceCall(); // from the flags, the class and the typed call

    const char* m_Name;
    Class* m_Class;
    uint32_t m_Flags;
    InvokerFn m_Invoker;
    const void* m_Identity;
    RuntimeVector<TypeResolver> m_ParamTypes;
    TypeResolver m_ReturnType = nullptr;
    int32_t m_AttributeInfo = -1;
    TypedCallFn m_TypedCall = nullptr;
    const void* m_TypedSignature = nullptr;
    PlainCallFn m_PlainInstanceCall = nullptr;
};

// The registered method whose C++ function has that key (FunctionKey<Fn>() of MethodThunk.h); null
// when none. The first registration of a function is the one reported.
const Method* FindMethodOfFunction(const void* functionKey);

// Whether target can be the object an instance method runs on: an instance of its class (for a value
// type's method, a box of exactly that class).
bool IsTargetOf(const Method* method, const System::Object* target);

// The implementation of a virtual or interface method that the object's class uses: the nearest
// method of the same name and parameter types on the object's class chain (interface methods also
// match explicit implementations named "Namespace.Interface.Method"). Null when an interface
// method is not implemented; the method itself for non-virtual methods.
const Method* ResolveVirtualMethod(const System::Object* object, const Method* method);
} // namespace ScriptRuntime
