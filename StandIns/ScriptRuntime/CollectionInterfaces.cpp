#include "StandIns/ScriptRuntime/CollectionInterfaces.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/HashTable.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"

#include <bit>
#include <climits>

namespace ScriptRuntime::Detail
{
namespace
{
bool AllRegistered(std::initializer_list<Class*> classes)
{
    for (Class* cls : classes)
        if (cls == nullptr)
            return false;
    return true;
}

Class* CreateGenericRecord(const char* nameSpace, const char* name, std::initializer_list<Class*> arguments,
                           ClassKind kind, Class* parent)
{
    if (!AllRegistered(arguments))
        return nullptr;
    Class* cls = CreateRuntimeClass(GetCorlib(), nameSpace, name, kind, parent);
    for (Class* argument : arguments)
        cls->AddGenericArgument(argument);
    return cls;
}
} // namespace

Class* CreateGenericInterfaceClass(const char* nameSpace, const char* name, std::initializer_list<Class*> arguments,
                                   std::initializer_list<Class*> extends)
{
    if (!AllRegistered(extends))
        return nullptr;
    Class* cls = CreateGenericRecord(nameSpace, name, arguments, ClassKind::Interface, nullptr);
    if (cls == nullptr)
        return nullptr;
    cls->SetAttributeFlags(kTypePublic | kTypeInterface | kTypeAbstract);
    for (Class* base : extends)
        cls->AddInterface(base, nullptr);
    return cls;
}

Class* CreateGenericClass(const char* nameSpace, const char* name, std::initializer_list<Class*> arguments,
                          int32_t instanceSize, ObjectFactory factory)
{
    Class* cls = CreateGenericRecord(nameSpace, name, arguments, ClassKind::Reference,
                                     GetCorlibClass(CorlibClass::Object));
    if (cls == nullptr)
        return nullptr;
    cls->SetInstanceSize(instanceSize);
    cls->SetAttributeFlags(kTypePublic);
    cls->SetFactory(factory);
    return cls;
}

Class* CreateGenericValueClass(const char* nameSpace, const char* name, std::initializer_list<Class*> arguments,
                               int32_t valueSize, ValueDestroyFn destroy)
{
    Class* cls = CreateGenericRecord(nameSpace, name, arguments, ClassKind::ValueType,
                                     GetCorlibClass(CorlibClass::ValueType));
    if (cls == nullptr)
        return nullptr;
    cls->SetInstanceSize(valueSize + 16);
    cls->SetAttributeFlags(kTypePublic | kTypeSealed);
    cls->SetValueDestroy(destroy);
    return cls;
}

void AddRuntimeField(Class* cls, const char* name, TypeResolver type, int32_t offset)
{
    CreateField(cls, name, type, offset, kFieldPrivate, nullptr);
}

void AddTracedSlot(Class* cls, int32_t offset)
{
    cls->AddTracedOffset(static_cast<uint32_t>(offset));
}

void AddEmbeddedSlot(Class* cls, int32_t offset, Class* (*valueClass)())
{
    cls->AddEmbeddedValue(static_cast<uint32_t>(offset), valueClass);
}

int32_t GrownHashCapacity(int32_t capacity, int32_t needed)
{
    constexpr int32_t kLargest = 1 << 30;
    if (needed > kLargest)
        ThrowOutOfMemory();
    int32_t grown = capacity < 4 ? 4 : capacity;
    while (grown < needed)
        grown *= 2;
    return static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(grown)));
}

int32_t BucketShift(int32_t capacity)
{
    return 32 - std::countr_zero(static_cast<uint32_t>(capacity));
}

Class* CreateHashEntryClass(Class* keyClass, Class* valueClass, int32_t entrySize, ValueDestroyFn destroy)
{
    if (keyClass == nullptr)
        return nullptr;
    if (valueClass != nullptr)
        return CreateGenericValueClass("System.Collections.Generic", "Entry", {keyClass, valueClass}, entrySize,
                                       destroy);
    return CreateGenericValueClass("System.Collections.Generic", "Slot", {keyClass}, entrySize, destroy);
}
} // namespace ScriptRuntime::Detail
