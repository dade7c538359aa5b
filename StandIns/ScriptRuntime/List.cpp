#include "StandIns/ScriptRuntime/List.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"

namespace ScriptRuntime::Detail
{
Class* GetListClass(Class* elementClass, ObjectFactory factory)
{
    if (elementClass == nullptr)
        return nullptr;
    Class* cls = CreateRuntimeClass(GetCorlib(), "System.Collections.Generic", "List`1", ClassKind::Reference,
                                    GetCorlibClass(CorlibClass::Object));
    cls->AddGenericArgument(elementClass);
    cls->SetInstanceSize(32); // header, items, count, version
    cls->AddTracedOffset(16);
    cls->SetAttributeFlags(kTypePublic);
    cls->SetFactory(factory);
    return cls;
}
} // namespace ScriptRuntime::Detail
