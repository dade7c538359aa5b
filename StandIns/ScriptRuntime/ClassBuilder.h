#pragma once
// Registration of script classes. Each script module (image) has one explicit registration function
// that defines its classes in order, bases before derived classes (an example is at DefineClass).
// Script modules do not write these chains: Tools/ScriptRegistrationGenerator writes them from the
// class headers. Field and parameter types may name classes registered later in the list: they
// resolve on first use.
#include "StandIns/ScriptRuntime/Attribute.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/MethodThunk.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace ScriptRuntime
{
class Image;

namespace Detail
{
// Creates (or reports and returns the existing) class record; sets nothing on T.
Class* CreateClassRecord(Image* image, const char* nameSpace, const char* name, ClassKind kind, Class* parent,
                         const char* cppName, Class* existing);
// The class record of one instance of a class template: in the image, but not among the classes its
// lookups by name find (every instance shares the name "Name`N").
Class* CreateInstanceRecord(Image* image, const char* nameSpace, const char* name, ClassKind kind, Class* parent);
Field* CreateField(Class* cls, const char* name, TypeResolver type, int32_t offset, uint32_t flags,
                   void* staticAddress);
Method* CreateMethod(Class* cls, const char* name, uint32_t flags, InvokerFn invoker, const void* identity);
void AddEmbeddedValueField(Class* cls, uint32_t offset, Class* (*valueClass)());
// Remembers which C++ function a method record calls (FindMethodOfFunction answers from it).
void RecordMethodFunction(Method* method, const void* functionKey);
void ReportRegistrationError(const char* message, const char* name);
// Makes an instance method virtual when C++ dispatches it virtually or it overrides a virtual method a
// base registered or a method of an interface the class implements; reports flags that disagree.
void SettleVirtual(Method* method, bool cppVirtual);

// What registering a method takes from its C++ function, kept as constant data (kMethodEntry below: every
// field is an address, so the compilers initialise it statically), so that the builder's Method, instantiated
// for every registered function, is one call of AddMethod.
struct MethodEntry
{
    InvokerFn invoker;
    TypedCallFn typedCall;
    const void* (*typedSignature)();
    void (*addParameters)(Method& method);
    TypeResolver returnType;
    const void* functionKey; // FunctionKey of the function
    // The pointer to member function of an instance method (nullptr for a free or static function): on the
    // Itanium C++ ABI (the only one this runtime builds for) its first word is the vtable offset plus one
    // for a virtual function and the (even) function address otherwise.
    const void* memberFunction;
};
// Adds the method to cls (kMethodStatic joins the flags of a free or static function), records which
// function it calls and settles whether an instance method is virtual (SettleVirtual).
Method* AddMethod(Class* cls, const char* name, uint32_t flags, const MethodEntry& entry);

// Fn as an object, whose address an instance method's entry keeps.
template <auto Fn> inline constexpr auto kMemberFunction = Fn;
template <auto Fn> constexpr const void* MemberFunctionOf()
{
    if constexpr (FunctionTraits<decltype(Fn)>::kStatic)
        return nullptr;
    else
    {
        static_assert(sizeof(Fn) == 2 * sizeof(void*), "member function pointers are two words on this ABI");
        return &kMemberFunction<Fn>;
    }
}
template <auto Fn>
inline const MethodEntry kMethodEntry = {
    .invoker = &FunctionTraits<decltype(Fn)>::template Thunk<Fn>,
    .typedCall = reinterpret_cast<TypedCallFn>(&FunctionTraits<decltype(Fn)>::template TypedThunk<Fn>),
    .typedSignature = &FunctionTraits<decltype(Fn)>::TypedSignature,
    .addParameters = &FunctionTraits<decltype(Fn)>::AddParameters,
    .returnType = &ResolveReturnType<typename FunctionTraits<decltype(Fn)>::Return>,
    .functionKey = &FunctionMark<Fn>::s_Mark,
    .memberFunction = MemberFunctionOf<Fn>(),
};

template <class T> Class*& ClassSlot()
{
    if constexpr (std::is_enum_v<T>)
        return ClassTraits<T>::s_ScriptClass;
    else
        return T::s_ScriptClass;
}

// A class deriving from an instance of a template over itself (class X : Base<X>) describes that instance
// while X's own record is being made: the instance waits here for X's record as its type argument.
template <class T> Class*& InstanceAwaitingArgument()
{
    static Class* s_Waiting = nullptr;
    return s_Waiting;
}

template <class T> void DestroyValue(void* value)
{
    static_cast<T*>(value)->~T();
}

template <class T, class I> void* InterfaceCast(System::Object* object)
{
    return static_cast<I*>(static_cast<T*>(object));
}

template <class T> System::Object* DefaultConstructorThunk(const ScriptRuntime::Method&, void* self, void* const*)
{
    ViewAs<T>(static_cast<System::Object*>(self))->Ctor(); // T's own Ctor() or the inherited one
    return nullptr;
}

} // namespace Detail

template <class T> class ClassBuilder
{
public:
    // instance: T is an instance of a class template, described on its first use.
    ClassBuilder(Image* image, const char* nameSpace, const char* name, bool instance = false)
    {
        Class* parent = nullptr;
        ClassKind kind;
        if constexpr (std::is_enum_v<T>)
        {
            kind = ClassKind::Enum;
            parent = GetCorlibClass(CorlibClass::Enum);
        }
        else if constexpr (ManagedInterface<T>)
        {
            static_assert(std::is_same_v<typename T::ScriptSelf, T>, "interface lacks SCRIPT_INTERFACE");
            kind = ClassKind::Interface;
        }
        else if constexpr (ScriptStruct<T>)
        {
            static_assert(std::is_same_v<typename T::ScriptSelf, T>, "struct lacks SCRIPT_STRUCT");
            static_assert(alignof(T) <= 16, "boxed values keep their data at offset 16");
            kind = ClassKind::ValueType;
            parent = GetCorlibClass(CorlibClass::ValueType);
        }
        else
        {
            static_assert(ManagedClass<T>, "DefineClass<T>: T is not a script class, interface, struct or enum");
            static_assert(std::is_same_v<typename T::ScriptSelf, T>, "class lacks SCRIPT_CLASS(T, Base)");
            static_assert(std::is_base_of_v<typename T::ScriptBase, T>,
                          "SCRIPT_CLASS names a base T does not derive from");
            kind = ClassKind::Reference;
            parent = ClassOf<typename T::ScriptBase>();
            if (parent == nullptr)
                Detail::ReportRegistrationError("base class of %s is not registered yet (register bases first)", name);
        }
        Class*& slot = Detail::ClassSlot<T>();
        if (instance && slot == nullptr)
            m_Class = Detail::CreateInstanceRecord(image, nameSpace, name, kind, parent);
        else
            m_Class = Detail::CreateClassRecord(image, nameSpace, name, kind, parent, name, slot);
        if (slot != nullptr)
            return; // registered twice: reported, the first record stays
        slot = m_Class;
        if constexpr (ManagedClass<T>)
        {
            if (Class*& waiting = Detail::InstanceAwaitingArgument<T>(); waiting != nullptr)
            {
                waiting->ResolveGenericArgument(m_Class);
                waiting = nullptr;
            }
        }

        if constexpr (std::is_enum_v<T>)
        {
            m_Class->SetElementClass(ClassOf<std::underlying_type_t<T>>());
            m_Class->SetInstanceSize(static_cast<int32_t>(sizeof(T)) + 16);
            m_Class->SetAttributeFlags(kTypePublic | kTypeSealed);
        }
        else if constexpr (ManagedInterface<T>)
            m_Class->SetAttributeFlags(kTypePublic | kTypeInterface | kTypeAbstract);
        else if constexpr (ScriptStruct<T>)
        {
            m_Class->SetInstanceSize(static_cast<int32_t>(sizeof(T)) + 16);
            m_Class->SetAttributeFlags(kTypePublic | kTypeSealed);
            if constexpr (!std::is_trivially_destructible_v<T>)
                m_Class->SetValueDestroy(&Detail::DestroyValue<T>);
        }
        else
        {
            m_Class->SetInstanceSize(static_cast<int32_t>(sizeof(T)));
            if constexpr (std::is_abstract_v<T>)
                m_Class->SetAttributeFlags(kTypePublic | kTypeAbstract);
            else
                m_Class->SetFactory(&Detail::ConstructAt<T>);
        }
    }

    Class* Get() const { return m_Class; }
    operator Class*() const { return m_Class; }

    // An instance field. The type comes from the member: Ref<T> fields are traced by the collector,
    // script structs holding Refs too. Raw pointers to script objects are not allowed in fields.
    template <class M, class C> ClassBuilder& Field(const char* name, M C::*member, uint32_t flags = kFieldPublic)
    {
        static_assert(std::is_same_v<C, T>, "register a field with the class that declares it");
        static_assert(!(std::is_pointer_v<M> && ManagedType<std::remove_pointer_t<M>>),
                      "script object references in fields must be Ref<T> (counted and traced)");
        int32_t offset = Detail::MemberOffset(member);
        if constexpr (ScriptStruct<T> || std::is_enum_v<T>)
            offset += 16; // value-type offsets are as in a boxed copy
        m_Last = Last::Field;
        m_LastField =
            Detail::CreateField(m_Class, name, &Detail::ResolveType<M>, offset, flags & ~kFieldStatic, nullptr);
        if constexpr (IsRef<M>::value)
            m_Class->AddTracedOffset(static_cast<uint32_t>(offset));
        else if constexpr (ScriptStruct<M>)
            Detail::AddEmbeddedValueField(m_Class, static_cast<uint32_t>(offset), &ClassOf<M>);
        return *this;
    }

    // A static field at a fixed address (constants too, with kFieldLiteral). Static Ref fields are roots:
    // they count as external references and the liveness walk starts from them.
    template <class M> ClassBuilder& StaticField(const char* name, M* address, uint32_t flags = kFieldPublic)
    {
        m_Last = Last::Field;
        m_LastField = Detail::CreateField(m_Class, name, &Detail::ResolveType<std::remove_const_t<M>>, -1,
                                          flags | kFieldStatic, const_cast<std::remove_const_t<M>*>(address));
        return *this;
    }

    // A method from a member function (instance) or a free/static function (static). Parameter and
    // return types come from the signature (Out<T> parameters are out, T& by-reference). Overridable
    // methods are kMethodVirtual (kMethodAbstract too for pure ones): virtual lookup by the engine only
    // considers those. The builder makes a method virtual when C++ does or when it overrides what a base
    // or an interface registered, and reports flags that say otherwise. Calls through the record
    // dispatch like C++ calls do.
    template <auto Fn> ClassBuilder& Method(const char* name, uint32_t flags = kMethodPublic)
    {
        using Traits = Detail::FunctionTraits<decltype(Fn)>;
        if constexpr (!Traits::kStatic)
            static_assert(std::is_base_of_v<std::remove_const_t<typename Traits::Owner>, T> ||
                              std::is_same_v<std::remove_const_t<typename Traits::Owner>, T>,
                          "the member function belongs to another class");
        m_LastMethod = Detail::AddMethod(m_Class, name, flags, Detail::kMethodEntry<Fn>);
        m_Last = Last::Method;
        return *this;
    }

    // The script constructor ".ctor" (T::Ctor, or the overload given).
    template <auto Fn = nullptr> ClassBuilder& Constructor(uint32_t flags = kMethodPublic)
    {
        if constexpr (std::is_null_pointer_v<decltype(Fn)>)
        {
            static_assert(ManagedClass<T>, "only classes have script constructors");
            InvokerFn invoker = &Detail::DefaultConstructorThunk<T>;
            ScriptRuntime::Method* method =
                Detail::CreateMethod(m_Class, ".ctor", flags, invoker, reinterpret_cast<const void*>(invoker));
            method->SetReturnType(&Detail::ResolveVoidType);
            m_Last = Last::Method;
            m_LastMethod = method;
            return *this;
        }
        else
            return Method<Fn>(".ctor", flags);
    }

    // A type argument of a class template's instance, in order.
    template <class A> ClassBuilder& GenericArgument()
    {
        if constexpr (std::is_base_of_v<T, A> && !std::is_same_v<T, A>)
        {
            if (Detail::ClassSlot<A>() == nullptr) // A is registering and describes its base first
            {
                m_Class->AddGenericArgument(nullptr);
                Detail::InstanceAwaitingArgument<A>() = m_Class;
                return *this;
            }
        }
        m_Class->AddGenericArgument(ClassOf<A>());
        return *this;
    }

    template <class I> ClassBuilder& Interface()
    {
        static_assert(ManagedInterface<I> && std::is_base_of_v<I, T>, "T does not derive from that interface");
        m_Class->AddInterface(ClassOf<I>(), &Detail::InterfaceCast<T, I>);
        return *this;
    }

    // An enum member: a literal static field holding the value.
    ClassBuilder& EnumValue(const char* name, T value) requires std::is_enum_v<T>
    {
        T* storage = static_cast<T*>(AllocateWithLabel(sizeof(T), kRuntimeLabel, 16, __FILE__, __LINE__));
        *storage = value;
        return StaticField(name, storage, kFieldPublic | kFieldLiteral);
    }

    ClassBuilder& NestedIn(Class* outer)
    {
        m_Class->SetDeclaringClass(outer);
        return *this;
    }

    // An attribute of the class.
    template <class A, class... Args> ClassBuilder& Attribute(Args... args)
    {
        if constexpr (std::is_same_v<A, System::SerializableAttribute>)
            m_Class->SetAttributeFlags(m_Class->GetAttributeFlags() | kTypeSerializable);
        m_Class->SetAttributeInfo(AddAttribute(m_Class->GetAttributeInfo(), MakeFactory<A>(args...)));
        return *this;
    }
    // An attribute of the field or method added last.
    template <class A, class... Args> ClassBuilder& WithAttribute(Args... args)
    {
        AttributeFactory* factory = MakeFactory<A>(args...);
        if (m_Last == Last::Field)
            m_LastField->SetAttributeInfo(AddAttribute(m_LastField->GetAttributeInfo(), factory));
        else if (m_Last == Last::Method)
            m_LastMethod->SetAttributeInfo(AddAttribute(m_LastMethod->GetAttributeInfo(), factory));
        else
            Detail::ReportRegistrationError("WithAttribute on %s before any field or method", m_Class->GetName());
        return *this;
    }

private:
    template <class A, class... Args> static AttributeFactory* MakeFactory(Args... args)
    {
        using Factory = AttributeFactoryOf<A, Args...>;
        void* memory = AllocateWithLabel(sizeof(Factory), kRuntimeLabel, alignof(Factory), __FILE__, __LINE__);
        return new (memory) Factory(args...);
    }

    enum class Last
    {
        None,
        Field,
        Method
    };
    Class* m_Class = nullptr;
    Last m_Last = Last::None;
    ScriptRuntime::Field* m_LastField = nullptr;
    ScriptRuntime::Method* m_LastMethod = nullptr;
};

//   ScriptRuntime::Image* image = ScriptRuntime::RegisterImage("Game.dll");
//   ScriptRuntime::DefineClass<Mover>(image, "Game", "Mover")
//       .Field("m_Speed", &Mover::m_Speed)
//       .Field("m_Target", &Mover::m_Target).WithAttribute<SerializeField>()
//       .Method<&Mover::Update>("Update", kMethodPublic | kMethodVirtual)
//       .Constructor();
template <class T> ClassBuilder<T> DefineClass(Image* image, const char* nameSpace, const char* name)
{
    return ClassBuilder<T>(image, nameSpace, name);
}

// The class record of T, an instance of a script class template ("Node`1"), made on its first use by the
// template's generated description.
template <class T> ClassBuilder<T> DefineClassInstance(Image* image, const char* nameSpace, const char* name)
{
    return ClassBuilder<T>(image, nameSpace, name, true);
}
} // namespace ScriptRuntime
