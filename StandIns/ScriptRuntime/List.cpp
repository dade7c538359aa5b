/*
 * Builds the runtime class record for a list of one element class, describing to the runtime the
 * same memory layout that the List template has in C++.
 */
#include "StandIns/ScriptRuntime/List.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/RuntimeEnumeration.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"

namespace ScriptRuntime::Detail
{
namespace
{
Type* Int32Type()
{
    return GetCorlibClass(CorlibClass::Int32)->GetType();
}
} // namespace

Class* GetListClass(Class* elementClass, ObjectFactory factory, TypeResolver itemsType)
{
    // Without an element class there is no list class either, and callers get null.
    if (elementClass == nullptr)
        return nullptr;
    Class* cls = CreateRuntimeClass(GetCorlib(), "System.Collections.Generic", "List`1", ClassKind::Reference,
                                    GetCorlibClass(CorlibClass::Object));
    cls->AddGenericArgument(elementClass);
    // The offsets must match the template's members: an 8-byte reference at 16, then two 4-byte
    // integers at 24 and 28, ending at 32.
    cls->SetInstanceSize(32); // header, items, count, version
    cls->AddTracedOffset(16);
    cls->SetAttributeFlags(kTypePublic);
    cls->SetFactory(factory);
    CreateField(cls, "_items", itemsType, 16, kFieldPrivate, nullptr);
    CreateField(cls, "_size", &Int32Type, 24, kFieldPrivate, nullptr);
    CreateField(cls, "_version", &Int32Type, 28, kFieldPrivate, nullptr);
    AddLayoutEnumeration(cls, true);
    return cls;
}
} // namespace ScriptRuntime::Detail
