#pragma once
// Declarations every script type carries, and the traits that sort C++ types into managed kinds.
#include "StandIns/ScriptRuntime/Object.h"

#include <type_traits>

namespace ScriptRuntime
{
class Class;

// Reports the use of a script type whose module has not registered it yet, then returns null.
Class* ReportUnregisteredClass(const char* cppName);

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
// registration list fills s_ScriptClass; using the class before that reports it.
#define SCRIPT_CLASS(ClassName, BaseName)                                                                              \
public:                                                                                                                \
    using ScriptSelf = ClassName;                                                                                      \
    using ScriptBase = BaseName;                                                                                       \
    static inline ::ScriptRuntime::Class* s_ScriptClass = nullptr;                                                     \
    static ::ScriptRuntime::Class* StaticClass()                                                                       \
    {                                                                                                                  \
        return ::ScriptRuntime::RequireRegistered(s_ScriptClass, #ClassName);                                          \
    }                                                                                                                  \
                                                                                                                       \
private:

// Inside a script interface: an abstract C++ class with pure virtual members, derived from nothing.
// Implementing classes list it after their System::Object-derived base.
#define SCRIPT_INTERFACE(InterfaceName)                                                                                \
public:                                                                                                                \
    using ScriptSelf = InterfaceName;                                                                                  \
    static constexpr bool kScriptInterface = true;                                                                     \
    static inline ::ScriptRuntime::Class* s_ScriptClass = nullptr;                                                     \
    static ::ScriptRuntime::Class* StaticClass()                                                                       \
    {                                                                                                                  \
        return ::ScriptRuntime::RequireRegistered(s_ScriptClass, #InterfaceName);                                      \
    }                                                                                                                  \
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
    }

// At global scope, for a script enum (an enum class with a fixed integer type).
#define SCRIPT_ENUM(EnumName)                                                                                          \
    template <> struct ScriptRuntime::ClassTraits<EnumName>                                                            \
    {                                                                                                                  \
        static inline ::ScriptRuntime::Class* s_ScriptClass = nullptr;                                                 \
        static ::ScriptRuntime::Class* Get() { return ::ScriptRuntime::RequireRegistered(s_ScriptClass, #EnumName); }  \
    };
