#pragma once
// The declaration pair every class derived from Object uses: its static TypeRecord, its parent
// and its create function (QUARN_DECLARE_OBJECT in the class, QUARN_IMPLEMENT_OBJECT in its
// source; an example is at the macros). The class's registration function,
// MyComponent::RegisterClass(moduleName), is called from the engine class list
// (Generated/EngineClassRegistration.h), never from a static initialiser. It picks up the class's
// own static InitializeClass, PostInitializeClass and CleanupClass functions (void(), optional; one
// merely inherited from the parent does not count).
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeRecord.h"

#include <cstdint>
#include <iterator>
#include <type_traits>

enum class TypeFlags : uint32_t
{
    None = 0,
    Abstract = 1u << 0, // no instances: no create function
    Sealed = 1u << 1,   // no class derives from it
    Stripped = 1u << 2, // removed from the build: no runtime index, no name entry
};
constexpr TypeFlags operator|(TypeFlags a, TypeFlags b)
{
    return static_cast<TypeFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasTypeFlag(TypeFlags flags, TypeFlags flag)
{
    return (static_cast<uint32_t>(flags) & static_cast<uint32_t>(flag)) != 0;
}

// Allocates a T under `label` (at least 16-byte aligned) and constructs it.
template <class T> Object* CreateObjectInstance(MemLabelId label, ObjectCreationMode mode)
{
    constexpr size_t kAlignment = alignof(T) > 16 ? alignof(T) : 16;
    void* memory = AllocateWithLabel(sizeof(T), label, kAlignment, __FILE__, __LINE__);
    return new (memory) T(label, mode);
}

// Files the registration with the process's type registry (TypeManager.h).
void RegisterNativeType(const TypeRegistration& registration);

namespace ObjectDefinesDetail
{
// The class's own callback, or null when it has none or only inherits its parent's.
#define QUARN_OWN_TYPE_CALLBACK(FunctionName)                                                                      \
    template <class T> TypeCallback Own##FunctionName()                                                            \
    {                                                                                                              \
        if constexpr (requires { T::FunctionName(); })                                                           \
        {                                                                                                          \
            TypeCallback own = &T::FunctionName;                                                                   \
            if constexpr (requires { T::Super::FunctionName(); })                                                  \
            {                                                                                                      \
                if (own == static_cast<TypeCallback>(&T::Super::FunctionName))                                     \
                    return nullptr;                                                                                \
            }                                                                                                      \
            return own;                                                                                            \
        }                                                                                                          \
        else                                                                                                       \
            return nullptr;                                                                                        \
    }
QUARN_OWN_TYPE_CALLBACK(InitializeClass)
QUARN_OWN_TYPE_CALLBACK(PostInitializeClass)
QUARN_OWN_TYPE_CALLBACK(CleanupClass)
#undef QUARN_OWN_TYPE_CALLBACK
} // namespace ObjectDefinesDetail

// Builds T's registration and hands it to RegisterNativeType. Called by T::RegisterClass.
template <class T>
void RegisterObjectType(TypeRecord& record, const char* name, const char* moduleName, int32_t classID,
                        const char* nameSpace, TypeFlags flags, const TypeAttributeEntry* attributes,
                        uint64_t attributeCount)
{
    TypeRegistration registration;
    registration.baseType = T::Super::GetTypeStatic();
    registration.isAbstract = HasTypeFlag(flags, TypeFlags::Abstract) || std::is_abstract_v<T>;
    if constexpr (!std::is_abstract_v<T>)
    {
        if (!registration.isAbstract)
            registration.createFunction = &CreateObjectInstance<T>;
    }
    registration.name = name;
    registration.nameSpace = nameSpace;
    registration.moduleName = moduleName;
    registration.classID = classID;
    registration.instanceSize = static_cast<int32_t>(sizeof(T));
    registration.isSealed = HasTypeFlag(flags, TypeFlags::Sealed) || std::is_final_v<T>;
    registration.isStripped = HasTypeFlag(flags, TypeFlags::Stripped);
    registration.attributeList = attributes;
    registration.attributeCount = attributeCount;
    registration.target = &record;
    registration.initializeCallback = ObjectDefinesDetail::OwnInitializeClass<T>();
    registration.postInitializeCallback = ObjectDefinesDetail::OwnPostInitializeClass<T>();
    registration.cleanupCallback = ObjectDefinesDetail::OwnCleanupClass<T>();
    RegisterNativeType(registration);
}

//     // MyComponent.h
//     class MyComponent : public Behaviour
//     {
//         QUARN_DECLARE_OBJECT(MyComponent, Behaviour)
//     public:
//         MyComponent(MemLabelId label, ObjectCreationMode mode);
//         ...
//     };
//     // MyComponent.cpp
//     QUARN_IMPLEMENT_OBJECT(MyComponent, 1234, "", TypeFlags::None)
//     // or, with class attributes (a static array of TypeAttributeEntry):
//     QUARN_IMPLEMENT_OBJECT_WITH_ATTRIBUTES(MyComponent, 1234, "", TypeFlags::Sealed, kMyComponentAttributes)
//
// The declaration macro leaves the class in public access. The create function allocates the
// instance under the label it is given and calls the (MemLabelId, ObjectCreationMode) constructor;
// it may be private. A C++-abstract class registers as abstract and a final class as sealed even
// without the flag. A class in a namespace is implemented inside that namespace, so that its
// registered name is the bare class name:
//     namespace Quarn { QUARN_IMPLEMENT_OBJECT(Component, 2, "Quarn", TypeFlags::None) }
#define QUARN_DECLARE_OBJECT(ClassName, ParentName)                                                                \
public:                                                                                                            \
    using Super = ParentName;                                                                                      \
    using ThisType = ClassName;                                                                                    \
    static const TypeRecord* GetTypeStatic() { return &s_TypeRecord; }                                             \
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }                                     \
    static void RegisterClass(const char* moduleName);                                                             \
                                                                                                                   \
private:                                                                                                           \
    static TypeRecord s_TypeRecord;                                                                                \
    template <class> friend Object* ::CreateObjectInstance(MemLabelId, ObjectCreationMode);                        \
                                                                                                                   \
public:

#define QUARN_IMPLEMENT_OBJECT(ClassName, classID, nameSpace, flags)                                               \
    TypeRecord ClassName::s_TypeRecord;                                                                            \
    void ClassName::RegisterClass(const char* moduleName)                                                          \
    {                                                                                                              \
        RegisterObjectType<ClassName>(s_TypeRecord, #ClassName, moduleName, (classID), (nameSpace), (flags),       \
                                      nullptr, 0);                                                                 \
    }

#define QUARN_IMPLEMENT_OBJECT_WITH_ATTRIBUTES(ClassName, classID, nameSpace, flags, attributes)                   \
    TypeRecord ClassName::s_TypeRecord;                                                                            \
    void ClassName::RegisterClass(const char* moduleName)                                                          \
    {                                                                                                              \
        RegisterObjectType<ClassName>(s_TypeRecord, #ClassName, moduleName, (classID), (nameSpace), (flags),       \
                                      (attributes), std::size(attributes));                                        \
    }
