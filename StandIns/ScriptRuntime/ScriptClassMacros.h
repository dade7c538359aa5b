#pragma once
// Declarations every script type carries, and the traits that sort C++ types into managed kinds.
#include "StandIns/ScriptRuntime/Object.h"

#include <type_traits>

namespace ScriptRuntime
{
class Class;
// The generated registration of one script module (a specialisation per module, written by
// Tools/ScriptRegistrationGenerator). Script types befriend it, so private members register.
template <class Module> struct ScriptRegistration;

// Reports the use of a script type that its module has not registered, then returns null.
Class* ReportUnregisteredClass(const char* cppName);

// The description of a script class template's instances, which register on their first use: the
// generator specialises it for each class template carrying SCRIPT_CLASS (in the module's generated
// header, which the template's header includes at its end) with a static Describe() that defines the
// instance's class record ("Name`1" with its type arguments).
template <class T> struct ClassTemplateDescription
{
};
template <class T>
concept DescribedOnFirstUse = requires
{
    ClassTemplateDescription<T>::Describe();
};
template <class T> Class* DescribeOnFirstUse()
{
    static Class* const s_Class = ClassTemplateDescription<T>::Describe();
    return s_Class;
}

inline Class* RequireRegistered(Class* cls, const char* cppName)
{
    return cls != nullptr ? cls : ReportUnregisteredClass(cppName);
}

// ClassOf<T>() is the class record of any script-visible C++ type: script classes, interfaces,
// structs and enums (through their macros), primitives, arrays, lists and delegates.
template <class T, class = void> struct ClassTraits
{
    static Class* Get() { return T::StaticClass(); }
};

template <class T> Class* ClassOf()
{
    return ClassTraits<std::remove_cv_t<T>>::Get();
}

template <class T>
concept ManagedClass = std::is_base_of_v<System::Object, T>;
template <class T>
concept ManagedInterface = requires
{
    T::kScriptInterface;
}
&&!ManagedClass<T>; // classes inherit the marker
// A non-polymorphic view over a runtime object whose C++ type is one concrete runtime class
// (typed arrays over the runtime's array object).
template <class T>
concept ManagedFacade = requires
{
    T::kScriptFacade;
};
template <class T>
concept ManagedType = ManagedClass<T> || ManagedInterface<T> || ManagedFacade<T>;
template <class T>
concept ScriptStruct = requires
{
    T::kScriptValueType;
};
} // namespace ScriptRuntime

// Inside a script class deriving from BaseName (System::Object or another script class). The module's
// registration list fills s_ScriptClass; using the class before that reports it. Inside a class template
// each instance describes itself on first use (ClassTemplateDescription).
#define SCRIPT_CLASS(ClassName, BaseName)                                                                              \
public:                                                                                                                \
    using ScriptSelf = ClassName;                                                                                      \
    using ScriptBase = BaseName;                                                                                       \
    static inline ::ScriptRuntime::Class* s_ScriptClass = nullptr;                                                     \
    static ::ScriptRuntime::Class* StaticClass()                                                                       \
    {                                                                                                                  \
        if constexpr (::ScriptRuntime::DescribedOnFirstUse<ScriptSelf>)                                                \
            return ::ScriptRuntime::DescribeOnFirstUse<ScriptSelf>();                                                  \
        else                                                                                                           \
            return ::ScriptRuntime::RequireRegistered(s_ScriptClass, #ClassName);                                      \
    }                                                                                                                  \
    template <class> friend struct ::ScriptRuntime::ScriptRegistration;                                                \
    template <class> friend struct ::ScriptRuntime::ClassTemplateDescription;                                          \
                                                                                                                       \
private:

// Inside a script interface: an abstract C++ class with pure virtual members, derived from nothing.
// Implementing classes list it after their System::Object-derived base. Inside an interface template
// each instance describes itself on first use, as class templates' instances do.
#define SCRIPT_INTERFACE(InterfaceName)                                                                                \
public:                                                                                                                \
    using ScriptSelf = InterfaceName;                                                                                  \
    static constexpr bool kScriptInterface = true;                                                                     \
    static inline ::ScriptRuntime::Class* s_ScriptClass = nullptr;                                                     \
    static ::ScriptRuntime::Class* StaticClass()                                                                       \
    {                                                                                                                  \
        if constexpr (::ScriptRuntime::DescribedOnFirstUse<ScriptSelf>)                                                \
            return ::ScriptRuntime::DescribeOnFirstUse<ScriptSelf>();                                                  \
        else                                                                                                           \
            return ::ScriptRuntime::RequireRegistered(s_ScriptClass, #InterfaceName);                                  \
    }                                                                                                                  \
    template <class> friend struct ::ScriptRuntime::ScriptRegistration;                                                \
    template <class> friend struct ::ScriptRuntime::ClassTemplateDescription;                                          \
    virtual ~InterfaceName() = default;                                                                                \
                                                                                                                       \
private:

// Inside a script value type (a plain struct; boxed copies carry its bytes at offset 16).
#define SCRIPT_STRUCT(StructName)                                                                                      \
    using ScriptSelf = StructName;                                                                                     \
    static constexpr bool kScriptValueType = true;                                                                     \
    static inline ::ScriptRuntime::Class* s_ScriptClass = nullptr;                                                     \
    static ::ScriptRuntime::Class* StaticClass()                                                                       \
    {                                                                                                                  \
        return ::ScriptRuntime::RequireRegistered(s_ScriptClass, #StructName);                                         \
    }                                                                                                                  \
    template <class> friend struct ::ScriptRuntime::ScriptRegistration;

// At global scope, for a script enum (an enum class with a fixed integer type).
#define SCRIPT_ENUM(EnumName)                                                                                          \
    template <> struct ScriptRuntime::ClassTraits<EnumName>                                                            \
    {                                                                                                                  \
        static inline ::ScriptRuntime::Class* s_ScriptClass = nullptr;                                                 \
        static ::ScriptRuntime::Class* Get() { return ::ScriptRuntime::RequireRegistered(s_ScriptClass, #EnumName); }  \
    };

// Markers for the registration generator: what C++ cannot say about a script type or member. They are
// nothing to the compilers (g++ warns on attributes it does not know); under the generator's parse they
// become clang annotations it reads (an empty macro would leave no trace in the parse).
//   SCRIPT_ATTR(Name(args...))  a script attribute of the class, field or method ("Name" or
//                               "NameAttribute", as script code writes it; literal arguments only)
//   SCRIPT_HIDDEN               a member the runtime does not see (test hooks, C++-only helpers)
//   SCRIPT_NAME("name")         a name C++ cannot spell: keyword, compiler-made, a sibling namespace's
//   SCRIPT_NAMESPACE("")        a class outside every script namespace
// Written where C++ takes attributes: before a member's declaration, after class/struct/enum.
#if defined(QUARN_SCRIPT_REGISTRATION_PARSE)
#define SCRIPT_ATTR(...) [[clang::annotate("script.attr:" #__VA_ARGS__)]]
#define SCRIPT_HIDDEN [[clang::annotate("script.hidden")]]
#define SCRIPT_NAME(name) [[clang::annotate("script.name:" #name)]]
#define SCRIPT_NAMESPACE(name) [[clang::annotate("script.namespace:" #name)]]
#else
#define SCRIPT_ATTR(...)
#define SCRIPT_HIDDEN
#define SCRIPT_NAME(name)
#define SCRIPT_NAMESPACE(name)
#endif
