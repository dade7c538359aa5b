#pragma once
// Custom attributes: System.Attribute objects attached to classes, fields and methods at
// registration. The runtime keeps how to construct each one; queries construct fresh objects.
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/LabelAllocator.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"
#include "StandIns/ScriptRuntime/SystemType.h"

#include <cstdint>
#include <tuple>
#include <utility>

namespace System
{
namespace Reflection
{
class MemberInfo;
}

class Attribute : public Object
{
    SCRIPT_CLASS(Attribute, Object)

public:
    // The element's one attribute of that class (or derived from it), null when none; two or more
    // raise AmbiguousMatchException. inherit as MemberInfo.GetCustomAttributes takes it.
    static ScriptRuntime::Ref<Attribute> GetCustomAttribute(ScriptRuntime::Ref<Reflection::MemberInfo> element,
                                                            ScriptRuntime::Ref<Type> attributeType, bool inherit);
};

// [Serializable] on a class or struct: registration turns it into the type attribute flag
// kTypeSerializable, which is what the engine tests.
class SerializableAttribute final : public Attribute
{
    SCRIPT_CLASS(SerializableAttribute, Attribute)
};
} // namespace System


namespace ScriptRuntime
{
class ArrayObject;
class Class;

// How to make one attribute object of an element.
class AttributeFactory
{
public:
    // The class is resolved on first use, so attributes may name classes registered later.
    explicit AttributeFactory(Class* (*classResolver)()) : m_ClassResolver(classResolver) {}
    virtual ~AttributeFactory() = default;
    Class* GetClass() const { return m_ClassResolver(); }
    virtual Ref<System::Object> Construct() const = 0;

private:
    Class* (*m_ClassResolver)();
};

// typeof(T) as an attribute argument: the System.Type is made when the attribute is, so an attribute may
// name a class registered after the element that carries it.
template <class T> struct TypeOfArgument
{
};

namespace Detail
{
template <class V> const V& AttributeArgument(const V& argument)
{
    return argument;
}
template <class T> Ref<System::Type> AttributeArgument(const TypeOfArgument<T>&)
{
    return TypeOf<T>();
}
} // namespace Detail

template <class A, class... Args> class AttributeFactoryOf final : public AttributeFactory
{
public:
    explicit AttributeFactoryOf(Args... args) : AttributeFactory(&ClassOf<A>), m_Args(std::move(args)...) {}
    Ref<System::Object> Construct() const override
    {
        return std::apply([](const Args&... args)
                          { return Ref<System::Object>(New<A>(Detail::AttributeArgument(args)...)); },
                          m_Args);
    }

private:
    std::tuple<Args...> m_Args;
};

// Attribute info: an index into the runtime's attribute sets; -1 means no attributes. Adding to -1
// makes a new set. Registration runs on the main thread at start-up; the factory is kept until Shutdown.
int32_t AddAttribute(int32_t info, AttributeFactory* factory);
// True when the element has an attribute of that class or one derived from it.
bool AttributesContain(int32_t info, const Class* attributeClass);
// The first attribute of that class, derived from it, or (for an interface) implementing it, newly
// constructed and owned by the calling thread's deferred list; null when none.
System::Object* GetAttribute(int32_t info, const Class* attributeClass);
// All attribute objects of the element, as an object array (empty for -1), owned by the deferred list.
ArrayObject* ConstructAttributes(int32_t info);
// Newly constructed attributes of the element of that class, derived from it or implementing it (every
// one for a null class), in registration order.
RuntimeVector<Ref<System::Object>> ConstructAttributesOf(int32_t info, const Class* attributeClass);
} // namespace ScriptRuntime
